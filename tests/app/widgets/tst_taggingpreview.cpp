// The tagging previews and the update set pickers on the real main window's files: the album cover
// preview's slots per picture type and rule, the tag preview's columns, values and highlights per
// update set, the update set selector's references in the settings and the list editor of the
// stored sets. What the previews keep is applied through the window's queue, saved, and read back
// with mutagen and metaflac.
#include "support/MainWindowTest.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/model/UpdateSet.h"
#include "app/model/DataTypeModel.h"
#include "app/widgets/ArtworkTaggingPreviewWidget.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/TaggingPreviewTableWidget.h"
#include "app/widgets/TaggingPreviewWidget.h"
#include "app/widgets/UpdateSetListSettingEditorWidget.h"
#include "app/widgets/UpdateSetSelectorWidget.h"
#include "app/widgets/UpdateSetSettingEditorWidget.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ExtTableWidget.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace TaggingPreviewTests {

namespace {

// Returns a new one-colour PNG cover with an empty description. The tests put the raw pointer
// straight into setTagItems or appendTagItem and never delete it, and each call makes a separate
// object, so no cover is shared between files. The pixel count matters to the rules that compare
// covers: 8 loses to the MPEG fixture's red cover, 24 beats it.
ArtworkTagItem *coloredCover(int pixels, Qt::GlobalColor color, ArtworkTagType type = ArtworkTagType::FrontCover)
{
    QImage image(pixels, pixels, QImage::Format_RGB32);
    // A QImage built from a size holds uninitialized pixels, so the fill has to come before the
    // encoding. RGB32 has no transparency that could blur the colour read back later.
    image.fill(color);
    return new ArtworkTagItem(CodedImage(image, QStringLiteral("PNG"), -1), type, QString());
}

// A cover cell as the tests name it: the colour of the thumbnail shown ("-" for none), "*" when
// the cell has a background.
QString coverCell(const QTableWidgetItem *item)
{
    // QTableWidget returns null for a row or column out of range and for a cell never set. The
    // question mark keeps that apart from a cell that exists but shows no cover.
    if (!item)
        return QStringLiteral("?");
    QString code = QStringLiteral("-");
    // If the display data is not an image, value gives a null QImage, and the cell then counts as
    // one without a cover.
    const QImage image = item->data(Qt::DisplayRole).value<QImage>();
    if (!image.isNull()) {
        // The centre is sampled so that a frame or smoothing at the edges of a scaled thumbnail
        // does not count.
        const QColor pixel = image.pixelColor(image.width() / 2, image.height() / 2);
        // Halving each channel lets colours altered by lossy coding or scaling still match. The
        // pairs are tested before the single colours: yellow (255, 255, 0) sets red and green and
        // would otherwise read as red.
        const bool red = pixel.red() > 128, green = pixel.green() > 128, blue = pixel.blue() > 128;
        code = red && green ? QStringLiteral("yellow")
               : green && blue ? QStringLiteral("cyan")
               : red          ? QStringLiteral("red")
               : green        ? QStringLiteral("green")
               : blue         ? QStringLiteral("blue")
                              : QStringLiteral("black");
    }
    // The mark is independent of the picture, so an empty slot that differs from the other state
    // reads as "-*".
    if (item->data(Qt::BackgroundRole).isValid())
        code += QLatin1Char('*');
    return code;
}

// A column without a header item and one with an empty text both give an empty string, so the
// lists keep one entry per column and can be compared by position.
QStringList headerLabels(const QTableWidget *table)
{
    QStringList labels;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(column);
        labels.append(item ? item->text() : QString());
    }
    return labels;
}

// The pictures of type 3 that independent readers find in the file.
int frontCoverCount(const QString &path)
{
    // FLAC pictures are read with metaflac, the other formats with mutagen, since each stores
    // covers in its own way: native picture blocks, APIC frames, or base64 comments in Ogg files.
    if (path.endsWith(QLatin1String(".flac"))) {
        const auto result = TestSupport::Oracle::run(
            QStringLiteral("metaflac"), {QStringLiteral("--list"), QStringLiteral("--block-type=PICTURE"), path});
        // A failed run gives -1, which cannot equal an expected count. The listing also has a type
        // line for the block itself, "type: 6 (PICTURE)", which this pattern does not match; the
        // line "type: 3 (Cover (front))" counts once per front cover.
        return result.ok() ? QString::fromUtf8(result.out).count(QStringLiteral("type: 3 ")) : -1;
    }
    const QJsonObject dump = TestSupport::Oracle::mutagen(path);
    int count = 0;
    if (path.endsWith(QLatin1String(".mp3"))) {
        const QJsonObject frames = dump.value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        // Mutagen appends a description to the APIC key, so that a tag can hold several picture
        // frames. The frames are therefore found by prefix and then told apart by their picture
        // type.
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            if (it.key().startsWith(QLatin1String("APIC")) && it.value().toObject().value(QStringLiteral("type")).toInt() == 3)
                ++count;
        }
        return count;
    }
    const QJsonObject tags = dump.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
    // Vorbis comment names ignore case, and one name can carry several values, so the loop
    // compares without case and then looks at each value by itself.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(QLatin1String("metadata_block_picture"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QJsonValue &value : it.value().toArray()) {
            // A FLAC picture block; its type is the first big-endian 32-bit number.
            const QByteArray block = QByteArray::fromBase64(value.toString().toLatin1());
            // The bytes 0 0 0 3 mean a front cover, while a back cover starts with 0 0 0 4 and is
            // skipped. The size test comes first because at() must not be asked for a byte beyond
            // the end, as with a value that decodes to nothing.
            if (block.size() >= 4 && block.at(0) == 0 && block.at(1) == 0 && block.at(2) == 0 && block.at(3) == 3)
                ++count;
        }
    }
    return count;
}

using UpdateTypes = QMap<ModelDataType, UpdateType>;

// A text cell as the tests name it: its text, "*" when it has a background.
QString textCell(const QTableWidgetItem *item)
{
    // As with the cover cells, a missing item differs from an empty text, which matters because an
    // emptied genre is expected as an empty string or as "*" alone.
    if (!item)
        return QStringLiteral("?");
    return item->text() + (item->data(Qt::BackgroundRole).isValid() ? QStringLiteral("*") : QString());
}

// Writes an update set reference under the key: type and data as they stand.
void writeReference(const QString &key, int type, const QString &data)
{
    // Whatever stood under the key goes first, so that no entry of an earlier reference is read
    // together with the new pair.
    Settings::removeChilds(key);
    Settings::setIntValue(key + QStringLiteral("/type"), type);
    Settings::setValue(key + QStringLiteral("/data"), data);
}

