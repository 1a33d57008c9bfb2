// The tag editor framework: loading a selection per editing mode, pending changes and accept into
// an update operation, the registries and create, the "different" state of controls, the editor
// that holds a widget, and the editing events.
#include "support/TestMain.h"
#include "support/TestTagEditors.h"

#include "app/model/ModelUpdateOperation.h"
#include "app/widgets/TagEditorWidget.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace TagEditorWidgetTests {

using TestSupport::TagFiles;
using TestSupport::TextLineTagEditor;
using TestSupport::noTag;

namespace {

// An editor made for one item type, as the item-type factories construct them.
class TitleLineTagEditor : public TextLineTagEditor
{
public:
    // The constructor takes no item type, because the class fixes it as Title. TextLineTagEditor
    // takes the type as its first argument instead, and factoryTemplates needs one class of each
    // form.
    TitleLineTagEditor(TagEditorType editorType, QWidget *parent) : TextLineTagEditor(TagItemType::Title, editorType, parent)
    {
    }
};

} // namespace

// The test slots share no members: each builds its own widgets and, where it needs files, its own
// temporary directory. What they do rely on is the language set in initTestCase.
class TestTagEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Several tests compare shown text with the English word "Different", so the language is
        // fixed here and not taken from the machine.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    // Each row describes the files, the mode and the user's input, then what the editor should
    // show and what the tags should hold after accept.
    void loadEditAccept_data()
    {
        QTest::addColumn<int>("type");
        // A TagEditorType as a number, as the rows and the registry test use it: 0 is a table
        // cell, 1 a single item, 2 a new item, 3 all items and 4 a dock panel.
        QTest::addColumn<int>("editorType");
        // The outer list has one entry per file, and the inner list holds that file's values for
        // the item type. noTag stands for a file that has no tag at all, as opposed to an empty
        // list.
        QTest::addColumn<QList<QStringList>>("values");
        QTest::addColumn<QString>("input"); // null: untouched; typed into the first line otherwise
        QTest::addColumn<int>("count");     // tagItemCount after loading
        QTest::addColumn<int>("nullEntries");
        QTest::addColumn<QString>("shown"); // the first line's text
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QList<QStringList>>("after");

        const int artist = int(TagItemType::Artist);
        const int genre = int(TagItemType::Genre);
        const int title = int(TagItemType::Title);
        // The first values agree, so "One" is shown although "Two" and "Three" differ. Only the
        // item at index 0 is replaced; the later artists of each file must survive.
        QTest::newRow("single item over two artists")
            << artist << 1 << QList<QStringList>{{"One", "Two"}, {"One", "Three"}} << "New" << 1 << 0 << "One" << true
            << QList<QStringList>{{"New", "Two"}, {"New", "Three"}};
        QTest::newRow("single item over two artists, untouched")
            << artist << 1 << QList<QStringList>{{"One", "Two"}, {"One", "Three"}} << QString() << 1 << 0 << "One"
            << false << QList<QStringList>{{"One", "Two"}, {"One", "Three"}};
        // Three lines are needed for the longer file. The second file has nothing at indexes 1 and
        // 2, which makes two null entries, and accepting must neither pad that file nor cut the
        // first one.
        QTest::newRow("all items over three and one genres")
            << genre << 3 << QList<QStringList>{{"Rock", "Pop", "Jazz"}, {"Rock"}} << QString() << 3 << 2 << "Rock"
            << false << QList<QStringList>{{"Rock", "Pop", "Jazz"}, {"Rock"}};
        // The "" is empty but not null, so the test erases the line, where QString() would leave
        // it alone. An erased value removes the item and does not store an empty string.
        QTest::newRow("clearing the only index")
            << title << 1 << QList<QStringList>{{"Song"}, {"Song"}} << "" << 1 << 0 << "Song" << true
            << QList<QStringList>{{}, {}};
        // A missing tag still gives the editor one index to type into, with a null entry for the
        // file. Accepting it untouched must not create a title.
        QTest::newRow("file without tag, untouched")
            << title << 1 << QList<QStringList>{noTag} << QString() << 1 << 1 << "" << false << QList<QStringList>{{}};
        QTest::newRow("file without tag, typed")
            << title << 1 << QList<QStringList>{noTag} << "Song" << 1 << 1 << "" << true
            << QList<QStringList>{{"Song"}};
        // A file without the item among files with it: the values differ.
        QTest::newRow("title in one file of two, untouched")
            << title << 1 << QList<QStringList>{{"Song"}, {}} << QString() << 1 << 1 << "Different" << false
            << QList<QStringList>{{"Song"}, {}};
        // Both files lack the title, one with a tag and one without. They agree in having none, so
        // the line is empty and does not say "Different", and typing creates the item in both.
        QTest::newRow("title in neither file, typed")
            << title << 1 << QList<QStringList>{{}, noTag} << "Song" << 1 << 2 << "" << true
            << QList<QStringList>{{"Song"}, {"Song"}};
        // The index of the new item depends on the file: "C" lands at index 1 in the first file
        // and at index 2 in the second. No existing item is loaded, so the count is 0 and the line
        // starts empty.
        QTest::newRow("new item after the last of each file")
            << artist << 2 << QList<QStringList>{{"A"}, {"A", "B"}} << "C" << 0 << 0 << "" << true
            << QList<QStringList>{{"A", "C"}, {"A", "B", "C"}};
        QTest::newRow("all items, first of two changed")
            << artist << 3 << QList<QStringList>{{"A", "B"}, {"A", "B"}} << "Z" << 2 << 0 << "A" << true
            << QList<QStringList>{{"Z", "B"}, {"Z", "B"}};
    }

    // Runs one row through the whole life of an editor: load, compare with group loading, edit,
    // accept, and then check that neither the files nor the editor were disturbed.
    void loadEditAccept()
    {
        QFETCH(int, type);
        QFETCH(int, editorType);
        QFETCH(QList<QStringList>, values);
        QFETCH(QString, input);
        QTemporaryDir dir;
        const TagItemType itemType = TagItemType(type);
        TagFiles files(dir, itemType, values);
        TextLineTagEditor editor(itemType, TagEditorType(editorType));
        editor.setSelection(files.selection(itemType), -1, -1);
        // replacedTagItemCount is compared only when the editor has items. With none, as for a new
        // item, the column is checked against 0 whatever that method returns.
        QTEST(editor.tagItemCount() == 0 ? 0 : editor.replacedTagItemCount(), "count");
        int nullEntries = 0;
        // tagItems(i) has one entry per file, null where the file has no item at that index. For
        // {"Rock", "Pop", "Jazz"} and {"Rock"} the three indexes add 0, 1 and 1, giving 2.
        for (int i = 0; i < editor.replacedTagItemCount(); ++i)
            nullEntries += editor.tagItems(i).count(nullptr);
        QTEST(nullEntries, "nullEntries");
        QTEST(editor.lineEdit(0)->text(), "shown");
        QVERIFY(editor.isEnabled());

        // Loading editors together (of this type in two modes and of another type) gives each what
        // loading it alone gives.
        {
            // The other type has to differ from the row's own type, so title rows use artists and
            // the rest use titles.
            const TagItemType otherType = itemType == TagItemType::Title ? TagItemType::Artist : TagItemType::Title;
            const QList<QPair<TagItemType, TagEditorType>> kinds = {
                {otherType, TagEditorType::AllItems},
                {itemType, TagEditorType(editorType)},
                {itemType, TagEditorType::AllItems},
                {itemType, TagEditorType::NewItem}};
            // Holding the editors by pointer keeps their addresses fixed while the vectors grow,
            // which the raw pointers collected in the editors list depend on.
            std::vector<std::unique_ptr<TextLineTagEditor>> together;
            std::vector<std::unique_ptr<TextLineTagEditor>> alone;
            QList<TagEditorWidget *> editors;
            for (const auto &kind : kinds) {
                together.push_back(std::make_unique<TextLineTagEditor>(kind.first, kind.second));
                alone.push_back(std::make_unique<TextLineTagEditor>(kind.first, kind.second));
                // The reference editor is loaded by itself through setSelection. Its partner stays
                // empty until the shared loadSelection call below.
                alone.back()->setSelection(files.selection(itemType), -1, -1);
                editors.append(together.back().get());
            }
            TagEditorWidget::loadSelection(editors, files.selection(itemType));
            for (int k = 0; k < kinds.size(); ++k) {
                QCOMPARE(together.at(size_t(k))->tagItemOffset(), alone.at(size_t(k))->tagItemOffset());
                QCOMPARE(together.at(size_t(k))->replacedTagItemCount(), alone.at(size_t(k))->replacedTagItemCount());
                for (const auto &file : files.files) {
                    // The range runs one index past each end, from -1 to the count itself, so that
                    // the answers for indexes out of range are compared as well.
                    for (int i = -1; i <= alone.at(size_t(k))->replacedTagItemCount(); ++i)
                        QCOMPARE(together.at(size_t(k))->tagItem(file.get(), i), alone.at(size_t(k))->tagItem(file.get(), i));
                }
            }
        }

        if (input.isEmpty() && !input.isNull()) {
            // The user erases the value.
            editor.lineEdit(0)->setText(QStringLiteral("x"));
            editor.lineEdit(0)->clear();
        } else if (!input.isNull()) {
            editor.lineEdit(0)->setText(input);
        }
        QTEST(editor.hasPendingChanges(), "pending");
        // Asking twice gives the same answer: updateData keeps the working items consistent.
        QTEST(editor.hasPendingChanges(), "pending");

        {
            // The operation lives only in this block, so the checks that follow run after it has
            // been destroyed.
            ModelUpdateOperation operation(editor.selection());
            editor.accept(&operation);
            QList<QStringList> after;
            for (const auto &file : files.files)
                after.append(operation.newAudioTag(file.get())->tagStrings(itemType));
            // The result is read from the operation's new tags, one list per file in the order of
            // the values column, including files that had no tag before.
            QTEST(after, "after");
        }
        // The files' own tags are untouched until the operation is applied.
        for (int i = 0; i < values.size(); ++i) {
            // A file without a tag gives a null pointer here, which is turned back into noTag to
            // match what the row asked for.
            const AudioTag *tag = files.files.at(i)->tag(AudioTagType::All);
            QCOMPARE(tag ? tag->tagStrings(itemType) : noTag, values.at(i));
        }
        // The operation's tags hold copies: deleting the operation leaves the editor's items.
        QTEST(editor.hasPendingChanges(), "pending");
    }

    // With no files the editor is disabled and has nothing pending, but it still keeps one line,
    // so the widget is never without a control.
    void emptySelectionDisablesEditor()
    {
        TextLineTagEditor editor(TagItemType::Title, TagEditorType::SingleItem);
        editor.setSelection(AudioFileSelection(), -1, -1);
        QVERIFY(!editor.isEnabled());
        QCOMPARE(editor.editorLines().size(), 1);
        QVERIFY(!editor.hasPendingChanges());
    }

    // Changes the list of indexes directly, without typing, and ends where it began. The first
    // file goes from A, B to A, B, C, then C, A, B and back to A, B.
    void indexOperations()
    {
        QTemporaryDir dir;
        // The files have different lengths on purpose: the second has no artist at index 1, so a
        // new index 2 lies beyond a gap there.
        TagFiles files(dir, TagItemType::Artist, {{"A", "B"}, {"A"}});
        TextLineTagEditor editor(TagItemType::Artist, TagEditorType::AllItems);
        editor.setSelection(files.selection(TagItemType::Artist), -1, -1);
        QCOMPARE(editor.tagItemCount(), 2);
        // The test keeps ownership of this item. The editor has to make its own copies, which the
        // address comparisons below confirm.
        std::unique_ptr<TagItem> extra(TagItem::create(TagItemType::Artist, nullptr));
        extra->setValue(QStringLiteral("C"));
        // A line editor only appends.
        editor.insertTagItemIndex(extra.get(), 0);
        QCOMPARE(editor.tagItemCount(), 2);
        // Index 2 equals the current count, so this is an append and is accepted, unlike index 0
        // above.
        editor.insertTagItemIndex(extra.get(), 2);
        QCOMPARE(editor.tagItemCount(), 3);
        QCOMPARE(editor.lineEdit(2)->text(), QString("C"));
        const QList<const TagItem *> inserted = editor.tagItems(2);
        QCOMPARE(inserted.size(), 2);
        QVERIFY(inserted.at(0) != inserted.at(1)); // one copy per file
        QVERIFY(inserted.at(0) != extra.get());
        // Indexes out of range, here 3 after the last and -1 before the first, still give one
        // entry per file, all null, and not an empty list.
        QVERIFY(editor.tagItems(3).count(nullptr) == 2 && editor.tagItems(-1).count(nullptr) == 2);
        QVERIFY(!editor.tagItem(nullptr, 0));

        // The new item moves to the front and the others shift back by one, so removing index 0
        // afterwards takes away "C" and leaves the loaded artists in their old order.
        editor.moveTagItemIndex(2, 0);
        QCOMPARE(editor.tagItems(0).at(0)->toString(QString()), QString("C"));
        editor.removeTagItemIndex(0);
        QCOMPARE(editor.tagItemCount(), 2);
        QCOMPARE(editor.tagItems(0).at(0)->toString(QString()), QString("A"));
        // Inserting, moving and removing cancel out here. The pending state thus depends on how
        // the items differ from the loaded ones, not on whether the editor was touched.
        QVERIFY(!editor.hasPendingChanges());
    }

    // The pairs of rows at 99 and 100 pixels pin the limit for text controls: from a maximum width
    // of 100 the word is shown, below it the control stays blank. The label has no such limit and
    // shows it even at 10.
    void widgetUniformState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("maximumWidth");
        QTest::addColumn<QString>("different"); // the text shown in the "different" state

        QTest::newRow("line edit, 99 pixels") << "lineEdit" << 99 << "";
        QTest::newRow("line edit, 100 pixels") << "lineEdit" << 100 << "Different";
        QTest::newRow("plain text, 99 pixels") << "plainText" << 99 << "";
        QTest::newRow("plain text, 100 pixels") << "plainText" << 100 << "Different";
        QTest::newRow("editable combo box, 99 pixels") << "editableCombo" << 99 << "";
        QTest::newRow("editable combo box, 100 pixels") << "editableCombo" << 100 << "Different";
        QTest::newRow("combo box") << "combo" << QWIDGETSIZE_MAX << "";
        QTest::newRow("spin box") << "spinBox" << QWIDGETSIZE_MAX << "Different";
        QTest::newRow("label") << "label" << 10 << "Different";
        QTest::newRow("check box") << "checkBox" << QWIDGETSIZE_MAX << "";
        QTest::newRow("table") << "table" << QWIDGETSIZE_MAX << "Different";
    }

    // Puts a filled control into the "different" state and then into the uniform one, checking
    // both its enabled state and its content after each step.
    void widgetUniformState()
    {
        QFETCH(QString, kind);
        QFETCH(int, maximumWidth);
        QFETCH(QString, different);
        std::unique_ptr<QWidget> widget;
        // Reads the visible content in the way each kind of control needs, so the checks below can
        // be shared. The lambdas hold plain pointers to the control owned by widget and must not
        // be called after it is gone.
        std::function<QString()> shown;
        if (kind == "lineEdit") {
            auto *edit = new QLineEdit(QStringLiteral("value"));
            widget.reset(edit);
            shown = [edit] { return edit->text(); };
        } else if (kind == "plainText") {
            auto *edit = new QPlainTextEdit(QStringLiteral("value"));
            widget.reset(edit);
            shown = [edit] { return edit->toPlainText(); };
        } else if (kind == "editableCombo" || kind == "combo") {
            auto *box = new QComboBox;
            // The blank first entry matters: the uniform state selects index 0, which then shows
            // as empty. Starting from index 1 makes both steps visible, first to -1 and then to 0.
            box->addItems({QString(), QStringLiteral("one"), QStringLiteral("two")});
            box->setEditable(kind == "editableCombo");
            box->setCurrentIndex(1);
            widget.reset(box);
            shown = [box] { return box->currentText(); };
        } else if (kind == "spinBox") {
            auto *box = new QSpinBox;
            box->setRange(0, 10);
            box->setValue(5);
            widget.reset(box);
            shown = [box] { return box->text(); };
        } else if (kind == "label") {
            auto *label = new QLabel(QStringLiteral("value"));
            widget.reset(label);
            shown = [label] { return label->text(); };
        } else if (kind == "checkBox") {
            auto *box = new QCheckBox;
            box->setChecked(true);
            widget.reset(box);
            shown = [box] { return box->checkState() == Qt::PartiallyChecked ? QStringLiteral("partial") : QString(); };
        } else {
            auto *table = new QTableWidget(3, 2);
            widget.reset(table);
            // The "different" state of a table is a single row with the word in column 1. Testing
            // the row count and the item first avoids reading through a null item when the table
            // has another shape.
            shown = [table] { return table->rowCount() == 1 && table->item(0, 1) ? table->item(0, 1)->text() : QString(); };
        }
        widget->setMaximumWidth(maximumWidth);

        // Passing false marks the values as differing. The control is disabled as well, so its
        // placeholder cannot be edited as if it were a value.
        TagEditorWidget::setWidgetUniformState(widget.get(), false);
        QVERIFY(!widget->isEnabled());
        // A check box and a fixed combo box have no free text for the word. They show the state as
        // partially checked and as no current index, so they are checked by that.
        if (kind == "checkBox")
            QCOMPARE(shown(), QString("partial"));
        else if (kind == "combo")
            QCOMPARE(static_cast<QComboBox *>(widget.get())->currentIndex(), -1);
        else
            QCOMPARE(shown(), different);

        // Passing true enables the control and empties it. The content it had before the
        // "different" state is not brought back.
        TagEditorWidget::setWidgetUniformState(widget.get(), true);
        QVERIFY(widget->isEnabled());
        if (kind == "combo")
            QCOMPARE(static_cast<QComboBox *>(widget.get())->currentIndex(), 0);
        else if (kind == "table")
            QCOMPARE(static_cast<QTableWidget *>(widget.get())->rowCount(), 0);
        else if (kind != "spinBox")
            QCOMPARE(shown(), QString());
        // QSpinBox shows specialValueText in place of the number while it is at its minimum, so a
        // leftover text would hide that value.
        if (kind == "spinBox")
            QVERIFY(static_cast<QSpinBox *>(widget.get())->specialValueText().isEmpty());

        TagEditorWidget::setWidgetUniformState(nullptr, false); // nothing happens
    }

    // The search goes from a widget to its ancestors and can also follow focus proxies. It counts
    // the starting widget itself and gives null for a widget outside the editors and for null.
    void parentEditor()
    {
        QWidget window;
        auto *editor = new TextLineTagEditor(TagItemType::Title, TagEditorType::SingleItem, &window);
        auto *inner = new QWidget(editor);
        auto *innerChild = new QLabel(inner);
        auto *outside = new QLabel(&window);
        QCOMPARE(TagEditorWidget::parentTagEditorWidget(innerChild), editor);
        QCOMPARE(TagEditorWidget::parentTagEditorWidget(editor), editor);
        QVERIFY(!TagEditorWidget::parentTagEditorWidget(outside));
        QVERIFY(!TagEditorWidget::parentTagEditorWidget(nullptr));

        // A popup window whose focus proxy lies inside the editor belongs to it.
        QWidget popup(nullptr, Qt::Popup);
        // The popup has no parent, so the focus proxy is its only link to the editor.
        popup.setFocusProxy(innerChild);
        QCOMPARE(TagEditorWidget::parentTagEditorWidget(&popup), editor);

        // A loop of parent and focus proxy ends without an editor.
        QWidget loopParent;
        auto *loopChild = new QWidget(&loopParent);
        // loopChild leads to its parent, whose focus proxy is loopChild again, so this loop
        // returns to the widget where the search starts.
        loopParent.setFocusProxy(loopChild);
        QVERIFY(!TagEditorWidget::parentTagEditorWidget(loopChild));
        auto *grandChild = new QWidget(loopChild);
        // Here the start lies outside the loop. A search that stopped only on meeting its first
        // widget again would never end.
        loopChild->setFocusProxy(grandChild); // grandChild -> loopChild -> loopParent -> loopChild
        QVERIFY(!TagEditorWidget::parentTagEditorWidget(grandChild));
    }

    void multiValueTypes()
    {
        const QSet<TagItemType> expected{TagItemType::AlbumArtist, TagItemType::AlbumArtistSortName,
                                         TagItemType::Artist, TagItemType::ArtistSortName, TagItemType::Artwork,
                                         TagItemType::Comment, TagItemType::EncapsulatedObject, TagItemType::Genre,
                                         TagItemType::Language, TagItemType::Mood, TagItemType::OriginalArtist,
                                         TagItemType::Private, TagItemType::UserDefinedLink,
                                         TagItemType::UserDefinedText};
        QSet<TagItemType> found;
        // All types are asked, not just the expected ones, so a type wrongly reported as
        // multi-valued fails the test just like a missing one.
        for (int type = 0; type < tagItemTypeCount; ++type) {
            if (TagEditorWidget::isMultiValueTagItemType(TagItemType(type)))
                found.insert(TagItemType(type));
        }
        QCOMPARE(found, expected);
    }

    // Whatever the editor table holds: create makes exactly the supported editors, each for the
    // type and editor type asked for, set up.
    void createFollowsTheRegistries()
    {
        QWidget parent;
        for (int type = 0; type < tagItemTypeCount; ++type) {
            const TagItemType itemType = TagItemType(type);
            const TagEditorWidget::AbstractFactory *factory = TagEditorWidget::findFactory(itemType);
            // A factory registered for the item type itself takes precedence over the one for its
            // data type. If neither map has an entry, value() gives null and findFactory must do
            // the same.
            QCOMPARE(factory, TagEditorWidget::_itemTypeFactories().value(itemType)
                                  ? TagEditorWidget::_itemTypeFactories().value(itemType)
                                  : TagEditorWidget::_dataTypeFactories().value(TagItem::dataType(itemType)));
            for (int editorType = 0; editorType <= 4; ++editorType) {
                const bool supported = TagEditorWidget::isEditorTypeSupported(itemType, TagEditorType(editorType));
                // The two flags restrict only table cells (0) and dock panels (4). Types 1 to 3
                // are supported as soon as a factory exists, and the factory is tested first so
                // that no flag is read through null.
                QCOMPARE(supported, factory && (editorType == 0   ? factory->tableCellSupported
                                                : editorType == 4 ? factory->dockPanelSupported
                                                                  : true));
                // The editor has both a parent and a unique_ptr. That works because the pointer is
                // destroyed first, and a QObject removes itself from its parent when deleted.
                std::unique_ptr<TagEditorWidget> editor(
                    TagEditorWidget::create(itemType, TagEditorType(editorType), &parent));
                QCOMPARE(bool(editor), supported);
                if (editor) {
                    QCOMPARE(editor->tagItemType(), itemType);
                    QCOMPARE(int(editor->editorType()), editorType);
                    QCOMPARE(editor->parentWidget(), &parent);
                    QVERIFY(!editor->isEnabled()); // set up over no cells
                }
            }
        }
    }

    void createWithoutEditor()
    {
        QWidget parent;
        // The album cover is never a table cell; raw data and structured types (but the involved
        // people list and the album cover) have no editor at all.
        QVERIFY(!TagEditorWidget::create(TagItemType::Artwork, TagEditorType::TableCell, &parent));
        int otherTypes = 0;
        for (int type = 0; type < tagItemTypeCount; ++type) {
            const TagItemType itemType = TagItemType(type);
            if (TagItem::dataType(itemType) != TagItemDataType::Other || itemType == TagItemType::Artwork
                || itemType == TagItemType::InvolvedPeopleList)
                continue;
            ++otherTypes;
            QVERIFY(!TagEditorWidget::findFactory(itemType));
            for (int editorType = 0; editorType <= 4; ++editorType)
                QVERIFY(!TagEditorWidget::create(itemType, TagEditorType(editorType), &parent));
        }
        // Guards against an empty test: if the conditions above skipped every type, the loop would
        // pass without checking anything.
        QVERIFY(otherTypes > 0);
    }

    // Uses the factories directly, without registering them, so the result does not depend on what
    // the registries hold.
    void factoryTemplates()
    {
        QWidget parent;
        const TagEditorWidget::ItemTypeTagEditorFactory<TitleLineTagEditor> itemFactory(true, false);
        QVERIFY(itemFactory.tableCellSupported && !itemFactory.dockPanelSupported);
        // The item type given is the one registered: the class fixes it.
        std::unique_ptr<TagEditorWidget> title(itemFactory.create(TagItemType::Title, TagEditorType::AllItems, &parent));
        QCOMPARE(title->tagItemType(), TagItemType::Title);
        QCOMPARE(title->editorType(), TagEditorType::AllItems);
        QCOMPARE(title->parentWidget(), &parent);

        // The flags are the reverse of those above, so swapping the two in a constructor would be
        // noticed.
        const TagEditorWidget::DataTypeTagEditorFactory<TextLineTagEditor> dataFactory(false, true);
        QVERIFY(!dataFactory.tableCellSupported && dataFactory.dockPanelSupported);
        // This factory passes the item type on to the class. It also makes a table cell although
        // its flag says otherwise: the flags only inform the caller, and TagEditorWidget::create
        // is what obeys them.
        std::unique_ptr<TagEditorWidget> album(dataFactory.create(TagItemType::Album, TagEditorType::TableCell, &parent));
        QCOMPARE(album->tagItemType(), TagItemType::Album);
        QCOMPARE(album->editorType(), TagEditorType::TableCell);
    }

    void editingEvents()
    {
        const QEvent::Type started = TagEditorWidget::eventTypeEditingStarted();
        const QEvent::Type finished = TagEditorWidget::eventTypeEditingFinished();
        QVERIFY(started != finished);
        // Types from QEvent::User upwards are left to applications, so these cannot clash with
        // Qt's own events.
        QVERIFY(started >= QEvent::User && finished >= QEvent::User);
        // The type has to be the same on every call. A new number each time would keep receivers
        // from recognising the event.
        QCOMPARE(TagEditorWidget::eventTypeEditingStarted(), started);

        TextLineTagEditor editor(TagItemType::Title, TagEditorType::SingleItem);
        QSignalSpy finishedSpy(&editor, &TagEditorWidget::editingFinished);
        QEvent startedEvent(started);
        // sendEvent delivers at once and returns whether the event was handled, so the event can
        // live on the stack.
        QVERIFY(QCoreApplication::sendEvent(&editor, &startedEvent));
        QCOMPARE(finishedSpy.count(), 0);
        // postEvent takes ownership of the event, which therefore has to be on the heap. Delivery
        // waits for the event loop, so the signal count is still 0 until processEvents runs.
        QCoreApplication::postEvent(&editor, new QEvent(finished));
        QCOMPARE(finishedSpy.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(finishedSpy.count(), 1);
        // The signal carries the editor itself, so one slot can serve several editors and tell
        // which one finished.
        QCOMPARE(finishedSpy.at(0).at(0).value<TagEditorWidget *>(), &editor);
        QCOMPARE(editor.editingEvents, (QStringList{"started", "finished"}));
    }
};

} // namespace TagEditorWidgetTests

QUAVERO_TEST_MAIN(TagEditorWidgetTests::TestTagEditorWidget)
#include "tst_tageditorwidget.moc"
