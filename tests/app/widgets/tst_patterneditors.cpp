// The data-type combo box and the naming pattern editors built on it, driven as a user drives them:
// popups opened and entries picked with the keyboard, buttons clicked, text typed.
#include "support/TestMain.h"

#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"

#include "app/model/DataTypeModel.h"
#include "app/model/ModelDataType.h"
#include "app/widgets/AdvancedPatternEditorWidget.h"
#include "app/widgets/FilePatternEditorWidget.h"
#include "app/widgets/FolderPatternEditorWidget.h"
#include "app/widgets/ModelDataTypeComboBox.h"
#include "app/widgets/SimplePatternEditorWidget.h"
#include "coreutil/Settings.h"
#include "guiutil/ContentAssistLineEdit.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemType.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace PatternEditorsTests {

namespace {

using Types = QList<ModelDataType>;

// The flags of the simple pattern editor: "[empty]", separators, variants, dynamic attributes.
constexpr DataTypeModelFlags editorFlags = DataTypeModelFlags(27);

// Searches the top-level rows only and returns an invalid index when no row fits, which pick()
// reports as a failure.
QModelIndex emptyEntry(const DataTypeModel *model)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The script must be present and empty. A row without any tag script gives an invalid
        // QVariant, whose toString() is empty too, so isValid() has to be asked first.
        const QVariant text = index.data(DataTypeModel::tagScriptRole);
        if (text.isValid() && text.toString().isEmpty())
            return index;
    }
    return QModelIndex();
}

// Opens the popup collapsed and picks the entry with Return, as a user does; an empty text picks
// "[empty]". Returns whether the popup showed the entry's branch expanded.
bool pick(ModelDataTypeComboBox *box, const QString &tagScript)
{
    // Collapsing first makes the later isExpanded() meaningful: a branch found open must have been
    // opened by showPopup(), not left open by an earlier pick.
    QTreeView *view = box->treeView();
    view->collapseAll();
    const QModelIndex index = tagScript.isEmpty() ? emptyEntry(box->dataTypeModel())
                                                  : box->dataTypeModel()->indexForTagScript(tagScript);
    if (!index.isValid())
        return false;
    box->showPopup();
    if (!view->isVisible())
        return false;
    // Read before Return closes the popup. A top-level entry has no branch to open, so it counts
    // as expanded.
    const bool expanded = !index.parent().isValid() || view->isExpanded(index.parent());
    view->scrollTo(index);
    view->setCurrentIndex(index);
    // The view is read again after the key press, so a picked box must outlive its own pick even
    // though the editor may add or drop other boxes in response.
    QTest::keyClick(view, Qt::Key_Return);
    return expanded && !view->isVisible();
}

// Closes an open popup with Escape and waits until the editor has heard of it.
bool closePopup(ModelDataTypeComboBox *box)
{
    // A popup that is not open is a failure, so every "esc" step also checks that the step before
    // it left the popup open.
    if (!box->view()->isVisible())
        return false;
    // QSignalSpy::wait() counts only signals that arrive after it starts. The popupHidden signal
    // must therefore come from the event loop and not from within keyClick(). Its first argument
    // must be false for a popup closed without a choice.
    QSignalSpy hidden(box, &ExtComboBox::popupHidden);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    return hidden.wait(5000) && !hidden.first().first().toBool();
}

bool popupOpen(const ModelDataTypeComboBox *box)
{
    return box->view()->isVisible();
}

// Each row's boxes as "part|part|" (the last box has no choice).
QStringList rowTexts(const SimplePatternEditorWidget *editor)
{
    // Bars stand only between boxes, so a row with one empty box gives "" and not "|", while a
    // chosen box followed by an empty one gives "%artist%|".
    QStringList rows;
    for (const QList<ModelDataTypeComboBox *> &boxes : editor->comboBoxes()) {
        QStringList texts;
        for (const ModelDataTypeComboBox *box : boxes)
            texts.append(box->currentTagScript());
        rows.append(texts.join(QLatin1Char('|')));
    }
    return rows;
}

