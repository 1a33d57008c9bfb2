// The application's setting editors over the real settings store and defaults, driven as their
// pages drive them: made, read, written, and read again after the key is removed. The tagging
// formats grid also end to end: what it writes decides which tags a real save keeps.
#include "support/Fixtures.h"
#include "support/ModalAnswerer.h"
#include "support/Oracle.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/mainwindow/AppMainWindow.h"
#include "app/model/AudioFileHandler.h"
#include "app/model/ImageHandler.h"
#include "app/model/DataTypeModel.h"
#include "app/model/ModelAttributeTable.h"
#include "app/model/ModelDataType.h"
#include "app/script/TsVariable.h"
#include "app/widgets/ColumnsSettingEditorWidget.h"
#include "app/widgets/FileSuffixSettingEditorWidget.h"
#include "app/widgets/ImageQualitySettingEditorWidget.h"
#include "app/widgets/ImageSizeSettingEditorWidget.h"
#include "app/widgets/ModelDataTypeListWidget.h"
#include "app/widgets/ModelDataTypeTreeView.h"
#include "app/widgets/TaggingFormatsSettingEditorWidget.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/IconProvider.h"
#include "guiutil/SliderSelector.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonObject>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

namespace AppSettingEditorsTests {

using TestSupport::Fixtures;
using TestSupport::ModalAnswerer;
using TestSupport::Oracle;

namespace {

// The editors get this key in their constructor, and the tests set, read and remove the same key
// directly in the store.
QString writtenTagTypesKey()
{
    return QuaveroApp::audioTaggingSetting + QLatin1Char('/') + AudioTaggingOptions::writtenTagTypesSetting;
}

// The texts as the user sees them, to be compared with the data the widget holds behind them.
QStringList listedRows(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

// The values come in the order of their index. For a key without a user value the count covers the
// defaults, so the result is then the default list.
QStringList storedValues(const QString &key)
{
    QStringList values;
    for (int i = 0; i < Settings::count(key); ++i)
        values.append(Settings::stringValue(key, i));
    return values;
}

// A greyed cell holds no value and gives -1, which no update type uses. Both the stream and the
// tag must be among the editor's rows and columns: otherwise indexOf() gives -1, and item()
// returns null for a cell outside the table.
int cellValue(const TaggingFormatsSettingEditorWidget &editor, AudioStreamType stream, AudioTagType tag)
{
    const QTableWidgetItem *item = editor.table()->item(editor.rows().indexOf(stream), editor.columns().indexOf(tag));
    return item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toInt() : -1;
}

// A mix of tag items and file attributes, so that the list is tested with both kinds. The tests
// refer to the entries by index, 0 for the title up to 4 for the folder path.
QList<ModelDataType> fiveDataTypes()
{
    return {ModelDataType(TagItemType::Title), ModelDataType(TagItemType::Artist), ModelDataType(TagItemType::Album),
            ModelDataType(FileAttributeType::FileName), ModelDataType(FileAttributeType::FolderPath)};
}

// A selection model reports its indexes in no fixed order, so they are sorted before they are
// compared.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every data type the tree offers, depth first.
QList<ModelDataType> offeredDataTypes(const ModelDataTypeTreeView *tree)
{
    QList<ModelDataType> types;
    // The lambda calls itself for the children, which needs a named std::function; with auto it
    // could not refer to itself. Items that carry no data type, such as headings, are not
    // collected, but their children are still visited.
    std::function<void(const QStandardItem *)> walk = [&](const QStandardItem *item) {
        for (int row = 0; row < item->rowCount(); ++row) {
            const QStandardItem *child = item->child(row);
            if (child->data(Qt::UserRole).canConvert<ModelDataType>())
                types.append(child->data(Qt::UserRole).value<ModelDataType>());
            walk(child);
        }
    };
    // A tree without a model gives an empty list. The invisible root is only the starting point
    // and is not itself looked at.
    if (tree->dataTypeModel())
        walk(tree->dataTypeModel()->invisibleRootItem());
    return types;
}

} // namespace

// The editors share one global settings store, so each case follows the same path: put a value
// into the store, let the editor read it, check what it shows, let it write, and check the store.
// Removing the key and reading again then shows the defaults. The defaults are loaded once for the
// whole class; the user's document is replaced before each case.
class TestAppSettingEditors : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    int _copyCounter = 0;

private slots:
    // The language is fixed to English before any widget is made, because the cases compare texts
    // such as "Keep tag as is" and would otherwise depend on the machine's locale. The defaults
    // must be loaded before init() puts the first user document over them.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // Every case starts from an empty user settings document over the defaults.
    void init()
    {
        // The file is written and loaded anew before each data row too, so a value set by one row
        // cannot reach the next.
        const QString path = _dir.filePath(QStringLiteral("empty.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<settings version=\"1\"/>");
        // Closing flushes the text to disk; load_E() opens the file by its path and might
        // otherwise find it empty.
        file.close();
        Settings::load_E(path);
    }

    // ---- tagging formats

    void taggingFormatsCells_data()
    {
        // One data row per stream type, named as the user sees it. The number is written out here
        // and checked against the editor in the test itself; at() needs the editor to have at
        // least that many rows.
        QTest::addColumn<int>("row");
        for (int row = 0; row < 15; ++row)
            QTest::addRow("%s", qPrintable(toUiString(TaggingFormatsSettingEditorWidget(QString()).rows().at(row))))
                << row;
    }

    // A cell holds a value exactly when its stream type supports its tag type.
    void taggingFormatsCells()
    {
        QFETCH(int, row);
        TaggingFormatsSettingEditorWidget editor(writtenTagTypesKey());
        QCOMPARE(editor.rows().size(), 15);
        QCOMPARE(editor.columns().size(), 9);
        QCOMPARE(editor.table()->rowCount(), 15);
        QCOMPARE(editor.table()->columnCount(), 9);
        // These two stream types have no row in the grid. taggingFormatsReadWrite() relies on that
        // when it stores entries for them.
        QVERIFY(!editor.rows().contains(AudioStreamType::Matroska));
        QVERIFY(!editor.rows().contains(AudioStreamType::Other));
        const AudioStreamType stream = editor.rows().at(row);
        QCOMPARE(editor.table()->verticalHeaderItem(row)->text(), toUiString(stream));
        const QList<AudioTagType> supported = AudioStream::supportedTagTypes(stream);
        for (int column = 0; column < 9; ++column) {
            const QTableWidgetItem *item = editor.table()->item(row, column);
            const bool enabled = supported.contains(editor.columns().at(column));
            // An enabled cell is neither selectable nor editable: its value changes through clicks
            // alone. A cell without support has no flags at all.
            QCOMPARE(item->flags(), enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
            QCOMPARE(item->data(Qt::UserRole).isValid(), enabled);
            if (enabled) {
                // The setting has not been read yet, so this is the value a new editor starts
                // with, not one from the store.
                QCOMPARE(item->data(Qt::UserRole).toInt(), int(WrittenTagUpdateType::Keep));
                QCOMPARE(item->toolTip(), QStringLiteral("Keep tag as is"));
            } else {
                // An unsupported cell is painted in the palette's colour for disabled fields, so
                // the grey follows the theme.
                QCOMPARE(item->background().color(),
                         editor.table()->palette().color(QPalette::Disabled, QPalette::Base));
            }
        }
    }

    // Each column's header holds the format's whole name, written upwards on one line: the column
    // is narrower than the name, the header as high as the longest one, and nothing is elided.
    void taggingFormatsHeaders()
    {
        TaggingFormatsSettingEditorWidget editor(writtenTagTypesKey());
        const QHeaderView *header = editor.table()->horizontalHeader();
        const QFontMetrics metrics(header->font());
        QCOMPARE(header->textElideMode(), Qt::ElideNone);
        for (int column = 0; column < editor.columns().size(); ++column) {
            const QString text = editor.table()->horizontalHeaderItem(column)->text();
            QCOMPARE(text, toUiString(editor.columns().at(column)));
            QVERIFY2(header->sectionSizeHint(column) < qMax(metrics.horizontalAdvance(text), 2 * metrics.height()),
                     qPrintable(text));
            // As the name is written upwards, its length must fit into the header's height.
            // Checking this for each column covers the longest name without having to look for it.
            QVERIFY2(header->sizeHint().height() > metrics.horizontalAdvance(text), qPrintable(text));
        }
    }

    // A click moves the cell on by one, and after the third value comes the first again.
    void taggingFormatsClicks()
    {
        TaggingFormatsSettingEditorWidget editor(writtenTagTypesKey());
        editor.readSetting();
        const int row = editor.rows().indexOf(AudioStreamType::Mpeg);
        const int column = editor.columns().indexOf(AudioTagType::Ape);
        QTableWidgetItem *item = editor.table()->item(row, column);
        // The start is taken from the cell and not written out, so the case holds whatever the
        // built-in value for this cell is.
        const int start = item->data(Qt::UserRole).toInt();
        QList<int> seen;
        QStringList toolTips;
        for (int i = 0; i < 3; ++i) {
            // Emitting the table's signal stands in for a mouse click and needs no shown window or
            // cell position.
            emit editor.table()->itemClicked(item);
            seen.append(item->data(Qt::UserRole).toInt());
            toolTips.append(item->toolTip());
        }
        QCOMPARE(seen.last(), start);
        // With a start of 1, the three clicks give 2, 0 and 1.
        QCOMPARE(seen.at(0), (start + 1) % 3);
        QCOMPARE(seen.at(1), (start + 2) % 3);
        // The tooltips are compared as a set because their order depends on the start value. The
        // extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(QSet<QString>(toolTips.begin(), toolTips.end()),
                 (QSet<QString>{"Save / update tag", "Keep tag as is", "Remove tag"}));

        // A greyed cell takes no click and no value.
        const int greyedColumn = editor.columns().indexOf(AudioTagType::Mp4);
        // MPEG does not support MP4 tags, so this cell lies in the same row as the one above but
        // is greyed.
        QTableWidgetItem *greyed = editor.table()->item(row, greyedColumn);
        emit editor.table()->itemClicked(greyed);
        // Setting a value directly must be ignored as well as the click, and it must not leave an
        // icon behind.
        TaggingFormatsSettingEditorWidget::setItemUpdateType(greyed, WrittenTagUpdateType::Save);
        QVERIFY(!greyed->data(Qt::UserRole).isValid());
        QVERIFY(greyed->icon().isNull());

        // A value outside the three is stored as it is, and a click leaves it.
        TaggingFormatsSettingEditorWidget::setItemUpdateType(item, WrittenTagUpdateType(7));
        // The click steps only between the three known values, so an unknown number stays and is
        // not forced into the cycle.
        emit editor.table()->itemClicked(item);
        QCOMPARE(item->data(Qt::UserRole).toInt(), 7);
    }

    void taggingFormatsReadWrite()
    {
        // MPEG's APE saved and ID3v1 removed; then entries no cell stands for: the Matroska and
        // "other" streams, the Matroska tag type, and a tag type FLAC does not support.
        Settings::setValue(writtenTagTypesKey(), QStringLiteral("1:5:0,1:2:2,15:2:2,0:2:2,1:11:0,3:8:0"));
        // The last entry, 3:8:0, tests what it should only while FLAC has no support for MP4 tags.
        // This line fails first if that changes.
        QVERIFY(!AudioStream::supportedTagTypes(AudioStreamType::Flac).contains(AudioTagType::Mp4));
        TaggingFormatsSettingEditorWidget editor(writtenTagTypesKey());
        editor.readSetting();
        QCOMPARE(cellValue(editor, AudioStreamType::Mpeg, AudioTagType::Ape), 0);
        QCOMPARE(cellValue(editor, AudioStreamType::Mpeg, AudioTagType::Id3v1), 2);
        // The entry was read from the setting but found a greyed cell, which took no value.
        QCOMPARE(cellValue(editor, AudioStreamType::Flac, AudioTagType::Mp4), -1);

        // Written back, only the two differences remain.
        editor.writeSetting();
        const AudioTaggingOptions::WrittenTagTypeMap stored = AudioTaggingOptions::readTagTypesFromSettings(writtenTagTypesKey());
        // The expected map is a copy of the built-in one with just the two MPEG entries changed,
        // so the comparison also shows that no other stream or tag was touched.
        AudioTaggingOptions::WrittenTagTypeMap expected = AudioTaggingOptions::defaultWrittenTagTypes();
        for (WrittenTagType &entry : expected[AudioStreamType::Mpeg]) {
            if (entry.tagType == AudioTagType::Ape)
                entry.updateType = WrittenTagUpdateType::Save;
            if (entry.tagType == AudioTagType::Id3v1)
                entry.updateType = WrittenTagUpdateType::Remove;
        }
        QCOMPARE(stored, expected);
        // An entry reads stream:tag:update, so 1:5:0 stands for MPEG, APE and save. The entries
        // are sorted because their order in the text carries no meaning here.
        QStringList entries = Settings::stringValue(writtenTagTypesKey()).split(QLatin1Char(','));
        entries.sort();
        QCOMPARE(entries, (QStringList{"1:2:2", "1:5:0"}));

        // Removing the key shows the built-in values; all cells at them removes the key.
        Settings::remove(writtenTagTypesKey());
        editor.readSetting();
        const AudioTaggingOptions::WrittenTagTypeMap &builtIn = AudioTaggingOptions::defaultWrittenTagTypes();
        for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it) {
            // A stream without a row, or a tag without a column below, has to be skipped, since
            // cellValue() works only for cells the table has.
            if (!editor.rows().contains(it.key()))
                continue;
            for (const WrittenTagType &entry : it.value()) {
                if (editor.columns().contains(entry.tagType))
                    QCOMPARE(cellValue(editor, it.key(), entry.tagType), int(entry.updateType));
            }
        }
        // The cells still stand at the built-in values from the last read. A differing value is
        // put into the store first, so that writing must really remove the key and does not just
        // leave an absent one alone.
        Settings::setValue(writtenTagTypesKey(), QStringLiteral("1:5:0"));
        editor.writeSetting();
        QCOMPARE(Settings::count(writtenTagTypesKey()), 0);

        editor.resize(900, 700);
        TestSupport::saveScreenshot(&editor, QStringLiteral("tagging-formats"));
    }

