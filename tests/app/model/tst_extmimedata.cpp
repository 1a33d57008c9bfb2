// Clipboard and drag data: the formats and data of each kind of entry, the tab-separated table text
// that other applications read (in process and, under an X server of its own, through xclip), the
// clipboard read back into entries, the conversion of entries into tag items, and the temporary
// cover files behind URL lists.
#include "support/InterfaceLanguage.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "app/model/ExtMimeData.h"
#include "app/model/ImageHandler.h"
#include "app/model/MimeDataEntry.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace ExtMimeDataTests {

namespace {

// The expected lists of formats are built from these names and compared as lists, so the order in
// which an entry offers its formats counts as well as the set.
const QString ext = QStringLiteral("application/x-extendeddata");
const QString raw = QStringLiteral("application/x-rawdata");
const QString tagItemType = QStringLiteral("application/x-tagitemdata");
const QString imageType = QStringLiteral("application/x-qt-image");
const QString textType = QStringLiteral("text/plain");
const QString urlsType = QStringLiteral("text/uri-list");

// The owner, group and other bits of a file's mode (the "user" bits only repeat the owner's for us).
int modeBits(const QFileInfo &info)
{
    // The mask drops the third hexadecimal digit, where Qt puts the bits of the current user. A
    // folder that only its owner may read, write and enter reports 0x7700 to that owner and comes
    // out as 0x7000.
    return int(info.permissions()) & 0x7077;
}

// Read, write and enter for the owner and nothing for group or other, in the form that modeBits
// returns.
const int ownerOnly = 0x7000;

// Fills the picture with the colour and paints its top left quarter white, so it is not one flat
// area. Half sizes are rounded down by integer division.
QImage picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::white);
    return image;
}

// Two calls with different colours give covers with different bytes. The tests of the temporary
// files rely on that, because those files are kept apart by their content.
CodedImage jpeg(int width, int height, QRgb colour = 0xff336699)
{
    return CodedImage(picture(width, height, colour), QStringLiteral("JPEG"), -1);
}

// The item belongs to the given parent. Callers pass a scratch object that has to live until an
// entry has made its own clone of the item.
TagItem *textItem(TagItemType type, const QString &text, QObject *parent)
{
    TagItem *item = TagItem::create(type, parent);
    item->setValue(text);
    return item;
}

// A tag field cell as the file store builds it: one row, one column per item.
MimeDataEntry *tagCell(TagItemType type, const QStringList &texts)
{
    // Owns the source items and deletes them when the function returns. The cell stays valid
    // because each TagItemMimeDataEntry keeps a clone, which leafData checks.
    QObject scratch;
    // The cell is returned without a parent. It gets one when block puts it into a slot, since
    // setChild makes the entry a child of the block.
    auto cell = new MimeDataEntry(1, texts.size());
    for (int i = 0; i < texts.size(); ++i)
        cell->setChild(i, new TagItemMimeDataEntry(textItem(type, texts.at(i), &scratch)));
    return cell;
}

MimeDataEntry *coverCell(const CodedImage &image)
{
    // The cover may live on the stack for the same reason as the scratch items of tagCell: the
    // entry clones it.
    const ArtworkTagItem cover(image, ArtworkTagType::FrontCover, QString());
    auto cell = new MimeDataEntry(1, 1);
    cell->setChild(0, new TagItemMimeDataEntry(&cover));
    return cell;
}

// Cells are given row by row, so the slot is row times columns plus column: in a 2 x 3 block, slot
// 5 is the last cell of the second row. A null pointer leaves its slot empty, and so does a list
// that ends early.
MimeDataEntry *block(int rows, int columns, const QList<MimeDataEntry *> &cells)
{
    auto root = new MimeDataEntry(rows, columns);
    for (int i = 0; i < cells.size(); ++i)
        root->setChild(i, cells.at(i));
    return root;
}

// The copied 2 x 3 block: an empty first cell, a tab and a line feed inside cells, a tag field of
// two items whose first is blank, a size shown in its units.
MimeDataEntry *sampleBlock()
{
    // Slots 0 to 2 are the first row and 3 to 5 the second. The artist cell in slot 2 has to skip
    // its blank first item and give "Ada Quill", while the title cell in slot 4 has to stop at its
    // first item and never show "ignored".
    return block(2, 3,
                 {nullptr, tagCell(TagItemType::Title, {QStringLiteral("Harbour\tLights")}),
                  tagCell(TagItemType::Artist, {QStringLiteral("  "), QStringLiteral("Ada Quill")}),
                  new VariantMimeDataEntry(QStringLiteral("b.flac"), ModelDataProvider::Plain),
                  tagCell(TagItemType::Title, {QStringLiteral("Two\nLines"), QStringLiteral("ignored")}),
                  new VariantMimeDataEntry(qint64(2048), ModelDataProvider::Size)});
}

// The text sampleBlock has to give. The empty first cell leaves no tab, since separators start
// only after the first text; the tab in "Harbour\tLights" and the line feed in "Two\nLines" become
// spaces, so that they cannot be taken for cell or row ends; 2048 bytes read as 2.0 KiB.
const char sampleBlockText[] = "Harbour Lights\tAda Quill\nb.flac\tTwo Lines\t2.0 KiB";

QStringList texts(const QList<TagItem *> &items)
{
    QStringList result;
    for (const TagItem *item : items)
        result.append(item->toString(QString()));
    return result;
}