// Collects the values of every key that matches without regard to case. An absent key gives an
// empty list, which is how a removed genre is recognized after saving.
QStringList mutagenTexts(const QJsonObject &tags, const QString &key)
{
    QStringList texts;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        for (const QJsonValue &value : it.value().toArray())
            texts.append(value.toString());
    }
    return texts;
}

// The order is fixed: the tests address the MPEG file as 0, the FLAC file as 1 and the Ogg file as
// 2. Their expectations also rest on the contents, a red front cover in the first two, a blue one
// in the third, and "Fixture Title" and "Rock" in all three.
const QStringList previewFixtures = {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"),
                                     QStringLiteral("ogg/vorbis-cover.ogg")};

} // namespace

} // namespace TaggingPreviewTests
// The macro specializes a Qt template and has to stand at global scope, which is why the namespace
// is closed and opened again around it. The alias also keeps the comma of the QMap type out of the
// macro argument. The declaration must precede the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(TaggingPreviewTests::UpdateTypes)
namespace TaggingPreviewTests {

// All test functions share one main window, opened in initTestCase and emptied after each
// function. A typical test loads fixture copies, fills a ModelUpdateOperation with new tags, hands
// it to a preview and reads the table cells. Operations that are only previewed live on the stack;
// those that go to the window's queue are created with new.
class TestTaggingPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    // The fixture copies go here, so a test that saves changes the copies and leaves the fixtures
    // as they are.
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    // Passed to every insertFixtureCopies call together with the directory. No test resets it, so
    // it belongs to the whole run and not to one function.
    int _loaded = 0;

    // Usable once initTestCase has set the window; before that the pointer is null.
    IAudioFileModel *model() const { return _window->audioFileModel(); }

    // The files come back in the order of the fixture names, which the tests rely on when they use
    // an index. previewCells calls the helper directly instead, because it passes a callback that
    // edits each copy.
    QList<AudioFile *> load(const QStringList &fixtures)
    {
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
    }

    // The title stands in for each file here and does not limit what may change: the tests go on
    // to set artwork, genre or composer through newAudioTag, and the operation's modified
    // selection reports those types.
    AudioFileSelection selectionOf(const QList<AudioFile *> &files) const
    {
        AudioFileSelection selection(model());
        for (const AudioFile *file : files)
            selection.unite(file, ModelDataType(TagItemType::Title));
        return selection;
    }

    // The cover cells of a file's row, from column 1 to the last cover column.
    static QStringList coverRow(const ArtworkTaggingPreviewWidget &widget, const AudioFile *file)
    {
        // The table is sorted by path and not by load order, so the row is looked up by the file
        // pointer. Column 0 is the file name, which puts cover slot n in column n + 1. With a
        // front and a back slot the loop reads columns 1 and 2 and leaves out the empty column 3.
        const int row = widget.audioFiles().indexOf(file);
        QStringList cells;
        for (int column = 1; column <= widget.columns().size(); ++column)
            cells.append(coverCell(widget.previewTable()->table()->item(row, column)));
        return cells;
    }

    // The text cells of a data type's column, one per file in the order given.
    static QStringList textColumn(const TaggingPreviewWidget &widget, const QList<AudioFile *> &files,
                                  TagItemType type)
    {
        // A type without a column gives -1 + 1 = 0. That is the file name's column and never a
        // data column, so 0 serves as the sign for "no column" below.
        const int column = widget.columns().indexOf(ModelDataType(type)) + 1;
        QStringList cells;
        for (const AudioFile *file : files)
            cells.append(column > 0 ? textCell(widget.previewTable()->table()->item(widget.audioFiles().indexOf(file), column))
                                    : QStringLiteral("no column"));
        return cells;
    }