    // ID3v1 set to "remove" and APE to "save" for MPEG: a real save drops the ID3v1 tag and writes
    // an APE tag, and leaves the audio as it was.
    void taggingFormatsSave()
    {
        AppMainWindow::instance();
        const QList<AudioFile *> files =
            Fixtures::loadCopies({QStringLiteral("mpeg/id3v1.mp3")}, _dir.filePath(QStringLiteral("save")), _copyCounter);
        QVERIFY2(files.size() == 1, qPrintable(Fixtures::lastError()));
        // The path is kept because the checks before and after the save read the file from disk,
        // not through the loaded object.
        const QString path = files.first()->stream()->name();
        // The checksum covers the audio data and not the tags, so it must be the same after the
        // save although the file changes.
        const QString md5 = Oracle::audioMd5(path);
        QVERIFY(!md5.isEmpty());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // An ID3v1 tag is the last 128 bytes of a file and begins with "TAG". This makes sure
            // that the copy has one to remove; without it the check after the save would prove
            // nothing.
            QVERIFY(file.seek(file.size() - 128));
            QCOMPARE(file.read(3), QByteArray("TAG"));
        }

        TaggingFormatsSettingEditorWidget editor(writtenTagTypesKey());
        editor.readSetting();
        const int row = editor.rows().indexOf(AudioStreamType::Mpeg);
        QTableWidgetItem *id3v1 = editor.table()->item(row, editor.columns().indexOf(AudioTagType::Id3v1));
        QTableWidgetItem *ape = editor.table()->item(row, editor.columns().indexOf(AudioTagType::Ape));
        // The click cycle has three values, so two clicks at most reach the wanted one. Both cells
        // must be ones MPEG supports: a greyed cell would ignore the clicks and the loop would not
        // end.
        while (id3v1->data(Qt::UserRole).toInt() != int(WrittenTagUpdateType::Remove))
            emit editor.table()->itemClicked(id3v1);
        while (ape->data(Qt::UserRole).toInt() != int(WrittenTagUpdateType::Save))
            emit editor.table()->itemClicked(ape);
        // The save below is given the files but not the editor, so the choice can reach it only
        // through the settings and must be written first.
        editor.writeSetting();

