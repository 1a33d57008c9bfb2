// Album covers: embedded and linked covers, link resolution, guarded reading and writing of linked
// image files, covers found in a folder, values and the display order of picture types.
#include "support/TestMain.h"

#include "support/PermissionsObeyed.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "tagutil/ArtworkTagItem.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>

namespace ArtworkTagItemTests {

namespace {

// Draws a one-colour square in memory and returns it in the given file format. The same arguments
// give an image whose bytes the tests compare directly, so no image files need to be kept beside
// the tests.
QByteArray encoded(const QColor &color, const char *format, int size = 8)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Encoded once, at the first call, and then shared by reference. Tests both write these bytes to
// disk and compare against them, so they must stay unchanged; a test that needs a variant takes a
// copy first.
const QByteArray &redPng()
{
    static const QByteArray bytes = encoded(Qt::red, "PNG");
    return bytes;
}

// The second picture, with bytes that differ from redPng(). Tests use it to tell a replaced image
// from one left alone.
const QByteArray &bluePng()
{
    static const QByteArray bytes = encoded(Qt::blue, "PNG");
    return bytes;
}

// Creates or truncates the file; its folder must exist already. The checks return from this helper
// alone, so after a failure the test is marked as failed but the calling function runs on. The
// file is closed on return, so its bytes can be read back at once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// Comparisons with a real image therefore fail for it, but an empty result alone does not prove
// that a file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a front cover without a description whose image comes from a file: the link is resolved
// against basePath, which is the path of an audio file in these tests.
std::unique_ptr<ArtworkTagItem> linked(const QString &basePath, const QString &link)
{
    return std::make_unique<ArtworkTagItem>(basePath, link, ArtworkTagType::FrontCover, QString());
}

} // namespace

// Tests the cover item through real files. Nearly every function makes its own temporary folders,
// so the functions do not depend on each other's order; within a function the steps often build on
// the item's state left by the step before. Functions ending in _data supply the rows for the
// function of the same name, which runs once for each row.
class TestArtworkTagItem : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions and removed with the object. Nothing may create an entry called
    // "missing" in it, since folderThatCannotBeListed() needs that path to lead nowhere.
    QTemporaryDir _dir;

    QString path(const QString &name) const { return _dir.filePath(name); }

private slots:
    // Qt Test runs this before the other functions and runs none of them if it fails, so they can
    // use _dir without checking it again.
    void initTestCase() { QVERIFY(_dir.isValid()); }

    void imageFilePath_data()
    {
        // The folder has to exist for the "folder as base" row: there the base is itself the
        // starting folder, so "../art/x.png" from music leads to art beside it. Taken as a file
        // name, the base would start one level higher and give a path outside _dir.
        QDir().mkpath(path(QStringLiteral("music")));
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next to the file") << "/music/a.mp3" << "cover.jpg" << "/music/cover.jpg";
        QTest::newRow("folder as base") << path("music") << "../art/x.png" << path("art/x.png");
        QTest::newRow("absolute link") << "" << "/pictures/x.png" << "/pictures/x.png";
        // An absolute link comes back untouched, with its ".." still in it, while a relative link
        // is joined to the base and its dot segments are resolved.
        QTest::newRow("absolute link kept as is") << "/music/a.mp3" << "/pictures/../x.png" << "/pictures/../x.png";
        // A relative link without a base has nothing to start from and gives an empty path, not
        // one relative to the current folder.
        QTest::newRow("no base") << "" << "cover.jpg" << "";
        // From /music, "./art/../cover.jpg" enters art and leaves it again, which gives
        // /music/cover.jpg. The folder art need not exist for this.
        QTest::newRow("dot segments") << "/music/a.mp3" << "./art/../cover.jpg" << "/music/cover.jpg";
    }