    // Finds the tree's own item, so that a test can change its check state and have the selector
    // react as it would to the user. Callers use the result without a null check, so the type has
    // to be among those the tree offers.
    static QStandardItem *treeEntry(const UpdateSetSelectorWidget *selector, TagItemType type)
    {
        return DataTypeModel::itemForDataType(selector->treeView()->dataTypeModel()->invisibleRootItem(),
                                              ModelDataType(type));
    }

private slots:
    // Qt Test runs this once before the other functions and skips them all if a check here fails,
    // so they need not test the window pointer again.
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    // Qt Test calls this after every function and every data row, also when a check has returned
    // early. What the tests remove at their own end is therefore removed here too if they do not
    // get that far.
    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
        QVERIFY(model()->dataSource()->loadedAudioFiles().isEmpty());
        // No stored update set and no reference outlives its test, also a failed one.
        const QList<UpdateSet> sets = UpdateSet::updateSetMap().values();
        // The loop runs over a copy of the map's values, so removing sets does not disturb it, and
        // each set is copied again because removing needs an object that is not const. The map
        // also lists the built-in set under id 0.
        for (UpdateSet set : sets)
            set.removeFromSettings();
        // The references written by the tests have keys that begin with "test/", so this one
        // removal covers them all.
        Settings::remove(QStringLiteral("test"));
        // A colour left behind would break the tests that expect the default highlight, #c8ffc8.
        Settings::remove(QuaveroApp::modifiedColorSetting);
    }

    // Every row describes the same three files and the same operation; the rule and the two view
    // options are what vary. The rule travels as an int and is cast back in the test.
    void artworkSlots_data()
    {
        QTest::addColumn<int>("updateType");
        QTest::addColumn<bool>("showUpdated");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<QStringList>("headers");
        // The cover cells of the MPEG file (a smaller green cover for its red one), the FLAC file (a
        // larger yellow one for its red one and a cyan back cover) and the Ogg file (blue, outside
        // the operation).
        QTest::addColumn<QStringList>("mpeg");
        QTest::addColumn<QStringList>("flac");
        QTest::addColumn<QStringList>("ogg");
        // The empty last label belongs to the extra column after the cover slots. coverRow leaves
        // it out, so each cell list is two shorter than its header list.
        const QStringList frontBack{"File", "Front cover", "Back cover", ""};
        // A slot that is empty before and after, such as the MPEG file's back cover, stays "-"
        // without a mark even though the file has another change.
        QTest::newRow("update always") << int(UpdateAlways) << true << true << frontBack
                                       << QStringList{"green*", "-"} << QStringList{"yellow*", "cyan*"}
                                       << QStringList{"blue", "-"};
        // The marks follow the difference and not the picture shown: the FLAC file has no old back
        // cover, yet its empty cell is marked because the new tags fill it.
        QTest::newRow("update always, original tags")
            << int(UpdateAlways) << false << true << frontBack << QStringList{"red*", "-"}
            << QStringList{"red*", "-*"} << QStringList{"blue", "-"};
        // The same covers as in the first row, so switching the highlight off may take away the
        // backgrounds and nothing else.
        QTest::newRow("update always, no highlight") << int(UpdateAlways) << true << false << frontBack
                                                     << QStringList{"green", "-"} << QStringList{"yellow", "cyan"}
                                                     << QStringList{"blue", "-"};
        // The larger old cover is kept: the very item, so unchanged.
        QTest::newRow("only if better") << int(UpdateIfBetter) << true << true << frontBack
                                        << QStringList{"red", "-"} << QStringList{"yellow*", "cyan*"}
                                        << QStringList{"blue", "-"};
        // The rule works per picture type and not per file: the FLAC file keeps its red front
        // cover because that slot is filled, and takes the cyan back cover because that slot is
        // empty.
        QTest::newRow("only if empty") << int(UpdateIfEmpty) << true << true << frontBack << QStringList{"red", "-"}
                                       << QStringList{"red", "cyan*"} << QStringList{"blue", "-"};
        // A picture type gets as many columns as the file with the most covers of that type needs.
        // Red plus green makes two front columns, and the Ogg file with its single cover shows "-"
        // in the second.
        QTest::newRow("keep existing, add new")
            << int(KeepExistingAddNew) << true << true << QStringList{"File", "Front cover", "Front cover", "Back cover", ""}
            << QStringList{"red", "green*", "-"} << QStringList{"red", "yellow*", "cyan*"}
            << QStringList{"blue", "-", "-"};
    }

    void artworkSlots()
    {
        QFETCH(int, updateType);
        QFETCH(bool, showUpdated);
        QFETCH(bool, highlight);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, mpeg);
        QFETCH(QStringList, flac);
        QFETCH(QStringList, ogg);

        const QList<AudioFile *> files = load(previewFixtures);
        QCOMPARE(files.size(), 3);
        // Declared before the widget and so destroyed after it; the widget keeps a pointer to the
        // operation.
        ModelUpdateOperation operation(selectionOf(files));
        AudioTag *mpegTag = operation.newAudioTag(files.at(0));
        // The Ogg file gets no new tag at all. It is part of the selection, so it still has a row,
        // and its blue cover must stay unmarked under every rule.
        mpegTag->setTagItems(TagItemType::Artwork, {coloredCover(8, Qt::green)});
        AudioTag *flacTag = operation.newAudioTag(files.at(1));
        flacTag->setTagItems(TagItemType::Artwork, {coloredCover(24, Qt::yellow)});
        flacTag->appendTagItem(coloredCover(4, Qt::cyan, ArtworkTagType::BackCover));

        ArtworkTaggingPreviewWidget widget;
        // The default rule is checked before any operation is set, because the rows for "update
        // always" click a button that is already checked and could not show a wrong default.
        QCOMPARE(widget.checkedUpdateType(), UpdateAlways);
        QVERIFY(!widget.operation());
        widget.setOperation(&operation);
        QCOMPARE(widget.operation(), &operation);
        QCOMPARE(widget.audioFiles().size(), 3);
        widget.updateTypeButton(UpdateType(updateType))->click();
        QCOMPARE(widget.checkedUpdateType(), UpdateType(updateType));
        // The preview starts with the updated tags shown and the highlight on, so a click is
        // needed just for the other state. An extra click on the check box would turn the
        // highlight off again.
        if (!showUpdated)
            widget.previewTable()->originalTagsButton()->click();
        if (!highlight)
            widget.previewTable()->highlightChangesBox()->click();

        const QTableWidget *table = widget.previewTable()->table();
        QCOMPARE(headerLabels(table), headers);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 32);
        // coverRow finds each file's row itself, so these comparisons hold whatever order the
        // paths sort in.
        QCOMPARE(coverRow(widget, files.at(0)), mpeg);
        QCOMPARE(coverRow(widget, files.at(1)), flac);
        QCOMPARE(coverRow(widget, files.at(2)), ogg);
        // The rows follow the paths.
        for (int row = 1; row < 3; ++row)
            QVERIFY(QString::localeAwareCompare(widget.audioFiles().at(row - 1)->stream()->name(),
                                                widget.audioFiles().at(row)->stream()->name())
                    < 0);
        // The first column shows the bare file name, without the directory of the copy.
        QCOMPARE(table->item(widget.audioFiles().indexOf(files.at(2)), 0)->text(), QStringLiteral("vorbis-cover.ogg"));
    }

    // Covers of no kind before or after: the file column and the empty last one alone.
    void artworkWithoutCovers()
    {
        // This fixture carries no picture, and the operation below changes a title alone, so no
        // picture type has a reason for a column.
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 1);
        ModelUpdateOperation operation(selectionOf(files));
        operation.newAudioTag(files.at(0))->setTagValue(TagItemType::Title, QStringLiteral("Other"), 0);
        ArtworkTaggingPreviewWidget widget;
        widget.applySelectedChanges(); // without an operation: nothing
        widget.setOperation(&operation);
        QCOMPARE(headerLabels(widget.previewTable()->table()), (QStringList{"File", ""}));
        // A null operation is kept; what was shown stays.
        widget.setOperation(nullptr);
        QVERIFY(!widget.operation());
        // The single row of the earlier operation is still there, so a row in the table does not
        // mean that the widget has an operation.
        QCOMPARE(widget.previewTable()->table()->rowCount(), 1);
    }

    // Keeping the existing covers and adding the new ones, applied and saved: every file holds two
    // front covers, and the colour of "colors/modified" is read on every refill.
    void artworkKeepExistingSaved()
    {
        const QList<AudioFile *> files = load(previewFixtures);
        QCOMPARE(files.size(), 3);
        QStringList payloads;
        for (const AudioFile *file : files) {
            // One front cover per file is the starting point. Without this check the two covers
            // found at the end would not prove that exactly one was added.
            QCOMPARE(frontCoverCount(file->stream()->name()), 1);
            payloads.append(TestSupport::Oracle::audioMd5(file->stream()->name()));
            // The prefix shows that a real checksum came back. Two failed runs with the same
            // message would otherwise compare as equal audio at the end.
            QVERIFY2(payloads.last().startsWith(QLatin1String("MD5=")), qPrintable(payloads.last()));
        }
        // Created with new because it is handed to the window's queue below; the test does not
        // delete it afterwards.
        auto *operation = new ModelUpdateOperation(selectionOf(files));
        for (AudioFile *file : files)
            operation->newAudioTag(file)->setTagItems(TagItemType::Artwork, {coloredCover(12, Qt::green)});

        ArtworkTaggingPreviewWidget widget;
        widget.resize(900, 300);
        widget.setOperation(operation);
        widget.updateTypeButton(KeepExistingAddNew)->click();
        // The same type twice is expected: the first front slot is for the existing cover, the
        // second for the added one.
        QCOMPARE(widget.columns(), (QList<ArtworkTagType>{ArtworkTagType::FrontCover, ArtworkTagType::FrontCover}));
        // Every file gets the same kind of green cover, so row 0 will do, whichever file sorts
        // first.
        const QTableWidgetItem *added = widget.previewTable()->table()->item(0, 2);
        QCOMPARE(added->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(QStringLiteral("#c8ffc8")));
        Settings::setValue(QuaveroApp::modifiedColorSetting, QStringLiteral("#ffa0a0"));
        // Changing the setting does not repaint the table by itself here. Toggling the box twice
        // forces two refills and ends with the highlight on again, now in the new colour.
        widget.previewTable()->highlightChangesBox()->click();
        widget.previewTable()->highlightChangesBox()->click();
        QCOMPARE(widget.previewTable()->table()->item(0, 2), added); // refilled, not rebuilt
        QCOMPARE(added->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(QStringLiteral("#ffa0a0")));
        // Removed as soon as the colour has been checked; cleanup does it again for a run that
        // fails before this line.
        Settings::remove(QuaveroApp::modifiedColorSetting);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        TestSupport::saveScreenshot(&widget, QStringLiteral("artworkpreview-keep-existing"));

        // Narrows the operation to the chosen rule in place, as the unchanged pointer below shows.
        // It has to happen before the queue applies the operation, or the rule picked in the
        // preview would have no effect on the files.
        widget.applySelectedChanges();
        QCOMPARE(widget.operation(), operation);
        _window->operationQueue()->apply(operation);
        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            QCOMPARE(frontCoverCount(path), 2);
            // The checksum covers the audio data, so it must be the same as before saving although
            // a second picture was added to the tags.
            QCOMPARE(TestSupport::Oracle::audioMd5(path), payloads.at(i));
        }
    }

    void previewCells_data()
    {
        // The selector's choice as a reference in the settings: type and data ("%stored" is the id of
        // a stored set naming the title with "update always").
        QTest::addColumn<int>("referenceType");
        QTest::addColumn<QString>("referenceData");
        QTest::addColumn<bool>("showUpdated");
        QTest::addColumn<bool>("highlight");
        // The title cells of the MPEG and FLAC files (changed), of the Ogg file (unchanged) and of an
        // MPEG file outside the operation, then the genre cell of the Ogg file (emptied).
        QTest::addColumn<QStringList>("titles");
        // An empty text with a mark reads "*" and means a genre that the update removes; a plain
        // "" is the same cell with the highlight off.
        QTest::addColumn<QString>("genre");
        // Type 0 refers to a predefined set by its id, and id 0 is the built-in set, which takes
        // all the changes in this operation.
        QTest::newRow("built-in set") << 0 << "0" << true << true
                                      << QStringList{"New 0*", "New 1*", "Old 2", "Old 3"} << "*";
        QTest::newRow("built-in set, original tags") << 0 << "0" << false << true
                                                     << QStringList{"Old 0*", "Old 1*", "Old 2", "Old 3"} << "Rock*";
        QTest::newRow("built-in set, no highlight") << 0 << "0" << true << false
                                                    << QStringList{"New 0", "New 1", "Old 2", "Old 3"} << "";
        // A change to a type that the set does not name is dropped. The genre removal is such a
        // change here, so the Ogg file shows "Rock" without a mark.
        QTest::newRow("stored set naming the title") << 0 << "%stored" << true << true
                                                     << QStringList{"New 0*", "New 1*", "Old 2", "Old 3"} << "Rock";
        // Type 1 is a manual choice, with the data spelled as name and rule number: 1 is "update
        // always" and 3 "only if empty".
        QTest::newRow("manual, title always") << 1 << "title:1" << true << true
                                              << QStringList{"New 0*", "New 1*", "Old 2", "Old 3"} << "Rock";
        // The old titles are not empty, so this rule keeps them and the new ones count as no
        // change. The genre has its own rule and is still emptied.
        QTest::newRow("manual, title only if empty") << 1 << "title:3,genre:1" << true << true
                                                     << QStringList{"Old 0", "Old 1", "Old 2", "Old 3"} << "*";
        // An old title that stays as it is has no mark in the original view either, while the
        // genre about to be removed shows its old text with one.
        QTest::newRow("manual, title only if empty, original tags")
            << 1 << "title:3,genre:1" << false << true << QStringList{"Old 0", "Old 1", "Old 2", "Old 3"} << "Rock*";
        QTest::newRow("manual, title not in the set") << 1 << "genre:1" << true << true
                                                      << QStringList{"Old 0", "Old 1", "Old 2", "Old 3"} << "*";
    }

    void previewCells()
    {
        QFETCH(int, referenceType);
        QFETCH(QString, referenceData);
        QFETCH(bool, showUpdated);
        QFETCH(bool, highlight);
        QFETCH(QStringList, titles);
        QFETCH(QString, genre);

        // Each copy gets a numbered title before the operation is built, so a cell that showed
        // another file's title would be noticed. With i = 2 the Ogg file becomes "Old 2".
        const QList<AudioFile *> files = TestSupport::insertFixtureCopies(
            _window, _files.path(), _loaded, previewFixtures + QStringList{QStringLiteral("mpeg/id3v23.mp3")},
            [](AudioFile *file, int i) {
                file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Old %1").arg(i), 0);
            });
        QCOMPARE(files.size(), 4);
        // All four files are selected, but only three get a new tag below. The fourth shows how
        // the table treats a file that has a row and no changes.
        ModelUpdateOperation operation(selectionOf(files));
        operation.newAudioTag(files.at(0))->setTagValue(TagItemType::Title, QStringLiteral("New 0"), 0);
        operation.newAudioTag(files.at(1))->setTagValue(TagItemType::Title, QStringLiteral("New 1"), 0);
        operation.newAudioTag(files.at(2))->removeTagItems(TagItemType::Genre);

        UpdateSet stored;
        stored.name = QStringLiteral("Titles");
        stored.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateAlways);
        // Writing comes before the id is used: a stored set has a positive id afterwards, and the
        // reference below has to name it.
        stored.writeToSettings();
        const QString key = QStringLiteral("test/previewCells");
        // The replacement works on a copy and changes nothing in the rows without the placeholder.
        writeReference(key, referenceType, QString(referenceData).replace(QLatin1String("%stored"), QString::number(stored.id)));

        TaggingPreviewWidget widget;
        QVERIFY(!widget.operation());
        widget.setOperation(&operation);
        QCOMPARE(widget.operation(), &operation);
        // The list has to know the stored set before the reference is read, because an id that is
        // not found falls back to the built-in set.
        widget.updateSetSelector()->refreshUpdateSets();
        widget.updateSetSelector()->readFromSettings(key);
        if (!showUpdated)
            widget.previewTable()->originalTagsButton()->click();
        if (!highlight)
            widget.previewTable()->highlightChangesBox()->click();

        // The selector's choice has already reached the table; no applySelectedChanges call is
        // needed for the preview, and none is made here.
        QCOMPARE(textColumn(widget, files, TagItemType::Title), titles);
        QCOMPARE(textColumn(widget, {files.at(2)}, TagItemType::Genre), QStringList{genre});
        // The file outside the operation shows its own genre, never highlighted.
        QCOMPARE(textColumn(widget, {files.at(3)}, TagItemType::Genre), QStringList{QStringLiteral("Rock")});
        stored.removeFromSettings();
        Settings::remove(key);
    }

    // The main road: the columns, the highlights in both radio states, a manual set without the
    // title, and what applying and saving the restricted operation leaves in the files.
    void previewRestrictedAndSaved()
    {
        const QList<AudioFile *> files = load(previewFixtures);
        QCOMPARE(files.size(), 3);
        QStringList payloads;
        // The checksums are taken before anything is saved and compared in the last loop.
        for (const AudioFile *file : files)
            payloads.append(TestSupport::Oracle::audioMd5(file->stream()->name()));
        auto *operation = new ModelUpdateOperation(selectionOf(files));
        operation->newAudioTag(files.at(0))->setTagValue(TagItemType::Title, QStringLiteral("New Title 0"), 0);
        // 24 pixels beat the old cover, which the built-in set requires before it replaces one.
        // With a smaller cover the cell would stay red, as another test below shows.
        operation->newAudioTag(files.at(0))->setTagItems(TagItemType::Artwork, {coloredCover(24, Qt::green)});
        operation->newAudioTag(files.at(1))->setTagValue(TagItemType::Title, QStringLiteral("New Title 1"), 0);
        operation->newAudioTag(files.at(2))->removeTagItems(TagItemType::Genre);

        TaggingPreviewWidget widget;
        widget.resize(1600, 500);
        widget.setOperation(operation);
        const QTableWidget *table = widget.previewTable()->table();
        // Twelve fixed tag columns follow the file name. The album cover is added because the
        // operation changes it, and unlike the cover preview this table has no empty last column.
        QCOMPARE(headerLabels(table),
                 (QStringList{"File", "Title", "Artist", "Album artist", "Album", "Track number", "Track count",
                              "Disc number", "Disc count", "Release date", "Part of compilation", "Genre", "Rating",
                              "Album cover"}));
        const QList<AudioFile *> ordered = {files.at(0), files.at(1), files.at(2)};
        QCOMPARE(textColumn(widget, ordered, TagItemType::Title),
                 (QStringList{"New Title 0*", "New Title 1*", "Fixture Title"}));
        // Looked up once and used to the end: switching views and changing the selection refill
        // the cells but do not move the files.
        const int row = widget.audioFiles().indexOf(files.at(0));
        const int coverColumn = widget.columns().indexOf(ModelDataType(TagItemType::Artwork)) + 1;
        QCOMPARE(coverCell(table->item(row, coverColumn)), QStringLiteral("green*"));
        QCOMPARE(table->item(row, 1)->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(QStringLiteral("#c8ffc8")));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        TestSupport::saveScreenshot(&widget, QStringLiteral("taggingpreview-updated"));
        // The cells now show the old values but keep their marks, since a mark means that old and
        // new differ. The Ogg title is the same in both states and has none.
        widget.previewTable()->originalTagsButton()->click();
        QCOMPARE(textColumn(widget, ordered, TagItemType::Title),
                 (QStringList{"Fixture Title*", "Fixture Title*", "Fixture Title"}));
        QCOMPARE(textColumn(widget, {files.at(2)}, TagItemType::Genre), QStringList{"Rock*"});
        QCOMPARE(coverCell(table->item(row, coverColumn)), QStringLiteral("red*"));
        TestSupport::saveScreenshot(&widget, QStringLiteral("taggingpreview-original"));
        // Back to the updated values before the manual page is tried, because the emptied genre
        // and the green cover expected there exist in this view alone.
        widget.previewTable()->updatedTagsButton()->click();

        // The manual page starts with every changed type checked; unchecking the title shows the
        // old titles without colour.
        UpdateSetSelectorWidget *selector = widget.updateSetSelector();
        selector->manualButton()->click();
        // The three types are the title, the cover and the genre, gathered over all files: no
        // single file changes all of them.
        QCOMPARE(selector->treeView()->selectedDataTypes().size(), 3);
        // Changing the item's check state is enough; the selector reports it and the preview
        // refills before the next line reads the cells.
        treeEntry(selector, TagItemType::Title)->setCheckState(Qt::Unchecked);
        QCOMPARE(textColumn(widget, ordered, TagItemType::Title),
                 (QStringList{"Fixture Title", "Fixture Title", "Fixture Title"}));
        QCOMPARE(textColumn(widget, {files.at(2)}, TagItemType::Genre), QStringList{"*"});
        QCOMPARE(coverCell(table->item(row, coverColumn)), QStringLiteral("green*"));
        TestSupport::saveScreenshot(&widget, QStringLiteral("taggingpreview-manual"));

        // From here the operation holds the cover and the genre but no longer the titles. Calling
        // the queue first would write the new titles too.
        widget.applySelectedChanges();
        _window->operationQueue()->apply(widget.operation());
        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));

        const QString mpeg = files.at(0)->stream()->name();
        const QJsonObject frames =
            TestSupport::Oracle::mutagen(mpeg).value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        // The unchecked title must not have reached the file, and neither must the genre removal,
        // which belongs to the Ogg file.
        QCOMPARE(frames.value(QStringLiteral("TIT2")).toArray().first().toString(), QStringLiteral("Fixture Title"));
        QCOMPARE(frames.value(QStringLiteral("TCON")).toArray().first().toString(), QStringLiteral("Rock"));
        // The frames are again found by prefix, so the list would show a second picture if the old
        // one had been kept beside the new one.
        QStringList pictures;
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            if (it.key().startsWith(QLatin1String("APIC")))
                pictures.append(it.value().toObject().value(QStringLiteral("mime")).toString());
        }
        QCOMPARE(pictures, QStringList{QStringLiteral("image/png")}); // the larger cover replaced the JPEG
        const QString flac = files.at(1)->stream()->name();
        const QJsonObject flacTags =
            TestSupport::Oracle::mutagen(flac).value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
        QCOMPARE(mutagenTexts(flacTags, QStringLiteral("title")), QStringList{"Fixture Title"});
        QCOMPARE(mutagenTexts(flacTags, QStringLiteral("genre")), QStringList{"Rock"});
        QCOMPARE(frontCoverCount(flac), 1);
        const QString ogg = files.at(2)->stream()->name();
        const QJsonObject oggTags =
            TestSupport::Oracle::mutagen(ogg).value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
        QCOMPARE(mutagenTexts(oggTags, QStringLiteral("title")), QStringList{"Fixture Title"});
        // An empty list means that no genre comment is left at all. The album on the next line
        // shows that the removal did not take other tags with it.
        QCOMPARE(mutagenTexts(oggTags, QStringLiteral("genre")), QStringList());
        QCOMPARE(mutagenTexts(oggTags, QStringLiteral("album")), QStringList{"Fixture Album"});
        QCOMPARE(frontCoverCount(ogg), 1);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(TestSupport::Oracle::audioMd5(files.at(i)->stream()->name()), payloads.at(i));
    }

    // The built-in set keeps a larger old cover against a smaller new one when it is applied: the
    // preview shows the old cover unchanged, and other changes as they are.
    void previewBuiltInSetKeepsLargerCover()
    {
        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v24.mp3")});
        QCOMPARE(files.size(), 1);
        ModelUpdateOperation operation(selectionOf(files));
        AudioTag *tag = operation.newAudioTag(files.at(0));
        // Smaller than the red cover in the file, so the built-in set rejects it, while the title
        // set next is accepted.
        tag->setTagItems(TagItemType::Artwork, {coloredCover(8, Qt::green)});
        tag->setTagValue(TagItemType::Title, QStringLiteral("New"), 0);
        TaggingPreviewWidget widget;
        widget.setOperation(&operation);
        // Nothing has been chosen, so this also checks that a new selector starts on the built-in
        // set.
        QCOMPARE(widget.updateSetSelector()->selectedUpdateSet().id, 0);
        const int coverColumn = widget.columns().indexOf(ModelDataType(TagItemType::Artwork)) + 1;
        // Without a cover column the sum would be 0, and the check below would look at the file
        // name instead.
        QVERIFY(coverColumn > 0);
        QCOMPARE(coverCell(widget.previewTable()->table()->item(0, coverColumn)), QStringLiteral("red"));
        QCOMPARE(textColumn(widget, files, TagItemType::Title), QStringList{"New*"});
        widget.applySelectedChanges();
        // The rejected cover leaves the operation altogether instead of being written as an
        // unchanged value, so the title is the one type still modified.
        QCOMPARE(operation.modifiedSelection().dataTypes(), QList<ModelDataType>{ModelDataType(TagItemType::Title)});
    }

    // A selection without files: the header row alone; a changed type that no category lists gets
    // no column, and is not offered in the tree either way.
    void previewColumnsOfOddOperations()
    {
        // The braces are needed: with parentheses C++ would read this line as the declaration of a
        // function.
        ModelUpdateOperation empty{AudioFileSelection(model())};
        TaggingPreviewWidget widget;
        widget.applySelectedChanges(); // without an operation: nothing
        widget.setOperation(&empty);
        QCOMPARE(widget.previewTable()->table()->rowCount(), 0);
        // The file name and the twelve fixed types. There is no cover column, as no cover is
        // changed.
        QCOMPARE(widget.previewTable()->table()->columnCount(), 13);

        const QList<AudioFile *> files = load({QStringLiteral("mpeg/id3v23.mp3")});
        QCOMPARE(files.size(), 1);
        ModelUpdateOperation odd(selectionOf(files));
        AudioTag *tag = odd.newAudioTag(files.at(0));
        // The result is checked so that the test cannot pass merely because the odd value was
        // never stored.
        QVERIFY(tag->setTagValue(TagItemType::UnknownId3v2String, QStringLiteral("odd"), 0) >= 0);
        tag->setTagValue(TagItemType::Composer, QStringLiteral("Composer"), 0);
        // Both changes are in the operation, so the column missing below comes from how the
        // preview picks its columns and not from a lost value.
        QCOMPARE(odd.modifiedSelection().dataTypes().size(), 2);
        widget.setOperation(&odd);
        // The same number as above but a different count: columns() leaves out the file name, so
        // this is the twelve fixed types and the composer.
        QCOMPARE(widget.columns().size(), 13);
        QVERIFY(widget.columns().contains(ModelDataType(TagItemType::Composer)));
        QVERIFY(!widget.columns().contains(ModelDataType(TagItemType::UnknownId3v2String)));
        QCOMPARE(textColumn(widget, files, TagItemType::Composer), QStringList{"Composer*"});
        // The operation is declared after the widget and thus destroyed before it, so the widget
        // has to let go of it first.
        widget.setOperation(nullptr);
        QVERIFY(!widget.operation());
        QCOMPARE(widget.previewTable()->table()->rowCount(), 1);
    }

    void selectorReadsReferences_data()
    {
        QTest::addColumn<int>("referenceType");
        QTest::addColumn<QString>("referenceData");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("currentRow"); // the current row's text on the predefined page
        QTest::addColumn<int>("selectedId");     // "%stored" stands for the stored set's id: -2 here
        QTest::addColumn<UpdateTypes>("selectedTypes");
        // Short names for the expected maps below; the artist, which the selector also offers, is
        // in none of them.
        const ModelDataType title(TagItemType::Title), genre(TagItemType::Genre), cover(TagItemType::Artwork);
        QTest::newRow("stored set") << 0 << "%stored" << 0 << "Covers" << -2 << UpdateTypes{{cover, UpdateIfBetter}};
        // The built-in set has an empty type map, so in a predefined set with id 0 an empty map
        // stands for all tags and not for none.
        QTest::newRow("built-in set") << 0 << "0" << 0 << "Update all tags" << 0 << UpdateTypes();
        // No set has this id, and reading the reference falls back to the built-in set instead of
        // leaving the list without a current row.
        QTest::newRow("deleted set") << 0 << "9999" << 0 << "Update all tags" << 0 << UpdateTypes();
        // A manual choice is not a stored set and reports the id -1. The numbers 1, 3 and 4 come
        // back as "update always", "only if empty" and "keep existing, add new".
        QTest::newRow("manual") << 1 << "title:1,genre:3,artwork:4" << 1 << "" << -1
                                << UpdateTypes{{title, UpdateAlways}, {genre, UpdateIfEmpty}, {cover, KeepExistingAddNew}};
        // Parts that cannot be used are skipped one by one: an unknown name, an empty part and a
        // name without a rule. Of the four, title:3 remains.
        QTest::newRow("manual with unknown names") << 1 << "bogus:1,title:3,,genre" << 1 << "" << -1
                                                   << UpdateTypes{{title, UpdateIfEmpty}};
        // The data would be valid for a manual choice, but it is ignored because the type is
        // neither 0 nor 1.
        QTest::newRow("unknown type") << 7 << "title:1" << 0 << "Update all tags" << 0 << UpdateTypes();
    }

    void selectorReadsReferences()
    {
        QFETCH(int, referenceType);
        QFETCH(QString, referenceData);
        QFETCH(int, page);
        QFETCH(QString, currentRow);
        QFETCH(int, selectedId);
        QFETCH(UpdateTypes, selectedTypes);

        UpdateSet stored;
        stored.name = QStringLiteral("Covers");
        stored.updateTypes.insert(ModelDataType(TagItemType::Artwork), UpdateIfBetter);
        // Stored before the selector is created, so that its list holds the set from the start;
        // this test never calls refreshUpdateSets.
        stored.writeToSettings();
        // The data rows are built before the set exists, so they cannot know its id and use -2 in
        // its place.
        if (selectedId == -2)
            selectedId = stored.id;
        const QString key = QStringLiteral("test/selector");
        writeReference(key, referenceType, QString(referenceData).replace(QLatin1String("%stored"), QString::number(stored.id)));

        UpdateSetSelectorWidget selector(true, ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                         DataTypeModelFlag::TagItemsWithoutText);
        selector.setDataTypes({ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Artist),
                               ModelDataType(TagItemType::Genre), ModelDataType(TagItemType::Artwork)});
        QCOMPARE(selector.currentPage(), 0);
        QCOMPARE(selector.listWidget()->currentRow(), 0);
        QVERIFY(selector.configureLabel()->isEnabled());
        // The spy starts after setDataTypes, so signals sent while the selector is being filled do
        // not count.
        QSignalSpy changed(&selector, &UpdateSetSelectorWidget::selectionChanged);
        selector.readFromSettings(key);
        // One signal per read, however much changes: a manual reference switches the page and
        // checks several types, while one to the built-in set leaves the choice as it was.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selector.currentPage(), page);
        QCOMPARE(selector.predefinedButton()->isChecked(), page == 0);
        QCOMPARE(selector.manualButton()->isChecked(), page == 1);
        // The list's current row says nothing about a manual choice, so it is compared on the
        // predefined page alone.
        if (page == 0)
            QCOMPARE(selector.listWidget()->currentItem()->text(), currentRow);
        const UpdateSet selected = selector.selectedUpdateSet();
        QCOMPARE(selected.id, selectedId);
        QCOMPARE(selected.updateTypes, selectedTypes);

        // Written back and read again: the same choice; a manual set as type 1.
        selector.writeToSettings(key);
        // What is written is the choice now in effect and not the reference that was read: the row
        // with type 7 comes back as type 0.
        QCOMPARE(Settings::intValue(key + QStringLiteral("/type")), page == 0 ? 0 : 1);
        // A second selector reads the reference, so the result must come from the settings and
        // cannot be left over from the first one.
        UpdateSetSelectorWidget again(true, ModelDataTypeTreeViewFlag::UpdateTypeComboBoxes,
                                      DataTypeModelFlag::TagItemsWithoutText);
        again.setDataTypes(selector.treeView()->dataTypeModel()->dataTypes());
        again.readFromSettings(key);
        QCOMPARE(again.selectedUpdateSet().id, selectedId);
        QCOMPARE(again.selectedUpdateSet().updateTypes, selectedTypes);
        stored.removeFromSettings();
        Settings::remove(key);
    }

    // The list follows the stored sets when it is shown and refreshed; a current set that is gone
    // falls back to row 0, the built-in set.
    void selectorRefreshes()
    {
        UpdateSet stored;
        stored.name = QStringLiteral("Titles");
        stored.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateAlways);
        stored.writeToSettings();

        UpdateSetSelectorWidget selector(true, ModelDataTypeTreeViewFlags(), DataTypeModelFlags());
        selector.setDataTypes({ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Album)});
        // The built-in set on row 0 and the one stored above.
        QCOMPARE(selector.listWidget()->count(), 2);
        QCOMPARE(selector.listWidget()->item(0)->text(), QStringLiteral("Update all tags"));
        selector.listWidget()->setCurrentRow(1);
        QCOMPARE(selector.selectedUpdateSet().id, stored.id);

        UpdateSet later;
        later.name = QStringLiteral("Albums");
        later.updateTypes.insert(ModelDataType(TagItemType::Album), UpdateAlways);
        // The selector already exists and does not know this set yet, so the next steps can show
        // when the list catches up.
        later.writeToSettings();
        QSignalSpy changed(&selector, &UpdateSetSelectorWidget::selectionChanged);
        selector.resize(400, 400);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        // Showing the widget refreshes the list and sends the signal once, although the chosen set
        // is the same as before.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selector.listWidget()->count(), 3);
        // The refresh brings in the new set and restores the current one, so the choice survives
        // when the list is filled again.
        QCOMPARE(selector.listWidget()->currentItem()->text(), QStringLiteral("Titles"));
        TestSupport::saveScreenshot(&selector, QStringLiteral("updatesetselector-predefined"));

        // This removes the very set that is current, which the following refresh can no longer
        // restore.
        stored.removeFromSettings();
        selector.refreshUpdateSets();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(selector.listWidget()->currentRow(), 0);
        QCOMPARE(selector.selectedUpdateSet().id, 0);

        // The manual page: the buttons check and uncheck every type.
        selector.manualButton()->click();
        QCOMPARE(selector.currentPage(), 1);
        QCOMPARE(changed.count(), 3);
        selector.selectAllTypes();
        // One entry for each of the two types offered above.
        QCOMPARE(selector.selectedUpdateSet().updateTypes.size(), 2);
        QCOMPARE(selector.selectedUpdateSet().id, -1);
        TestSupport::saveScreenshot(&selector, QStringLiteral("updatesetselector-manual"));
        selector.unselectAllTypes();
        // An empty map on the manual page means that no type is chosen, unlike the empty map of
        // the built-in set; the id, -1 or 0, tells the two apart.
        QVERIFY(selector.selectedUpdateSet().updateTypes.isEmpty());
        selector.predefinedButton()->click();
        QCOMPARE(selector.currentPage(), 0);
        later.removeFromSettings();
    }

    // The setting editor offers its types unchecked and keeps its reference under its key.
    void settingEditorRoundTrip()
    {
        const QString key = QStringLiteral("test/settingEditor");
        // The names are given in the order album, title on purpose different from the tree's
        // order, and the rule 0 stands for a type without an update rule.
        writeReference(key, 1, QStringLiteral("album:0,title:0"));
        UpdateSetSettingEditorWidget editor(key, ModelDataTypeTreeViewFlags(), DataTypeModelFlags());
        QCOMPARE(editor.settingKey(), key);
        // The types have to be in the tree before readSetting, which can check just the entries
        // that are there.
        editor.setDataTypes(ModelDataType::byTypeCategories({ModelDataTypeCategory::TagField}));
        // The manual page of the tagging preview starts the other way round, with every changed
        // type checked.
        QVERIFY(editor.selector()->treeView()->selectedDataTypes().isEmpty());
        editor.readSetting();
        QCOMPARE(editor.selector()->currentPage(), 1);
        // The result follows the order of the tree, title before album, and not the order in the
        // stored text.
        QCOMPARE(editor.selector()->treeView()->selectedDataTypes(),
                 (QList<ModelDataType>{ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Album)}));
        treeEntry(editor.selector(), TagItemType::Genre)->setCheckState(Qt::Checked);
        editor.writeSetting();
        QCOMPARE(Settings::intValue(key + QStringLiteral("/type")), 1);
        // The stored text is parsed back into a map, so the comparison does not depend on the
        // order in which the names were written.
        QCOMPARE(UpdateSet::updateTypesFromDataString(Settings::stringValue(key + QStringLiteral("/data"))),
                 (UpdateTypes{{ModelDataType(TagItemType::Album), NoUpdateRule},
                              {ModelDataType(TagItemType::Genre), NoUpdateRule},
                              {ModelDataType(TagItemType::Title), NoUpdateRule}}));
        // The built-in set, chosen on the predefined page, is written as type 0 with id 0.
        editor.selector()->predefinedButton()->click();
        editor.selector()->listWidget()->setCurrentRow(0);
        editor.writeSetting();
        // The type changes together with the data, so nothing of the manual choice written before
        // is left to be read with the new type.
        QCOMPARE(Settings::intValue(key + QStringLiteral("/type")), 0);
        QCOMPARE(Settings::stringValue(key + QStringLiteral("/data")), QStringLiteral("0"));
        Settings::remove(key);
    }

    // The stored sets are listed without the built-in one; remove asks first and changes the
    // settings only on writeSetting. Add is always there, edit and remove need a current row.
    void listEditorRemoves()
    {
        const QString key = UpdateSet::updateSetsSetting;
        UpdateSet first;
        first.name = QStringLiteral("First");
        first.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateAlways);
        first.writeToSettings();
        UpdateSet second;
        second.name = QStringLiteral("Second");
        second.updateTypes.insert(ModelDataType(TagItemType::Artwork), UpdateIfBetter);
        second.writeToSettings();
        // Ids start above 0, which belongs to the built-in set, and rise in the order of writing.
        // The key lists compared below depend on that.
        QVERIFY(first.id > 0 && second.id > first.id);

        // The editor belongs to this window, which deletes it at the end of the test. The window's
        // title also matters: the question asked on removal is expected to carry it.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Configure"));
        auto *editor = new UpdateSetListSettingEditorWidget(&window);
        // Before readSetting the list has no current row, so there is nothing to edit or remove.
        QVERIFY(!editor->removeButton()->isEnabled());
        QVERIFY(!editor->editButton()->isEnabled());
        QVERIFY(editor->addButton()->isEnabled());
        editor->readSetting();
        QCOMPARE(editor->listWidget()->count(), 2);
        QCOMPARE(editor->listWidget()->item(0)->text(), QStringLiteral("First"));
        // Reading selects the first row by itself, and that is what enables the two buttons
        // checked next.
        QCOMPARE(editor->listWidget()->currentRow(), 0);
        QVERIFY(editor->removeButton()->isEnabled());
        QVERIFY(editor->addButton()->isEnabled());
        QVERIFY(editor->editButton()->isEnabled());
        QCOMPARE(editor->removeButton()->toolTip(), QStringLiteral("Remove"));

        {
            // The answerer has to exist before the click, because the click does not return until
            // the question is answered. The block gives each click its own answerer, so no call is
            // carried over to the next.
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::No);
            editor->removeButton()->click();
            QVERIFY(answerer.isDone());
            QCOMPARE(answerer.calls().first().title, QStringLiteral("Configure"));
            QCOMPARE(answerer.calls().first().text,
                     QStringLiteral("Do you really want to remove the selected update set?"));
        }
        // Answering no leaves the list as it was.
        QCOMPARE(editor->listWidget()->count(), 2);
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::Yes);
            editor->removeButton()->click();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(editor->listWidget()->count(), 1);
        QCOMPARE(editor->listWidget()->item(0)->text(), QStringLiteral("Second"));
        // Nothing is stored before writeSetting.
        QVERIFY(UpdateSet::updateSetMap().contains(first.id));
        QVERIFY(!UpdateSet::settingsKey(first.id).isNull());

        // Writing brings the settings in line with the list: a stored set that is no longer listed
        // is deleted, and the remaining one keeps its id.
        editor->writeSetting();
        QVERIFY(!UpdateSet::updateSetMap().contains(first.id));
        QVERIFY(UpdateSet::settingsKey(first.id).isNull());
        QVERIFY(UpdateSet::updateSetMap().contains(second.id));
        QCOMPARE(Settings::count(key), 1);

        // A set added to the list is stored under a new id, and a second write (a second OK after
        // a failed save of the settings file) overwrites it instead of storing it again.
        UpdateSet added;
        added.name = QStringLiteral("Added");
        added.updateTypes.insert(ModelDataType(TagItemType::Genre), UpdateIfEmpty);
        // Appending changes the list and makes the new row current, and the settings stay as they
        // are until the next write.
        editor->appendUpdateSet(added);
        QCOMPARE(editor->listWidget()->count(), 2);
        QCOMPARE(editor->listWidget()->currentRow(), 1);
        editor->writeSetting();
        // The id is taken from the editor's own list, because that is the set which received one
        // when it was written.
        const int addedId = editor->updateSets().last().id;
        QVERIFY(addedId > second.id);
        editor->writeSetting();
        QCOMPARE(Settings::count(key), 2);
        // A QMap returns its keys in ascending order, so the built-in set comes first and the
        // newest id last. A set stored twice would show up as a fourth key.
        QCOMPARE(UpdateSet::updateSetMap().keys(), (QList<int>{0, second.id, addedId}));
        QCOMPARE(UpdateSet::updateSetMap().value(addedId).name, QStringLiteral("Added"));

        // Removed again and written: gone, the built-in set never listed.
        editor->listWidget()->setCurrentRow(1);
        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::Yes);
            editor->removeButton()->click();
        }
        editor->writeSetting();
        // The id of the removed set is gone, and the second set still has the one it was given at
        // the start.
        QCOMPARE(UpdateSet::updateSetMap().keys(), (QList<int>{0, second.id}));
        editor->readSetting();
        QCOMPARE(editor->listWidget()->count(), 1);
        // The set is read back from the settings and removed through a temporary copy, as the
        // editor has written the list several times since the local object was stored.
        UpdateSet(UpdateSet::updateSetMap().value(second.id)).removeFromSettings();
    }
};

} // namespace TaggingPreviewTests

// Provides the main function that runs the class. The class has Q_OBJECT inside a .cpp file, so
// the generated moc file has to be included here, after the full declaration.
QUAVERO_TEST_MAIN(TaggingPreviewTests::TestTaggingPreview)

#include "tst_taggingpreview.moc"