// Same notation as rowTexts(), but for the pattern the editor returns. Empty boxes are not part of
// that pattern, so a row "%artist%|" corresponds to a level "%artist%".
QStringList levelTexts(const BasicNamingPattern &pattern)
{
    QStringList levels;
    for (const QStringList &parts : pattern.levels)
        levels.append(parts.join(QLatin1Char('|')));
    return levels;
}

// Reverses levelTexts(). Splitting keeps empty parts, so "a||b" gives three parts, and a level ""
// gives one level with one empty part. Only an empty list gives a pattern without levels.
BasicNamingPattern patternOf(const QStringList &levels, bool isSimple = true)
{
    BasicNamingPattern pattern;
    pattern.isSimple = isSimple;
    for (const QString &level : levels)
        pattern.levels.append(level.split(QLatin1Char('|')));
    return pattern;
}

// Returns the first button of a row, or null when the row has none. The row number counts all rows
// of the editor, including a leading widget row, and must be in range because at() asserts.
QToolButton *rowButton(const PatternEditorWidget *editor, int row)
{
    QLayoutItem *item = editor->rows().at(row)->buttonLayout->itemAt(0);
    return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
}

// Reads the width each spacer asks for rather than its laid-out geometry, so the result does not
// depend on the window size.
QList<int> indentations(const PatternEditorWidget *editor)
{
    QList<int> widths;
    for (const PatternEditorWidget::EditorLine *line : editor->rows())
        widths.append(line->indentationSpacer->sizeHint().width());
    return widths;
}

