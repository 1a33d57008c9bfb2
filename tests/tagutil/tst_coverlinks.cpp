// Linked album covers on real files, through every reader and writer that keeps them: a link out of
// the audio file's folder (by "..", an absolute path, "~", or a symbolic link of the file or of a
// folder on the way) reads nothing and keeps its text; a linked image never replaces the audio file,
// another audio file or a document of the folder; a link to a missing file is told once, as
// missing, and kept through saves until the file is back.
#include "support/TestMain.h"

#include "support/AudioFileLoading.h"
#include "support/ExternalTool.h"
#include "support/Fixtures.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace CoverLinksTests {

using TestSupport::Fixtures;
using TestSupport::loadAudioFile_E;

namespace {

QByteArray png(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The image outside the audio folder that no link may reach.
const QByteArray &outsideImage()
{
    static const QByteArray bytes = png(Qt::blue);
    return bytes;
}

const QByteArray &newImage()
{
    static const QByteArray bytes = png(Qt::red);
    return bytes;
}

// A FLAC picture block whose MIME type "-->" says the data is a link.
QByteArray linkedPictureBlock(const QByteArray &link)
{
    QByteArray block;
    auto number = [&block](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        block.append(bytes, 4);
    };
    number(3);
    number(3);
    block += "-->";
    number(0);
    block += QByteArray(16, '\0');
    number(quint32(link.size()));
    block += link;
    return block;
}

QByteArray lyrics3Field(const char *identifier, const QByteArray &value)
{
    return QByteArray(identifier) + QByteArray::number(value.size()).rightJustified(5, '0') + value;
}

QByteArray lyrics3Tag(const QByteArray &fields)
{
    const QByteArray body = "LYRICSBEGIN" + fields;
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

void runTool(const QString &program, const QStringList &arguments)
{
    bool ok = false;
    TestSupport::runTool(program, arguments, &ok);
    QVERIFY2(ok, qPrintable(program));
}

// Copies the fixture into folder under the name; its path goes to path.
void copyFixture(const char *fixture, const QString &folder, const char *name, QString *path)
{
    const QString copied = Fixtures::copy(QString::fromLatin1(fixture), folder);
    QVERIFY2(!copied.isEmpty(), qPrintable(Fixtures::lastError()));
    *path = folder + QLatin1Char('/') + QLatin1String(name);
    QVERIFY(QFile::rename(copied, *path));
}

// An audio file in folder whose tags of the reader's kind link the picture named by link, as the
// other programs write them; its path goes to path. "ID3v2 and APE" links it from both tags.
void makeLinkingFile(const QString &reader, const QString &folder, const QString &link, QString *path)
{
    const QByteArray link8 = link.toUtf8();
    const auto python = [&](const char *script) {
        runTool(TestSupport::systemPython(), {"-I", "-c", QString::fromLatin1(script), *path, link});
    };
    const char *apeScript = "import sys, mutagen.apev2 as a\nt = a.APEv2()\nt['Picture'] = sys.argv[2]\nt.save(sys.argv[1])";
    const char *id3Script = "import sys\nfrom mutagen.id3 import ID3, APIC\nt = ID3()\n"
                            "t.add(APIC(encoding=3, mime='-->', type=3, desc='', data=sys.argv[2].encode()))\nt.save(sys.argv[1])";
    if (reader == QLatin1String("FLAC picture")) {
        copyFixture("flac/plain.flac", folder, "a.flac", path);
        runTool(QStringLiteral("metaflac"), {QStringLiteral("--import-picture-from=3|-->||4x4x24|") + link, *path});
    } else if (reader == QLatin1String("COVERARTFILE")) {
        copyFixture("ogg/plain.ogg", folder, "a.ogg", path);
        runTool(QStringLiteral("vorbiscomment"), {"-a", "-t", QStringLiteral("COVERARTFILE=") + link, *path});
    } else if (reader == QLatin1String("METADATA_BLOCK_PICTURE")) {
        copyFixture("ogg/plain.ogg", folder, "a.ogg", path);
        runTool(QStringLiteral("vorbiscomment"),
                {"-a", "-t", "METADATA_BLOCK_PICTURE=" + QString::fromLatin1(linkedPictureBlock(link8).toBase64()), *path});
    } else if (reader == QLatin1String("APE")) {
        copyFixture("mpeg/cbr128.mp3", folder, "a.mp3", path);
        python(apeScript);
    } else if (reader == QLatin1String("ID3v2") || reader == QLatin1String("ID3v2 and APE")) {
        copyFixture("mpeg/cbr128.mp3", folder, "a.mp3", path);
        python(id3Script);
        if (reader == QLatin1String("ID3v2 and APE"))
            python(apeScript);
    } else if (reader == QLatin1String("Lyrics3")) {
        copyFixture("mpeg/cbr128.mp3", folder, "a.mp3", path);
        QFile file(*path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(lyrics3Tag(lyrics3Field("IND", "000") + lyrics3Field("IMG", link8 + "||Front||")));
        file.write("TAG" + QByteArray(125, '\0'));
    } else {
        QFAIL(qPrintable(reader));
    }
}

QList<ArtworkTagItem *> covers(const AudioFile &file)
{
    QList<ArtworkTagItem *> result;
    if (AudioTag *combined = file.tag(AudioTagType::All)) {
        for (TagItem *item : combined->tagItems(TagItemType::Artwork))
            result.append(static_cast<ArtworkTagItem *>(item));
    }
    return result;
}

// Every file below the folder with its bytes, symbolic links not followed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &name : names)
        files.insert(name, TestSupport::readFile(folder + QLatin1Char('/') + name));
    return files;
}

} // namespace

class TestCoverLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    void linksOutOfTheFolderReadNothing_data();
    void linksOutOfTheFolderReadNothing();
    void linksInsideTheFolderAreRead();
    void linkedImageNeverReplacesOtherFiles_data();
    void linkedImageNeverReplacesOtherFiles();
    void missingLinkedFileIsToldOnce_data();
    void missingLinkedFileIsToldOnce();
};

void TestCoverLinks::linksOutOfTheFolderReadNothing_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("form");
    const QStringList readers = {"FLAC picture", "COVERARTFILE", "METADATA_BLOCK_PICTURE", "APE", "Lyrics3",
                                 "folder symlink"};
    const QStringList forms = {"../x.png", "absolute", "~/x.png", "symlink out", "subfolder symlink out"};
    for (const QString &reader : readers)
        for (const QString &form : forms)
            QTest::addRow("%s, %s", qPrintable(reader), qPrintable(form)) << reader << form;
}