// Runs a program while this thread's event loop keeps answering the X server.
QByteArray runWithEvents(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error and never emits finished, so finished
    // alone would not end the loop for it.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The timer is bound to the loop object, so one that is still pending when the function
    // returns does nothing.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a guard against a hang, not a measurement
    process.start(program, arguments);
    // Waiting with waitForFinished would block this thread. The program asks this very process for
    // the clipboard contents, so each would then wait for the other.
    loop.exec();
    // Still running here means that the guard ended the loop. The process is killed and waited
    // for, so that none is left behind, and the exit code becomes -1, as it does after a crash.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
    } else {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return process.readAllStandardOutput();
}

bool writeOutput(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder + QLatin1Char('/') + name);
    // True only if the file opens and the write takes all the bytes, so a short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The clipboard owner under the X server that xclipReadsWhatOtherApplicationsSee starts: puts a
// copied block, then a copied cover, on the clipboard, reads each back with xclip and leaves what
// it read (and what the cover's URL points to) in the folder.
int runClipboardOwner(const QString &folder)
{
    // The return value names the step that failed: 2 for the table text, 3 for the URL list, 4 for
    // opening the cover file, 5 for writing the results. The test expects 0, so its failure
    // message shows the step.
    int exitCode = 0;
    // The clipboard takes ownership of the object. Setting the cover further down replaces it, so
    // nothing is deleted here.
    QGuiApplication::clipboard()->setMimeData(new ExtMimeData(sampleBlock()));
    const QByteArray text = runWithEvents(QStringLiteral("xclip"),
                                          {"-selection", "clipboard", "-o", "-t", "text/plain"}, &exitCode);
    if (exitCode != 0 || !writeOutput(folder, QStringLiteral("text"), text))
        return 2;

    // Kept in a variable because its bytes are written out later as the expected contents, beside
    // those found through the URL.
    const CodedImage cover = jpeg(64, 48);
    QGuiApplication::clipboard()->setMimeData(new ExtMimeData(block(1, 1, {coverCell(cover)})));
    const QByteArray uris = runWithEvents(QStringLiteral("xclip"),
                                          {"-selection", "clipboard", "-o", "-t", "text/uri-list"}, &exitCode);
    if (exitCode != 0 || !writeOutput(folder, QStringLiteral("uris"), uris))
        return 3;
    // Each line of a URL list ends with a line break, which has to go before the text is parsed as
    // a URL. The copied block holds one cover, so one URL is expected.
    const QString path = QUrl(QString::fromUtf8(uris).trimmed()).toLocalFile();
    // The file has to be read while this process runs: the folder of temporary covers is gone once
    // it has ended, which the test checks afterwards.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 4;
    // A cover lies two levels deep, as in private/digest/folder.jpg. The inner absolutePath gives
    // the digest folder, the outer one the private folder, whose permissions matter.
    const QFileInfo privateFolder(QFileInfo(QFileInfo(path).absolutePath()).absolutePath());
    // The chain stops at the first file that cannot be written. The permissions go out as
    // hexadecimal text, "7000" for a folder open to its owner only, and the test builds its
    // expected value the same way.
    const bool ok = writeOutput(folder, QStringLiteral("cover"), file.readAll())
                    && writeOutput(folder, QStringLiteral("expected-cover"), cover.data())
                    && writeOutput(folder, QStringLiteral("folder-permissions"),
                                   QByteArray::number(modeBits(privateFolder), 16));
    return ok ? 0 : 5;
}

} // namespace

// Most test functions come in pairs: the one ending in _data fills a table, and its partner runs
// once for each row. They share two things that outlive a single run, the application's clipboard
// and the global settings, and cleanup resets both. Entries are built with the helpers above and
// examined directly, through an ExtMimeData, or after a trip over the clipboard.
class TestExtMimeData : public QObject
{
    Q_OBJECT

