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
#include "app/widgets/ArtworkTaggingPreviewWidget.h"
#include "app/widgets/TaggingPreviewTableWidget.h"
#include "app/widgets/UpdateSetListSettingEditorWidget.h"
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
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

ArtworkTagItem *coloredCover(int pixels, Qt::GlobalColor color, ArtworkTagType type = ArtworkTagType::FrontCover)
{
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(color);
    return new ArtworkTagItem(CodedImage(image, QStringLiteral("PNG"), -1), type, QString());
}

// A cover cell as the tests name it: the colour of the thumbnail shown ("-" for none), "*" when
// the cell has a background.
QString coverCell(const QTableWidgetItem *item)
{
    if (!item)
        return QStringLiteral("?");
    QString code = QStringLiteral("-");
    const QImage image = item->data(Qt::DisplayRole).value<QImage>();
    if (!image.isNull()) {
        const QColor pixel = image.pixelColor(image.width() / 2, image.height() / 2);
        const bool red = pixel.red() > 128, green = pixel.green() > 128, blue = pixel.blue() > 128;
        code = red && green ? QStringLiteral("yellow")
               : green && blue ? QStringLiteral("cyan")
               : red          ? QStringLiteral("red")
               : green        ? QStringLiteral("green")
               : blue         ? QStringLiteral("blue")
                              : QStringLiteral("black");
    }
    if (item->data(Qt::BackgroundRole).isValid())
        code += QLatin1Char('*');
    return code;
}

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
    if (path.endsWith(QLatin1String(".flac"))) {
        const auto result = TestSupport::Oracle::run(
            QStringLiteral("metaflac"), {QStringLiteral("--list"), QStringLiteral("--block-type=PICTURE"), path});
        return result.ok() ? QString::fromUtf8(result.out).count(QStringLiteral("type: 3 ")) : -1;
    }
    const QJsonObject dump = TestSupport::Oracle::mutagen(path);
    int count = 0;
    if (path.endsWith(QLatin1String(".mp3"))) {
        const QJsonObject frames = dump.value(QStringLiteral("id3")).toObject().value(QStringLiteral("frames")).toObject();
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            if (it.key().startsWith(QLatin1String("APIC")) && it.value().toObject().value(QStringLiteral("type")).toInt() == 3)
                ++count;
        }
        return count;
    }
    const QJsonObject tags = dump.value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(QLatin1String("metadata_block_picture"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QJsonValue &value : it.value().toArray()) {
            // A FLAC picture block; its type is the first big-endian 32-bit number.
            const QByteArray block = QByteArray::fromBase64(value.toString().toLatin1());
            if (block.size() >= 4 && block.at(0) == 0 && block.at(1) == 0 && block.at(2) == 0 && block.at(3) == 3)
                ++count;
        }
    }
    return count;
}

const QStringList previewFixtures = {QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("flac/tagged.flac"),
                                     QStringLiteral("ogg/vorbis-cover.ogg")};

} // namespace

class TestTaggingPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir _home;
    QTemporaryDir _files;
    AppMainWindow *_window = nullptr;
    int _loaded = 0;

    IAudioFileModel *model() const { return _window->audioFileModel(); }

    QList<AudioFile *> load(const QStringList &fixtures)
    {
        return TestSupport::insertFixtureCopies(_window, _files.path(), _loaded, fixtures);
    }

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
        const int row = widget.audioFiles().indexOf(file);
        QStringList cells;
        for (int column = 1; column <= widget.columns().size(); ++column)
            cells.append(coverCell(widget.previewTable()->table()->item(row, column)));
        return cells;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_home.isValid() && _files.isValid());
        _window = TestSupport::showMainWindow(_home.path());
        QVERIFY(_window);
    }

    void cleanup()
    {
        TestSupport::removeAllFiles(_window);
        QVERIFY(model()->dataSource()->loadedAudioFiles().isEmpty());
    }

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
        const QStringList frontBack{"File", "Front cover", "Back cover", ""};
        QTest::newRow("update always") << int(UpdateAlways) << true << true << frontBack
                                       << QStringList{"green*", "-"} << QStringList{"yellow*", "cyan*"}
                                       << QStringList{"blue", "-"};
        QTest::newRow("update always, original tags")
            << int(UpdateAlways) << false << true << frontBack << QStringList{"red*", "-"}
            << QStringList{"red*", "-*"} << QStringList{"blue", "-"};
        QTest::newRow("update always, no highlight") << int(UpdateAlways) << true << false << frontBack
                                                     << QStringList{"green", "-"} << QStringList{"yellow", "cyan"}
                                                     << QStringList{"blue", "-"};
        // The larger old cover is kept: the very item, so unchanged.
        QTest::newRow("only if better") << int(UpdateIfBetter) << true << true << frontBack
                                        << QStringList{"red", "-"} << QStringList{"yellow*", "cyan*"}
                                        << QStringList{"blue", "-"};
        QTest::newRow("only if empty") << int(UpdateIfEmpty) << true << true << frontBack << QStringList{"red", "-"}
                                       << QStringList{"red", "cyan*"} << QStringList{"blue", "-"};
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
        ModelUpdateOperation operation(selectionOf(files));
        AudioTag *mpegTag = operation.newAudioTag(files.at(0));
        mpegTag->setTagItems(TagItemType::Artwork, {coloredCover(8, Qt::green)});
        AudioTag *flacTag = operation.newAudioTag(files.at(1));
        flacTag->setTagItems(TagItemType::Artwork, {coloredCover(24, Qt::yellow)});
        flacTag->appendTagItem(coloredCover(4, Qt::cyan, ArtworkTagType::BackCover));

        ArtworkTaggingPreviewWidget widget;
        QCOMPARE(widget.checkedUpdateType(), UpdateAlways);
        QVERIFY(!widget.operation());
        widget.setOperation(&operation);
        QCOMPARE(widget.operation(), &operation);
        QCOMPARE(widget.audioFiles().size(), 3);
        widget.updateTypeButton(UpdateType(updateType))->click();
        QCOMPARE(widget.checkedUpdateType(), UpdateType(updateType));
        if (!showUpdated)
            widget.previewTable()->originalTagsButton()->click();
        if (!highlight)
            widget.previewTable()->highlightChangesBox()->click();

        const QTableWidget *table = widget.previewTable()->table();
        QCOMPARE(headerLabels(table), headers);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 32);
        QCOMPARE(coverRow(widget, files.at(0)), mpeg);
        QCOMPARE(coverRow(widget, files.at(1)), flac);
        QCOMPARE(coverRow(widget, files.at(2)), ogg);
        // The rows follow the paths.
        for (int row = 1; row < 3; ++row)
            QVERIFY(QString::localeAwareCompare(widget.audioFiles().at(row - 1)->stream()->name(),
                                                widget.audioFiles().at(row)->stream()->name())
                    < 0);
        QCOMPARE(table->item(widget.audioFiles().indexOf(files.at(2)), 0)->text(), QStringLiteral("vorbis-cover.ogg"));
    }

    // Covers of no kind before or after: the file column and the empty last one alone.
    void artworkWithoutCovers()
    {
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
            QCOMPARE(frontCoverCount(file->stream()->name()), 1);
            payloads.append(TestSupport::Oracle::audioMd5(file->stream()->name()));
            QVERIFY2(payloads.last().startsWith(QLatin1String("MD5=")), qPrintable(payloads.last()));
        }
        auto *operation = new ModelUpdateOperation(selectionOf(files));
        for (AudioFile *file : files)
            operation->newAudioTag(file)->setTagItems(TagItemType::Artwork, {coloredCover(12, Qt::green)});

        ArtworkTaggingPreviewWidget widget;
        widget.resize(900, 300);
        widget.setOperation(operation);
        widget.updateTypeButton(KeepExistingAddNew)->click();
        QCOMPARE(widget.columns(), (QList<ArtworkTagType>{ArtworkTagType::FrontCover, ArtworkTagType::FrontCover}));
        const QTableWidgetItem *added = widget.previewTable()->table()->item(0, 2);
        QCOMPARE(added->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(QStringLiteral("#c8ffc8")));
        Settings::setValue(QuaveroApp::modifiedColorSetting, QStringLiteral("#ffa0a0"));
        widget.previewTable()->highlightChangesBox()->click();
        widget.previewTable()->highlightChangesBox()->click();
        QCOMPARE(widget.previewTable()->table()->item(0, 2), added); // refilled, not rebuilt
        QCOMPARE(added->data(Qt::BackgroundRole).value<QBrush>().color(), QColor(QStringLiteral("#ffa0a0")));
        Settings::remove(QuaveroApp::modifiedColorSetting);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        TestSupport::saveScreenshot(&widget, QStringLiteral("artworkpreview-keep-existing"));

        widget.applySelectedChanges();
        QCOMPARE(widget.operation(), operation);
        _window->operationQueue()->apply(operation);
        QList<const AudioFile *> saved(files.cbegin(), files.cend());
        QVERIFY(AudioFileHandler::saveAudioFiles(saved, false));
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files.at(i)->stream()->name();
            QCOMPARE(frontCoverCount(path), 2);
            QCOMPARE(TestSupport::Oracle::audioMd5(path), payloads.at(i));
        }
    }

    // The stored sets are listed without the built-in one; remove asks first and changes the
    // settings only on writeSetting. Adding and editing wait for their dialog.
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
        QVERIFY(first.id > 0 && second.id > first.id);

        QWidget window;
        window.setWindowTitle(QStringLiteral("Configure"));
        auto *editor = new UpdateSetListSettingEditorWidget(&window);
        QVERIFY(!editor->removeButton()->isEnabled());
        editor->readSetting();
        QCOMPARE(editor->listWidget()->count(), 2);
        QCOMPARE(editor->listWidget()->item(0)->text(), QStringLiteral("First"));
        QCOMPARE(editor->listWidget()->currentRow(), 0);
        QVERIFY(editor->removeButton()->isEnabled());
        QVERIFY(!editor->addButton()->isEnabled());
        QVERIFY(!editor->editButton()->isEnabled());
        QCOMPARE(editor->removeButton()->toolTip(), QStringLiteral("Remove"));

        {
            TestSupport::ModalAnswerer answerer;
            answerer.answerQuestion(0xf22f41b6_msg, QMessageBox::No);
            editor->removeButton()->click();
            QVERIFY(answerer.isDone());
            QCOMPARE(answerer.calls().first().title, QStringLiteral("Configure"));
            QCOMPARE(answerer.calls().first().text,
                     QStringLiteral("Do you really want to remove the selected update set?"));
        }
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
        editor->appendUpdateSet(added);
        QCOMPARE(editor->listWidget()->count(), 2);
        QCOMPARE(editor->listWidget()->currentRow(), 1);
        editor->writeSetting();
        const int addedId = editor->updateSets().last().id;
        QVERIFY(addedId > second.id);
        editor->writeSetting();
        QCOMPARE(Settings::count(key), 2);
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
        QCOMPARE(UpdateSet::updateSetMap().keys(), (QList<int>{0, second.id}));
        editor->readSetting();
        QCOMPARE(editor->listWidget()->count(), 1);
        UpdateSet(UpdateSet::updateSetMap().value(second.id)).removeFromSettings();
    }
};

QUAVERO_TEST_MAIN(TestTaggingPreview)

#include "tst_taggingpreview.moc"