void TestCoverLinks::linksOutOfTheFolderReadNothing()
{
    QFETCH(QString, reader);
    QFETCH(QString, form);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString music = root.filePath(QStringLiteral("music"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const QString home = root.filePath(QStringLiteral("home"));
    for (const QString &folder : {music, elsewhere, home})
        QVERIFY(QDir().mkpath(folder));
    for (const QString &folder : {root.path(), elsewhere, home})
        TestSupport::writeFile(folder + QStringLiteral("/x.png"), outsideImage());
    // A symbolic link to an image outside, and a subfolder that is a symbolic link to a folder outside.
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/x.png"), music + QStringLiteral("/link.png")));
    QVERIFY(QFile::link(elsewhere, music + QStringLiteral("/sub")));
    const TestSupport::HomeFolder homeFolder(home);

    QString link;
    if (form == QLatin1String("absolute"))
        link = elsewhere + QStringLiteral("/x.png");
    else if (form == QLatin1String("symlink out"))
        link = QStringLiteral("link.png");
    else if (form == QLatin1String("subfolder symlink out"))
        link = QStringLiteral("sub/x.png");
    else
        link = form;

    QString path;
    if (reader == QLatin1String("folder symlink")) {
        // The folder's own image file is the symbolic link, its target given in the row's form.
        copyFixture("mpeg/cbr128.mp3", music, "a.mp3", &path);
        QString target = link;
        if (form == QLatin1String("~/x.png"))
            target = home + QStringLiteral("/x.png"); // a symbolic link knows no "~"
        QVERIFY(QFile::link(target, music + QStringLiteral("/cover.png")));
        link = QStringLiteral("cover.png");
    } else {
        makeLinkingFile(reader, music, link, &path);
    }
    if (QTest::currentTestFailed())
        return;

    BufferedLogger logger;
    const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    bool kept = false;
    for (const ArtworkTagItem *cover : covers(*file)) {
        QVERIFY2(cover->image().data() != outsideImage(), qPrintable(cover->link()));
        if (cover->link() == link) {
            QVERIFY(cover->image().isEmpty());
            kept = true;
        }
    }
    // Folder images that hold nothing may be left out of the combined tag; a link of a tag stays.
    QVERIFY(kept || reader == QLatin1String("folder symlink"));
    QVERIFY(logger.containsId(0xc45edbf7_msg));
}

void TestCoverLinks::linksInsideTheFolderAreRead()
{
    // The guard is no blanket refusal: a link into a subfolder, through a symbolic link that stays
    // inside, and a folder image reached by a symbolic link inside the folder are all read.
    QTemporaryDir root;
    const QString music = root.filePath(QStringLiteral("music"));
    QVERIFY(QDir().mkpath(music + QStringLiteral("/art")));
    TestSupport::writeFile(music + QStringLiteral("/art/front.png"), outsideImage());
    QVERIFY(QFile::link(music + QStringLiteral("/art"), music + QStringLiteral("/pictures")));
    const QString path = Fixtures::copy(QStringLiteral("ogg/plain.ogg"), music);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    runTool(QStringLiteral("vorbiscomment"), {"-a", "-t", "COVERARTFILE=pictures/front.png", path});
    BufferedLogger logger;
    const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    QVERIFY(!logger.containsId(0xc45edbf7_msg));
    const QList<ArtworkTagItem *> found = covers(*file);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->link(), QStringLiteral("pictures/front.png"));
    QCOMPARE(found.first()->image().data(), outsideImage());
}

void TestCoverLinks::linkedImageNeverReplacesOtherFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    const QList<QPair<QString, QString>> writers = {{"mpeg/cbr128.mp3", "a.mp3"},
                                                    {"flac/plain.flac", "a.flac"},
                                                    {"ogg/plain.ogg", "a.ogg"}};
    for (const auto &writer : writers)
        for (const QString &link : {QStringLiteral("own name"), QStringLiteral("sibling.mp3"), QStringLiteral("notes.txt")})
            QTest::addRow("%s, %s", qPrintable(writer.second), qPrintable(link))
                << writer.first << writer.second << (link == QLatin1String("own name") ? writer.second : link);
}