        QVERIFY(AudioFileHandler::saveAudioFiles({files.first()}, false));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(file.size() - 128));
        QVERIFY(file.read(3) != QByteArray("TAG"));
        // A second reader looks at the saved file, so the result does not rest on the program's
        // own idea of which tags it wrote.
        const QJsonObject seen = Oracle::mutagen(path);
        QVERIFY2(seen.contains(QStringLiteral("apev2")), qPrintable(Oracle::lastError()));
        QVERIFY(!seen.contains(QStringLiteral("id3v1")));
        QCOMPARE(Oracle::audioMd5(path), md5);
        // The loaded files are deleted by the test, after the last check that needs them.
        qDeleteAll(files);
    }

    // ---- data-type list and columns

    void listButtons_data()
    {
        // The selection is the block from top to bottom, both included. Up needs a selection that
        // starts below row 0, down one that ends above row 4, and remove any selection; so with
        // all rows selected nothing can move.
        QTest::addColumn<int>("top"); // -1: nothing selected
        QTest::addColumn<int>("bottom");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("nothing") << -1 << -1 << false << false << false;
        QTest::newRow("first row") << 0 << 0 << true << false << true;
        QTest::newRow("last row") << 4 << 4 << true << true << false;
        QTest::newRow("middle block") << 1 << 3 << true << true << true;
        QTest::newRow("all rows") << 0 << 4 << true << false << false;
    }

    void listButtons()
    {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(bool, remove);
        QFETCH(bool, up);
        QFETCH(bool, down);
        ModelDataTypeListWidget list;
        list.setSelectedDataTypes(fiveDataTypes());
        // The row with -1 skips this step and checks the buttons as they are after the list was
        // filled.
        if (top >= 0)
            list.listWidget()->selectionModel()->select(
                QItemSelection(list.listWidget()->model()->index(top, 0), list.listWidget()->model()->index(bottom, 0)),
                QItemSelectionModel::ClearAndSelect);
        // Adding does not depend on the selection, so this has no column in the data.
        QVERIFY(list.addButton()->isEnabled());
        QCOMPARE(list.removeButton()->isEnabled(), remove);
        QCOMPARE(list.upButton()->isEnabled(), up);
        QCOMPARE(list.downButton()->isEnabled(), down);
    }

    // A block of three rows moved up and down keeps its selection, the current row on its bottom.
    void listMoves()
    {
        ModelDataTypeListWidget list;
        const QList<ModelDataType> types = fiveDataTypes();
        list.setSelectedDataTypes(types);
        QCOMPARE(listedRows(list.listWidget()).size(), 5);
        // The spy is made after the list is filled, so it counts the signals of the button clicks
        // alone.
        QSignalSpy changed(&list, &ModelDataTypeListWidget::selectedDataTypesChanged);
        list.listWidget()->selectionModel()->select(
            QItemSelection(list.listWidget()->model()->index(1, 0), list.listWidget()->model()->index(3, 0)),
            QItemSelectionModel::ClearAndSelect);
        list.upButton()->click();
        // The block 1 to 3 moves up as a whole, and the row that was above it ends up below it: 0
        // 1 2 3 4 becomes 1 2 3 0 4.
        QCOMPARE(list.selectedDataTypes(), (QList<ModelDataType>{types[1], types[2], types[3], types[0], types[4]}));
        QCOMPARE(selectedRows(list.listWidget()), (QList<int>{0, 1, 2}));
        QCOMPARE(list.listWidget()->currentRow(), 2);
        QVERIFY(!list.upButton()->isEnabled());
        // Two clicks carry the block from rows 0 to 2 down to rows 2 to 4 without selecting it
        // again, which works only because the selection moves with the rows.
        list.downButton()->click();
        list.downButton()->click();
        QCOMPARE(list.selectedDataTypes(), (QList<ModelDataType>{types[0], types[4], types[1], types[2], types[3]}));
        QCOMPARE(selectedRows(list.listWidget()), (QList<int>{2, 3, 4}));
        QCOMPARE(list.listWidget()->currentRow(), 4);
        QVERIFY(!list.downButton()->isEnabled());
        // One signal for each of the three clicks, however many rows a click moves.
        QCOMPARE(changed.count(), 3);
        QStringList shown;
        for (const ModelDataType &type : list.selectedDataTypes())
            shown.append(toUiString(type));
        // The visible texts must follow the data, in case the two were moved separately.
        QCOMPARE(listedRows(list.listWidget()), shown);

        // Remove takes the whole block.
        list.removeButton()->click();
        QCOMPARE(list.selectedDataTypes(), (QList<ModelDataType>{types[0], types[4]}));
        QCOMPARE(list.listWidget()->count(), 2);
        // Three rows went with one click, and this adds one signal and not three.
        QCOMPARE(changed.count(), 4);
    }

    // "Add items" offers the available data types not listed; the checked ones are appended and
    // selected. A cancelled dialog or one with nothing checked changes nothing.
    void listAddItems()
    {
        ModelDataTypeListWidget list;
        const QList<ModelDataType> types = fiveDataTypes();
        list.setAvailableDataTypes(types);
        list.setSelectedDataTypes({types[1], types[3]});
        QSignalSpy changed(&list, &ModelDataTypeListWidget::selectedDataTypesChanged);
        QList<ModelDataType> offered;
        {
            // The answers are queued before the clicks because a click does not return until its
            // dialog is closed. They are used in order: accept with everything checked, cancel,
            // accept with nothing checked.
            ModalAnswerer answerer;
            answerer.answerExec("CommonDialog", 0xf066d711_msg, [&](QDialog *dialog) {
                auto *tree = dialog->findChild<ModelDataTypeTreeView *>();
                // A check macro cannot be used here, as it returns without a value and this
                // function must give a result. Rejecting leaves the offered list empty instead,
                // which fails the comparison further down.
                if (!tree || dialog->windowTitle() != QLatin1String("Add items"))
                    return int(QDialog::Rejected);
                offered = offeredDataTypes(tree);
                TestSupport::saveScreenshot(dialog, QStringLiteral("add-items"));
                tree->setAllChecked(true);
                return int(QDialog::Accepted);
            });
            answerer.answerExec("CommonDialog", 0xf066d711_msg, int(QDialog::Rejected));
            answerer.answerExec("CommonDialog", 0xf066d711_msg, int(QDialog::Accepted)); // nothing checked
            list.addButton()->click();
            list.addButton()->click();
            list.addButton()->click();
            // Every queued answer must have been used, which shows that each of the three clicks
            // opened a dialog.
            QVERIFY(answerer.isDone());
        }
        // Entries 1 and 3 are already listed, so 0, 2 and 4 remain to be offered. Both lists are
        // sorted because the tree has an order of its own.
        QList<ModelDataType> missing{types[0], types[2], types[4]};
        std::sort(missing.begin(), missing.end());
        std::sort(offered.begin(), offered.end());
        QCOMPARE(offered, missing);
        // The two entries listed before keep their places at the front; the new ones follow from
        // row 2 on.
        QCOMPARE(list.selectedDataTypes().mid(0, 2), (QList<ModelDataType>{types[1], types[3]}));
        QList<ModelDataType> added = list.selectedDataTypes().mid(2);
        std::sort(added.begin(), added.end());
        QCOMPARE(added, offered);
        QCOMPARE(selectedRows(list.listWidget()), (QList<int>{2, 3, 4}));
        QCOMPARE(list.listWidget()->currentRow(), 4);
        // Three dialogs were opened, but just the first one changed the list.
        QCOMPARE(changed.count(), 1);
    }

    void columnsEditor()
    {
        const QString key = AppMainWindow::userInterfaceColumnsSetting;
        ColumnsSettingEditorWidget editor(key);
        QSignalSpy changed(&editor, &ColumnsSettingEditorWidget::selectedColumnsChanged);
        editor.readSetting();
        // Reading the setting announces the columns once, not once for each column added.
        QCOMPARE(changed.count(), 1);
        const QStringList defaults{"fileName", "title", "artist", "albumArtist", "album", "artwork", "trackNumber",
                                   "trackCount", "discNumber", "discCount", "releaseDate", "partOfCompilation", "genre",
                                   "rating"};
        QStringList names;
        for (const ModelDataType &type : editor.selectedColumns())
            names.append(TsVariable::nameForModelDataType(type));
        QCOMPARE(names, defaults);

        // "album cover" removed and "rating" moved to the top.
        ModelDataTypeListWidget *list = editor.listWidget();
        // Remove and up act on the selection, so the row is selected through the selection model,
        // as a user's click on it would do.
        auto selectRow = [&](int row) {
            list->listWidget()->selectionModel()->select(list->listWidget()->model()->index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect);
        };
        selectRow(defaults.indexOf(QStringLiteral("artwork")));
        list->removeButton()->click();
        // With the artwork gone, 13 columns are left and the rating is the last of them, in row
        // 12.
        selectRow(list->listWidget()->count() - 1);
        // The selection follows the row, and the up button is disabled once the row is at the top,
        // which ends the loop after twelve clicks.
        while (list->upButton()->isEnabled())
            list->upButton()->click();
        editor.writeSetting();
        QStringList expected = defaults;
        expected.removeOne(QStringLiteral("artwork"));
        expected.removeOne(QStringLiteral("rating"));
        expected.prepend(QStringLiteral("rating"));
        QCOMPARE(storedValues(key), expected);
        // A second editor reads the stored names back, so the comparison covers the way into the
        // store and out of it.
        ColumnsSettingEditorWidget again(key);
        again.readSetting();
        QCOMPARE(again.selectedColumns(), editor.selectedColumns());

        // Unknown names are dropped, alias and case forms accepted.
        Settings::remove(key);
        // The three values are a misspelt name, a known name in capitals and a plain one. Two of
        // them should come back as columns, in their stored order.
        Settings::setValue(key, QStringLiteral("tilte"), 0);
        Settings::setValue(key, QStringLiteral("FILENAME"), 1);
        Settings::setValue(key, QStringLiteral("album"), 2);
        editor.readSetting();
        QCOMPARE(editor.selectedColumns(), (QList<ModelDataType>{ModelDataType(FileAttributeType::FileName),
                                                                 ModelDataType(TagItemType::Album)}));
        editor.writeSetting();
        // The capitals are gone, as the names are written in their usual form. There are two
        // values now where three were stored, so no old third one is left behind.
        QCOMPARE(storedValues(key), (QStringList{"fileName", "album"}));

        // An empty list stores nothing, so the defaults come back.
        editor.listWidget()->setSelectedDataTypes({});
        editor.writeSetting();
        // The store has no user value left for this key, so the count is that of the 14 default
        // columns.
        QCOMPARE(Settings::count(key), 14);
        editor.readSetting();
        QCOMPARE(editor.selectedColumns().size(), 14);
    }

    // ---- album cover size

    void imageSize_data()
    {
        // The preset sizes 250, 500 and 1000 select their own button, any other number selects
        // "other". The spin box goes from 16 to 2048, so 8 becomes 16 and 5000 becomes 2048; a
        // text that is no number ends at the lower limit too.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("spinValue");
        QTest::addColumn<int>("written");
        QTest::newRow("small") << "250" << "small" << 250 << 250;
        QTest::newRow("medium") << "500" << "medium" << 500 << 500;
        QTest::newRow("large") << "1000" << "large" << 1000 << 1000;
        QTest::newRow("other") << "640" << "other" << 640 << 640;
        QTest::newRow("below the range") << "8" << "other" << 16 << 16;
        QTest::newRow("above the range") << "5000" << "other" << 2048 << 2048;
        QTest::newRow("not a number") << "big" << "other" << 16 << 16;
    }

    void imageSize()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checked);
        QFETCH(int, spinValue);
        QFETCH(int, written);
        const QString key = ImageHandler::preferredArtworkSizeSetting;
        ImageSizeSettingEditorWidget editor(key);
        // Before anything is read, the editor already shows the medium size with the spin box
        // disabled.
        QVERIFY(editor.mediumButton()->isChecked());
        QVERIFY(!editor.spinBox()->isEnabled());
        QCOMPARE(editor.spinBox()->suffix(), QStringLiteral(" pixels"));
        Settings::setValue(key, stored);
        editor.readSetting();
        // The map lets the data rows name the expected button in words.
        QMap<QString, QRadioButton *> buttons;
        buttons.insert(QStringLiteral("small"), editor.smallButton());
        buttons.insert(QStringLiteral("medium"), editor.mediumButton());
        buttons.insert(QStringLiteral("large"), editor.largeButton());
        buttons.insert(QStringLiteral("other"), editor.otherButton());
        QVERIFY(buttons.value(checked)->isChecked());
        // The spin box follows the presets as well: with "small" chosen it shows 250 although it
        // is disabled.
        QCOMPARE(editor.spinBox()->value(), spinValue);
        QCOMPARE(editor.spinBox()->isEnabled(), checked == QLatin1String("other"));
        editor.writeSetting();
        // What is written is the value shown, not the text that was read: a stored "big" is
        // replaced by "16".
        QCOMPARE(Settings::stringValue(key), QString::number(written));

        // The defaults show again once the key is gone.
        Settings::remove(key);
        editor.readSetting();
        QVERIFY(editor.mediumButton()->isChecked());
        QVERIFY(!editor.spinBox()->isEnabled());

        // Choosing "other size" enables the spin box, whose value is then written.
        editor.otherButton()->click();
        // The medium button was checked before, so the click is what enables the spin box here.
        QVERIFY(editor.spinBox()->isEnabled());
        editor.spinBox()->setValue(333);
        editor.writeSetting();
        QCOMPARE(Settings::intValue(key), 333);
    }

    // ---- album cover quality

    void imageQuality_data()
    {
        // Exactly -1 means that no quality is forced. Any other value is forced and limited to the
        // range 0 to 100, so -5 becomes 0 and 150 becomes 100; a text that is no number counts as
        // a forced 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("written");
        QTest::newRow("not forced") << "-1" << false << 0 << -1;
        QTest::newRow("75") << "75" << true << 75 << 75;
        QTest::newRow("above 100") << "150" << true << 100 << 100;
        QTest::newRow("below 0") << "-5" << true << 0 << 0;
        QTest::newRow("not a number") << "good" << true << 0 << 0;
    }

    void imageQuality()
    {
        QFETCH(QString, stored);
        QFETCH(bool, forced);
        QFETCH(int, shown);
        QFETCH(int, written);
        const QString key = ImageHandler::forceArtworkQualitySetting;
        ImageQualitySettingEditorWidget editor(key);
        // The editor must be shown, because isVisible() is false for any child of a hidden window
        // and the checks on the selector would say nothing.
        editor.show();
        QVERIFY(editor.notForcedButton()->isChecked());
        QVERIFY(!editor.selector()->isVisible());
        Settings::setValue(key, stored);
        editor.readSetting();
        QCOMPARE(editor.convertButton()->isChecked(), forced);
        QCOMPARE(editor.selector()->isVisible(), forced);
        // When nothing is forced the selector is hidden and its value is not checked; the number
        // in that data row has no effect.
        if (forced) {
            QCOMPARE(editor.selector()->spinBox()->value(), shown);
            // The spin box and the slider show one value, so both must have followed the setting.
            QCOMPARE(editor.selector()->slider()->value(), shown);
        }
        editor.writeSetting();
        QCOMPARE(Settings::intValue(key), written);

        Settings::remove(key);
        editor.readSetting();
        // Without a user value the default applies, which forces no quality and hides the selector
        // again.
        QVERIFY(editor.notForcedButton()->isChecked());
        QVERIFY(!editor.selector()->isVisible());
        editor.convertButton()->click();
        QVERIFY(editor.selector()->isVisible());
        editor.selector()->setValue(42);
        editor.writeSetting();
        QCOMPARE(Settings::intValue(key), 42);
    }

    // ---- related file suffixes

    void fileSuffixes()
    {
        const QString key = QuaveroApp::relatedFileSuffixesSetting;
        const QStringList defaults{"jpg", "jpeg", "png", "txt", "m3u"};
        FileSuffixSettingEditorWidget editor(key);
        // The list is still empty and has no current row, so there is nothing to remove.
        QVERIFY(!editor.removeButton()->isEnabled());
        QVERIFY(editor.addButton()->isEnabled());
        QCOMPARE(editor.addButton()->toolTip(), QStringLiteral("Add"));
        editor.readSetting();
        QCOMPARE(editor.suffixes(), defaults);
        // The rows show each suffix as a file pattern, while suffixes() and the store hold the
        // bare suffix without "*.".
        QCOMPARE(listedRows(editor.listWidget()),
                 (QStringList{"*.jpg", "*.jpeg", "*.png", "*.txt", "*.m3u"}));

        // Blanks are trimmed; an empty answer and a cancelled dialog add nothing; a listed suffix is
        // added again.
        auto typeText = [](const QString &text) {
            // The text is captured by value because the returned function runs later, when the
            // dialog is open, and by then the argument is gone.
            return [text](QDialog *dialog) {
                auto *input = qobject_cast<QInputDialog *>(dialog);
                // A dialog with another title or label is rejected, so nothing is added and the
                // comparison of the suffixes fails.
                if (!input || input->windowTitle() != QLatin1String("Add file suffix")
                    || input->labelText() != QLatin1String("File suffix:"))
                    return int(QDialog::Rejected);
                input->setTextValue(text);
                return int(QDialog::Accepted);
            };
        };
        {
            ModalAnswerer answerer;
            // Four answers for four clicks, used in this order: " flac " is added as "flac", the
            // blanks and the cancelled dialog add nothing, and "jpg" is added although the list
            // already has it.
            answerer.answerExec("QInputDialog", 0x9885406b_msg, typeText(QStringLiteral(" flac ")));
            answerer.answerExec("QInputDialog", 0x9885406b_msg, typeText(QStringLiteral("   ")));
            answerer.answerExec("QInputDialog", 0x9885406b_msg, int(QDialog::Rejected));
            answerer.answerExec("QInputDialog", 0x9885406b_msg, typeText(QStringLiteral("jpg")));
            for (int i = 0; i < 4; ++i)
                editor.addButton()->click();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(editor.suffixes(), defaults + QStringList({"flac", "jpg"}));
        // The first five rows are the defaults checked above, so the comparison starts at the
        // sixth.
        QCOMPARE(listedRows(editor.listWidget()).mid(5), (QStringList{"*.flac", "*.jpg"}));
        editor.writeSetting();
        QCOMPARE(storedValues(key), defaults + QStringList({"flac", "jpg"}));

        // Remove follows the current row.
        editor.listWidget()->setCurrentRow(1);
        QVERIFY(editor.removeButton()->isEnabled());
        editor.removeButton()->click();
        // Row 1 was "jpeg". Both "jpg" entries are still there, the default one and the one added
        // later.
        QCOMPARE(editor.suffixes(), (QStringList{"jpg", "png", "txt", "m3u", "flac", "jpg"}));
        QCOMPARE(editor.listWidget()->count(), 6);

        // Removing every suffix and writing brings the defaults back.
        while (editor.listWidget()->count() > 0) {
            // The current row is set before each removal, so the loop does not depend on which row
            // the list makes current after one is taken out.
            editor.listWidget()->setCurrentRow(editor.listWidget()->count() - 1);
            editor.removeButton()->click();
        }
        QVERIFY(!editor.removeButton()->isEnabled());
        editor.writeSetting();
        editor.readSetting();
        QCOMPARE(editor.suffixes(), defaults);
    }
};

} // namespace AppSettingEditorsTests

QUAVERO_TEST_MAIN(AppSettingEditorsTests::TestAppSettingEditors)
#include "tst_appsettingeditors.moc"