    void imageFilePath()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QCOMPARE(ArtworkTagItem::imageFilePath(basePath, link), expected);
    }

    // A limited listing keeps only the images before ordering them by name: the order must stay
    // that of the whole listing, letter case ignored.
    void folderCoversInDisplayOrder_data()
    {
        QTest::addColumn<int>("maxEntries");
        // A limit of -1 means no limit. The other row's limit of 100 is far above the number of
        // entries made here, so no cover is dropped and both rows must give the same list.
        QTest::newRow("whole listing") << -1;
        QTest::newRow("limited listing") << 100;
    }

    // Covers are ordered by picture type first (front, back, media) and by name within a type. The
    // mixed-case names matter: in plain character order "Zfront.png" would come before
    // "booklet.png", as capitals sort before small letters.
    void folderCoversInDisplayOrder()
    {
        QFETCH(int, maxEntries);
        QTemporaryDir folder;
        // The file named Back.JPG holds PNG bytes. It must still be listed, upper-case suffix
        // included, and give its bytes back as they are on disk.
        for (const char *name : {"Back.JPG", "CD_1.png", "cover.jpg", "Zfront.png", "booklet.png"})
            writeFile(folder.filePath(QString::fromLatin1(name)), redPng());
        // A file without an image suffix must be left out of the list, not reported as a cover.
        writeFile(folder.filePath(QStringLiteral("notes.txt")), "notes");
        QObject owner;
        const QList<ArtworkTagItem *> covers = ArtworkTagItem::readFolderArtwork_E(folder.path(), &owner, maxEntries);
        QStringList links;
        QList<ArtworkTagType> types;
        for (const ArtworkTagItem *cover : covers) {
            links.append(cover->link());
            types.append(cover->artworkType());
            // The covers are children of the owner, which deletes them when it goes out of scope.
            // That is why the raw pointers in the list are not deleted here and must not be used
            // after the owner is gone.
            QCOMPARE(cover->parent(), &owner);
            // The base path of a folder cover is the folder itself, not a file in it, so its link
            // is the bare file name.
            QCOMPARE(cover->basePath(), folder.path());
            QCOMPARE(cover->image().data(), redPng());
            QVERIFY(!cover->isModified());
        }
        QCOMPARE(links, (QStringList{"booklet.png", "cover.jpg", "Zfront.png", "Back.JPG", "CD_1.png"}));
        QCOMPARE(types, (QList<ArtworkTagType>{ArtworkTagType::FrontCover, ArtworkTagType::FrontCover,
                                               ArtworkTagType::FrontCover, ArtworkTagType::BackCover,
                                               ArtworkTagType::Media}));
    }

    // A limited listing counts what QDir lists: "." and "..", files, folders and links that lead
    // somewhere, but no hidden entry, broken link or FIFO. With ".", ".." and the cover the folder
    // is at the limit of 3; one counted entry more puts it past.
    void folderEntriesCountedAgainstTheLimit_data()
    {
        QTest::addColumn<bool>("counted");
        // The row names are data as well: the test compares them letter by letter to decide which
        // entry to create. A row renamed here alone would create none, and if it expects false it
        // would pass without having tested anything.
        QTest::newRow("file") << true;
        QTest::newRow("folder") << true;
        QTest::newRow("link to a file") << true;
        QTest::newRow("link to a folder") << true;
        QTest::newRow("hidden file") << false;
        QTest::newRow("hidden folder") << false;
        QTest::newRow("broken link") << false;
        QTest::newRow("FIFO") << false;
    }

    void folderEntriesCountedAgainstTheLimit()
    {
        // The row names the kind of entry.
        const QLatin1String kind(QTest::currentDataTag());
        QFETCH(bool, counted);
        QTemporaryDir folder;
        // Holds the targets of the links outside the listed folder, so that a link adds one entry
        // to the count and its target adds none.
        QTemporaryDir elsewhere;
        writeFile(folder.filePath(QStringLiteral("cover.png")), redPng());
        const QString entry = folder.filePath(QStringLiteral("entry"));
        if (kind == QLatin1String("file"))
            writeFile(entry, "x");
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(entry));
        else if (kind == QLatin1String("link to a file"))
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("cover.png")), entry));
        else if (kind == QLatin1String("link to a folder"))
            QVERIFY(QFile::link(elsewhere.path(), entry));
        else if (kind == QLatin1String("hidden file"))
            writeFile(folder.filePath(QStringLiteral(".entry")), "x");
        else if (kind == QLatin1String("hidden folder"))
            QVERIFY(QDir().mkdir(folder.filePath(QStringLiteral(".entry"))));
        else if (kind == QLatin1String("broken link"))
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("missing")), entry));
        else if (kind == QLatin1String("FIFO"))
            QCOMPARE(mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        QObject owner;
        // Going past the limit gives an empty list, not a shortened one. With an ordinary file
        // there are four entries (".", "..", cover.png, entry) against a limit of 3, so even
        // cover.png is not returned.
        const QList<ArtworkTagItem *> covers = ArtworkTagItem::readFolderArtwork_E(folder.path(), &owner, 3);
        QCOMPARE(covers.size(), counted ? 0 : 1);
    }

    void folderCoverTypes_data()
    {
        QTest::addColumn<QString>("name");
        // The expected type is held as a plain number, the value of the ArtworkTagType enumerator
        // converted to int.
        QTest::addColumn<int>("type");
        // The word for a back cover counts even as the beginning of a longer word, unlike "disc"
        // in the rows below.
        QTest::newRow("background") << "background.png" << 4;
        QTest::newRow("disc word") << "Disc 2.png" << 6;
        // "disc" has to stand as a word of its own: "Disc 2" gets 6, while "discography" gets the
        // same 3 as the front cover names.
        QTest::newRow("disc inside a word") << "discography.png" << 3;
        // When a name holds the words of two types, "front" wins over "cd", wherever they stand in
        // the name.
        QTest::newRow("front before cd") << "cd front.png" << 3;
        QTest::newRow("folder") << "Folder.png" << 3;
        QTest::newRow("albumart") << "AlbumArtSmall.png" << 3;
    }

    void folderCoverTypes()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QTemporaryDir folder;
        writeFile(folder.filePath(name), redPng());
        QObject owner;
        const QList<ArtworkTagItem *> covers = ArtworkTagItem::readFolderArtwork_E(folder.path(), &owner);
        QCOMPARE(covers.size(), 1);
        QCOMPARE(int(covers.first()->artworkType()), type);
    }

    void folderThatCannotBeListed()
    {
        // With a limit too: a folder that lists nothing is listed again in full, which reports it.
        for (const int maxEntries : {-1, 100}) {
            BufferedLogger logger;
            // The error is expected as an exception with this message id, not as an empty list, so
            // that a caller can tell an unreadable folder from one without covers. No owner is
            // needed, as no cover is created.
            QUAVERO_COMPARE_THROWN(
                ArtworkTagItem::readFolderArtwork_E(path(QStringLiteral("missing")), nullptr, maxEntries),
                0xd4a59819_msg);
        }
    }

    void linkedCoverSavedInPlaceWritesNothing()
    {
        QTemporaryDir folder;
        const QString audio = folder.filePath(QStringLiteral("a.mp3"));
        const QString cover = folder.filePath(QStringLiteral("cover.png"));
        writeFile(cover, redPng());
        auto item = linked(audio, QStringLiteral("cover.png"));
        QCOMPARE(item->image().data(), redPng());
        QVERIFY(item->isLinked());

        // A file of the same size is taken as the cover already in place.
        QByteArray sameSize = redPng();
        // Changing the last byte keeps the size but makes the contents differ from the item's
        // image. A save that wrote after all would put the red image back, and the comparison
        // after it would show that.
        sameSize[sameSize.size() - 1] = 'x';
        writeFile(cover, sameSize);
        item->updateLinkedArtwork_E(audio);
        QCOMPARE(readFile(cover), sameSize);

        // Saved with another audio file in another folder, the image goes next to that file.
        QTemporaryDir other;
        // The target has no such file yet, so the image is written though the item was not
        // changed. It comes from the item's memory: the file beside the first audio file holds the
        // altered bytes by now.
        item->updateLinkedArtwork_E(other.filePath(QStringLiteral("b.mp3")));
        QCOMPARE(readFile(other.filePath(QStringLiteral("cover.png"))), redPng());
        // Saving elsewhere does not move the item: its base path still names the audio file it was
        // read with.
        QCOMPARE(item->basePath(), audio);
    }

    void changedCoverIsWritten()
    {
        QTemporaryDir folder;
        const QString audio = folder.filePath(QStringLiteral("a.mp3"));
        writeFile(folder.filePath(QStringLiteral("cover.png")), redPng());
        auto item = linked(audio, QStringLiteral("cover.png"));
        item->setValue(CodedImage(redPng()));
        QVERIFY(!item->isModified()); // the same bytes change nothing
        // Other bytes mark the item as modified, and that makes the save write even where a file
        // of that name is already in place. A successful save clears the mark.
        item->setValue(CodedImage(bluePng()));
        QVERIFY(item->isModified());
        item->updateLinkedArtwork_E(audio);
        QVERIFY(!item->isModified());
        QCOMPARE(readFile(folder.filePath(QStringLiteral("cover.png"))), bluePng());

        // Changing the link alone also counts as a change, as the image now belongs in another
        // file. The image itself stays the blue one.
        item->link(QStringLiteral("art/front.png"));
        QVERIFY(item->isModified());
        // The subfolder is made before the save, so this step tests the writing of the file and
        // says nothing about creating folders.
        QDir(folder.path()).mkdir(QStringLiteral("art"));
        item->updateLinkedArtwork_E(audio);
        QCOMPARE(readFile(folder.filePath(QStringLiteral("art/front.png"))), bluePng());

        // A missing file is written again even without a change.
        QFile::remove(folder.filePath(QStringLiteral("art/front.png")));
        item->updateLinkedArtwork_E(audio);
        QCOMPARE(readFile(folder.filePath(QStringLiteral("art/front.png"))), bluePng());
    }

    void embeddedCoverWritesNothing()
    {
        QTemporaryDir folder;
        // The braces are needed: with parentheses C++ would read this line as the declaration of a
        // function called item. Without a link the cover is embedded, so even the changed image
        // below must not produce a file.
        ArtworkTagItem item{CodedImage(redPng())};
        item.setValue(CodedImage(bluePng()));
        item.updateLinkedArtwork_E(folder.filePath(QStringLiteral("a.mp3")));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    void linkedImageStaysInTheAudioFolder_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("parent folder") << "../escape.png";
        // The link starts inside the folder but resolves to "../escape.png". Looking only at its
        // beginning would let it through; the resolved path has to be judged.
        QTest::newRow("escaping after a subfolder") << "art/../../escape.png";
        // Stands for a path that is known only at run time, because it lies in a temporary folder.
        // The test function replaces it.
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("home") << "~/escape.png";
        QTest::newRow("symbolic link to a folder outside") << "outside/escape.png";
        // The name lies in the audio folder, but writing to it would follow the symbolic link and
        // overwrite target.png in the other folder.
        QTest::newRow("symbolic link as the file") << "linked.png";
        QTest::newRow("a folder as the file") << "sub";
        QTest::newRow("the folder itself") << ".";
    }

    void linkedImageStaysInTheAudioFolder()
    {
        QFETCH(QString, link);
        QTemporaryDir root;
        const QString music = root.filePath(QStringLiteral("music"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(music + QStringLiteral("/sub"));
        QDir().mkpath(elsewhere);
        QVERIFY(QFile::link(elsewhere, music + QStringLiteral("/outside")));
        // The contents are short and known, so that the last check can tell whether the image was
        // written through one of the links.
        writeFile(elsewhere + QStringLiteral("/target.png"), "keep");
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/target.png"), music + QStringLiteral("/linked.png")));
        if (link == QLatin1String("ABSOLUTE"))
            link = elsewhere + QStringLiteral("/absolute.png");

        const QString audio = music + QStringLiteral("/a.mp3");
        ArtworkTagItem item{CodedImage(redPng())};
        item.link(link);
        BufferedLogger logger;
        item.updateLinkedArtwork_E(audio);
        // A refused target is reported to the log and the save returns normally. The link and the
        // modified mark both stay, so the cover is not taken for saved.
        QVERIFY(logger.containsId(0xa2089fe0_msg));
        QCOMPARE(item.link(), link);
        QVERIFY(item.isModified());
        QStringList written;
        // Looks in each place a link could have led to: root for "../escape.png", elsewhere for
        // the absolute path and the linked folder, music for the audio folder itself and the home
        // folder for "~". Only files with the red image's bytes count, so other images in the home
        // folder do not matter.
        for (const QString &dir : {root.path(), elsewhere, music, QDir::homePath()})
            for (const QString &name : QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files))
                if (readFile(dir + QLatin1Char('/') + name) == redPng())
                    written.append(name);
        QCOMPARE(written, QStringList());
        QCOMPARE(readFile(elsewhere + QStringLiteral("/target.png")), QByteArray("keep"));
    }

    // A link is text from a tag: a control character in it would make the system write or read
    // the file named by the part before a NUL.
    void linkWithControlCharacter_data()
    {
        QTest::addColumn<QString>("link");
        // A QString keeps a NUL and the text after it, but a system call takes the path only up to
        // it: "a", NUL, "b.jpg" would become the file "a". The character is inserted with arg() to
        // make it visible in the row.
        QTest::newRow("NUL") << QStringLiteral("a%1b.jpg").arg(QChar(0));
        // Here the NUL stands in the folder part, so checking the file name alone would miss it.
        // Cut off, the path would name "sub".
        QTest::newRow("NUL before the folder") << QStringLiteral("sub%1/b.jpg").arg(QChar(0));
        QTest::newRow("line feed") << QStringLiteral("a\nb.jpg");
    }

    void linkWithControlCharacter()
    {
        QFETCH(QString, link);
        QTemporaryDir folder;
        const QString audio = folder.filePath(QStringLiteral("song.mp3"));
        ArtworkTagItem item{CodedImage(redPng())};
        item.link(link);
        BufferedLogger logger;
        item.updateLinkedArtwork_E(audio);
        QVERIFY(logger.containsId(0x00876ff3_msg));
        // Hidden entries and folders are listed too, so that a leftover of any of these kinds
        // would be noticed, not just a finished image file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(item.isModified());

        // Nor is the file before the NUL read in its place.
        writeFile(folder.filePath(QStringLiteral("a")), redPng());
        // This file has exactly the name of the "line feed" row. The link is refused all the same,
        // because of the character and not because the file is missing.
        writeFile(folder.filePath(QStringLiteral("a\nb.jpg")), redPng());
        BufferedLogger readLogger;
        const std::unique_ptr<ArtworkTagItem> read = linked(audio, link);
        QVERIFY(read->image().data().isEmpty());
        QVERIFY(readLogger.containsId(0x00876ff3_msg));
    }

    void linkedImageWrittenOnlyOverImages_data()
    {
        QTest::addColumn<QString>("audioName");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("written");
        QTest::newRow("the audio file") << "a.mp3" << "a.mp3" << false;
        // The suffix is that of an image here, so only the comparison with the audio file's own
        // path can prevent the save from overwriting it.
        QTest::newRow("the audio file, named like an image") << "a.png" << "a.png" << false;
        // The same file under another spelling: "sub/../a.png" differs from "a.png" as text, so
        // the paths have to be compared after resolving them. The test creates the folder sub so
        // that this path really leads to the file.
        QTest::newRow("the audio file by another path") << "a.png" << "sub/../a.png" << false;
        QTest::newRow("another audio file") << "a.mp3" << "sibling.mp3" << false;
        QTest::newRow("a document") << "a.mp3" << "notes.txt" << false;
        QTest::newRow("no suffix") << "a.mp3" << "cover" << false;
        // A good suffix is not enough for a file that already exists: its contents must be an
        // image as well, or it is kept.
        QTest::newRow("image suffix, no image inside") << "a.mp3" << "fake.png" << false;
        QTest::newRow("a new image file") << "a.mp3" << "new.png" << true;
        QTest::newRow("a new image file, upper-case suffix") << "a.mp3" << "NEW.PNG" << true;
        QTest::newRow("an image replaced") << "a.mp3" << "old.png" << true;
    }

    void linkedImageWrittenOnlyOverImages()
    {
        QFETCH(QString, audioName);
        QFETCH(QString, link);
        QFETCH(bool, written);
        QTemporaryDir folder;
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        const QString audio = folder.filePath(audioName);
        writeFile(audio, QByteArray("ID3\4\0\0audio frames"));
        writeFile(folder.filePath(QStringLiteral("sibling.mp3")), QByteArray("\xff\xfbother audio"));
        writeFile(folder.filePath(QStringLiteral("notes.txt")), "notes");
        writeFile(folder.filePath(QStringLiteral("cover")), "no suffix");
        writeFile(folder.filePath(QStringLiteral("fake.png")), "text under an image name");
        writeFile(folder.filePath(QStringLiteral("old.png")), bluePng());
        // Takes the name and contents of each visible file in the folder. Equal maps before and
        // after the save prove that nothing was changed, added or removed, whichever file the link
        // named.
        auto files = [&folder] {
            QMap<QString, QByteArray> result;
            for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
                result.insert(name, readFile(folder.filePath(name)));
            return result;
        };
        const QMap<QString, QByteArray> before = files();

        ArtworkTagItem item{CodedImage(redPng())};
        item.link(link);
        BufferedLogger logger;
        item.updateLinkedArtwork_E(audio);
        // For the allowed rows the target must hold the new image, and the refusal must not be in
        // the log. The remaining checks apply to refused links only.
        if (written) {
            QCOMPARE(readFile(folder.filePath(link)), redPng());
            QVERIFY(!logger.containsId(0x4ab7cb08_msg));
            return;
        }
        QVERIFY(logger.containsId(0x4ab7cb08_msg));
        QCOMPARE(files(), before);
        QCOMPARE(item.link(), link);
    }

    void emptyImageIsNeverWritten()
    {
        QTemporaryDir folder;
        const QString audio = folder.filePath(QStringLiteral("a.mp3"));
        writeFile(folder.filePath(QStringLiteral("cover.png")), redPng());
        auto item = linked(audio, QStringLiteral("cover.png"));
        // An item can lose its image and still have its link. Writing it would leave an empty file
        // in place of the user's cover, so the save reports it and leaves the file alone.
        item->setValue(CodedImage());
        BufferedLogger logger;
        item->updateLinkedArtwork_E(audio);
        QVERIFY(logger.containsId(0x69b4de62_msg));
        QCOMPARE(readFile(folder.filePath(QStringLiteral("cover.png"))), redPng());

        // A cover whose file could not be read keeps the link and never truncates the target.
        auto missing = linked(audio, QStringLiteral("missing.png"));
        // Without its image it is still a cover: its link is what the tag holds.
        QVERIFY(missing->image().isEmpty());
        QVERIFY(!missing->isEmpty());
        QTemporaryDir other;
        // A good image lies under the same name in the folder saved to. The item has no image of
        // its own, so this file must survive the save.
        writeFile(other.filePath(QStringLiteral("missing.png")), redPng());
        missing->updateLinkedArtwork_E(other.filePath(QStringLiteral("b.mp3")));
        QCOMPARE(readFile(other.filePath(QStringLiteral("missing.png"))), redPng());
        QCOMPARE(missing->link(), QStringLiteral("missing.png"));
    }

    void linkedImageReadOnlyFromImageFiles_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<quint32>("message");
        // Whether a save leaves the link out of the tag as a link to no image: only what is seen to
        // be no image file, never what cannot be looked at.
        QTest::addColumn<bool>("noImage");
        // What a save in place tells of the cover it cannot write (0 for nothing): a link whose file
        // is missing or hidden was told at the read and stays as it is.
        QTest::addColumn<quint32>("saveTells");
        QTest::newRow("fifo") << "fifo.png" << quint32(0x9b5a109d_msg) << true << quint32(0x69b4de62_msg);
        // The device lies outside the audio folder, so it is refused for its place before its kind
        // is looked at. What it is stays unknown, hence false for noImage.
        QTest::newRow("device outside the folder") << "/dev/zero" << quint32(0xc45edbf7_msg) << false << quint32(0x69b4de62_msg);
        QTest::newRow("folder") << "." << quint32(0x9b5a109d_msg) << true << quint32(0x69b4de62_msg);
        // The same message as for the FIFO and the folder, but noImage is false: a file that is
        // too large may still be an image. The message alone therefore does not decide whether the
        // link is left out of the tag.
        QTest::newRow("too large") << "large.png" << quint32(0x9b5a109d_msg) << false << quint32(0x69b4de62_msg);
        QTest::newRow("no image") << "notes.png" << quint32(0x28176bbd_msg) << true << quint32(0x69b4de62_msg);
        QTest::newRow("link to a device outside the folder") << "zero.png" << quint32(0xc45edbf7_msg) << false << quint32(0x69b4de62_msg);
        // A missing file is told as missing, not as a failed read. A folder that may not be searched
        // hides what is in it, which is neither a missing file nor one of the wrong kind or size:
        // its read fails, and says why.
        QTest::newRow("missing") << "missing.png" << quint32(0xcdf4ec53_msg) << false << quint32(0);
        QTest::newRow("in a missing folder") << "art/missing.png" << quint32(0xcdf4ec53_msg) << false << quint32(0);
        // notes.png is an ordinary file, so nothing can exist below it. This counts as a missing
        // file, not as a failed read.
        QTest::newRow("below a file") << "notes.png/missing.png" << quint32(0xcdf4ec53_msg) << false << quint32(0);
        QTest::newRow("in a folder that may not be searched") << "locked/cover.png" << quint32(0xe4551ae1_msg) << false << quint32(0);
    }

    void linkedImageReadOnlyFromImageFiles()
    {
        QFETCH(QString, link);
        QFETCH(quint32, message);
        QFETCH(bool, noImage);
        QFETCH(quint32, saveTells);
        QTemporaryDir folder;
        // Opening a FIFO for reading blocks until something opens it for writing. Code that opened
        // the link without checking the kind of file first would hang here.
        QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
        QFile large(folder.filePath(QStringLiteral("large.png")));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte more than the limit, the smallest size that must be refused. Resizing reaches
        // it without writing the contents.
        QVERIFY(large.resize(ArtworkTagItem::maximumLinkedImageSize + 1));
        large.close();
        writeFile(folder.filePath(QStringLiteral("notes.png")), "plain text, not an image");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero.png"))));
        const QString locked = folder.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        writeFile(locked + QStringLiteral("/cover.png"), redPng());
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        // Gives the folder its permissions back on every way out, also after a failed check or a
        // skip. It is declared after the temporary folder and so runs before that folder is
        // removed, which could not empty the locked one otherwise.
        const auto unlock = qScopeGuard([&locked] {
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        const TestSupport::PermissionsObeyed obeyed;
        // A privileged process such as root can pass a folder's permissions by, and the locked
        // folder would then hide nothing. The check stands before the link is used, so it skips
        // the other rows too.
        if (!obeyed.isBound())
            QSKIP("The permissions of files cannot be made to bind this process");

        BufferedLogger logger;
        auto item = linked(folder.filePath(QStringLiteral("a.mp3")), link);
        // The link stays, so the item is kept (not empty) though it gives no image.
        QVERIFY(!item->isEmpty());
        QVERIFY(item->image().data().isEmpty());
        QCOMPARE(item->link(), link);
        // Its reason is told once, and nothing else is.
        QStringList told;
        // Informational events are left out, so the list holds only what reports a problem.
        // Comparing the whole list proves that the reason came once and alone; the ids are turned
        // to hexadecimal text to be readable in a failure.
        for (const LogEvent &event : logger.events())
            if (event.type() != MessageType::Info)
                told << QString::number(event.id(), 16);
        QCOMPARE(told, QStringList{QString::number(message, 16)});
        QCOMPARE(item->linksToNoImage(folder.filePath(QStringLiteral("a.mp3"))), noImage);
        // The logger goes on collecting, so the number of events so far marks where those of the
        // save begin.
        const int toldAtRead = logger.events().size();
        item->updateLinkedArtwork_E(folder.filePath(QStringLiteral("a.mp3")));
        QStringList toldAtSave;
        for (const LogEvent &event : logger.events().mid(toldAtRead))
            if (event.type() != MessageType::Info)
                toldAtSave << QString::number(event.id(), 16);
        QCOMPARE(toldAtSave, saveTells ? QStringList{QString::number(saveTells, 16)} : QStringList());
        QCOMPARE(item->link(), link);
    }

    void values()
    {
        ArtworkTagItem item;
        QCOMPARE(item.artworkType(), ArtworkTagType::FrontCover);
        QVERIFY(item.isEmpty());
        QVERIFY(!item.isLinked());
        QVERIFY(!item.hasStringRepresentation());
        // hasValue() is true even for an item without image and link, so it cannot stand in for
        // isEmpty().
        QVERIFY(item.hasValue());
        QVERIFY(item.toString(QString()).isEmpty());
        QCOMPARE(item.type(), TagItemType::Artwork);
        QCOMPARE(item.dataType(), TagItemDataType::Image);

        // A value that cannot be taken as an image is refused by the return value, and the item
        // stays as it was, unmodified.
        QVERIFY(!item.setValue(QVariant(QStringLiteral("cover.jpg"))));
        QVERIFY(item.isEmpty());
        QVERIFY(!item.isModified());

        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::green);
        // A pixmap holds pixels and no encoded file, so it has to be encoded on the way in, and
        // JPEG is what comes out. The same holds for the QImage and the icon below.
        QVERIFY(item.setValue(QVariant(pixmap)));
        QCOMPARE(item.image().format(), QStringLiteral("JPEG"));
        QVERIFY(item.isModified());
        QVERIFY(item.value().canConvert<CodedImage>());
        QCOMPARE(item.value().value<CodedImage>().data(), item.image().data());

        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(item.setValue(QVariant(image)));
        QCOMPARE(item.image().format(), QStringLiteral("JPEG"));

        // An image that is already encoded is taken over byte for byte: the PNG stays a PNG and is
        // not encoded again.
        QVERIFY(item.setValue(QVariant::fromValue(CodedImage(redPng()))));
        QCOMPARE(item.image().data(), redPng());

        QIcon icon;
        icon.addPixmap(pixmap);
        QVERIFY(item.setValue(QVariant(icon)));
        QCOMPARE(item.image().format(), QStringLiteral("JPEG"));
        // An icon without a picture is accepted and clears the cover, unlike the text above, which
        // is refused and changes nothing.
        QVERIFY(item.setValue(QVariant(QIcon())));
        QVERIFY(item.isEmpty());
    }

    void equalityAndClone()
    {
        ArtworkTagItem a(CodedImage(redPng()), ArtworkTagType::BackCover, QStringLiteral("d"));
        a.link(QStringLiteral("cover.png"));
        // Cloned without a parent, so the smart pointer is the only owner. The copy carries image,
        // type, description and link, and counts as modified.
        std::unique_ptr<TagItem> copy(a.clone(nullptr));
        auto *b = static_cast<ArtworkTagItem *>(copy.get());
        QVERIFY(a.isEqual(b));
        QVERIFY(b->isModified());
        QCOMPARE(b->link(), a.link());
        QCOMPARE(b->artworkType(), ArtworkTagType::BackCover);

        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("cover.png")), redPng());
        ArtworkTagItem fromA(folder.filePath(QStringLiteral("a.mp3")), QStringLiteral("cover.png"),
                             ArtworkTagType::BackCover, QStringLiteral("d"));
        // One item was read from a file and the other built in memory with its link set later.
        // They are equal because type, description, link and image bytes agree.
        QVERIFY(fromA.isEqual(&a)); // base path is not compared
        ArtworkTagItem other(CodedImage(redPng()), ArtworkTagType::BackCover, QStringLiteral("e"));
        other.link(QStringLiteral("cover.png"));
        QVERIFY(!other.isEqual(&a));
        ArtworkTagItem front(CodedImage(redPng()), ArtworkTagType::FrontCover, QStringLiteral("d"));
        front.link(QStringLiteral("cover.png"));
        QVERIFY(!front.isEqual(&a));
        // The description is the same on both sides and the types differ, so nothing was cut off.
        QVERIFY(!a.isTruncationOf(&front));
    }

    void withoutDescriptionTheSameCover()
    {
        // A cover that lost its description on the way through a format without descriptions is a
        // cut-off copy of the described one: same image, type and link; never the other way round.
        const ArtworkTagItem described(CodedImage(redPng()), ArtworkTagType::FrontCover, QStringLiteral("Front"));
        const ArtworkTagItem bare(CodedImage(redPng()), ArtworkTagType::FrontCover, QString());
        QVERIFY(bare.isTruncationOf(&described));
        QVERIFY(!described.isTruncationOf(&bare));
        // An item is no cut-off copy of itself: the other one must have a description that this
        // one lacks.
        QVERIFY(!bare.isTruncationOf(&bare));
        QVERIFY(!bare.isEqual(&described)); // a description the user removed is a change
        const ArtworkTagItem back(CodedImage(redPng()), ArtworkTagType::BackCover, QString());
        QVERIFY(!back.isTruncationOf(&described));
        // These bytes are no image at all, but the comparison must still tell them from the red
        // one.
        const ArtworkTagItem otherImage(CodedImage(QByteArray("other")), ArtworkTagType::FrontCover, QString());
        QVERIFY(!otherImage.isTruncationOf(&described));
        // This variable hides the helper function of the same name up to the end of the test.
        ArtworkTagItem linked(CodedImage(redPng()), ArtworkTagType::FrontCover, QString());
        linked.link(QStringLiteral("cover.png"));
        QVERIFY(!linked.isTruncationOf(&described));
    }

    void displayOrder()
    {
        const QList<ArtworkTagType> order = ArtworkTagItem::sortedArtworkTagTypes();
        // The list must hold each picture type for display. A type added to it changes this number
        // and may shift the tail checked below.
        QCOMPARE(order.size(), 21);
        QCOMPARE(order.first(), ArtworkTagType::FrontCover);
        // Of 21 entries, mid(15) gives the last six, at positions 15 to 20. The order in between,
        // from position 1 to 14, is not fixed by this test.
        QCOMPARE(order.mid(15), (QList<ArtworkTagType>{ArtworkTagType::Illustration, ArtworkTagType::ArtistLogo,
                                                       ArtworkTagType::PublisherLogo, ArtworkTagType::FileIcon,
                                                       ArtworkTagType::Icon, ArtworkTagType::Other}));
    }
};

} // namespace ArtworkTagItemTests

// The class is declared in a source file and uses Q_OBJECT, so the code moc generates for it has
// to be included here, after the full declaration.
QUAVERO_TEST_MAIN(ArtworkTagItemTests::TestArtworkTagItem)
#include "tst_artworktagitem.moc"