void TestCoverLinks::linkedImageNeverReplacesOtherFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, link);
    QTemporaryDir dir;
    const QString copied = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!copied.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString path = dir.filePath(name);
    QVERIFY(QFile::rename(copied, path));
    const QString sibling = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
    QVERIFY(QFile::rename(sibling, dir.filePath(QStringLiteral("sibling.mp3"))));
    TestSupport::writeFile(dir.filePath(QStringLiteral("notes.txt")), "Notes on the album.\n");
    const auto linkedCovers = [&link](const AudioFile &file) {
        int count = 0;
        for (const ArtworkTagItem *item : covers(file))
            count += item->link() == link;
        return count;
    };

    // A new cover linked to the file, which holds no image: the file keeps its bytes, and the
    // tag does not take a link that names no cover; the save says so.
    QMap<QString, QByteArray> before = snapshot(dir.path());
    before.remove(name);
    BufferedLogger firstSave;
    const auto saveNewCover = [&] {
        const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
        if (!file->tag(AudioTagType::All))
            file->setTag(new AudioTag, AudioTagType::All); // an untagged file has no combined tag
        auto *cover = new ArtworkTagItem(CodedImage(newImage()));
        cover->link(link);
        file->tag(AudioTagType::All)->appendTagItem(cover);
        file->saveTag_E(AudioTagType::All);
    };
    saveNewCover();
    QMap<QString, QByteArray> after = snapshot(dir.path());
    const QByteArray audio = after.take(name);
    QVERIFY(audio != newImage());
    QCOMPARE(after, before);
    QVERIFY(firstSave.containsId(0x64b5d842_msg));
    QCOMPARE(linkedCovers(*loadAudioFile_E(path, false)), 0);
    if (link == name)
        return;

    // A link stored while its file was missing (the image is not written into a file of another
    // kind), the file put back, loaded again, its image replaced and saved: every file of the
    // folder stays as it was, and the link is left out.
    const QString target = dir.filePath(link);
    QVERIFY(QFile::rename(target, target + QStringLiteral(".away")));
    {
        BufferedLogger missing;
        saveNewCover();
        QVERIFY(missing.containsId(0x4ab7cb08_msg));
    }
    QVERIFY(QFile::rename(target + QStringLiteral(".away"), target));
    before = snapshot(dir.path());
    before.remove(name);
    BufferedLogger secondSave;
    {
        const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
        bool found = false;
        for (ArtworkTagItem *item : covers(*file)) {
            if (item->link() == link) {
                QVERIFY(item->image().data() != newImage());
                item->setValue(CodedImage(newImage()));
                found = true;
            }
        }
        QVERIFY(found);
        file->saveTag_E(AudioTagType::All);
    }
    after = snapshot(dir.path());
    after.remove(name);
    QCOMPARE(after, before);
    QVERIFY(secondSave.containsId(0x64b5d842_msg));
    QCOMPARE(linkedCovers(*loadAudioFile_E(path, false)), 0);
}

void TestCoverLinks::missingLinkedFileIsToldOnce_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("form");
    const QStringList readers = {"FLAC picture", "COVERARTFILE", "METADATA_BLOCK_PICTURE", "APE", "ID3v2",
                                 "ID3v2 and APE", "Lyrics3"};
    for (const QString &reader : readers)
        for (const char *form : {"cover.jpg", "art/cover.jpg", "absolute"})
            QTest::addRow("%s, %s", qPrintable(reader), form) << reader << QString::fromLatin1(form);
}

