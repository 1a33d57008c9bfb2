// The audio file table and its sorting proxy as the main window builds them, with a real table
// view: rows and their numbers, sorting, highlights and their colours, the model operations with
// apply, undo and redo through the queue, and the selections between proxy and model.
#include "support/AudioFileModelChain.h"
#include "support/Fixtures.h"
#include "support/Screenshot.h"
#include "support/TestMain.h"

#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileModel.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileProxyModel.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/ModifiedSelectionTracker.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/TagEditorType.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/ColorUtil.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QBrush>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPalette>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace AudioFileModelTests {

using TestSupport::AudioFileModelChain;

namespace {

// Columns are named by data types and not by numbers. Title and Artist are tag fields, which the
// table lets the user edit; the three file attributes below are read-only cells or sort keys here.
const ModelDataType titleType(TagItemType::Title);
const ModelDataType artistType(TagItemType::Artist);
const ModelDataType fileNameType(FileAttributeType::FileName);
const ModelDataType fileSizeType(FileAttributeType::FileSize);
const ModelDataType fileDateModifiedType(FileAttributeType::FileDateModified);

// Gives the file's combined tag and first creates an empty one if there is none, so callers need
// not check for null. The pointer is read back from the file, which holds the tag.
AudioTag *combinedTag(AudioFile *file)
{
    if (!file->tag(AudioTagType::All))
        file->setTag(new AudioTag, AudioTagType::All);
    return file->tag(AudioTagType::All);
}

// Sets (or, with a null text, removes) the file's value of the type in memory.
void setValue(AudioFile *file, TagItemType type, const QString &value)
{
    // Changes the file directly, past the operation queue: no undo step and no mark of a modified
    // cell come of it. It is meant for preparing files before they enter the table; edits under
    // test use editTitle.
    AudioTag *tag = combinedTag(file);
    tag->removeTagItems(type);
    // A null text means no value, while an empty text that is not null would still be set.
    if (!value.isNull())
        tag->setTagValue(type, value, 0);
}

// Gives the file the key of its group (0 or 1) in a column of artists, file sizes or modification
// dates: the file on disk grows by a byte or moves a day later for group 1.
void setGroupValue(AudioFile *file, const ModelDataType &column, int group)
{
    // The column decides where the key lives. Size and date must change on disk, since they are
    // attributes of the file; the artist is a tag value in memory.
    const QString path = file->stream()->name();
    if (column == fileSizeType) {
        QFile content(path);
        // Group 0 keeps the size and group 1 gets one byte more. The copies come from one fixture
        // and are equally long, so exactly two different sizes result.
        if (!content.resize(content.size() + group))
            qFatal("cannot resize %s", qPrintable(path));
    } else if (column == fileDateModifiedType) {
        // The first entry leaves the time of access alone, the second sets the modification time:
        // 1600000000 seconds for group 0 and 1600086400, a full day later, for group 1.
        const timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + group * 86400, 0}};
        if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
            qFatal("cannot set the time of %s", qPrintable(path));
    } else {
        setValue(file, TagItemType::Artist, group ? QStringLiteral("B") : QStringLiteral("A"));
    }
}

// Returns the first title, or a null string if the file has no combined tag or no title, which is
// how the sorting tests write a missing value.
QString title(const AudioFile *file)
{
    const AudioTag *tag = file->tag(AudioTagType::All);
    const QList<TagItem *> items = tag ? tag->tagItems(TagItemType::Title) : QList<TagItem *>();
    return items.isEmpty() ? QString() : items.first()->toString(QString());
}

// Reads from the files and not from the cells, so it checks the order of rows() independently of
// what the table displays.
QStringList titles(const QList<AudioFile *> &files)
{
    QStringList result;
    for (const AudioFile *file : files)
        result.append(title(file));
    return result;
}

using Cell = QPair<int, int>;

// Spreads the ranges out into single cells, so two selections compare equal however they are cut
// into ranges or ordered. A range over two rows and two columns gives four cells.
QSet<Cell> cellsOf(const QItemSelection &selection)
{
    QSet<Cell> cells;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column)
                cells.insert(Cell(row, column));
        }
    }
    return cells;
}

// Every cell that dataChanged named.
class RepaintRecorder : public QObject
{
public:
    // The recorder is the connection's context object, so Qt drops the connection when the
    // recorder is destroyed at the end of a test.
    explicit RepaintRecorder(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // Counts signals, while the set below unites their cells. The two together
                    // tell a single range of four cells from four signals of one cell each.
                    ++emitted;
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                        for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                            cells.insert(Cell(row, column));
                    }
                });
    }
    void clear()
    {
        cells.clear();
        emitted = 0;
    }
    QSet<Cell> cells;
    int emitted = 0;
};

QStringList repeated(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

// A cell without a highlight has no brush and gives an invalid colour, so comparing with QColor()
// asks for a plain cell.
QColor brushColor(const QVariant &value)
{
    return value.isValid() ? value.value<QBrush>().color() : QColor();
}

} // namespace