    void setReprocessing(bool on)
    {
        Settings::setBoolValue(ImageHandler::reprocessFileArtworkSetting, on);
    }

private slots:
    // Runs once before the first test. Both files are Qt resources, so they are part of the
    // program. The clipboard owner process never gets here, because runTest returns before it
    // creates the test object.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
    }

    // Runs after each test function and each row of its table, also after a failed one, so that no
    // setting under "artwork" and no clipboard object reaches the next run.
    void cleanup()
    {
        Settings::remove(QStringLiteral("artwork"));
        QGuiApplication::clipboard()->clear();
    }

    // The rules behind the rows: the extended format is offered first and by every entry; raw data
    // comes only from a single entry that has a value; the tag item format only from tag items;
    // text only when it is not blank; image and URL list from a cover, or from a block whose only
    // cell is a cover.
    void formatsAndData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("text");
        QTest::newRow("title item") << "title" << QStringList{ext, raw, tagItemType, textType} << "Harbour Lights";
        QTest::newRow("cover item") << "cover" << QStringList{ext, raw, tagItemType, imageType, urlsType} << "";
        QTest::newRow("text value") << "text" << QStringList{ext, raw, textType} << "b.flac";
        // A blank text is not offered as text, yet asking for it still returns the three spaces.
        // The text column is therefore filled although the formats lack text/plain.
        QTest::newRow("blank text value") << "blank" << QStringList{ext, raw} << "   ";
        QTest::newRow("size value") << "size" << QStringList{ext, raw, textType} << "2.0 KiB";
        QTest::newRow("no value") << "none" << QStringList{ext} << "";
        QTest::newRow("image value") << "image" << QStringList{ext, raw, imageType, urlsType} << "";
        QTest::newRow("thumbnail value") << "thumbnail" << QStringList{ext, raw, imageType, urlsType} << "";
        QTest::newRow("one cover cell") << "coverCell" << QStringList{ext, imageType, urlsType} << "";
        // A second cell takes away the image and URL formats that the cover would offer alone. The
        // cover adds no text, and being first it leaves no tab either.
        QTest::newRow("cover beside text") << "coverAndText" << QStringList{ext, textType} << "Harbour Lights";
        QTest::newRow("empty block") << "emptyBlock" << QStringList{ext} << "";
    }

    void formatsAndData()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, formats);
        QFETCH(QString, text);
        // Owns the title item until the end of the function. The entries below work on clones of
        // it and of the cover.
        QObject scratch;
        const CodedImage cover = jpeg(40, 30);
        const ArtworkTagItem coverItem(cover, ArtworkTagType::FrontCover, QString());
        const TagItem *title = textItem(TagItemType::Title, QStringLiteral("Harbour Lights"), &scratch);
        MimeDataEntry *root = nullptr;
        if (kind == QLatin1String("title"))
            root = new TagItemMimeDataEntry(title);
        else if (kind == QLatin1String("cover"))
            root = new TagItemMimeDataEntry(&coverItem);
        else if (kind == QLatin1String("text"))
            root = new VariantMimeDataEntry(QStringLiteral("b.flac"), ModelDataProvider::Plain);
        else if (kind == QLatin1String("blank"))
            root = new VariantMimeDataEntry(QStringLiteral("   "), ModelDataProvider::Plain);
        else if (kind == QLatin1String("size"))
            root = new VariantMimeDataEntry(qint64(2048), ModelDataProvider::Size);
        else if (kind == QLatin1String("none"))
            root = new VariantMimeDataEntry(QVariant(), ModelDataProvider::Plain);
        else if (kind == QLatin1String("image"))
            root = new VariantMimeDataEntry(QVariant::fromValue(cover), ModelDataProvider::Plain);
        else if (kind == QLatin1String("thumbnail"))
            root = new VariantMimeDataEntry(QVariant::fromValue(cover), ModelDataProvider::Image);
        else if (kind == QLatin1String("coverCell"))
            root = block(1, 1, {coverCell(cover)});
        else if (kind == QLatin1String("coverAndText"))
            root = block(1, 2, {coverCell(cover), tagCell(TagItemType::Title, {QStringLiteral("Harbour Lights")})});
        else
            root = new MimeDataEntry(0, 0);
        ExtMimeData data(root);
        QCOMPARE(data.formats(), formats);
        QVERIFY(data.hasFormat(ext));
        // The extended format is announced but carries nothing: asking for it returns a null
        // variant whatever the kind of entry.
        QVERIFY(data.retrieveData(ext, QVariant::Invalid).isNull());

        // Text as other applications get it, when it is offered.
        if (formats.contains(textType))
            QCOMPARE(data.text(), text);
        else if (!text.isEmpty())
            QCOMPARE(data.retrieveData(textType, QVariant::String).toString(), text);

        // Images come at full size, URL lists name a file of the cover's bytes.
        if (formats.contains(imageType))
            QCOMPARE(qvariant_cast<QImage>(data.imageData()).size(), kind == QLatin1String("thumbnail") ? QSize(32, 24) : QSize(40, 30));
        // This holds for the thumbnail row too. Its image is scaled from 40 x 30 to 32 x 24, but
        // the file behind the URL still has the full bytes of the cover.
        if (formats.contains(urlsType)) {
            QCOMPARE(data.urls().size(), 1);
            QFile file(data.urls().first().toLocalFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), cover.data());
        }
    }

    void leafData()
    {
        QObject scratch;
        TagItem *title = textItem(TagItemType::Title, QStringLiteral("Harbour Lights"), &scratch);
        TagItemMimeDataEntry entry(title);
        // The entry holds its own clone, which the tag item data points to.
        QVERIFY(entry.tagItem() != title);
        QCOMPARE(entry.tagItem()->parent(), &entry);
        QVERIFY(entry.tagItem()->isEqual(title));
        // The variant holds a bare pointer to the clone. The clone is a child of the entry, so the
        // pointer is valid only as long as the entry lives.
        QCOMPARE(entry.dataHelper(tagItemType, 0).value<void *>(), static_cast<void *>(entry.tagItem()));
        QCOMPARE(entry.dataHelper(raw, 0), QVariant(QStringLiteral("Harbour Lights")));
        // A format that the entry cannot serve gives an invalid variant, not an empty image or
        // list.
        QVERIFY(!entry.dataHelper(imageType, 0).isValid());
        QVERIFY(!entry.dataHelper(urlsType, 0).isValid());
        // A single entry has no slots, so asking for its first child gives null.
        QCOMPARE(entry.rows(), 0);
        QCOMPARE(entry.columns(), 0);
        QVERIFY(!entry.child(0));

        // A size value: raw as it is, text by its hint; an image value gives no image without one.
        VariantMimeDataEntry size(qint64(2048), ModelDataProvider::Size);
        // Raw data keeps the number, while the text goes through the display hint: 2048 / 1024 =
        // 2, shown as "2.0 KiB".
        QCOMPARE(size.dataHelper(raw, 0), QVariant(qint64(2048)));
        QCOMPARE(size.dataHelper(textType, 0).toString(), QStringLiteral("2.0 KiB"));
        QVERIFY(!size.dataHelper(tagItemType, 0).isValid());
        QVERIFY(!size.dataHelper(urlsType, 0).isValid());
        VariantMimeDataEntry broken(QVariant::fromValue(CodedImage(QByteArray("no image"))), ModelDataProvider::Plain);
        // Bytes that cannot be decoded are still offered as raw data, but neither as an image nor
        // as a URL list.
        QCOMPARE(broken.formatsHelper(0), (QStringList{ext, raw}));
    }

    // A slot owns its entry. The tracked pointer turns null when its object is deleted, which
    // shows at which call the block lets go of an entry.
    void childSlots()
    {
        MimeDataEntry root(2, 2);
        QCOMPARE(root.childCount(), 4);
        QPointer<MimeDataEntry> first = new MimeDataEntry(0, 0);
        root.setChild(3, first);
        QCOMPARE(root.child(3), first.data());
        QCOMPARE(first->parent(), &root);
        // Without a check for the same entry, the replacement would delete the very object that is
        // being set and leave a dangling pointer in the slot.
        root.setChild(3, first); // the same entry again: kept
        QVERIFY(first);
        root.setChild(3, new MimeDataEntry(0, 0)); // replaced: the previous one is deleted
        QVERIFY(!first);
        // A 2 x 2 block has slots 0 to 3, so 4 is the first one past the end. The block does not
        // take over an ignored entry, so this one is given the block as its parent to be deleted
        // with it.
        root.setChild(4, new MimeDataEntry(0, 0, &root)); // out of range: ignored
        root.setChild(-1, nullptr);
        QVERIFY(!root.child(4));
        QVERIFY(!root.child(-1));
        QVERIFY(!root.child(0));
        root.setChild(3, nullptr);
        QVERIFY(!root.child(3));
    }

    void tableText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 x 3 with empty first cell") << "sample" << sampleBlockText;
        // The artist cell holds "A" and "B". Only the first text that is not blank stands for a
        // cell, so "B" does not appear.
        QTest::newRow("nested: first item's text") << "nested" << "A\tone";
        QTest::newRow("all blank") << "blank" << "";
        // Nine cells with "x" in slot 0 and "y" in slot 8. Once a text has been written, each row
        // keeps its two tabs and each row end its line feed: "x" and two tabs, two tabs, two tabs
        // and "y". Only separators ahead of the first text are left out.
        QTest::newRow("empty rows keep their tabs") << "gaps" << "x\t\t\n\t\t\n\t\ty";
    }

    void tableText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        MimeDataEntry *root = nullptr;
        if (kind == QLatin1String("sample"))
            root = sampleBlock();
        else if (kind == QLatin1String("nested"))
            root = block(1, 2, {tagCell(TagItemType::Artist, {QStringLiteral("A"), QStringLiteral("B")}),
                                new VariantMimeDataEntry(QStringLiteral("one"), ModelDataProvider::Plain)});
        else if (kind == QLatin1String("blank"))
            root = block(1, 2, {tagCell(TagItemType::Artist, {QStringLiteral(" ")}), nullptr});
        else
            root = block(3, 3, {new VariantMimeDataEntry(QStringLiteral("x"), ModelDataProvider::Plain), nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                new VariantMimeDataEntry(QStringLiteral("y"), ModelDataProvider::Plain)});
        ExtMimeData data(root);
        QCOMPARE(data.retrieveData(textType, QVariant::String).toString(), text);
        // An invalid variant also turns into an empty string, so the comparison above cannot tell
        // the two apart. A block without any text has to give no value at all.
        QCOMPARE(data.retrieveData(textType, QVariant::String).isValid(), !text.isEmpty());
    }

    // Starts this same program a second time as the clipboard owner under a virtual X server and
    // compares the files it leaves in a temporary folder. The test is skipped, not failed, where
    // the tools are not installed.
    void xclipReadsWhatOtherApplicationsSee()
    {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (xvfbRun.isEmpty() || xclip.isEmpty())
            QSKIP("xvfb-run and xclip (scripts/setup installs them) are needed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess owner;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The second process has to talk to the X server, whatever platform plugin this one runs
        // with.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Moves the child's temporary files into the test's folder. The check of the URL's
        // beginning below depends on it.
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        owner.setProcessEnvironment(environment);
        // Messages of the child appear in the output of this test, which helps to explain an exit
        // code other than 0.
        owner.setProcessChannelMode(QProcess::ForwardedChannels);
        // The option -a picks a free display number, so that parallel runs do not collide. After
        // the program's own path come exactly two arguments, the number that runTest looks for.
        owner.start(xvfbRun, {"-a", "-s", "-screen 0 640x480x24", QCoreApplication::applicationFilePath(),
                              "--clipboard-owner", dir.path()});
        // Longer than the 60 second guard on one xclip call, so a hanging call normally shows as
        // exit code 2 or 3 of the child and not as a timeout here.
        QVERIFY(owner.waitForFinished(120000));
        QCOMPARE(owner.exitCode(), 0);

        auto read = [&](const QString &name) {
            // The marker tells a file that is absent from one that is empty. Two absent files
            // would compare as equal, so the exit code has to be checked before the contents.
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(QString::fromUtf8(read(QStringLiteral("text"))), QString::fromLatin1(sampleBlockText));
        const QByteArray uris = read(QStringLiteral("uris"));
        QVERIFY(uris.startsWith("file://" + QFile::encodeName(dir.path())));
        // The owner's folder of temporary covers went with it.
        const QString coverPath = QUrl(QString::fromUtf8(uris).trimmed()).toLocalFile();
        QVERIFY(!QFileInfo::exists(QFileInfo(QFileInfo(coverPath).absolutePath()).absolutePath()));
        QCOMPARE(read(QStringLiteral("cover")), read(QStringLiteral("expected-cover")));
        QCOMPARE(read(QStringLiteral("folder-permissions")), QByteArray::number(ownerOnly, 16));
    }

    void clipboardInProcess()
    {
        // The object put on the clipboard is what the program reads back.
        auto copied = new ExtMimeData(sampleBlock());
        // The clipboard owns the object from here on. The pointer stays usable only until the
        // clipboard is cleared or set again.
        QGuiApplication::clipboard()->setMimeData(copied);
        QObject owner;
        // Compares pointers: fromClipboard hands back the very object, not a copy. That is why the
        // owner it was given has no children afterwards; it becomes the parent only of results
        // built from foreign data.
        QCOMPARE(ExtMimeData::fromClipboard(&owner), copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(sampleBlockText));
        QVERIFY(owner.children().isEmpty());

        QGuiApplication::clipboard()->clear();
        QVERIFY(!ExtMimeData::fromClipboard(&owner));
    }

    void fromClipboardText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("cells");
        // The size is columns by rows, as width by height. Minus one in the rows and columns above
        // means that no result is expected.
        QTest::addColumn<QSize>("target"); // the most columns and rows a target takes; empty: no target
        QTest::newRow("2 x 2 ended by a line feed") << "a\tb\nc\td\n" << 2 << 2 << QStringList{"a", "b", "c", "d"} << QSize();
        QTest::newRow("2 x 2 without the last line feed") << "a\tb\nc\td" << 2 << 2 << QStringList{"a", "b", "c", "d"} << QSize();
        QTest::newRow("CRLF stays in the last cells") << "a\tb\r\nc\td\r\n" << 2 << 2 << QStringList{"a", "b\r", "c", "d\r"} << QSize();
        QTest::newRow("empty cells are kept") << "\t\n\t\nx\t\n" << 3 << 2 << QStringList{"", "", "", "", "x", ""} << QSize();
        QTest::newRow("one plain text") << "Harbour Lights" << 1 << 1 << QStringList{"Harbour Lights"} << QSize();
        // The first line has two cells and the second only one. Such a text is no table, and it is
        // refused as a whole, not padded.
        QTest::newRow("ragged rows") << "a\tb\nc\n" << -1 << -1 << QStringList{} << QSize();
        // An empty text gives a block without cells, not a null result. One line feed already
        // makes a row with one empty cell, because a line feed ends a line and does not begin
        // another.
        QTest::newRow("empty text") << "" << 0 << 0 << QStringList{} << QSize();
        QTest::newRow("one empty line") << "\n" << 1 << 1 << QStringList{""} << QSize();
        // Only what the target takes is made; the rest is still checked for its shape.
        const QString threeByThree = QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti\n");
        QTest::newRow("cut to 2 x 2") << threeByThree << 2 << 2 << QStringList{"a", "b", "d", "e"} << QSize(2, 2);
        // The target takes up to five columns but one row, so the first row is kept whole: a limit
        // larger than the table adds no cells.
        QTest::newRow("cut to 1 row") << threeByThree << 1 << 3 << QStringList{"a", "b", "c"} << QSize(5, 1);
        QTest::newRow("cut to 1 column") << threeByThree << 3 << 1 << QStringList{"a", "d", "g"} << QSize(1, 5);
        QTest::newRow("ragged rows behind the cut") << "a\tb\nc\td\ne\n" << -1 << -1 << QStringList{} << QSize(1, 1);
    }

    void fromClipboardText()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, cells);
        QFETCH(QSize, target);
        // A plain QMimeData stands for another application's copy: it is not an ExtMimeData, so
        // the text has to be parsed into a new block.
        auto data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        QObject owner;
        // A default QSize is empty and selects the call without limits. The limits are passed as
        // rows first, then columns, hence height before width.
        const ExtMimeData *result = target.isEmpty()
                                        ? ExtMimeData::fromClipboard(&owner)
                                        : ExtMimeData::fromClipboard(&owner, target.height(), target.width());
        if (rows < 0) {
            QVERIFY(!result);
            // A refused text must not leave a half-built object with the owner.
            QVERIFY(owner.children().isEmpty());
            return;
        }
        QVERIFY(result);
        QCOMPARE(result->parent(), &owner);
        const MimeDataEntry *root = result->rootEntry();
        QCOMPARE(root->rows(), rows);
        QCOMPARE(root->columns(), columns);
        QStringList values;
        // Slots run row by row, so the values line up with the expected list. The cells are plain
        // values placed directly in the block, without the inner level that a copied tag field
        // has.
        for (int i = 0; i < root->childCount(); ++i) {
            auto cell = qobject_cast<const VariantMimeDataEntry *>(root->child(i));
            QVERIFY(cell);
            QCOMPARE(cell->displayHint(), ModelDataProvider::Plain);
            values.append(cell->value().toString());
        }
        QCOMPARE(values, cells);
    }

    void fromClipboardImage()
    {
        auto data = new QMimeData;
        data->setImageData(picture(30, 20, 0xff884422));
        QGuiApplication::clipboard()->setMimeData(data);
        QObject owner;
        const ExtMimeData *result = ExtMimeData::fromClipboard(&owner);
        QVERIFY(result);
        // An image is not wrapped in a block: the root itself is the value entry.
        auto root = qobject_cast<const VariantMimeDataEntry *>(result->rootEntry());
        QVERIFY(root);
        QCOMPARE(qvariant_cast<QImage>(root->value()).size(), QSize(30, 20));

        // Pasted into the cover column it becomes a cover; into a text column it fails.
        const QList<TagItem *> covers = root->toTagItems_E(TagItemType::Artwork, &owner);
        QCOMPARE(covers.size(), 1);
        QCOMPARE(static_cast<ArtworkTagItem *>(covers.first())->image().size(), QSize(30, 20));
        QList<TagItem *> titles;
        // The helper fills a list of the caller, which can still be looked at after the exception.
        // With toTagItems_E there would be nothing to inspect.
        QUAVERO_COMPARE_THROWN(root->toTagItemsHelper_E(titles, TagItemType::Title, &owner), 0);
        QVERIFY(titles.isEmpty());
    }

    // Image data of other applications comes as encoded bytes: it is decoded only within the
    // size cap of covers, whatever the picture's header claims.
    void fromClipboardEncodedImage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        // An invalid size means that the data has to be refused.
        QTest::addColumn<QSize>("size");
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture(30, 20, 0xff884422).save(&png, "PNG");
        QTest::newRow("PNG") << "image/png" << png.data() << QSize(30, 20);
        // A logical screen of 20000 x 20000 pixels around a frame of one.
        const QByteArray bomb = QByteArray("GIF89a\x20\x4e\x20\x4e\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 29);
        // At four bytes per pixel, 20000 x 20000 pixels take 1.6 thousand million bytes, although
        // the data itself has only 29. That length is given explicitly because the literal
        // contains NUL bytes, at which a plain conversion would stop.
        QTest::newRow("GIF claiming 1.6 GB") << "image/gif" << bomb << QSize();
        QTest::newRow("no image") << "image/png" << QByteArray("not a picture") << QSize();
    }

    void fromClipboardEncodedImage()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        auto data = new QMimeData;
        data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        QObject owner;
        const ExtMimeData *result = ExtMimeData::fromClipboard(&owner);
        // Refused image data gives a null result, not an entry with an empty image.
        QCOMPARE(bool(result), size.isValid());
        if (result)
            QCOMPARE(qvariant_cast<QImage>(qobject_cast<const VariantMimeDataEntry *>(result->rootEntry())->value()).size(), size);
    }

    // URL lists of other applications, as a drop on the file table reads them.
    void localFilePaths_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("paths");
        // Percent codes are decoded as UTF-8, so %20 becomes a space and %C3%A4 one letter. The
        // web address is dropped without affecting its neighbours.
        QTest::newRow("files and a web address")
            << QByteArray("file:///music/a%20b.mp3\r\nhttp://example.org/x.mp3\r\nfile:///music/%C3%A4.flac\r\n")
            << QStringList{"/music/a b.mp3", QString::fromUtf8("/music/\xc3\xa4.flac")};
        // In a URL list, a line that starts with a number sign is a comment.
        QTest::newRow("comment line") << QByteArray("# from a browser\r\nfile:///x.ogg\r\n") << QStringList{"/x.ogg"};
        QTest::newRow("relative file URL") << QByteArray("file:relative.mp3\r\nfile:///abs.mp3\r\n")
                                           << QStringList{"/abs.mp3"};
        // A NUL is refused both as a percent code and as a raw byte. The length is explicit
        // because of the raw one: 24 + 22 + 13 = 59 bytes. The last URL counts although no line
        // break follows it.
        QTest::newRow("NUL inside a path") << QByteArray("file:///tmp/a%00b.flac\r\nfile:///tmp/a\0b.flac\r\nfile:///c.mp3", 59)
                                           << QStringList{"/c.mp3"};
        QTest::newRow("empty list") << QByteArray() << QStringList();
    }

    void localFilePaths()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, paths);
        QMimeData dropped;
        dropped.setData(urlsType, list);
        QCOMPARE(ExtMimeData::localFilePaths(&dropped), paths);
    }

    void toTagItems()
    {
        // Owns all items made below, also those whose list is overwritten or cleared later, and
        // deletes them at the end of the function.
        QObject parent;
        // A two-dimensional block is refused, before anything is made.
        std::unique_ptr<MimeDataEntry> square(block(2, 2, {tagCell(TagItemType::Title, {"a"}), nullptr, nullptr,
                                                          tagCell(TagItemType::Title, {"d"})}));
        QList<TagItem *> items;
        QUAVERO_COMPARE_THROWN(square->toTagItemsHelper_E(items, TagItemType::Title, &parent), 0);
        QVERIFY(items.isEmpty());

        // A row of three cells: a title item, a text and a title of two items, in slot order.
        std::unique_ptr<MimeDataEntry> row(
            block(1, 3, {tagCell(TagItemType::Title, {"one"}), new VariantMimeDataEntry(QStringLiteral("two"), ModelDataProvider::Plain),
                         tagCell(TagItemType::Title, {"three", "four"})}));
        items = row->toTagItems_E(TagItemType::Title, &parent);
        // The third cell contributes two items, so three cells give four. Items of one cell stay
        // together and in their order.
        QCOMPARE(texts(items), (QStringList{"one", "two", "three", "four"}));
        for (const TagItem *item : qAsConst(items)) {
            QCOMPARE(item->type(), TagItemType::Title);
            QCOMPARE(item->parent(), &parent);
        }
        // The title item is a clone of the copied one.
        const auto copied = static_cast<const TagItemMimeDataEntry *>(row->child(0)->child(0))->tagItem();
        QVERIFY(items.first() != copied && items.first()->isEqual(copied));

        // The same title pasted into the artist column becomes an artist of its text.
        items = row->toTagItems_E(TagItemType::Artist, &parent);
        QCOMPARE(texts(items), (QStringList{"one", "two", "three", "four"}));
        QCOMPARE(items.first()->type(), TagItemType::Artist);

        // A column of one text and one number, pasted into the track number column: the text fails,
        // the number converts, and the failure is reported after the rest.
        std::unique_ptr<MimeDataEntry> column(
            block(2, 1, {new VariantMimeDataEntry(QStringLiteral("not a number"), ModelDataProvider::Plain),
                         new VariantMimeDataEntry(7, ModelDataProvider::Plain)}));
        // Emptied so that the count below covers only what the next call makes.
        items.clear();
        QUAVERO_COMPARE_THROWN(column->toTagItemsHelper_E(items, TagItemType::TrackNumber, &parent), 0);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->value().toInt(), 7);
        // An item made before the exception is reported still belongs to the parent, so a failed
        // conversion leaks nothing.
        QCOMPARE(items.first()->parent(), &parent);
    }

    // Text of another program pasted into a field that shows its values by their names: a name
    // becomes its value's code, in the interface's language and whatever its letter case, several
    // names one item each; a text that is neither a name nor a code of the field is refused for
    // that reason; a field without names keeps any text as it is.
    void namesFromPaste_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stored"); // empty: refused
        QTest::newRow("release type") << TagItemType::ReleaseType << QStringLiteral("Sendung") << QStringList{"broadcast"};
        QTest::newRow("country") << TagItemType::ReleaseCountry << QStringLiteral("\u00d6sterreich") << QStringList{"AT"};
        QTest::newRow("country in small letters") << TagItemType::ReleaseCountry << QStringLiteral("\u00f6sterreich")
                                                  << QStringList{"AT"};
        QTest::newRow("country with a straight apostrophe")
            << TagItemType::ReleaseCountry << QStringLiteral("C\u00f4te d'Ivoire") << QStringList{"CI"};
        // The stored code itself is accepted beside the names shown to the user.
        QTest::newRow("a code") << TagItemType::ReleaseType << QStringLiteral("single") << QStringList{"single"};
        QTest::newRow("a code in capitals") << TagItemType::ReleaseType << QStringLiteral("EP") << QStringList{"ep"};
        QTest::newRow("a status in capitals") << TagItemType::ReleaseStatus << QStringLiteral("Offiziell")
                                              << QStringList{"official"};
        // The semicolon separates the names, and each gets its own item, in the order of the text.
        QTest::newRow("two languages") << TagItemType::Language << QStringLiteral("deutsch; Englisch")
                                       << QStringList{"deu", "eng"};
        QTest::newRow("a word that names no type") << TagItemType::ReleaseType << QStringLiteral("Remix") << QStringList();
        // One unknown part refuses the whole text, although "Deutsch" alone would be accepted.
        QTest::newRow("one of two names no language") << TagItemType::Language << QStringLiteral("Deutsch; Elbisch")
                                                      << QStringList();
        // The same word becomes "broadcast" in the release type row above. Here it stays as typed,
        // because a title has no list of names.
        QTest::newRow("a field without names") << TagItemType::Title << QStringLiteral("Sendung") << QStringList{"Sendung"};
    }

    void namesFromPaste()
    {
        QFETCH(TagItemType, type);
        QFETCH(QString, text);
        QFETCH(QStringList, stored);
        // The names in the table and the expected message are German, so the language has to be
        // set before the text is converted.
        const TestSupport::InterfaceLanguage german(QLocale::German);
        QObject parent;
        VariantMimeDataEntry pasted(text, ModelDataProvider::Plain);
        if (stored.isEmpty()) {
            try {
                pasted.toTagItems_E(type, &parent);
                // Reached only if no exception came. The macro ends the test function, so the
                // checks after the handler do not run.
                QFAIL("not refused");
            } catch (const Exception &exception) {
                // The identifier shows that the text was refused for being no name of the field,
                // and not for some other failure on the way.
                QCOMPARE(exception.id(), 0xaf6d14fd_msg);
                QVERIFY(!exception.isLogged());
                // The message has to quote the part that failed. For "Deutsch; Elbisch" the last
                // part is "Elbisch"; "Remix" has no separator and is its own last part.
                QVERIFY2(exception.message().startsWith(QStringLiteral("\u201e%1\u201c ist keiner der Namen des Feldes")
                                                            .arg(text.split(QStringLiteral("; ")).last())),
                         qPrintable(exception.message()));
            }
            return;
        }
        const QList<TagItem *> items = pasted.toTagItems_E(type, &parent);
        // The sizes have to match before the loop, which reads both lists by the same index.
        QCOMPARE(items.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            // The item that the stored value makes.
            std::unique_ptr<TagItem> expected(TagItem::create(type, nullptr));
            QVERIFY(expected->setValue(stored.at(i)));
            QVERIFY2(items.at(i)->isEqual(expected.get()), qPrintable(texts(items).join(QLatin1Char('|'))));
            QCOMPARE(items.at(i)->parent(), &parent);
        }
    }

    void coversFromPaste_data()
    {
        QTest::addColumn<bool>("reprocess");
        QTest::newRow("reprocessing off") << false;
        QTest::newRow("reprocessing on") << true;
    }

    void coversFromPaste()
    {
        QFETCH(bool, reprocess);
        // Has to come before the conversion, which depends on the setting.
        setReprocessing(reprocess);
        QObject parent;

        // An image of another application: resized and re-encoded only with reprocessing on.
        const CodedImage big = CodedImage(picture(1000, 990, 0xff225588), QStringLiteral("PNG"), -1);
        VariantMimeDataEntry pasted(QVariant::fromValue(big), ModelDataProvider::Plain);
        QList<TagItem *> items = pasted.toTagItems_E(TagItemType::Artwork, &parent);
        QCOMPARE(items.size(), 1);
        const auto *cover = static_cast<const ArtworkTagItem *>(items.first());
        // Scaling alone would turn 1000 x 990 into 500 x 495. Reprocessing gives an exact square
        // of 500 and changes PNG to JPEG; without it, size and format stay as pasted.
        QCOMPARE(cover->image().size(), reprocess ? QSize(500, 500) : QSize(1000, 990));
        QCOMPARE(cover->image().format(), reprocess ? QStringLiteral("JPEG") : QStringLiteral("PNG"));

        // A copied cover item is cloned unchanged.
        std::unique_ptr<MimeDataEntry> cell(coverCell(big));
        items = cell->toTagItems_E(TagItemType::Artwork, &parent);
        QCOMPARE(items.size(), 1);
        // This holds in the row with reprocessing on as well: the setting affects pasted pictures,
        // not cover items, whose bytes come through unchanged.
        QCOMPARE(static_cast<const ArtworkTagItem *>(items.first())->image().data(), big.data());

        // Bytes that are no image, or no bytes at all, never become a cover.
        for (const QVariant &value : {QVariant::fromValue(CodedImage(QByteArray("no image at all"))),
                                      QVariant::fromValue(CodedImage()), QVariant(QImage())}) {
            VariantMimeDataEntry broken(value, ModelDataProvider::Plain);
            items.clear();
            // Undecodable bytes, an empty coded image and a null QImage all end in an exception
            // with no item made, whatever the reprocessing setting.
            QUAVERO_COMPARE_THROWN(broken.toTagItemsHelper_E(items, TagItemType::Artwork, &parent), 0);
            QVERIFY(items.isEmpty());
        }
    }

    void temporaryCoverFiles()
    {
        // Same size, different colours: the bytes differ, and with them the folder each file is
        // put in.
        const CodedImage first = jpeg(20, 20, 0xff112233);
        const CodedImage second = jpeg(20, 20, 0xff445566);
        const QUrl firstUrl = MimeDataEntry::imageToUrl(first);
        const QUrl secondUrl = MimeDataEntry::imageToUrl(second);
        QVERIFY(firstUrl.isLocalFile());
        // The name is "folder" plus an extension for the image format. It is the same for both
        // covers, so only the folder above can keep them apart.
        QCOMPARE(QFileInfo(firstUrl.toLocalFile()).fileName(), QStringLiteral("folder.jpg"));
        QCOMPARE(QFileInfo(secondUrl.toLocalFile()).fileName(), QStringLiteral("folder.jpg"));
        // Another cover does not overwrite the file behind an earlier URL.
        QVERIFY(firstUrl != secondUrl);
        auto bytesAt = [](const QUrl &url) {
            QFile file(url.toLocalFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QCOMPARE(bytesAt(firstUrl), first.data());
        QCOMPARE(bytesAt(secondUrl), second.data());

        // All lie in one folder of this process that only the user may enter.
        const QString folder = QFileInfo(QFileInfo(firstUrl.toLocalFile()).absolutePath()).absolutePath();
        // Going up two levels, past the file and its own folder, has to lead to the same place for
        // both covers.
        QCOMPARE(QFileInfo(QFileInfo(secondUrl.toLocalFile()).absolutePath()).absolutePath(), folder);
        QCOMPARE(modeBits(QFileInfo(folder)), ownerOnly);
        QVERIFY(QFileInfo(folder).fileName().startsWith(QCoreApplication::applicationName()));

        // A second request for the same cover writes nothing.
        QVERIFY(QFile::remove(firstUrl.toLocalFile()));
        // The file was removed first so that a second write would show. The URL does not change,
        // but the missing file is not made again.
        QCOMPARE(MimeDataEntry::imageToUrl(first), firstUrl);
        QVERIFY(!QFile::exists(firstUrl.toLocalFile()));

        // An image of an unknown format gets the name "folder.".
        const CodedImage unknown(QByteArray("no image"));
        QCOMPARE(QFileInfo(MimeDataEntry::imageToUrl(unknown).toLocalFile()).fileName(), QStringLiteral("folder."));

        // When the file cannot be written: a warning with its path, no URL, and the entry still
        // gives its image.
        const CodedImage blocked = jpeg(20, 20, 0xff778899);
        // Works out the folder that this cover will get: the first 32 of the 64 hexadecimal digits
        // of the SHA-256 of its bytes. The colour must not have been used earlier in this test, or
        // the cover would already have its URL and nothing would be written.
        const QString blockedFolder = folder + QLatin1Char('/')
            + QString::fromLatin1(QCryptographicHash::hash(blocked.data(), QCryptographicHash::Sha256).toHex().left(32));
        // A plain file under the name of the needed folder keeps that folder from being created,
        // so the cover cannot be written.
        QFile obstacle(blockedFolder);
        QVERIFY(obstacle.open(QIODevice::WriteOnly));
        obstacle.close();
        // Has to exist before the call, so that the warning given during it can be read back.
        BufferedLogger logger;
        QVERIFY(MimeDataEntry::imageToUrl(blocked).isEmpty());
        QCOMPARE(logger.lastErrorOrWarning().id(), 0x9fece0e1_msg);
        QCOMPARE(logger.lastErrorOrWarning().arguments().value(0).toString(), blockedFolder + QStringLiteral("/folder.jpg"));
        const ArtworkTagItem cover(blocked, ArtworkTagType::FrontCover, QString());
        TagItemMimeDataEntry entry(&cover);
        QVERIFY(!entry.dataHelper(urlsType, 0).isValid());
        QVERIFY(entry.dataHelper(imageType, 0).isValid());
    }
};

// Serves two processes: the normal test run, and the clipboard owner that
// xclipReadsWhatOtherApplicationsSee starts with two arguments.
int runTest(int argc, char *argv[])
{
    // Comes first because the clipboard needs an application object. Qt also takes its own options
    // out of argc and argv here, so the count checked below covers only what remains.
    QApplication app(argc, argv);
    TestSupport::initTestEnvironment();
    // Has to be handled before qExec, which would try to read these arguments as its own.
    if (argc == 3 && qstrcmp(argv[1], "--clipboard-owner") == 0)
        return runClipboardOwner(QString::fromLocal8Bit(argv[2]));
    TestExtMimeData testObject;
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace ExtMimeDataTests

// The moc file included after this line defines the meta object of TestExtMimeData. The class is
// declared in this source and not in a header, so the include has to stay below it.
QUAVERO_TEST_RUNNER(&ExtMimeDataTests::runTest)
#include "tst_extmimedata.moc"