// Step by step: "pick <row> <box> <tag script>" (box -1: the last; an empty script: "[empty]"),
// "esc <row>" closes the open popup of the row's last box, "add", "remove <row>",
// "set <level>;<level>" with parts split at "|".
bool runStep(SimplePatternEditorWidget *editor, const QString &step)
{
    // Splitting at every space suits the verb and the numbers only. Tag scripts may hold spaces
    // themselves, so they are cut from the whole step with section() instead.
    const QStringList words = step.split(QLatin1Char(' '));
    const QString verb = words.first();
    if (verb == QLatin1String("pick") || verb == QLatin1String("esc")) {
        // value() returns an empty list for a row that does not exist, so a wrong row number fails
        // the step instead of asserting. The const reference keeps that temporary list alive.
        const QList<ModelDataTypeComboBox *> &boxes = editor->comboBoxes().value(words.value(1).toInt());
        if (boxes.isEmpty())
            return false;
        if (verb == QLatin1String("esc"))
            return closePopup(boxes.last());
        const int index = words.value(2).toInt();
        // Any negative index means the last box. An index past the end gives null, which the next
        // line turns into a failed step.
        ModelDataTypeComboBox *box = index < 0 ? boxes.last() : boxes.value(index);
        // Takes everything after the third space, spaces included: "pick 0 2 " gives an empty
        // script and so "[empty]", and "pick 0 2  - " gives " - ".
        return box && pick(box, step.section(QLatin1Char(' '), 3));
    }
    if (verb == QLatin1String("add") || verb == QLatin1String("remove")) {
        // "add" takes no row number and uses the button of the first row; "remove 1" uses the
        // button of the second.
        QToolButton *button = rowButton(editor, verb == QLatin1String("add") ? 0 : words.value(1).toInt());
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (verb == QLatin1String("set")) {
        const QString levels = step.section(QLatin1Char(' '), 1);
        // The empty text needs its own case: splitting "" gives one empty string, which would
        // become a level with one empty part instead of no levels at all.
        editor->setPattern(patternOf(levels.isEmpty() ? QStringList() : levels.split(QLatin1Char(';'))));
        return true;
    }
    // An unknown verb fails the step, so a misspelt one in the test data cannot pass unnoticed.
    return false;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name, which Qt Test then
// runs once per row. QFETCH and QTEST find the columns by name, so a renamed column must be
// changed in both slots.
class TestPatternEditors : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The catalogues are loaded before any widget exists, because
    // later checks compare displayed texts such as "Artist", "Add" and "Enter name pattern".
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        // Done before any test row or model item stores a ModelDataType in a QVariant.
        ModelDataType::registerMetaType();
        // The list is static and shared, so the path is added only if it is not there yet. The
        // folder editor test later requires the row icons to be non-null pixmaps.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // The column "type" matters only for "setType", and "script" only for "setScript" and "pick";
    // rows fill the unused one with an empty value.
    void comboBoxChoice_data()
    {
        QTest::addColumn<Types>("offered");
        QTest::addColumn<QString>("action"); // "setType", "setScript" or "pick"
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<QString>("script");
        QTest::addColumn<ModelDataType>("expectedType");
        QTest::addColumn<QString>("expectedScript");
        QTest::addColumn<QString>("expectedText");

        const Types all = ModelDataType::allDataTypes();
        const ModelDataType artist(TagItemType::Artist);
        const ModelDataType album(TagItemType::Album);
        // A default-constructed type stands for "no data type", both as input and as the expected
        // type of snippets and cleared boxes.
        const ModelDataType none;
        QTest::newRow("type offered") << all << "setType" << artist << QString() << artist << "%artist%" << "Artist";
        // Album is missing from the offer, so setting it must clear the box. Title has to be
        // offered, because the test selects it first and checks that this worked.
        QTest::newRow("type not offered") << Types{ModelDataType(TagItemType::Title), artist} << "setType" << album
                                          << QString() << none << QString() << QString();
        QTest::newRow("no data type") << all << "setType" << none << QString() << none << QString() << QString();
        QTest::newRow("type picked") << all << "pick" << none << "%artist%" << artist << "%artist%" << "Artist";
        // The displayed text and the tag script differ here: the entry is shown as "-" while its
        // script keeps the blanks. Hence the separate columns for script and text.
        QTest::newRow("snippet picked") << all << "pick" << none << " - " << none << " - " << "-";
        // Picking "[empty]" leaves the box without text; the label of the entry itself must not
        // appear as the current text.
        QTest::newRow("[empty] picked") << all << "pick" << none << QString() << none << QString() << QString();
        QTest::newRow("snippet set") << all << "setScript" << none << "_" << none << "_" << "_";
        QTest::newRow("empty text set") << all << "setScript" << none << QString() << none << QString() << QString();
        // A script that matches no entry clears the earlier choice rather than leaving it in place
        // or storing the unknown text.
        QTest::newRow("unknown text set") << all << "setScript" << none << "%nosuchfield%" << none << QString()
                                          << QString();
    }

    void comboBoxChoice()
    {
        QFETCH(Types, offered);
        QFETCH(QString, action);
        QFETCH(ModelDataType, type);
        QFETCH(QString, script);

        // The box needs a shown window, because pick() fails unless the popup really becomes
        // visible.
        QWidget window;
        auto *box = new ModelDataTypeComboBox(offered, editorFlags, &window);
        window.show();
        QCOMPARE(box->currentTagScript(), QString());
        QCOMPARE(box->currentIndex(), -1);
        // A choice made before, so that clearing it shows.
        box->setCurrentDataType(ModelDataType(TagItemType::Title));
        QCOMPARE(box->currentTagScript(), QStringLiteral("%title%"));

        if (action == QLatin1String("setType"))
            box->setCurrentDataType(type);
        else if (action == QLatin1String("setScript"))
            box->setCurrentTagScript(script);
        else
            QVERIFY(pick(box, script));

        QTEST(box->currentDataType(), "expectedType");
        QTEST(box->currentTagScript(), "expectedScript");
        QTEST(box->currentText(), "expectedText");
    }

    // Two entries with one text: the setters take the first, depth first.
    void comboBoxFirstOfEqualEntries()
    {
        ModelDataTypeComboBox box(ModelDataType::allDataTypes(), editorFlags);
        auto *copy = new QStandardItem(QStringLiteral("copy"));
        // Both roles are set, so the copy can be found by the data type setter as well as by the
        // script setter. Only its display text, "copy", tells it from the original.
        copy->setData(QVariant::fromValue(ModelDataType(TagItemType::Artist)), DataTypeModel::dataTypeRole);
        copy->setData(QStringLiteral("%artist%"), DataTypeModel::tagScriptRole);
        // Row 0 puts the copy ahead of the original entry. The model takes ownership of the item.
        box.dataTypeModel()->insertRow(0, copy);

        box.setCurrentTagScript(QStringLiteral("%artist%"));
        QCOMPARE(box.currentText(), QStringLiteral("copy"));
        // Moving to Title in between makes the next call search again; otherwise "copy" could
        // simply be left over from the script setter.
        box.setCurrentDataType(ModelDataType(TagItemType::Title));
        box.setCurrentDataType(ModelDataType(TagItemType::Artist));
        QCOMPARE(box.currentText(), QStringLiteral("copy"));
    }

    void comboBoxSizeHintCoversPopup()
    {
        ModelDataTypeComboBox box(ModelDataType::allDataTypes(), editorFlags);
        QVERIFY(box.treeView()->minimumWidth() > 0);
        QVERIFY(box.sizeHint().width() >= box.treeView()->minimumWidth());
        // The qualified call bypasses the override and gives the plain combo box hint: only the
        // width may grow for the popup, never the height.
        QCOMPARE(box.sizeHint().height(), box.QComboBox::sizeHint().height());
    }

    // A new row's box opens its popup; picking a data type appends " - " and an empty box whose
    // popup opens at once; closing that popup without a choice takes the separator back.
    void simpleChoiceAppendsSeparator()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new SimplePatternEditorWidget(true, &window);
        layout->addWidget(editor);
        editor->addRow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Created after addRow() and show(), so the counts below cover only what the user's
        // actions cause.
        QSignalSpy changed(editor, &PatternEditorWidget::patternChanged);

        QVERIFY(pick(editor->comboBoxes().at(0).at(0), QStringLiteral("%artist%")));
        QCOMPARE(rowTexts(editor), QStringList{QStringLiteral("%artist%| - |")});
        QVERIFY(popupOpen(editor->comboBoxes().at(0).last()));
        // The choice, the separator and the new empty box together count as one change.
        QCOMPARE(changed.count(), 1);

        QVERIFY(closePopup(editor->comboBoxes().at(0).last()));
        QCOMPARE(rowTexts(editor), QStringList{QStringLiteral("%artist%|")});
        QCOMPARE(levelTexts(editor->pattern()), QStringList{QStringLiteral("%artist%")});
        QVERIFY(editor->pattern().isSimple);
        // Taking the separator back alters the pattern from "%artist% - " to "%artist%", so it is
        // reported as a second change.
        QCOMPARE(changed.count(), 2);

        // A separator chosen last gets a new box but no popup.
        QVERIFY(pick(editor->comboBoxes().at(0).last(), QStringLiteral("_")));
        QCOMPARE(rowTexts(editor), QStringList{QStringLiteral("%artist%|_|")});
        QVERIFY(!popupOpen(editor->comboBoxes().at(0).last()));
    }

    // "rows" lists what the boxes show and "levels" what the pattern holds. "changes" counts the
    // patternChanged signals over all steps, and "hint" tells whether the hint text and icon are
    // shown at the end.
    void simpleFlows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("hint");

        // The first pick gives "%artist%| - |". Index -1 then fills the empty last box, which
        // appends another separator and empty box, and "esc" removes that separator again. That
        // makes three changes: two picks and one escape.
        const QStringList artistTitle{"pick 0 0 %artist%", "pick 0 -1 %title%", "esc 0"};
        QTest::newRow("two data types") << artistTitle << QStringList{"%artist%| - |%title%|"}
                                        << QStringList{"%artist%| - |%title%"} << 3 << false;
        // Box 2 holds %title% with only the empty box after it. Once it is emptied, a single empty
        // box remains at the end, and the separator before it stays in the pattern.
        QTest::newRow("second-to-last emptied")
            << artistTitle + QStringList{"pick 0 2 "} << QStringList{"%artist%| - |"}
            << QStringList{"%artist%| - "} << 4 << false;
        // An emptied box with chosen boxes after it keeps its place in the row, so the others do
        // not shift, but the pattern leaves it out.
        QTest::newRow("empty box before a chosen one")
            << artistTitle + QStringList{"pick 0 0 "} << QStringList{"| - |%title%|"}
            << QStringList{" - |%title%"} << 4 << false;
        QTest::newRow("second row") << QStringList{"pick 0 0 %artist%", "esc 0", "add", "pick 1 0 %album%", "esc 1"}
                                    << QStringList{"%artist%|", "%album%|"}
                                    << QStringList{"%artist%", "%album%"} << 5 << false;
        // "esc 1" straight after "add" succeeds only if the new row opened its popup by itself.
        // The total of four leaves two changes for "add", "esc 1" and "remove 1" together.
        QTest::newRow("second row removed")
            << QStringList{"pick 0 0 %artist%", "esc 0", "add", "esc 1", "remove 1"} << QStringList{"%artist%|"}
            << QStringList{"%artist%"} << 4 << false;
        QTest::newRow("add refused on an empty row") << QStringList{"add"} << QStringList{""} << QStringList() << 0
                                                     << true;
        // The unmatched second part stays as an empty box between its neighbours, while the
        // unmatched last part leaves just the usual empty box at the end. Neither reaches the
        // pattern, so five parts given become three returned.
        QTest::newRow("unmatched middle and trailing parts")
            << QStringList{"set %artist%|$upper(x)| - |%title%|%nosuchfield%"}
            << QStringList{"%artist%|| - |%title%|"} << QStringList{"%artist%| - |%title%"} << 1 << false;
        // Setting a pattern reports one change, however many levels it brings.
        QTest::newRow("two levels set") << QStringList{"set %artist%;%album%| - |%title%"}
                                        << QStringList{"%artist%|", "%album%| - |%title%|"}
                                        << QStringList{"%artist%", "%album%| - |%title%"} << 1 << false;
        // A pattern without levels still leaves one empty row to start from, and the hint appears
        // again. The three changes are the pick, the escape and the set.
        QTest::newRow("no levels set") << QStringList{"pick 0 0 %artist%", "esc 0", "set "} << QStringList{""}
                                       << QStringList() << 3 << true;
    }

    void simpleFlows()
    {
        QFETCH(QStringList, steps);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new SimplePatternEditorWidget(true, &window);
        layout->addWidget(editor);
        editor->addRow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(editor, &PatternEditorWidget::patternChanged);
        // Steps build on each other, so the test stops at the first one that fails and prints its
        // text.
        for (const QString &step : steps)
            QVERIFY2(runStep(editor, step), qPrintable(step));

        QTEST(rowTexts(editor), "rows");
        QTEST(levelTexts(editor->pattern()), "levels");
        QTEST(int(changed.count()), "changes");
        // isVisibleTo() asks whether the label is shown within the editor, so the result does not
        // depend on the state of the window around it.
        QTEST(editor->hintTextLabel()->isVisibleTo(editor), "hint");
        QTEST(editor->hintIconLabel()->isVisibleTo(editor), "hint");
    }

    // "add" on a row without a choice adds nothing, focuses the row's box and says why.
    void addRefusedWithHint_data()
    {
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QString>("tip");
        QTest::newRow("simple") << true << "Select name pattern";
        QTest::newRow("advanced, blank line") << false << "Enter name pattern";
    }

    void addRefusedWithHint()
    {
        QFETCH(bool, simple);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The cast gives both branches of the conditional a common type. The editors are made
        // without a parent; adding them to the layout hands them to the window.
        PatternEditorWidget *editor = simple ? static_cast<PatternEditorWidget *>(new SimplePatternEditorWidget(true))
                                             : new AdvancedPatternEditorWidget(true);
        layout->addWidget(editor);
        QWidget *control = editor->addRow();
        // Three blanks make the line non-empty but must still count as no pattern, so "add" is
        // refused just as for an empty box.
        if (!simple)
            QTest::keyClicks(control, QStringLiteral("   "));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(rowButton(editor, 0), Qt::LeftButton);
        QCOMPARE(editor->rows().size(), 1);
        // The window's focusWidget() is the child that would receive the focus, so this holds even
        // if the window is not the active one.
        QCOMPARE(window.focusWidget(), control);
        QTEST(QToolTip::text(), "tip");
        // The tooltip is shared by the whole application, so it is hidden to keep it out of the
        // next test row.
        QToolTip::hideText();
    }

    void advancedEditor()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new AdvancedPatternEditorWidget(true, &window);
        layout->addWidget(editor);
        QSignalSpy changed(editor, &PatternEditorWidget::patternChanged);
        // The advanced form has one line per level, so the parts of a level are joined without any
        // separator: three parts become "%artist% - %title%". Reading the pattern back gives that
        // text as a single part.
        editor->setPattern(patternOf({"%artist%| - |%title%", "%album%"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editor->lineEdits().size(), 2);
        QCOMPARE(editor->lineEdits().at(0)->text(), QStringLiteral("%artist% - %title%"));
        QCOMPARE(editor->lineEdits().at(0)->placeholderText(), QStringLiteral("Enter name pattern"));
        QVERIFY(editor->lineEdits().at(0)->contentAssistPopup());
        const BasicNamingPattern joined = editor->pattern();
        QVERIFY(!joined.isSimple);
        QCOMPARE(levelTexts(joined), (QStringList{"%artist% - %title%", "%album%"}));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Blanks inside and around a level stay; a blank line is no level.
        editor->lineEdits().at(1)->clear();
        QTest::keyClicks(editor->lineEdits().at(1), QStringLiteral("   "));
        // The second line is blank, so this click on the first row's button must not add a third
        // row.
        QTest::mouseClick(rowButton(editor, 0), Qt::LeftButton);
        QCOMPARE(editor->rows().size(), 2);
        editor->lineEdits().at(0)->clear();
        QTest::keyClicks(editor->lineEdits().at(0), QStringLiteral(" %title%  x "));
        QCOMPARE(levelTexts(editor->pattern()), QStringList{" %title%  x "});
        // Only a lower bound: the test does not fix how many changes clearing and typing produce.
        QVERIFY(changed.count() > 1);
    }

    void singleRowEditors()
    {
        FilePatternEditorWidget editor;
        // The casts give the braced list one element type, so the same checks run on both forms.
        for (PatternEditorWidget *sub : {static_cast<PatternEditorWidget *>(editor.simpleEditor()),
                                         static_cast<PatternEditorWidget *>(editor.advancedEditor())}) {
            QCOMPARE(sub->rows().size(), 1);
            QCOMPARE(sub->rows().first()->buttonLayout->count(), 0);
            // In the single-row form addRow() returns null and adds nothing, both on the forms
            // and, below, on the combined editor.
            QVERIFY(!sub->addRow());
            QCOMPARE(sub->rows().size(), 1);
            QVERIFY(sub->rows().first()->iconLabel->isVisibleTo(sub));
        }
        QVERIFY(!editor.addRow());
        QVERIFY(editor.simpleRadioButton()->isChecked());
        QVERIFY(!editor.advancedEditor()->isVisibleTo(&editor));
    }

    // A stored two-level pattern in the folder editor: rows, indentation, icons, the round trip
    // through the settings, and the two forms that keep their own contents.
    void folderEditorShowsStoredPattern()
    {
        const QString key = QStringLiteral("patternEditorTest/pattern");
        // Written and read through the settings before it reaches the editor, so the editor starts
        // from a stored pattern, not from the one built here.
        BasicNamingPattern::writeToSettings(patternOf({"%artist%", "%album%| - |%title%"}), key);

        FolderPatternEditorWidget editor(true);
        QSignalSpy changed(&editor, &CombinedPatternEditorWidget::patternChanged);
        editor.setPattern(BasicNamingPattern::readFromSettings(key));
        QVERIFY(changed.count() >= 1);
        editor.setRootPath(QStringLiteral("/music/library"));
        editor.resize(700, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        for (PatternEditorWidget *sub : {static_cast<PatternEditorWidget *>(editor.simpleEditor()),
                                         static_cast<PatternEditorWidget *>(editor.advancedEditor())}) {
            // The first row is the widget row for the root folder, followed by one row for each of
            // the two levels.
            QCOMPARE(sub->rows().size(), 3);
            QVERIFY(sub->rows().first()->isWidgetRow);
            // Each row is indented 14 more than the one above it, starting at 0 with the root
            // folder.
            QCOMPARE(indentations(sub), (QList<int>{0, 14, 28}));
            for (const PatternEditorWidget::EditorLine *line : sub->rows())
                QVERIFY(!line->iconLabel->pixmap(Qt::ReturnByValue).isNull());
            // Row numbers include the root row here, so row 1 is the first level. It carries
            // "Add", and the level after it carries "Remove".
            QCOMPARE(rowButton(sub, 1)->toolTip(), QStringLiteral("Add"));
            QCOMPARE(rowButton(sub, 2)->toolTip(), QStringLiteral("Remove"));
        }
        // comboBoxes() leaves out the root row, so it has two entries where rows() has three, and
        // index 0 means the first level.
        QCOMPARE(rowTexts(editor.simpleEditor()), (QStringList{"%artist%|", "%album%| - |%title%|"}));
        TestSupport::saveScreenshot(&editor, QStringLiteral("folder-pattern-editor-simple"));

        BasicNamingPattern::writeToSettings(editor.pattern(), key);
        const BasicNamingPattern readBack = BasicNamingPattern::readFromSettings(key);
        QVERIFY(readBack.isSimple);
        QCOMPARE(readBack.levels, editor.pattern().levels);
        QCOMPARE(levelTexts(readBack), (QStringList{"%artist%", "%album%| - |%title%"}));

        // An edit in the simple form leaves the advanced form as it was.
        QVERIFY(pick(editor.simpleEditor()->comboBoxes().at(0).at(0), QStringLiteral("%genre%")));
        // The changed box already had the empty box after it, so replacing its choice appends no
        // separator and opens no popup.
        QVERIFY(!popupOpen(editor.simpleEditor()->comboBoxes().at(0).last()));
        QCOMPARE(levelTexts(editor.pattern()), (QStringList{"%genre%", "%album%| - |%title%"}));
        // A radio button reacts to clicks on its indicator and label only, so a click in the
        // middle could miss if the layout stretches it. The point near the left edge hits the
        // indicator.
        QTest::mouseClick(editor.advancedRadioButton(), Qt::LeftButton, {}, QPoint(6, editor.advancedRadioButton()->height() / 2));
        QVERIFY(editor.advancedEditor()->isVisibleTo(&editor));
        QVERIFY(!editor.simpleEditor()->isVisibleTo(&editor));
        const BasicNamingPattern advanced = editor.pattern();
        QVERIFY(!advanced.isSimple);
        // Still %artist% and not %genre%: the combined editor returns the contents of the form
        // selected by the radio buttons, and the edit went to the other one.
        QCOMPARE(levelTexts(advanced), (QStringList{"%artist%", "%album% - %title%"}));
        TestSupport::saveScreenshot(&editor, QStringLiteral("folder-pattern-editor-advanced"));
        // Removes the whole group that the key above belongs to.
        Settings::remove(QStringLiteral("patternEditorTest"));
    }

    void combinedSetPatternChoosesForm()
    {
        FilePatternEditorWidget editor;
        QSignalSpy changed(&editor, &CombinedPatternEditorWidget::patternChanged);
        // The false marks the pattern as not simple, and that flag is what selects the advanced
        // form.
        editor.setPattern(patternOf({"$upper(%title%)"}, false));
        QVERIFY(changed.count() >= 1);
        QVERIFY(editor.advancedRadioButton()->isChecked());
        QVERIFY(!editor.simpleEditor()->isVisibleTo(&editor));
        QCOMPARE(levelTexts(editor.pattern()), QStringList{"$upper(%title%)"});
        // The simple form shows only what it offers as choices.
        QCOMPARE(rowTexts(editor.simpleEditor()), QStringList{QString()});
    }

    void folderRootPath_data()
    {
        QTest::addColumn<QString>("action"); // "type", "set", "browse", "cancel"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rootPath"); // "<dir>" stands for a temporary folder
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("changes");
        // The field keeps the backslashes as typed, while rootPath() returns the path with forward
        // slashes. Setting a path from code, as in the next row, reports no change.
        QTest::newRow("typed with backslashes") << "type" << "a\\b\\c" << "a/b/c" << "a\\b\\c" << 1;
        QTest::newRow("set") << "set" << "/m/x" << "/m/x" << "/m/x" << 0;
        QTest::newRow("browsed") << "browse" << QString() << "<dir>/picked" << "<dir>/picked" << 1;
        QTest::newRow("browse cancelled") << "cancel" << QString() << "<dir>" << "<dir>" << 0;
    }

    void folderRootPath()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, rootPath);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Resolves symbolic links in the temporary path, so that it can be compared as text with
        // the folder the file dialog reports.
        const QString dirPath = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir(dirPath).mkdir(QStringLiteral("picked")));
        rootPath.replace(QStringLiteral("<dir>"), dirPath);
        shown.replace(QStringLiteral("<dir>"), dirPath);

        FolderPatternEditorWidget editor(true);
        // One field for each form; the checks at the end require both to show the same text.
        QCOMPARE(editor.rootLineEdits().size(), 2);
        QVERIFY(editor.rootLabels().isEmpty());
        // When typing, all but the last character is set in advance, "a\b\" of "a\b\c", so a
        // single key press completes the path and exactly one change is expected. In the other
        // cases this is the folder in which browsing should start.
        editor.setRootPath(action == QLatin1String("type") ? text.chopped(1) : dirPath);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Created after the starting path is set, so that path is not counted.
        QSignalSpy changed(&editor, &CombinedPatternEditorWidget::patternChanged);
        if (action == QLatin1String("type")) {
            QLineEdit *simpleField = editor.rootLineEdits().at(0);
            simpleField->setFocus();
            // Puts the cursor at the end without selecting, so the typed character is appended and
            // replaces nothing.
            simpleField->end(false);
            QTest::keyClicks(simpleField, text.right(1));
        } else if (action == QLatin1String("set")) {
            editor.setRootPath(text);
        } else {
            TestSupport::ModalAnswerer answerer;
            const bool accept = action == QLatin1String("browse");
            QString startFolder;
            // Registered before the click, because a modal dialog holds up the click until it is
            // closed. The lambda captures locals by reference, and they stay in scope until the
            // click returns.
            answerer.answerExec("QFileDialog", 0, [&](QDialog *dialog) {
                auto *chooser = static_cast<QFileDialog *>(dialog);
                // Read before a file is selected, so it is the folder the dialog opened with.
                startFolder = chooser->directory().absolutePath();
                if (!accept)
                    return int(QDialog::Rejected);
                chooser->selectFile(dirPath + QStringLiteral("/picked"));
                return int(QDialog::Accepted);
            });
            QLayoutItem *item = editor.simpleEditor()->rows().first()->buttonLayout->itemAt(0);
            auto *browse = item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
            QVERIFY(browse);
            QCOMPARE(browse->toolTip(), QStringLiteral("Browse"));
            QTest::mouseClick(browse, Qt::LeftButton);
            // Without this check a click that opened no dialog would be noticed only indirectly.
            QVERIFY(answerer.isDone());
            QCOMPARE(startFolder, dirPath);
        }
        QCOMPARE(editor.rootPath(), rootPath);
        QCOMPARE(editor.rootLineEdits().at(0)->text(), shown);
        QCOMPARE(editor.rootLineEdits().at(1)->text(), shown);
        QTEST(int(changed.count()), "changes");
        QCOMPARE(editor.rootLineEdits().at(1)->placeholderText(), QStringLiteral("Enter destination folder"));
    }

    // With false the root folder is shown in one label for each form instead of an editable field,
    // and its row has no browse button.
    void folderRootLabel()
    {
        FolderPatternEditorWidget editor(false);
        editor.setRootPath(QStringLiteral("/music/lib"));
        QCOMPARE(editor.rootLabels().size(), 2);
        QVERIFY(editor.rootLineEdits().isEmpty());
        QCOMPARE(editor.rootLabels().at(0)->text(), QStringLiteral("/music/lib"));
        QCOMPARE(editor.simpleEditor()->rows().first()->buttonLayout->count(), 0);
    }
};

} // namespace PatternEditorsTests

// The moc file included below holds the meta-object code, which has to be compiled here because
// the Q_OBJECT class is defined in a source file and not in a header.
QUAVERO_TEST_MAIN(PatternEditorsTests::TestPatternEditors)
#include "tst_patterneditors.moc"