// Each test gets its own folder and its own chain of store, model, proxy, view, queue and tracker.
// Only the translations and the settings last across tests, so cleanup takes back the colours a
// test may have stored.
class TestAudioFileModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    // Declared after the folder, so that it is also destroyed before it: the files in the chain
    // lie in that folder.
    std::unique_ptr<AudioFileModelChain> _chain;

    // Three real tagged files with the titles Charlie, alpha and Bravo, shown with the columns
    // title and file name.
    QList<AudioFile *> loadThree()
    {
        // The titles match the fixtures by position. In the tests files[0] is Charlie, files[1] is
        // alpha and files[2] is Bravo, whatever order the table shows.
        const QStringList titles{QStringLiteral("Charlie"), QStringLiteral("alpha"), QStringLiteral("Bravo")};
        // Title is column 0 and file name column 1; the cell numbers in the tests build on that.
        _chain->proxy->setColumns({titleType, fileNameType});
        return _chain->load({QStringLiteral("mpeg/id3v24.mp3"), QStringLiteral("mpeg/id3v23.mp3"),
                             QStringLiteral("flac/tagged.flac")},
                            _dir->path(), [&](AudioFile *file, int i) { setValue(file, TagItemType::Title, titles.at(i)); });
    }

    // Looks up where the file and the type are now, so it must be called again after a sort, a
    // change of columns or a new path. For a file that is not shown indexOf gives -1.
    QModelIndex proxyIndex(const AudioFile *file, const ModelDataType &type) const
    {
        const int row = _chain->proxy->rows().indexOf(const_cast<AudioFile *>(file));
        const int column = _chain->proxy->columns().indexOf(type);
        return _chain->proxy->index(row, column);
    }

    QModelIndex modelIndex(const AudioFile *file, const ModelDataType &type) const
    {
        const int row = _chain->model->rows().indexOf(const_cast<AudioFile *>(file));
        const int column = _chain->model->columns().indexOf(type);
        return _chain->model->index(row, column);
    }

    // A title edit made over the proxy, as the editors make it, applied through the queue.
    ModelUpdateOperation *editTitle(const AudioFile *file, const QString &value, bool select = false)
    {
        // The selection is built over the proxy, so the operation carries the proxy as its model
        // and the cells it names are reported in the proxy's rows.
        auto *operation = new ModelUpdateOperation(AudioFileSelection(_chain->proxy.get()));
        // As long as the operation is not applied, this tag is only a draft; the file's own title
        // stays as it was.
        AudioTag *tag = operation->newAudioTag(file);
        tag->removeTagItems(TagItemType::Title);
        tag->setTagValue(TagItemType::Title, value, 0);
        // Decides whether applying the edit also announces the changed cells as the new selection.
        operation->setSelectModifiedSelection(select);
        _chain->queue->apply(operation);
        // The queue holds the operation for undo, so the caller may still look at it after apply.
        return operation;
    }

    // Read from the settings at each call, so it follows a colour that a test has stored.
    QColor modifiedColor() const { return QColor(Settings::stringValue(QuaveroApp::modifiedColorSetting)); }

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        // The highlight tests write these two colours as numbers. If the defaults change, this
        // check names the reason before the blends fail.
        QCOMPARE(Settings::stringValue(QuaveroApp::searchResultColorSetting), QStringLiteral("#ffee80"));
        QCOMPARE(Settings::stringValue(QuaveroApp::modifiedColorSetting), QStringLiteral("#c8ffc8"));
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _chain = std::make_unique<AudioFileModelChain>();
    }

    void cleanup()
    {
        // The chain goes before the folder that holds its files.
        _chain.reset();
        _dir.reset();
        // Removes the stored values and thereby brings back the defaults, so the colours of the
        // threshold test do not reach the next one.
        Settings::remove(QuaveroApp::searchResultColorSetting);
        Settings::remove(QuaveroApp::modifiedColorSetting);
    }

    void rowsAreNumberedInTheSortedOrder()
    {
        const QList<AudioFile *> files = loadThree();
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));
        AudioFileProxyModel *proxy = _chain->proxy.get();
        QCOMPARE(proxy->rowCount(), 3);
        // The numbers are read through the view's own header, as the user sees them, and count
        // from 1.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(_chain->view->verticalHeader()->model()->headerData(row, Qt::Vertical).toString(),
                     QString::number(row + 1));

        // Each real sort must reach the listeners as one signal. The count is never reset, so it
        // grows from 1 to 2 below.
        QSignalSpy changed(proxy, &AudioFileProxyModel::modelChanged);
        _chain->view->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(changed.count(), 1);
        // Compared by character codes, "alpha" would come last, since small letters follow
        // capitals there. Its first place shows that the texts are compared as a reader expects.
        QCOMPARE(titles(proxy->rows()), (QStringList{"alpha", "Bravo", "Charlie"}));
        QCOMPARE(proxy->audioFile(proxy->index(0, 0)), proxy->rows().first());
        QCOMPARE(proxy->index(0, 0).data().toString(), QStringLiteral("alpha"));
        QCOMPARE(proxy->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(proxy->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));

        _chain->view->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(titles(proxy->rows()), (QStringList{"Charlie", "Bravo", "alpha"}));
        // The same sort again changes nothing and tells nobody.
        proxy->sort(0, Qt::DescendingOrder);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(titles(proxy->rows()), (QStringList{"Charlie", "Bravo", "alpha"}));
        // The number belongs to the position and not to the file: with alpha first it was 1, and
        // now Charlie in the first row has it.
        QCOMPARE(proxy->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        // The model below keeps the store's order.
        QCOMPARE(QSet<AudioFile *>(_chain->model->rows().cbegin(), _chain->model->rows().cend()),
                 QSet<AudioFile *>(files.cbegin(), files.cend()));
        TestSupport::saveScreenshot(_chain->view.get(), QStringLiteral("audiofilemodel-sorted"));
    }

    // Rows with equal keys keep the order they had: by title, then by artist (either way) gives
    // the titles of each artist in order, and so does the re-sort after files are added.
    // Rows of equal keys keep their earlier order when the table is sorted again, also after rows
    // are added (which rebuilds the table): for a column of texts, which the proxy collates itself,
    // and for columns of numbers and dates, which the toolkit's comparison orders.
    void sortIsStable_data()
    {
        QTest::addColumn<ModelDataType>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        const QList<QPair<const char *, ModelDataType>> columns{
            {"artist", artistType}, {"file size", fileSizeType}, {"modification date", fileDateModifiedType}};
        for (const auto &column : columns) {
            QTest::addRow("%s, ascending", column.first) << column.second << Qt::AscendingOrder;
            QTest::addRow("%s, descending", column.first) << column.second << Qt::DescendingOrder;
        }
    }

    void sortIsStable()
    {
        QFETCH(ModelDataType, column);
        QFETCH(Qt::SortOrder, order);
        _chain->proxy->setColumns({titleType, column});
        // The titles count down in the order of loading, so that the table's own order differs
        // from the title order that equal keys must keep; a third of the rows has the lower key.
        const auto group = [](const QString &title) { return title.mid(1).toInt() % 3 ? 1 : 0; };
        // Loads more copies and continues the countdown of titles. load(24, 0) gives t99 down to
        // t76, load(2, 24) then t75 and t74.
        const auto load = [this, &column, &group](int count, int first) {
            return _chain->load(repeated(count, QStringLiteral("mpeg/cbr128.mp3")), _dir->path(),
                                [&column, &group, first](AudioFile *file, int i) {
                                    // Two digits with a leading zero keep the order of the texts
                                    // equal to the order of the numbers.
                                    const QString title = QStringLiteral("t%1").arg(99 - first - i, 2, 10, QLatin1Char('0'));
                                    setValue(file, TagItemType::Title, title);
                                    setGroupValue(file, column, group(title));
                                });
        };
        QVERIFY2(load(24, 0).size() == 24, qPrintable(_chain->lastError()));
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // Reads the titles from the cells in the order shown, so row mapping and displayed data
        // are tested together.
        const auto shown = [proxy] {
            QStringList rows;
            for (int row = 0; row < proxy->rowCount(); ++row)
                rows.append(proxy->index(row, 0).data().toString());
            return rows;
        };
        // Stable: rows of equal keys keep the order they had, and new rows follow them.
        const auto sortedByKey = [&group, order](QStringList rows) {
            std::stable_sort(rows.begin(), rows.end(), [&group, order](const QString &a, const QString &b) {
                return order == Qt::AscendingOrder ? group(a) < group(b) : group(a) > group(b);
            });
            return rows;
        };
        // The first sort sets a known order, t76 to t99, which is the reverse of the order of
        // loading. The second sort by key must keep it within each group.
        proxy->sort(0, Qt::AscendingOrder);
        const QStringList byTitle = shown();
        proxy->sort(1, order);
        QCOMPARE(shown(), sortedByKey(byTitle));
        const QStringList before = shown();
        QVERIFY2(load(2, 24).size() == 2, qPrintable(_chain->lastError()));
        // In ascending order t75 comes after t99 at the end of group 0, and t74 after t98 as the
        // last row. A proxy that fell back on the store's order when the table is rebuilt would
        // lose the order by title.
        QCOMPARE(shown(), sortedByKey(before + QStringList{QStringLiteral("t75"), QStringLiteral("t74")}));
    }

    // The texts of a column are read by one thread or by several, each finding the distinct texts
    // of its rows: equal texts of different threads' rows must still sort as one.
    void sortKeysWithoutValueComeFirst_data()
    {
        QTest::addColumn<int>("rowsPerThread");
        // More rows for each thread than the table has, so the nine texts are not divided.
        QTest::newRow("one thread") << 4096;
        // The two rows of "apple" are at positions 3 and 7 and those of "Zebra" at 0 and 8, too
        // far apart to share a block of two rows.
        QTest::newRow("a thread per two rows") << 2;
    }

    void sortKeysWithoutValueComeFirst()
    {
        QFETCH(int, rowsPerThread);
        // Set before the files are loaded and sorted, so each sort below already works with this
        // division.
        _chain->proxy->setSortRowsPerThread(rowsPerThread);
        // Accented letters, capitals, a missing value and repeated texts in one list. The order by
        // character codes would differ from that of the locale, and the repeated texts must end up
        // next to each other.
        const QStringList values{QStringLiteral("Zebra"),  QStringLiteral("\u00c4pfel"), QString(),
                                 QStringLiteral("apple"),  QStringLiteral("\u00e9clair"), QStringLiteral("Eclair"),
                                 QStringLiteral("Ångström"), QStringLiteral("apple"), QStringLiteral("Zebra")};
        _chain->proxy->setColumns({titleType, fileSizeType});
        const QList<AudioFile *> files =
            _chain->load(repeated(values.size(), QStringLiteral("mpeg/cbr128.mp3")), _dir->path(),
                         [&](AudioFile *file, int i) { setValue(file, TagItemType::Title, values.at(i)); });
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));

        QStringList expected = values;
        expected.removeAll(QString());
        // Only the real texts are sorted. The missing title is taken out before and put in front
        // afterwards, because it comes first by rule and not by comparison.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
        expected.prepend(QString());

        _chain->proxy->sort(0, Qt::AscendingOrder);
        QCOMPARE(titles(_chain->proxy->rows()), expected);
        _chain->proxy->sort(0, Qt::DescendingOrder);
        // Texts that are equal here are identical, so reversing the list gives the descending
        // order exactly, with the missing title at the end.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(titles(_chain->proxy->rows()), expected);

        // Files added later take their places in the sorted rows.
        const QStringList later{QStringLiteral("mango"), QString(), QStringLiteral("banana")};
        // The proxy is still sorted by title in descending order. The new files must be put in
        // their places without another call of sort.
        QVERIFY2(!_chain->load(repeated(later.size(), QStringLiteral("mpeg/cbr128.mp3")), _dir->path(),
                               [&](AudioFile *file, int i) { setValue(file, TagItemType::Title, later.at(i)); })
                      .isEmpty(),
                 qPrintable(_chain->lastError()));
        expected = values + later;
        expected.removeAll(QString());
        // Twelve values less the two missing ones are sorted downwards here; the two empty titles
        // are added at the end.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) > 0; });
        expected << QString() << QString();
        QCOMPARE(titles(_chain->proxy->rows()), expected);

        // A column of numbers sorts by number.
        _chain->proxy->sort(1, Qt::AscendingOrder);
        const QList<AudioFile *> rows = _chain->proxy->rows();
        // Neighbouring rows are compared by the number behind the cell and not by its text. Equal
        // sizes are allowed, since the files are copies of one fixture.
        for (int row = 1; row < rows.size(); ++row)
            QVERIFY(_chain->proxy->index(row - 1, 1).data(Qt::UserRole + 1).toLongLong()
                    <= _chain->proxy->index(row, 1).data(Qt::UserRole + 1).toLongLong());
    }

    void headerAndFlags()
    {
        QVERIFY(!loadThree().isEmpty());
        AudioFileModel *model = _chain->model.get();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("File name"));
        // The model below has no row numbers; they come from the proxy, which alone knows the
        // order shown.
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // The flag for editing depends on the column's type: a tag field has it, a file attribute
        // does not.
        QCOMPARE(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        QCOMPARE(model->flags(model->index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // A cell without highlight has neither background nor foreground.
        QVERIFY(!model->index(0, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model->index(0, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(0, 1).data().toString(),
                 QFileInfo(model->rows().first()->stream()->name()).fileName());
    }

    void inPlaceEditing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("titleCount");
        QTest::addColumn<bool>("editorAllows");
        // Whether titles have an editor for cells is asked of the editor itself, so the expected
        // result follows it and the test does not state it a second time.
        const bool titleCell = TagEditorWidget::isEditorTypeSupported(TagItemType::Title, TagEditorType::TableCell);
        QTest::newRow("file attribute") << 1 << 1 << false;
        QTest::newRow("one title") << 0 << 1 << titleCell;
        QTest::newRow("no title") << 0 << 0 << titleCell;
        // An editor in the cell can hold one value, so a cell with two titles must not be opened
        // there, even though its type has such an editor.
        QTest::newRow("two titles") << 0 << 2 << false;
        // Covers have no editor that works inside a cell.
        QVERIFY(!TagEditorWidget::isEditorTypeSupported(TagItemType::Artwork, TagEditorType::TableCell));
        QTest::newRow("type without cell editor") << 2 << 1 << false;
    }

    void inPlaceEditing()
    {
        QFETCH(int, column);
        QFETCH(int, titleCount);
        QFETCH(bool, editorAllows);
        // The order gives the column numbers of the data rows: 0 is the title, 1 the file name, 2
        // the cover.
        _chain->proxy->setColumns({titleType, fileNameType, ModelDataType(TagItemType::Artwork)});
        const QList<AudioFile *> files =
            _chain->load({QStringLiteral("mpeg/id3v24.mp3")}, _dir->path(), [&](AudioFile *file, int) {
                AudioTag *tag = combinedTag(file);
                tag->removeTagItems(TagItemType::Title);
                // With a count of 0 the loop sets nothing, and the file has a tag without a title.
                for (int i = 0; i < titleCount; ++i)
                    tag->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), i);
            });
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));
        // Checks the preparation first: the number of titles is the one asked for and the fixture
        // has exactly one cover, so the last data row is refused for its type and not for its
        // number of values.
        QCOMPARE(combinedTag(files[0])->tagItems(TagItemType::Title).size(), titleCount);
        QCOMPARE(combinedTag(files[0])->tagItems(TagItemType::Artwork).size(), 1);
        const QModelIndex index = _chain->proxy->index(0, column);
        QCOMPARE(_chain->proxy->isInPlaceEditable(index), editorAllows);
        // The proxy must answer for the cell it shows and the model for the same cell at its own
        // position, so the index is mapped before the second question.
        QCOMPARE(_chain->model->isInPlaceEditable(_chain->proxy->mapToSource(index)), editorAllows);
        // Editable in the table's sense is a tag field, whatever the editor.
        QCOMPARE(bool(_chain->proxy->flags(index) & Qt::ItemIsEditable), column != 1);
    }

    void setColumnsWithAnEqualListChangesNothing()
    {
        QVERIFY(!loadThree().isEmpty());
        QSignalSpy reset(_chain->model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(_chain->proxy.get(), &AudioFileProxyModel::modelChanged);
        _chain->proxy->setColumns({titleType, fileNameType});
        // A reset would cost the views their selection and scroll position, so an equal list must
        // not cause one.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 0);
        // Different order and one column more, yet one reset and one signal: the columns are
        // exchanged in one step.
        _chain->proxy->setColumns({fileNameType, titleType, artistType});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(_chain->proxy->columnCount(), 3);
    }

    void highlightColours_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("modified");
        // Each bit stands for one highlight: 1 for search, 2 for the selected row, 4 for modified.
        // Mask 5 is therefore "search modified", and the eight values cover each combination
        // including none.
        for (int mask = 0; mask < 8; ++mask) {
            const QByteArray name = QByteArray(mask & 1 ? "search " : "") + (mask & 2 ? "row " : "")
                                    + (mask & 4 ? "modified" : "") + (mask ? "" : "none");
            QTest::newRow(name.constData()) << bool(mask & 1) << bool(mask & 2) << bool(mask & 4);
        }
    }

    void highlightColours()
    {
        QFETCH(bool, search);
        QFETCH(bool, row);
        QFETCH(bool, modified);
        QVERIFY(!loadThree().isEmpty());
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // One cell in the middle row. Each type of highlight is set separately for it, and setting
        // one must leave the others in place.
        const QItemSelection cell(proxy->index(1, 0), proxy->index(1, 0));
        if (search)
            proxy->setHighlight(AudioFileHighlightType::SearchResult, cell);
        if (row)
            proxy->setHighlight(AudioFileHighlightType::SelectedRow, cell);
        if (modified)
            proxy->setHighlight(AudioFileHighlightType::Modified, cell);

        // Collects the colours of the active highlights. The cell must show their blend, and with
        // an empty list it must stay plain.
        QList<QColor> colors;
        if (search)
            colors.append(QColor(0xff, 0xee, 0x80));
        // Search and modified colours are written out as the defaults checked in initTestCase, so
        // the test does not read its expectation from the settings that the model uses.
        if (modified)
            colors.append(QColor(0xc8, 0xff, 0xc8));
        // The selected row has no setting of its own; its colour is the palette's selection
        // colour, made lighter so that text stays readable.
        if (row)
            colors.append(QGuiApplication::palette().color(QPalette::Highlight).lighter(220));
        const QColor expected = ColorUtil::blendColors(colors);

        const QVariant background = proxy->index(1, 0).data(Qt::BackgroundRole);
        const QVariant foreground = proxy->index(1, 0).data(Qt::ForegroundRole);
        if (colors.isEmpty()) {
            QVERIFY(!background.isValid());
            QVERIFY(!foreground.isValid());
        } else {
            QCOMPARE(background.value<QBrush>().style(), Qt::SolidPattern);
            QCOMPARE(brushColor(background), expected);
            // Brightness is weighted with 299, 587 and 114 thousandths for red, green and blue,
            // kept as whole numbers. For the search colour alone it is 76245 + 139706 + 14592 =
            // 230543, well above the limit, so the text is black.
            const int brightness = 299 * expected.red() + 587 * expected.green() + 114 * expected.blue();
            QCOMPARE(brushColor(foreground), QColor(brightness < 127501 ? Qt::white : Qt::black));
        }
        // The neighbours stay plain.
        QVERIFY(!proxy->index(0, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!proxy->index(1, 1).data(Qt::BackgroundRole).isValid());
    }

    void foregroundTurnsAtTheBrightnessThreshold_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QColor>("foreground");
        // Green 204 times 587 is 119748 and blue 68 times 114 is 7752, together 127500: the last
        // value with white text.
        QTest::newRow("127500 is dark") << QStringLiteral("#00cc44") << QColor(Qt::white);
        // 2 times 299, 189 times 587 and 140 times 114 give 598 + 110943 + 15960 = 127501, one
        // more than the row above and the first value with black text.
        QTest::newRow("127501 is light") << QStringLiteral("#02bd8c") << QColor(Qt::black);
        QTest::newRow("black") << QStringLiteral("#000000") << QColor(Qt::white);
        QTest::newRow("white") << QStringLiteral("#ffffff") << QColor(Qt::black);
    }

    void foregroundTurnsAtTheBrightnessThreshold()
    {
        QFETCH(QString, background);
        QFETCH(QColor, foreground);
        QVERIFY(!loadThree().isEmpty());
        // The search colour serves as a way to give a cell any background. It is stored before the
        // highlight is set, and cleanup removes it.
        QVERIFY(Settings::setValue(QuaveroApp::searchResultColorSetting, background));
        AudioFileProxyModel *proxy = _chain->proxy.get();
        proxy->setHighlight(AudioFileHighlightType::SearchResult, QItemSelection(proxy->index(0, 1), proxy->index(0, 1)));
        QCOMPARE(brushColor(proxy->index(0, 1).data(Qt::BackgroundRole)), QColor(background));
        QCOMPARE(brushColor(proxy->index(0, 1).data(Qt::ForegroundRole)), foreground);
    }

    void setHighlightRepaintsOnlyChangedCells()
    {
        QVERIFY(!loadThree().isEmpty());
        AudioFileProxyModel *proxy = _chain->proxy.get();
        RepaintRecorder repaints(proxy);
        // Two rows by two columns, given as one range. It must come back as one signal and not as
        // one for each cell.
        QItemSelection first(proxy->index(0, 0), proxy->index(1, 1));
        proxy->setHighlight(AudioFileHighlightType::SearchResult, first);
        QCOMPARE(repaints.cells, cellsOf(first));
        QCOMPARE(repaints.emitted, 1); // one merged range

        repaints.clear();
        proxy->setHighlight(AudioFileHighlightType::SearchResult, first);
        // Setting the same cells again compares equal, so nothing is sent and the views need not
        // paint.
        QCOMPARE(repaints.emitted, 0);

        // Moving the highlight down one row repaints the row it left and the row it reached.
        proxy->setHighlight(AudioFileHighlightType::SearchResult, QItemSelection(proxy->index(1, 0), proxy->index(2, 1)));
        // Row 1 is highlighted before and after and so is missing from the set. The recorder was
        // cleared before the equal highlight, which sent nothing, so it holds only this move.
        QCOMPARE(repaints.cells, (QSet<Cell>{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));

        repaints.clear();
        // An empty selection takes the highlight away. The cells it had must be repainted, or the
        // views would go on showing the old colour.
        proxy->setHighlight(AudioFileHighlightType::SearchResult, QItemSelection());
        QCOMPARE(repaints.cells, (QSet<Cell>{{1, 0}, {1, 1}, {2, 0}, {2, 1}}));
        for (int row = 0; row < 3; ++row)
            QVERIFY(!proxy->index(row, 0).data(Qt::BackgroundRole).isValid());
    }

    // Over a sorted column, a highlight recolours its cells where they are, with no re-sort and no
    // layout change of the views; an edit of the sorted value still moves its row.
    void colourChangesKeepTheSortedOrder()
    {
        const QList<AudioFile *> files = loadThree();
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));
        AudioFileProxyModel *proxy = _chain->proxy.get();
        _chain->view->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(titles(proxy->rows()), (QStringList{"alpha", "Bravo", "Charlie"}));
        QSignalSpy layouts(proxy, &QAbstractItemModel::layoutChanged);
        RepaintRecorder repaints(proxy);
        // The first and the last row with a gap between them, so the selection has two ranges and
        // the row in the middle can prove that it stays plain.
        QItemSelection rows(proxy->index(0, 0), proxy->index(0, 1));
        rows.select(proxy->index(2, 0), proxy->index(2, 1));
        proxy->setHighlight(AudioFileHighlightType::SearchResult, rows);
        QCOMPARE(repaints.cells, cellsOf(rows));
        // A layout change would make the views rebuild their rows for a mere change of colour.
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(titles(proxy->rows()), (QStringList{"alpha", "Bravo", "Charlie"}));
        QVERIFY(proxy->index(2, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!proxy->index(1, 0).data(Qt::BackgroundRole).isValid());

        // "alpha" becomes "delta" and moves from the first row to the last. This is the
        // counterpart to the check above: the proxy must tell changed data from changed colours.
        editTitle(proxy->rows().first(), QStringLiteral("delta"));
        QCOMPARE(titles(proxy->rows()), (QStringList{"Bravo", "Charlie", "delta"}));
        QCOMPARE(proxy->index(2, 0).data().toString(), QStringLiteral("delta"));
    }

    // A highlight names cells, not positions: when the rows change, the highlight stays with its
    // files and never colours the cells of other files that took their rows.
    void highlightsFollowTheirCellsThroughResets()
    {
        // The first file has an artist of its own, so browsing to the other artist hides exactly
        // the highlighted file.
        const QStringList artists{QStringLiteral("Xavier"), QStringLiteral("Yvonne"), QStringLiteral("Yvonne")};
        _chain->proxy->setColumns({titleType, artistType});
        const QList<AudioFile *> files =
            _chain->load(repeated(3, QStringLiteral("mpeg/cbr128.mp3")), _dir->path(), [&](AudioFile *file, int i) {
                setValue(file, TagItemType::Title, QStringLiteral("Song %1").arg(i));
                setValue(file, TagItemType::Artist, artists.at(i));
            });
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // One single cell, the title of the first file. The highlight is given as a position but
        // must be kept as file and data type, or the changes of rows and columns below would shift
        // it.
        proxy->setHighlight(AudioFileHighlightType::Modified, QItemSelection(proxyIndex(files[0], titleType),
                                                                             proxyIndex(files[0], titleType)));
        const QColor modified = modifiedColor();
        QCOMPARE(brushColor(proxyIndex(files[0], titleType).data(Qt::BackgroundRole)), modified);

        // Browse to the tracks of the second artist: the first file is no row any more.
        QVERIFY(_chain->store->setPath({AudioFileModelData::pathPrefix, QStringLiteral("tracks"), QStringLiteral("Yvonne")}));
        QCOMPARE(proxy->rowCount(), 2);
        for (int row = 0; row < proxy->rowCount(); ++row) {
            // All four remaining cells are checked, because the hidden file's highlight could turn
            // up at its old position, which now belongs to another file.
            for (int column = 0; column < proxy->columnCount(); ++column)
                QVERIFY(!proxy->index(row, column).data(Qt::BackgroundRole).isValid());
        }

        // Back at the root, the cell is highlighted again wherever its row now is.
        QVERIFY(_chain->store->setPath({AudioFileModelData::pathPrefix}));
        QCOMPARE(proxy->rowCount(), 3);
        for (const AudioFile *file : files) {
            for (const ModelDataType &type : {titleType, artistType}) {
                // Only one of the six cells may be coloured; for the other five the expected
                // colour is the invalid one.
                const bool expected = file == files[0] && type == titleType;
                QCOMPARE(brushColor(proxyIndex(file, type).data(Qt::BackgroundRole)),
                         expected ? modified : QColor());
            }
        }

        // Columns that move take the highlight with them.
        proxy->setColumns({artistType, titleType});
        QCOMPARE(brushColor(proxyIndex(files[0], titleType).data(Qt::BackgroundRole)), modified);
        QVERIFY(!proxyIndex(files[0], artistType).data(Qt::BackgroundRole).isValid());
    }

    void screenshotOfTheHighlights()
    {
        _chain->proxy->setColumns({titleType, artistType, fileNameType});
        const QList<AudioFile *> files = _chain->load(repeated(4, QStringLiteral("mpeg/cbr128.mp3")), _dir->path(),
                                                      [](AudioFile *file, int i) {
                                                          setValue(file, TagItemType::Title, QStringLiteral("Song %1").arg(i + 1));
                                                          setValue(file, TagItemType::Artist, QStringLiteral("Artist"));
                                                      });
        QVERIFY2(!files.isEmpty(), qPrintable(_chain->lastError()));
        _chain->proxy->sort(0, Qt::AscendingOrder);
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // Search results down the first column, modified cells down the second, the third row
        // selected: every single highlight and every blend of two and three shows.
        proxy->setHighlight(AudioFileHighlightType::SearchResult, QItemSelection(proxy->index(0, 0), proxy->index(3, 0)));
        // The second column and also the title in row 1. That title is a search result as well, so
        // the cell at row 1, column 0 shows the blend checked below.
        QItemSelection modified(proxy->index(0, 1), proxy->index(3, 1));
        modified.select(proxy->index(1, 0), proxy->index(1, 0));
        proxy->setHighlight(AudioFileHighlightType::Modified, modified);
        // Row 2 over all three columns: with the search colour in column 0, with the modified
        // colour in column 1 and alone in column 2.
        proxy->setHighlight(AudioFileHighlightType::SelectedRow, QItemSelection(proxy->index(2, 0), proxy->index(2, 2)));
        _chain->view->resizeColumnsToContents();
        // An empty result is accepted only if no folder for the pictures is named in the
        // environment. With one named, a picture that could not be saved fails the test.
        QVERIFY(!TestSupport::saveScreenshot(_chain->view.get(), QStringLiteral("audiofilemodel-highlights")).isEmpty()
                || qEnvironmentVariableIsEmpty("QUAVERO_TEST_ARTIFACTS"));
        QCOMPARE(brushColor(proxy->index(1, 0).data(Qt::BackgroundRole)),
                 ColorUtil::blendColors({QColor(0xff, 0xee, 0x80), QColor(0xc8, 0xff, 0xc8)}));
        QVERIFY(proxy->index(2, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!proxy->index(3, 2).data(Qt::BackgroundRole).isValid());
    }

    void insertApplyUndoRedo()
    {
        QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        _chain->proxy->sort(0, Qt::AscendingOrder);
        auto *file = new AudioFile(new FileStream(TestSupport::Fixtures::copy(QStringLiteral("ogg/vorbis.ogg"), _dir->path())));
        // The tag is read before the file goes into the table, as the rows are sorted by titles
        // that must already be there.
        file->readTag_E(AudioTagType::All, true);
        // Set directly on the file, so the title belongs to its state on entering the table.
        // "Delta" sorts after the three others, which makes row 3 the expected place.
        setValue(file, TagItemType::Title, QStringLiteral("Delta"));

        // The two signals say different things: selectionChanged carries cells to select,
        // selectionUpdated follows each step of the history, also one that selects nothing.
        QSignalSpy selected(_chain->proxy.get(), &AudioFileProxyModel::selectionChanged);
        QSignalSpy updated(_chain->proxy.get(), &AudioFileProxyModel::selectionUpdated);
        auto *operation = new ModelInsertOperation(AudioFileSelection(_chain->proxy.get()));
        operation->setAudioFiles({file});
        _chain->queue->apply(operation);
        QCOMPARE(_chain->proxy->rowCount(), 4);
        QCOMPARE(titles(_chain->proxy->rows()), (QStringList{"alpha", "Bravo", "Charlie", "Delta"}));
        QCOMPARE(selected.count(), 1);
        // takeFirst empties the spy, so the next count starts from 0. The spy for selectionUpdated
        // is not emptied and counts on through the test.
        QCOMPARE(cellsOf(selected.takeFirst().at(0).value<QItemSelection>()), (QSet<Cell>{{3, 0}, {3, 1}}));
        QCOMPARE(updated.count(), 1);

        _chain->queue->undo();
        QCOMPARE(_chain->proxy->rowCount(), 3);
        QVERIFY(!_chain->proxy->rows().contains(file));
        // After the undo the inserted rows are gone and there is nothing to select. Only
        // selectionUpdated is sent.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(updated.count(), 2);

        _chain->queue->redo();
        QCOMPARE(_chain->proxy->rowCount(), 4);
        QCOMPARE(selected.count(), 1);
        // The redo brings the same file object back to the same sorted row and selects it again.
        QCOMPARE(cellsOf(selected.takeFirst().at(0).value<QItemSelection>()), (QSet<Cell>{{3, 0}, {3, 1}}));
        QCOMPARE(_chain->store->path(), QStringList{AudioFileModelData::pathPrefix});
    }

    void removeApplyUndoRedo()
    {
        const QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        _chain->proxy->sort(0, Qt::AscendingOrder);
        QSignalSpy selected(_chain->proxy.get(), &AudioFileProxyModel::selectionChanged);
        QSignalSpy updated(_chain->proxy.get(), &AudioFileProxyModel::selectionUpdated);
        auto *operation = new ModelRemoveOperation(AudioFileSelection(_chain->proxy.get()));
        // The first row in sorted order, though the second file loaded, so a mix-up of store order
        // and shown order would remove another file.
        operation->setAudioFiles({files[1]}); // alpha
        _chain->queue->apply(operation);
        QCOMPARE(titles(_chain->proxy->rows()), (QStringList{"Bravo", "Charlie"}));
        // The mirror image of the insertion: applying leaves nothing to select, while the undo
        // brings the row back and selects it.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(files[1]->parent(), static_cast<QObject *>(_chain->store.get())); // kept alive for the undo

        _chain->queue->undo();
        QCOMPARE(titles(_chain->proxy->rows()), (QStringList{"alpha", "Bravo", "Charlie"}));
        QCOMPARE(selected.count(), 1);
        // The file returns to its sorted place at the top and not to the end of the rows.
        QCOMPARE(cellsOf(selected.takeFirst().at(0).value<QItemSelection>()), (QSet<Cell>{{0, 0}, {0, 1}}));

        _chain->queue->redo();
        QCOMPARE(titles(_chain->proxy->rows()), (QStringList{"Bravo", "Charlie"}));
        QCOMPARE(selected.count(), 0);
        // One signal for each of apply, undo and redo.
        QCOMPARE(updated.count(), 3);
    }

    void updateApplyUndoRedo_data()
    {
        QTest::addColumn<bool>("select");
        QTest::newRow("without select flag") << false;
        QTest::newRow("with select flag") << true;
    }

    void updateApplyUndoRedo()
    {
        QFETCH(bool, select);
        const QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // The index is kept over the whole test. That works because the table is not sorted here,
        // so changing a title moves no row and the same position stays with the same file.
        const QModelIndex cell = proxyIndex(files[2], titleType); // Bravo
        const QSet<Cell> expectedCells{Cell(cell.row(), cell.column())};
        RepaintRecorder repaints(proxy);
        QSignalSpy selected(proxy, &AudioFileProxyModel::selectionChanged);
        QSignalSpy changed(proxy, &AudioFileProxyModel::modelChanged);

        ModelUpdateOperation *operation = editTitle(files[2], QStringLiteral("Beta"), select);
        QCOMPARE(operation->selection().model(), static_cast<IAudioFileModel *>(proxy));
        QCOMPARE(title(files[2]), QStringLiteral("Beta"));
        QCOMPARE(cell.data().toString(), QStringLiteral("Beta"));
        // Two things change in the cell, its text and its mark, but no other cell may be
        // repainted.
        QCOMPARE(repaints.cells, expectedCells);
        QCOMPARE(brushColor(cell.data(Qt::BackgroundRole)), modifiedColor());
        // The first application selects the cell only on request. Undo and redo below select it in
        // both cases, so that the user sees what the step has changed.
        QCOMPARE(selected.count(), select ? 1 : 0);
        if (select)
            QCOMPARE(cellsOf(selected.takeFirst().at(0).value<QItemSelection>()), expectedCells);
        // The number of signals is left open, since the edit and the new mark may each be
        // reported.
        QVERIFY(changed.count() >= 1);

        repaints.clear();
        _chain->queue->undo();
        QCOMPARE(title(files[2]), QStringLiteral("Bravo"));
        QCOMPARE(repaints.cells, expectedCells);
        // The undo restores the title the file was loaded with, so the cell no longer differs from
        // the saved state and loses its mark.
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(cellsOf(selected.takeFirst().at(0).value<QItemSelection>()), expectedCells);

        _chain->queue->redo();
        QCOMPARE(title(files[2]), QStringLiteral("Beta"));
        QCOMPARE(brushColor(cell.data(Qt::BackgroundRole)), modifiedColor());
        QCOMPARE(selected.count(), 1);

        // After a save the file's state on disk is the edited one.
        QSignalSpy reported(_chain->tracker.get(), &ModifiedSelectionTracker::modifiedSelectionChanged);
        // Tells the tracker of a save without writing a file. The current title becomes the one to
        // compare with, so the mark goes although the title is still "Beta".
        _chain->tracker->onAudioFilesSaved({files[2]});
        QCOMPARE(reported.count(), 1);
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
    }

    void editBackToTheSavedValueLeavesNoMark()
    {
        const QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        editTitle(files[0], QStringLiteral("Changed"));
        QVERIFY(proxyIndex(files[0], titleType).data(Qt::BackgroundRole).isValid());
        // The title is again the one from loading. The mark depends on comparing with the saved
        // value and not on how many edits were made, so two edits that cancel each other leave the
        // file unmodified.
        editTitle(files[0], QStringLiteral("Charlie"));
        QVERIFY(!proxyIndex(files[0], titleType).data(Qt::BackgroundRole).isValid());
        QVERIFY(_chain->tracker->modifiedSelection().isEmpty());
    }

    void updateOfHiddenFilesReturnsToTheRoot()
    {
        const QStringList artists{QStringLiteral("Xavier"), QStringLiteral("Yvonne"), QStringLiteral("Yvonne")};
        _chain->proxy->setColumns({titleType, artistType});
        const QList<AudioFile *> files =
            _chain->load(repeated(3, QStringLiteral("mpeg/cbr128.mp3")), _dir->path(), [&](AudioFile *file, int i) {
                setValue(file, TagItemType::Title, QStringLiteral("Song %1").arg(i));
                setValue(file, TagItemType::Artist, artists.at(i));
            });
        QVERIFY(!files.isEmpty());
        // Shows only the tracks of the second artist. The first file stays in the store but is no
        // row.
        QVERIFY(_chain->store->setPath({AudioFileModelData::pathPrefix, QStringLiteral("tracks"), QStringLiteral("Yvonne")}));
        QCOMPARE(_chain->proxy->rowCount(), 2);

        editTitle(files[0], QStringLiteral("Hidden no more"), true);
        // An edit of a file that is not shown would be invisible, so the store leaves the artist
        // and goes back to the root.
        QCOMPARE(_chain->store->path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(_chain->proxy->rowCount(), 3);
        // Looked up only now, because the file had no row before the return to the root.
        const QModelIndex cell = proxyIndex(files[0], titleType);
        QCOMPARE(cell.data().toString(), QStringLiteral("Hidden no more"));
        QCOMPARE(brushColor(cell.data(Qt::BackgroundRole)), modifiedColor());
    }

    void operationOverAnotherStoreChangesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<unsigned int>("message");
        // Each kind of operation has a message of its own, so the test can tell which check
        // refused it.
        QTest::newRow("insert") << 0 << unsigned(0x611952cb_msg);
        QTest::newRow("update") << 1 << unsigned(0x851bc5a1_msg);
        QTest::newRow("remove") << 2 << unsigned(0xd536cef5_msg);
    }

    void operationOverAnotherStoreChangesNothing()
    {
        QFETCH(int, kind);
        QFETCH(unsigned int, message);
        const QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        // A second full chain with a store of its own. The operation is built over its proxy but
        // given to the first one, whose files it names.
        AudioFileModelChain other;
        const AudioFileSelection foreign(other.proxy.get());
        const QList<AudioFile *> rowsBefore = _chain->proxy->rows();

        auto *extra = new AudioFile(new FileStream(TestSupport::Fixtures::copy(QStringLiteral("ogg/vorbis.ogg"), _dir->path())));
        // No queue takes these operations over, so the test owns them. The pointer stands outside
        // the try block and is set right after the creation, so an exception further on does not
        // leak the operation.
        std::unique_ptr<Operation> operation;
        try {
            if (kind == 0) {
                auto *insert = new ModelInsertOperation(foreign);
                operation.reset(insert);
                insert->setAudioFiles({extra});
                // Called on the proxy directly and not through the queue, so that the exception
                // arrives here and its id can be compared.
                _chain->proxy->insert_E(insert, OperationApplyType::Apply);
            } else if (kind == 1) {
                auto *update = new ModelUpdateOperation(foreign);
                operation.reset(update);
                update->newAudioTag(files[0])->setTagValue(TagItemType::Title, QStringLiteral("Foreign"), 0);
                _chain->proxy->update_E(update, OperationApplyType::Apply);
            } else {
                auto *remove = new ModelRemoveOperation(foreign);
                operation.reset(remove);
                remove->setAudioFiles({files[0]});
                _chain->proxy->remove_E(remove, OperationApplyType::Apply);
            }
            // Reached only if the proxy accepted the foreign operation. QFAIL leaves the test at
            // once.
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.id(), message);
        }
        // The refused insertion has not taken the file over, and in the other two cases it was
        // never offered, so it is deleted here.
        delete extra;
        // The refusal must come before any change: rows and titles are as they were, also for the
        // update that had a new title ready.
        QCOMPARE(_chain->proxy->rows(), rowsBefore);
        QCOMPARE(titles(files), (QStringList{"Charlie", "alpha", "Bravo"}));
    }

    void proxySelectionsRoundTrip()
    {
        const QList<AudioFile *> files = loadThree();
        QVERIFY(!files.isEmpty());
        AudioFileProxyModel *proxy = _chain->proxy.get();
        // The rows are now Charlie, Bravo and alpha, which differs from the order of loading, so a
        // conversion that mixed up proxy and model rows would show.
        proxy->sort(0, Qt::DescendingOrder);
        QItemSelection selection(proxy->index(0, 0), proxy->index(1, 0));
        // Together four cells in the shape of a step: titles in rows 0 and 1, file names in rows 1
        // and 2. Only Bravo in row 1 has both.
        selection.select(proxy->index(1, 1), proxy->index(2, 1));
        const AudioFileSelection cells = proxy->audioFileSelection(selection);
        QCOMPARE(cells.model(), static_cast<IAudioFileModel *>(proxy));
        QCOMPARE(cells.fileIndex().value(files[0]), QSet<ModelDataType>{titleType});          // Charlie, row 0
        QCOMPARE(cells.fileIndex().value(files[2]), (QSet<ModelDataType>{titleType, fileNameType})); // Bravo, row 1
        QCOMPARE(cells.fileIndex().value(files[1]), QSet<ModelDataType>{fileNameType});       // alpha, row 2
        // The way there goes from positions to files and types, the way back from these to
        // positions. Compared as cells, because the ranges may be cut differently.
        QCOMPARE(cellsOf(proxy->itemSelection(cells)), cellsOf(selection));
        // The model sees the same cells at its own rows.
        QCOMPARE(cellsOf(_chain->model->itemSelection(cells)).size(), 4);

        // A change of the model's selection reaches the proxy's listeners once, in its rows.
        QSignalSpy selected(proxy, &AudioFileProxyModel::selectionChanged);
        // The signal is sent by hand with the whole row of alpha in the model's own numbering. The
        // proxy must pass it on with the row it shows, which is 2.
        emit _chain->model->selectionChanged(_chain->model->itemSelectionOfFiles({files[1]}));
        QCOMPARE(selected.count(), 1);
        const QItemSelection mapped = selected.takeFirst().at(0).value<QItemSelection>();
        // Both cells of the row arrive as one range and not as a range for each cell.
        QCOMPARE(mapped.size(), 1);
        QCOMPARE(cellsOf(mapped), (QSet<Cell>{{2, 0}, {2, 1}}));

        // Cells whose data type is no column are left out.
        AudioFileSelection notShown(proxy);
        // The artist is no column in this table, so the file has a row but the cell has no place,
        // and the selection comes out empty.
        notShown.unite(files[0], artistType);
        QVERIFY(proxy->itemSelection(notShown).isEmpty());
    }
};

} // namespace AudioFileModelTests

QUAVERO_TEST_MAIN(AudioFileModelTests::TestAudioFileModel)
#include "tst_audiofilemodel.moc"