// A link to an image file that is not there (deleted, or not yet put back) is kept by design: the
// load tells that the file is missing, once, as a warning, and nothing fails; saving the file,
// or a copy of it in another folder as a library does, keeps the link and tells nothing more.
// Once the file is back, the next load shows it.
void TestCoverLinks::missingLinkedFileIsToldOnce()
{
    QFETCH(QString, reader);
    QFETCH(QString, form);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString music = root.filePath(QStringLiteral("music"));
    const QString library = root.filePath(QStringLiteral("library"));
    for (const QString &folder : {music, library})
        QVERIFY(QDir().mkpath(folder));
    const QString image = music + QStringLiteral("/") + (form == QLatin1String("absolute") ? QStringLiteral("cover.jpg") : form);
    const QString link = form == QLatin1String("absolute") ? image : form;
    QString path;
    makeLinkingFile(reader, music, link, &path);
    if (QTest::currentTestFailed())
        return;
    const QString copyPath = library + QLatin1Char('/') + QFileInfo(path).fileName();

    const auto notices = [](const BufferedLogger &logger) {
        QList<QVariantList> told;
        for (const LogEvent &event : logger.events())
            if (event.id() == 0xcdf4ec53_msg)
                told.append(QVariantList{int(event.type())} + event.arguments());
        return told;
    };
    // One warning that names the missing file and the audio file.
    const auto noticeOf = [&link](const QString &audio) {
        return QList<QVariantList>{{int(MessageType::Warning),
                                    QDir::toNativeSeparators(ArtworkTagItem::imageFilePath(audio, link)),
                                    QDir::toNativeSeparators(audio)}};
    };
    // The covers that keep the link; their images, which a missing file leaves empty.
    const auto linkedImages = [&link](const AudioFile &file) {
        QList<QByteArray> images;
        for (const ArtworkTagItem *cover : covers(file))
            if (cover->link() == link)
                images.append(cover->image().data());
        return images;
    };
    const auto noFailure = [](const BufferedLogger &logger) {
        for (const LogEvent &event : logger.events())
            QVERIFY2(event.type() == MessageType::Info || event.id() == 0xcdf4ec53_msg,
                     qPrintable(event.toString(false, true, true)));
    };

    {
        BufferedLogger load;
        const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
        QCOMPARE(notices(load), noticeOf(path));
        noFailure(load);
        const QList<QByteArray> images = linkedImages(*file);
        QVERIFY(!images.isEmpty());
        QCOMPARE(images.count(QByteArray()), images.size());

        BufferedLogger save;
        file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Saved"), 0);
        file->saveTag_E(AudioTagType::All);
        QVERIFY(QFile::copy(path, copyPath));
        AudioFile copy(new FileStream(copyPath));
        copy.setTaggingOptions(file->taggingOptions());
        copy.setTag(file->tag(AudioTagType::All)->clone(nullptr), AudioTagType::All);
        copy.saveTag_E(AudioTagType::All);
        noFailure(save);
        QVERIFY(notices(save).isEmpty());
    }
    // Both keep the link, and tell once that its file is missing (an absolute link of the copy
    // leads out of its folder, and is not read for that); no image file was made.
    for (const QString &saved : {path, copyPath}) {
        BufferedLogger load;
        const std::unique_ptr<AudioFile> file = loadAudioFile_E(saved, false);
        if (saved == copyPath && form == QLatin1String("absolute"))
            QVERIFY(load.containsId(0xc45edbf7_msg) && notices(load).isEmpty());
        else
            QCOMPARE(notices(load), noticeOf(saved));
        const QList<QByteArray> images = linkedImages(*file);
        QVERIFY2(!images.isEmpty(), qPrintable(saved));
        QCOMPARE(images.count(QByteArray()), images.size());
    }
    QCOMPARE(QDir(music).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    QCOMPARE(QDir(library).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());

    QVERIFY(QDir().mkpath(QFileInfo(image).path()));
    TestSupport::writeFile(image, newImage());
    BufferedLogger restored;
    const std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    QVERIFY(notices(restored).isEmpty());
    noFailure(restored);
    QVERIFY(!linkedImages(*file).isEmpty());
    for (const QByteArray &bytes : linkedImages(*file))
        QCOMPARE(bytes, newImage());
}

} // namespace CoverLinksTests

QUAVERO_TEST_GUILESS_MAIN(CoverLinksTests::TestCoverLinks)
#include "tst_coverlinks.moc"
