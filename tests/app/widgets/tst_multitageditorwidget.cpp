// The multi-field tag editor: the tabs and rows each category gets (count editors on the row of
// their number, dedicated tabs for the types that need room), the button columns lined up after a
// selection, and edits, pending changes and acceptance per category.
#include "support/Fixtures.h"
#include "support/Screenshot.h"
#include "support/TagUpdateModel.h"
#include "support/TestMain.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/LineTagEditorWidget.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/FileStream.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemCategory.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Builds a fresh MultiTagEditorWidget in each widget test and inspects it through its tab widget
// and its lists of editors per category. Tests that need data fill _files through loadFiles(), and
// selection() turns those files into the cells given to setSelection(). A typed edit travels from
// the line edit to editingFinished, then through accept() into one update operation, which the
// shared queue applies before the tags are read back. init() and cleanup() run around every test
// and every data row, so no files or queued operations carry over.
Q_DECLARE_METATYPE(TagItemCategory)

namespace MultiTagEditorWidgetTests {

using TestSupport::Fixtures;

namespace {

// The position in the list is the tab index, which editsPerCategory() relies on when it looks up a
// tab by its title.
QStringList tabTitles(const MultiTagEditorWidget &widget)
{
    QStringList titles;
    for (int i = 0; i < widget.tabWidget()->count(); ++i)
        titles.append(widget.tabWidget()->tabText(i));
    return titles;
}

// The rows of a category tab's form, top to bottom: the label and, for a row with more than one
// editor, "+of" for each label between them.
QStringList formRows(const MultiTagEditorWidget &widget, int tab)
{
    QStringList rows;
    const auto *area = qobject_cast<QScrollArea *>(widget.tabWidget()->widget(tab));
    const auto *grid = area ? qobject_cast<QGridLayout *>(area->widget()->layout()) : nullptr;
    // A tab that holds no grid form gives an empty list, so a comparison with expected rows fails
    // cleanly instead of following a null pointer.
    if (!grid)
        return rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *labelItem = grid->itemAtPosition(row, 0);
        QLayoutItem *rowItem = grid->itemAtPosition(row, 1);
        // A grid also counts rows that have no items, so a row is listed only when both its label
        // cell and its editor cell are filled.
        if (!labelItem || !rowItem)
            continue;
        QString text = qobject_cast<QLabel *>(labelItem->widget())->text();
        QLayout *rowLayout = rowItem->layout();
        // An item that is a plain widget has no layout, so a row with a single editor keeps its
        // bare label. With a row layout of number editor, label "of" and count editor, "Track
        // number" becomes "Track number+of". Only direct children of the row layout are looked at,
        // so labels inside an editor don't count.
        for (int i = 0; rowLayout && i < rowLayout->count(); ++i) {
            if (auto *of = qobject_cast<QLabel *>(rowLayout->itemAt(i)->widget()))
                text += QStringLiteral("+") + of->text();
        }
        rows.append(text);
    }
    return rows;
}

} // namespace

class TestMultiTagEditorWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // Owns the files; selections get plain pointers to them and must not be used after cleanup().
    std::vector<std::unique_ptr<AudioFile>> _files;
    TestSupport::TagUpdateModel _model{{}};
    OperationQueue _queue;

    // Adds count files to _files, all copies of one fixture. The index names a separate folder for
    // each copy and is passed on to fill, so a test can give each file different values.
    void loadFiles(int count, const std::function<void(AudioTag *, int)> &fill)
    {
        for (int i = 0; i < count; ++i) {
            const QString folder = _dir->path() + QStringLiteral("/%1").arg(i);
            QVERIFY(QDir().mkpath(folder));
            const QString path = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), folder);
            QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
            auto file = std::make_unique<AudioFile>(new FileStream(path));
            auto *tag = new AudioTag;
            fill(tag, i);
            // The filled tag is stored under AudioTagType::All, the same type editsPerCategory()
            // reads back after the operation.
            file->setTag(tag, AudioTagType::All);
            _files.push_back(std::move(file));
        }
    }

    AudioFileSelection selection() const
    {
        // This method is const, which makes _model const here, while the selection is built from a
        // pointer to a mutable model.
        AudioFileSelection cells(const_cast<TestSupport::TagUpdateModel *>(&_model));
        // One Title cell per file. The same cells also serve as the selection of the People
        // category.
        for (const auto &file : _files)
            cells.unite(file.get(), ModelDataType(TagItemType::Title));
        return cells;
    }

    // Searches only the given category and returns null when it has no editor of that type.
    TagEditorWidget *editorOf(const MultiTagEditorWidget &widget, TagItemCategory category, TagItemType type) const
    {
        for (TagEditorWidget *editor : widget.tagEditorWidgets().value(category)) {
            if (editor->tagItemType() == type)
                return editor;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Fixes the language to US English, because the expected tab titles and row labels are
        // compared as English text.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    void init() { _dir = std::make_unique<QTemporaryDir>(); }

    void cleanup()
    {
        // The queue goes first, as its operations refer to the files, and the files go before the
        // directory, whose reset deletes them from disk.
        _queue.clear();
        _files.clear();
        _dir.reset();
    }

    void tables()
    {
        QCOMPARE(MultiTagEditorWidget::buddyTagItemTypes().size(), 3);
        // The map leads from the count to the number it belongs to, so its keys are the counts and
        // its values the numbers. buttonColumnsLineUp() depends on that direction.
        QCOMPARE(MultiTagEditorWidget::buddyTagItemTypes().value(TagItemType::TrackCount), TagItemType::TrackNumber);
        QCOMPARE(MultiTagEditorWidget::buddyTagItemTypes().value(TagItemType::MovementCount),
                 TagItemType::MovementNumber);
        QCOMPARE(MultiTagEditorWidget::dedicatedTagItemTypes().size(), 10);
        QVERIFY(MultiTagEditorWidget::dedicatedTagItemTypes().contains(TagItemType::InvolvedPeopleList));
        QVERIFY(!MultiTagEditorWidget::dedicatedTagItemTypes().contains(TagItemType::Comment));
    }

    void layout_data()
    {
        // A column of this type works because the enum is declared as a metatype at the top.
        QTest::addColumn<TagItemCategory>("category");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("rows"); // of the first tab when it is the category's form
        QTest::addColumn<int>("editors");
        // Ten rows hold twelve editors: the track and disc rows each carry a count editor as well.
        QTest::newRow("basic tags")
            << TagItemCategory::BasicTags << QStringList{"Basic tags"}
            << QStringList{"Title", "Artist", "Album artist", "Album", "Track number+of", "Disc number+of",
                           "Release date", "Part of compilation", "Genre", "Rating"}
            << 12;
        QTest::newRow("album cover") << TagItemCategory::AlbumCover << QStringList{"Album cover"} << QStringList() << 1;
        QTest::newRow("song lyrics") << TagItemCategory::SongLyrics << QStringList{"Song lyrics"} << QStringList() << 1;
        QTest::newRow("people") << TagItemCategory::People << QStringList{"People", "Musicians and other people"}
                                << QStringList() << 9;
        QTest::newRow("user defined tags")
            << TagItemCategory::UserDefinedTags << QStringList{"User defined text"} << QStringList() << 1;
    }

    void layout()
    {
        QFETCH(TagItemCategory, category);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, rows);
        QFETCH(int, editors);
        MultiTagEditorWidget widget;
        widget.addCategory(category);
        QCOMPARE(tabTitles(widget), tabs);
        QCOMPARE(widget.tagEditorWidgets().value(category).size(), editors);
        // An empty list in the data means that the rows are not compared, not that the form must
        // be empty.
        if (!rows.isEmpty())
            QCOMPARE(formRows(widget, 0), rows);
        // People leaves its rows empty in the data and is checked here: eight form rows on the
        // first tab and one editor on the second make the nine editors expected.
        if (category == TagItemCategory::People) {
            QCOMPARE(formRows(widget, 0).size(), 8);
            const auto *area = qobject_cast<QScrollArea *>(widget.tabWidget()->widget(1));
            QCOMPARE(area->widget()->findChildren<TagEditorWidget *>().size(), 1);
            QCOMPARE(area->widget()->findChild<TagEditorWidget *>()->tagItemType(), TagItemType::InvolvedPeopleList);
        }
        // The editors of the types of many values edit all items.
        for (TagEditorWidget *editor : widget.tagEditorWidgets().value(category)) {
            const bool many = TagEditorWidget::isMultiValueTagItemType(editor->tagItemType());
            QCOMPARE(editor->editorType(), many ? TagEditorType::AllItems : TagEditorType::SingleItem);
        }
    }

    void buttonColumnsLineUp()
    {
        // Gives the two files different titles, two artists each, and track numbers 1 and 2, so
        // the editors face differing, multiple and numeric values.
        loadFiles(2, [](AudioTag *tag, int i) {
            tag->setTagValue(TagItemType::Title, QStringLiteral("Title %1").arg(i), 0);
            tag->setTagValue(TagItemType::Artist, QStringLiteral("Artist"), 0);
            tag->setTagValue(TagItemType::Artist, QStringLiteral("Second"), 1);
            tag->setTagValue(TagItemType::TrackNumber, i + 1, 0);
        });
        MultiTagEditorWidget widget;
        widget.addCategory(TagItemCategory::BasicTags);
        widget.resize(700, 900);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.setSelection(TagItemCategory::BasicTags, selection());
        // Lets pending layout requests run, since the positions read below are only valid once the
        // new selection has been laid out.
        QCoreApplication::processEvents();

        // Where each line editor's button column starts, in the tab's coordinates.
        QWidget *form = qobject_cast<QScrollArea *>(widget.tabWidget()->widget(0))->widget();
        // A set keeps equal positions once, so a size of 1 means that all collected columns start
        // at the same x.
        QSet<int> columns;
        int numberColumn = -1;
        for (TagEditorWidget *editor : widget.tagEditorWidgets().value(TagItemCategory::BasicTags)) {
            auto *line = qobject_cast<LineTagEditorWidget *>(editor);
            if (!line)
                continue;
            const EditorLine &first = line->editorLines().first();
            // The layout's geometry is relative to its editor, and mapping it to the form makes
            // editors at different places comparable.
            const int x = editor->mapTo(form, first.controlLayout->geometry().topLeft()).x();
            const QList<TagItemType> numbers = MultiTagEditorWidget::buddyTagItemTypes().values();
            const QList<TagItemType> counts = MultiTagEditorWidget::buddyTagItemTypes().keys();
            // TrackNumber is among the values and sets numberColumn, TrackCount is among the keys
            // and is left out, and Title is in neither and joins the common columns.
            if (numbers.contains(editor->tagItemType()))
                numberColumn = x;
            else if (!counts.contains(editor->tagItemType()))
                columns.insert(x);
        }
        QCOMPARE(columns.size(), 1);
        // The number editors continue their row with "of" and the count instead.
        QVERIFY(numberColumn < *columns.begin());
        TestSupport::saveScreenshot(&widget, QStringLiteral("multitageditorwidget-basictags"));
    }

    void editsPerCategory()
    {
        loadFiles(2, [](AudioTag *tag, int) {
            tag->setTagValue(TagItemType::Title, QStringLiteral("Same"), 0);
            tag->appendTagItem(new InvolvedPeopleListTagItem({{true, QStringLiteral("John"), QStringLiteral("guitar")},
                                                              {false, QStringLiteral("Pat"), QStringLiteral("mixing")}}));
        });
        MultiTagEditorWidget widget;
        widget.addCategory(TagItemCategory::BasicTags);
        widget.addCategory(TagItemCategory::People);
        widget.resize(640, 520);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.setSelection(TagItemCategory::BasicTags, selection());
        widget.setSelection(TagItemCategory::People, selection());
        QVERIFY(!widget.hasPendingChanges(TagItemCategory::BasicTags));
        QVERIFY(!widget.hasPendingChanges(TagItemCategory::People));
        // SortNames was never added to this widget, and asking about it must still answer false.
        QVERIFY(!widget.hasPendingChanges(TagItemCategory::SortNames));

        widget.tabWidget()->setCurrentIndex(tabTitles(widget).indexOf(QStringLiteral("Musicians and other people")));
        QCoreApplication::processEvents();
        TestSupport::saveScreenshot(&widget, QStringLiteral("multitageditorwidget-involvedpeople"));

        // An edit arrives as the finished edit of its editor.
        QSignalSpy finished(&widget, &MultiTagEditorWidget::editingFinished);
        TagEditorWidget *title = editorOf(widget, TagItemCategory::BasicTags, TagItemType::Title);
        // The title's tab has to be in front, because a line edit on a hidden tab can't take the
        // focus.
        widget.tabWidget()->setCurrentIndex(0);
        auto *lineEdit = qobject_cast<QLineEdit *>(title->focusProxy());
        QVERIFY(lineEdit);
        lineEdit->setFocus();
        // With the old text selected, typing replaces "Same" instead of adding to it.
        lineEdit->selectAll();
        QTest::keyClicks(lineEdit, QStringLiteral("New"));
        // Return ends the edit; the spy must then have seen exactly one signal, carrying the title
        // editor.
        QTest::keyClick(lineEdit, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<TagEditorWidget *>(), title);
        QVERIFY(widget.hasPendingChanges(TagItemCategory::BasicTags));
        QVERIFY(!widget.hasPendingChanges(TagItemCategory::People));

        // Accepting both categories changes the title only: the people list stays as it is.
        QObject owner;
        // Both categories add their changes to this one operation, so both accept() calls have to
        // come before apply().
        auto *operation = new ModelUpdateOperation(selection(), &owner);
        widget.accept(TagItemCategory::BasicTags, operation);
        widget.accept(TagItemCategory::People, operation);
        _queue.apply(operation);
        for (const auto &file : _files) {
            const AudioTag *tag = file->tag(AudioTagType::All);
            QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("New"));
            const auto *people = static_cast<const InvolvedPeopleListTagItem *>(
                tag->tagItems(TagItemType::InvolvedPeopleList).first());
            // Both entries must survive in their order: the first is still John, the one created
            // with the musician flag set.
            QCOMPARE(people->people().size(), 2);
            QVERIFY(people->people().first().musicianCredit);
        }
    }
};

} // namespace MultiTagEditorWidgetTests

QUAVERO_TEST_MAIN(MultiTagEditorWidgetTests::TestMultiTagEditorWidget)

#include "tst_multitageditorwidget.moc"
