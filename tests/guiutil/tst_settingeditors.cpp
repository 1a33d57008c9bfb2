// The setting editors over the real settings store (the stored forms of the enumeration editor, the
// ordered list, the colour editor with its dialog, the simple editors) and the settings page that
// creates, reads, writes and restores them.
#include "support/ModalAnswerer.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/BooleanSettingEditorWidget.h"
#include "guiutil/ByteSizeEditor.h"
#include "guiutil/ByteSizeSettingEditorWidget.h"
#include "guiutil/ColorSettingEditorWidget.h"
#include "guiutil/CommonDialog.h"
#include "guiutil/CommonDialogSettingsPage.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/ExtCheckBox.h"
#include "guiutil/IconProvider.h"
#include "guiutil/IntegerSettingEditorWidget.h"
#include "guiutil/LocaleComboBox.h"
#include "guiutil/LocaleSettingEditorWidget.h"
#include "guiutil/StringSettingEditorWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace SettingEditorsTests {

using TestSupport::ModalAnswerer;

namespace {

// Default values for the keys under test/. They are picked so that reading them shows: sources is
// "2,1", the reverse of the order in which the tests add the sources, so an ordered list that
// ignored the stored order would be noticed. There is no entry for test/values, so the enumeration
// tests start without any text under that key unless they store one.
const char *const settingEditorsDefaults = R"(<?xml version='1.0' encoding='UTF-8'?>
<settings><test>
<flag>true</flag><color>#102030</color><sources>2,1</sources><size>2048</size>
<locale>de-AT</locale><count>7</count><name>default</name><mode>1</mode>
</test></settings>)";

// Both documents anew: the defaults above and an empty user document.
void resetSettingsStore()
{
    // Held until the function returns, so that both documents and the cache are replaced as one
    // step for anyone else who takes this mutex.
    QMutexLocker locker(&Settings::_mutex);
    Settings::defaultSettings() = XmlUtil::createDocumentFromByteArray_E(QByteArray(settingEditorsDefaults));
    Settings::settings() = XmlUtil::createDocumentFromByteArray_E(
        QByteArrayLiteral("<?xml version='1.0' encoding='UTF-8'?><settings/>"));
    // The cache belongs to the documents just replaced. Left filled, it could answer a test with
    // what an earlier test had stored.
    Settings::_cache.clear();
}

// The list entries as "text" or "text*" when checked, top to bottom.
QStringList listEntries(const EnumSettingEditorWidget &editor)
{
    // Rows are taken in display order, so the result shows both the order and the check marks: C
    // checked above an unchecked A gives {"C*", "A"}.
    QStringList entries;
    for (int row = 0; row < editor.listWidget()->count(); ++row) {
        const QListWidgetItem *item = editor.listWidget()->item(row);
        entries << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
    }
    return entries;
}

// An editor made for a test row by name; the shown value as text and a way to change it as the user would.
struct SimpleEditor
{
    // Owned by the parent given to makeSimpleEditor(), not by this struct. Both functions below
    // hold the same raw pointer, so they may be called only while that parent lives.
    SettingEditorWidget *widget;
    std::function<QString()> shown;
    std::function<void(const QString &)> change;
};

// Builds the editor for a row's kind and wraps its own control in two functions, so that
// simpleEditors() can treat the different kinds alike. A kind that matches none of the comparisons
// ends up as a locale editor, so a misspelt kind does not fail here.
SimpleEditor makeSimpleEditor(const QString &kind, const QString &key, QWidget *parent)
{
    if (kind == QLatin1String("boolean")) {
        // The lambdas capture this pointer by value, since the local variable is gone once the
        // function returns.
        auto *editor = new BooleanSettingEditorWidget(key, QStringLiteral("Flag"), parent);
        return {editor, [editor] { return editor->value() ? QStringLiteral("checked") : QStringLiteral("unchecked"); },
                [editor](const QString &text) { editor->checkBox()->setChecked(text == QLatin1String("checked")); }};
    }
    if (kind == QLatin1String("byte size")) {
        auto *editor = new ByteSizeSettingEditorWidget(key, parent);
        // The upper end is 1073741824, which leaves room for the largest size in the rows,
        // 3145728. A value beyond the range would be clamped and the comparison would fail.
        editor->setRange(0, 1 << 30);
        return {editor, [editor] { return QString::number(editor->editor()->value()); },
                [editor](const QString &text) { editor->editor()->setValue(text.toInt()); }};
    }
    if (kind == QLatin1String("integer")) {
        auto *editor = new IntegerSettingEditorWidget(key, parent);
        // The rows store -4, which a spin box with the usual range of 0 to 99 would clamp to 0.
        editor->spinBox()->setRange(-100, 100);
        return {editor, [editor] { return QString::number(editor->spinBox()->value()); },
                [editor](const QString &text) { editor->spinBox()->setValue(text.toInt()); }};
    }
    if (kind == QLatin1String("string")) {
        auto *editor = new StringSettingEditorWidget(key, parent);
        return {editor, [editor] { return editor->lineEdit()->text(); },
                [editor](const QString &text) { editor->lineEdit()->setText(text); }};
    }
    auto *editor = new LocaleSettingEditorWidget(key, parent);
    // The shown value is the data of the current entry, not the text in the field. Without a
    // current entry the data is invalid and becomes an empty string, which is what the rows
    // without a recognised locale expect.
    return {editor, [editor] { return editor->comboBox()->currentData().toString(); },
            [editor](const QString &text) {
                // An entry's name picks it; anything else is typed into the field.
                const int index = editor->comboBox()->findData(text);
                // findData() returns -1 when no entry carries the text as its data.
                if (index >= 0)
                    editor->comboBox()->setCurrentIndex(index);
                else
                    editor->comboBox()->lineEdit()->setText(text);
            }};
}

// A page whose editors are made by a function; counts how often it makes them.
class TestSettingsPage : public CommonDialogSettingsPage
{
public:
    using Factory = std::function<void(TestSettingsPage *page)>;

    // The factory is only stored here. It runs when the base class calls createSettingWidgets(),
    // so variables it captures by reference must still exist at that time and are not filled
    // before it.
    TestSettingsPage(const QString &prefix, Factory factory)
        : CommonDialogSettingsPage(prefix), _factory(std::move(factory))
    {
    }

    using CommonDialogSettingsPage::settingsKeyPrefix;
    // Lets a test prove that loading or showing a page again does not build its editors a second
    // time.
    int createCalls = 0;

protected:
    // Passes the page itself to the factory, which uses it as the parent of the editors and hands
    // them over through addSettingWidget().
    void createSettingWidgets() override
    {
        ++createCalls;
        _factory(this);
    }

private:
    Factory _factory;
};

// A string editor that counts its reads.
class CountingStringEditor : public StringSettingEditorWidget
{
public:
    using StringSettingEditorWidget::StringSettingEditorWidget;
    // The base call keeps the editor working as usual, so a test can check the shown text as well
    // as the number of reads.
    void readSetting() override
    {
        ++reads;
        StringSettingEditorWidget::readSetting();
    }
    int reads = 0;
};

} // namespace

// Runs the editors against the real store instead of a substitute. The usual path is to put a text
// into Settings, let an editor or a page read it, change the control as a user would, write, and
// compare the text then stored. Rows that store nothing fall back on the default document, which
// also provides the state expected after restoring.
class TestSettingEditors : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test. The catalogue and the icon path are set up
    // here so that they are in place before any editor is made.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml"));
        // The path list is shared by the whole process, so the path is added only when it is not
        // there yet.
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // QtTest calls this before each test and before each data row, so a value stored by one row
    // cannot reach the next.
    void init() { resetSettingsStore(); }

    // The stored text read as values, an editor over the choices showing it, and what the editor
    // stores again.
    void enumStoredForm_data()
    {
        // The type travels as an int and is cast back in the test. The columns follow one text
        // through three stages: "values" is what readSelectedValues() makes of it, "selected" is
        // what the editor has chosen after reading, and "rewritten" is what it stores from that
        // choice.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("choices");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("selected");
        QTest::addColumn<QString>("rewritten");
        const int radio = EnumSettingEditorWidget::RadioButtons;
        const int boxes = EnumSettingEditorWidget::CheckBoxes;
        const int list = EnumSettingEditorWidget::OrderedList;
        const QVariantList numbers{1, 2, 3};
        // With the C++ escapes resolved, the second choice is x,y\z. It holds both characters that
        // the stored form of several values has to escape.
        const QVariantList escapes{"a", "x,y\\z", "b"};
        // The stored text is a,x\,y\\z. Only the first comma separates; the escaped comma and the
        // doubled backslash belong to the second value, which gives a and x,y\z. Writing produces
        // the same text again.
        QTest::newRow("boxes: comma and backslash escaped") << boxes << escapes << "a,x\\,y\\\\z"
                                                            << QVariantList{"a", "x,y\\z"} << QVariantList{"a", "x,y\\z"} << "a,x\\,y\\\\z";
        QTest::newRow("boxes: numbers") << boxes << numbers << "2,3" << QVariantList{2, 3} << QVariantList{2, 3} << "2,3";
        // Reading keeps the order of the text, 3 then 1, but check boxes report their choices in
        // the order they were added. Writing therefore stores "1,3".
        QTest::newRow("boxes: order of adding wins") << boxes << numbers << "3,1" << QVariantList{3, 1} << QVariantList{1, 3} << "1,3";
        // An empty text reads as one empty string, not as an empty list. No choice has that value,
        // so nothing is selected and the text written is empty again.
        QTest::newRow("boxes: empty text") << boxes << numbers << "" << QVariantList{""} << QVariantList{} << "";
        // A part that is a number becomes an int, other text stays a string. Choices have to be
        // added with the matching type.
        QTest::newRow("boxes: int and string") << boxes << QVariantList{5, "x"} << "5,x" << QVariantList{5, "x"} << QVariantList{5, "x"} << "5,x";
        // The number is what counts, not its spelling: "05" reads as the int 5 and is stored as
        // "5".
        QTest::newRow("boxes: leading zero") << boxes << QVariantList{5} << "05" << QVariantList{5} << QVariantList{5} << "5";
        // The comma at the end opens one more, empty value. It matches no choice and is gone after
        // writing.
        QTest::newRow("boxes: trailing comma") << boxes << numbers << "1," << QVariantList{1, ""} << QVariantList{1} << "1";
        // A backslash with nothing behind it is dropped.
        QTest::newRow("boxes: lone trailing backslash") << boxes << escapes << "a\\" << QVariantList{"a"} << QVariantList{"a"} << "a";
        // A backslash before an ordinary character yields just that character.
        QTest::newRow("boxes: escaped letter") << boxes << escapes << "\\b" << QVariantList{"b"} << QVariantList{"b"} << "b";
        // Radio buttons store a single value, so the whole text is that value and commas and
        // backslashes stay as they are.
        QTest::newRow("radio: commas not split") << radio << QVariantList{"x", "x,y"} << "x,y" << QVariantList{"x,y"} << QVariantList{"x,y"} << "x,y";
        QTest::newRow("radio: backslash not escaped") << radio << QVariantList{"a\\b"} << "a\\b" << QVariantList{"a\\b"} << QVariantList{"a\\b"} << "a\\b";
        QTest::newRow("radio: number") << radio << numbers << "2" << QVariantList{2} << QVariantList{2} << "2";
        QTest::newRow("radio: empty text") << radio << numbers << "" << QVariantList{""} << QVariantList{} << "";
        // The value is read as 9, but no button has it. None is left checked, and writing then
        // replaces the stored "9" with an empty text.
        QTest::newRow("radio: unknown value") << radio << numbers << "9" << QVariantList{9} << QVariantList{} << "";
        // Unlike the check boxes, the list keeps the stored order: C comes before A although A was
        // added first.
        QTest::newRow("list: stored order") << list << QVariantList{"A", "B", "C"} << "C,A" << QVariantList{"C", "A"} << QVariantList{"C", "A"} << "C,A";
        QTest::newRow("list: unknown value skipped") << list << QVariantList{"A", "B", "C"} << "x,C" << QVariantList{"x", "C"} << QVariantList{"C"} << "C";
        QTest::newRow("list: empty text") << list << QVariantList{"A", "B"} << "" << QVariantList{""} << QVariantList{} << "";
    }

    void enumStoredForm()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, choices);
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, selected);
        QFETCH(QString, rewritten);
        const QString key = QStringLiteral("test/values");
        const auto enumType = EnumSettingEditorWidget::Type(type);

        Settings::setValue(key, text);
        const QList<QVariant> read = EnumSettingEditorWidget::readSelectedValues(key, enumType);
        QCOMPARE(read, values);
        // QVariant comparison may convert between types, so the int 2 and the string "2" could
        // pass as equal. The types are therefore compared separately.
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).userType(), values.at(i).userType());

        // The choices are added before reading, because a stored value can select only an entry
        // that exists.
        EnumSettingEditorWidget editor(key, enumType);
        for (const QVariant &choice : qAsConst(choices))
            editor.addValue(choice.toString(), choice);
        // A choice shown before is cleared by reading.
        if (type == EnumSettingEditorWidget::RadioButtons)
            editor.radioButtons().last()->setChecked(true);
        else if (type == EnumSettingEditorWidget::CheckBoxes)
            editor.checkBoxes().last()->setChecked(true);
        else
            editor.listWidget()->item(editor.listWidget()->count() - 1)->setCheckState(Qt::Checked);
        // The last choice was checked by hand just before. In a row such as "boxes: empty text"
        // the selection is empty only if reading also unchecks what the text does not name.
        editor.readSetting();
        QCOMPARE(editor.selectedValues(), selected);

        // Writing starts from the current choice, not from the text that was read, so unknown
        // values disappear and check boxes return to their own order.
        editor.writeSetting();
        QCOMPARE(Settings::stringValue(key), rewritten);
    }

    void enumCheckBoxesStoreWhatIsChecked()
    {
        EnumSettingEditorWidget editor(QStringLiteral("test/values"), EnumSettingEditorWidget::CheckBoxes);
        editor.addValue(QStringLiteral("One"), QStringLiteral("a"));
        editor.addValue(QStringLiteral("Two"), QStringLiteral("b"));
        editor.addValue(QStringLiteral("Three"), QStringLiteral("x,y\\z"));
        // Created after the choices were added, so that it records only what the clicks cause.
        QSignalSpy changes(&editor, &SettingEditorWidget::valueChanged);
        // The third box is clicked before the first, yet "a" is stored first: the order of adding
        // decides, not the order of clicking.
        editor.checkBoxes().at(2)->click();
        editor.checkBoxes().at(0)->click();
        QVERIFY(!changes.isEmpty());
        editor.writeSetting();
        // The value x,y\z is stored as x\,y\\z, so that its comma is not taken for a separator
        // when it is read back.
        QCOMPARE(Settings::stringValue(QStringLiteral("test/values")), QStringLiteral("a,x\\,y\\\\z"));
    }

    void enumOrderedListShowsStoredOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("reread"); // after storing and reading again
        // The checked entries move to the top in their stored order, and B, which the text does
        // not name, follows unchecked.
        QTest::newRow("two of three") << "C,A" << QStringList{"C*", "A*", "B"} << QStringList{"C*", "A*", "B"};
        // The unknown x is at position 0 and C at position 1, so C moves to row 1 and A stays
        // above it. Writing stores only "C", which puts C at position 0 when it is read again.
        QTest::newRow("unknown value keeps its place") << "x,C" << QStringList{"A", "C*", "B"} << QStringList{"C*", "A", "B"};
        QTest::newRow("all reversed") << "C,B,A" << QStringList{"C*", "B*", "A*"} << QStringList{"C*", "B*", "A*"};
        // With nothing stored as chosen, the entries keep the order in which they were added.
        QTest::newRow("none") << "" << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"};
    }

    void enumOrderedListShowsStoredOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, reread);
        Settings::setValue(QStringLiteral("test/values"), text);
        EnumSettingEditorWidget editor(QStringLiteral("test/values"), EnumSettingEditorWidget::OrderedList);
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            editor.addValue(name, name);
        editor.readSetting();
        QCOMPARE(listEntries(editor), entries);
        // The second read starts from the text this editor has just written and from a list
        // already reordered by the first read, so it also shows that reordering twice does no
        // harm.
        editor.writeSetting();
        editor.readSetting();
        QCOMPARE(listEntries(editor), reread);
    }

    void enumOrderedListButtons_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("upEnabled");
        QTest::addColumn<bool>("downEnabled");
        // Without a current row there is nothing to move, so both buttons are off.
        QTest::newRow("no current row") << -1 << false << false;
        QTest::newRow("first") << 0 << false << true;
        QTest::newRow("middle") << 1 << true << true;
        QTest::newRow("last") << 2 << true << false;
    }

    void enumOrderedListButtons()
    {
        QFETCH(int, row);
        QFETCH(bool, upEnabled);
        QFETCH(bool, downEnabled);
        EnumSettingEditorWidget editor(QStringLiteral("test/values"), EnumSettingEditorWidget::OrderedList);
        // Checked before any entry exists, as an empty list must not offer to move anything
        // either.
        QVERIFY(!editor.upButton()->isEnabled());
        QVERIFY(!editor.downButton()->isEnabled());
        for (int value = 1; value <= 3; ++value)
            editor.addValue(QString::number(value), value);
        // Row -1 clears the current row. The button states have to follow from this call, since
        // nothing is clicked here.
        editor.listWidget()->setCurrentRow(row);
        QCOMPARE(editor.upButton()->isEnabled(), upEnabled);
        QCOMPARE(editor.downButton()->isEnabled(), downEnabled);
        QCOMPARE(editor.upButton()->toolTip(), QStringLiteral("Up"));
        QCOMPARE(editor.downButton()->toolTip(), QStringLiteral("Down"));
    }

    // Moves entries with the buttons and checks that the check mark and the current row travel
    // with the entry, and that the resulting order is what gets stored.
    void enumOrderedListMovesEntries()
    {
        EnumSettingEditorWidget editor(QStringLiteral("test/values"), EnumSettingEditorWidget::OrderedList);
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            editor.addValue(name, name);
        editor.listWidget()->item(0)->setCheckState(Qt::Checked);
        editor.listWidget()->item(2)->setCheckState(Qt::Checked);
        QSignalSpy changes(&editor, &SettingEditorWidget::valueChanged);
        // C is in row 2. The first click swaps it with B and the second with A, which gives A, C,
        // B and then C, A, B.
        editor.listWidget()->setCurrentRow(2);
        editor.upButton()->click();
        QCOMPARE(listEntries(editor), (QStringList{"A*", "C*", "B"}));
        // The current row must follow the moved entry. If it stayed at 2, the next click would
        // move B instead of C.
        QCOMPARE(editor.listWidget()->currentRow(), 1);
        editor.upButton()->click();
        QCOMPARE(listEntries(editor), (QStringList{"C*", "A*", "B"}));
        QVERIFY(!editor.upButton()->isEnabled());
        // Row 1 now holds A, which the down button moves below the unchecked B.
        editor.listWidget()->setCurrentRow(1);
        editor.downButton()->click();
        QCOMPARE(listEntries(editor), (QStringList{"C*", "B", "A*"}));
        QVERIFY(!editor.downButton()->isEnabled());
        // Each of the three moves has to report a change. More signals are allowed, so the test
        // does not depend on how often one move reports.
        QVERIFY(changes.size() >= 3);
        // The list reads C, B, A from the top. B is unchecked and left out, so "C,A" is stored.
        editor.writeSetting();
        QCOMPARE(Settings::stringValue(QStringLiteral("test/values")), QStringLiteral("C,A"));
    }

    void colorTextByLuminance_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("text");
        QTest::newRow("dark") << QColor(16, 32, 48) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        // The greys 127 and 128 are neighbours on either side of half of 255, which is 127.5, so
        // this row and the next pin down where the text changes from white to black.
        QTest::newRow("below half") << QColor(127, 127, 127) << QColor(Qt::white);
        QTest::newRow("above half") << QColor(128, 128, 128) << QColor(Qt::black);
        // Green and blue alone get different text colours although both have one full channel. A
        // plain average would be 85 for both, so the channels have to be weighted differently.
        QTest::newRow("pure green is light") << QColor(0, 255, 0) << QColor(Qt::black);
        QTest::newRow("pure blue is dark") << QColor(0, 0, 255) << QColor(Qt::white);
    }

    void colorTextByLuminance()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, text);
        ColorSettingEditorWidget editor(QStringLiteral("test/color"));
        QSignalSpy changes(&editor, &SettingEditorWidget::valueChanged);
        editor.setColor(color);
        // Setting a colour reports exactly one change, even though several palette entries are
        // updated.
        QCOMPARE(changes.size(), 1);
        // All three groups are checked because the label must show the true colour in an inactive
        // window and when it is disabled, too.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(editor.colorLabel()->palette().color(group, QPalette::Window), color);
            QCOMPARE(editor.colorLabel()->palette().color(group, QPalette::WindowText), text);
        }
    }

    void colorReadAndWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A null string means that nothing is stored, so the editor shows the colour from the
        // default document.
        QTest::newRow("default") << QString() << "#102030";
        // The case is not kept: the colour is stored again in the lower case form that
        // QColor::name() gives.
        QTest::newRow("upper case") << "#A0B0C0" << "#a0b0c0";
        QTest::newRow("colour name") << "red" << "#ff0000";
        // The text names no colour, so the editor stays at the colour set before reading. Writing
        // then replaces the unreadable text with that colour.
        QTest::newRow("unreadable keeps the shown colour") << "no colour" << "#405060";
        // This string is empty but not null, so it really is stored and does not fall back to the
        // default.
        QTest::newRow("empty keeps the shown colour") << "" << "#405060";
    }

    void colorReadAndWrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString key = QStringLiteral("test/color");
        if (!text.isNull())
            Settings::setValue(key, text);
        ColorSettingEditorWidget editor(key);
        // This is #405060, different from the default, so the rows can tell a read that left the
        // colour alone from one that took the default.
        editor.setColor(QColor(0x40, 0x50, 0x60));
        editor.readSetting();
        QCOMPARE(editor.color().name(), shown);
        editor.writeSetting();
        QCOMPARE(Settings::stringValue(key), shown);
    }

    void colorDialog()
    {
        ColorSettingEditorWidget editor(QStringLiteral("test/color"));
        editor.readSetting();
        QCOMPARE(editor.changeButton()->toolTip(), QStringLiteral("Change color"));
        {
            // The answer is prepared before the click, because the dialog has to be answered while
            // the click is still being handled. Each block has its own answerer, so the first one
            // is gone before the second is set up.
            ModalAnswerer answerer;
            answerer.answerColor(0x9c773612_msg, QColor(0xff, 0xee, 0x01));
            editor.changeButton()->click();
            QVERIFY(answerer.isDone());
        }
        QCOMPARE(editor.color().name(), QStringLiteral("#ffee01"));
        {
            ModalAnswerer answerer;
            answerer.answerColor(0x9c773612_msg, QColor()); // cancelled
            editor.changeButton()->click();
            QVERIFY(answerer.isDone());
        }
        // The invalid colour of the cancelled dialog must not replace the one chosen before.
        QCOMPARE(editor.color().name(), QStringLiteral("#ffee01"));
        editor.writeSetting();
        QCOMPARE(Settings::stringValue(QStringLiteral("test/color")), QStringLiteral("#ffee01"));
    }

    // Each simple editor shows the stored text (or the default) and stores what the user changed.
    void simpleEditors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        // A null string leaves the key unset, so the default is shown. An empty string is stored
        // as an empty text.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("boolean default") << "boolean" << "flag" << QString() << "checked" << "unchecked" << "false";
        QTest::newRow("boolean") << "boolean" << "flag" << "false" << "unchecked" << "checked" << "true";
        // Sizes are kept as exact byte counts: 3145728 is 3 * 1024 * 1024 but is stored as the
        // plain number, and so is 5 in the next row.
        QTest::newRow("byte size default") << "byte size" << "size" << QString() << "2048" << "3145728" << "3145728";
        QTest::newRow("byte size") << "byte size" << "size" << "1536" << "1536" << "5" << "5";
        QTest::newRow("integer") << "integer" << "count" << "-4" << "-4" << "12" << "12";
        QTest::newRow("integer default") << "integer" << "count" << QString() << "7" << "0" << "0";
        // A single string is stored as it is. Its comma and backslash are not escaped as they are
        // for check boxes.
        QTest::newRow("string") << "string" << "name" << "a,b\\c" << "a,b\\c" << "x y" << "x y";
        // Emptying the field stores an empty text. The default must not come back in its place.
        QTest::newRow("string emptied") << "string" << "name" << QString() << "default" << "" << "";
        QTest::newRow("locale default") << "locale" << "locale" << QString() << "de-AT" << "fr-CA" << "fr-CA";
        // The stored "de-DE" selects the entry named "de", and that shorter name is what gets
        // written.
        QTest::newRow("locale by its shortest name") << "locale" << "locale" << "de-DE" << "de" << "de" << "de";
        QTest::newRow("locale none") << "locale" << "locale" << "" << "" << "en-GB" << "en-GB";
        // A name that is not recognised selects nothing, and writing replaces it with an empty
        // text.
        QTest::newRow("locale unrecognised") << "locale" << "locale" << "zz-nonsense" << "" << "" << "";
        QTest::newRow("locale blank field") << "locale" << "locale" << "de-AT" << "de-AT" << "" << "";
        // Typed text that matches no entry leaves the chosen one in place, so "de-AT" is written,
        // whereas the blank field of the row before stores an empty text.
        QTest::newRow("locale typed text keeps the entry") << "locale" << "locale" << "de-AT" << "de-AT" << "no such place" << "de-AT";
    }

    void simpleEditors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, input);
        QFETCH(QString, written);
        const QString fullKey = QStringLiteral("test/") + key;
        if (!stored.isNull())
            Settings::setValue(fullKey, stored);
        // Owns the editor and deletes it at the end of the row. It has to outlive the functions in
        // the SimpleEditor.
        QWidget parent;
        const SimpleEditor editor = makeSimpleEditor(kind, fullKey, &parent);
        QCOMPARE(editor.widget->settingKey(), fullKey);
        // The editor adds no margins of its own, so only the layout it is placed in decides the
        // spacing around it.
        QCOMPARE(editor.widget->layout()->contentsMargins(), QMargins());
        editor.widget->readSetting();
        QCOMPARE(editor.shown(), shown);
        // Created after reading, so that signals sent while the stored value is being shown do not
        // count as a change by the user.
        QSignalSpy changes(editor.widget, &SettingEditorWidget::valueChanged);
        editor.change(input);
        // No signal is expected when the input equals what is shown. Locale rows are left out
        // because "no such place" differs from the shown text without changing the chosen entry.
        if (input != shown && kind != QLatin1String("locale"))
            QVERIFY(!changes.isEmpty());
        editor.widget->writeSetting();
        QCOMPARE(Settings::stringValue(fullKey), written);
    }

    void settingsPageLoadsOnce()
    {
        // Set by the factory, so it stays null until load() has run.
        CountingStringEditor *editor = nullptr;
        TestSettingsPage page(QStringLiteral("test"), [&editor](TestSettingsPage *p) {
            editor = new CountingStringEditor(p->settingsKeyPrefix() + QStringLiteral("/name"), p);
            p->addSettingWidget(editor, QStringLiteral("Name"), QStringLiteral("The name."));
        });
        QVERIFY(!page.isLoaded());
        QVERIFY(page.settingWidgets().isEmpty());
        page.load();
        QVERIFY(page.isLoaded());
        QCOMPARE(editor->lineEdit()->text(), QStringLiteral("default"));
        // Changes the store behind the page's back. If the second load() read again, the field
        // would show "changed".
        Settings::setValue(QStringLiteral("test/name"), QStringLiteral("changed"));
        page.load();
        QCOMPARE(page.createCalls, 1);
        QCOMPARE(editor->reads, 1);
        QCOMPARE(editor->lineEdit()->text(), QStringLiteral("default"));
        QCOMPARE(page.settingWidgets(), (QList<SettingEditorWidget *>{editor}));

        // Before the page is loaded an editor is neither placed nor kept.
        TestSettingsPage idle(QStringLiteral("test"), [](TestSettingsPage *) {});
        // Has no parent, and must still have none of the page's widgets as an ancestor after the
        // call below.
        StringSettingEditorWidget ignored(QStringLiteral("test/name"));
        idle.addSettingWidget(&ignored, QStringLiteral("Ignored"), QString());
        QVERIFY(idle.settingWidgets().isEmpty());
        QVERIFY(!idle.isAncestorOf(&ignored));
    }

    void settingsPageShownTwiceInDialog()
    {
        CountingStringEditor *editor = nullptr;
        auto *page = new TestSettingsPage(QStringLiteral("test"), [&editor](TestSettingsPage *p) {
            editor = new CountingStringEditor(QStringLiteral("test/name"), p);
            p->addSettingWidget(editor, QStringLiteral("Name"), QString());
        });
        auto *other = new TestSettingsPage(QStringLiteral("test"), [](TestSettingsPage *) {});
        CommonDialog dialog;
        dialog.setTopLevelPages({page, other});
        dialog.showPage(page, CommonDialogPage::DirectUpdate);
        dialog.showPage(other, CommonDialogPage::DirectUpdate);
        // Coming back to a page that was already shown must reuse its editors. Rebuilding or
        // rereading them here would discard what the user had changed but not yet saved.
        dialog.showPage(page, CommonDialogPage::DirectUpdate);
        QCOMPARE(page->createCalls, 1);
        QCOMPARE(editor->reads, 1);
    }

    void settingsPageWritesAndRestores()
    {
        BooleanSettingEditorWidget *flag = nullptr;
        EnumSettingEditorWidget *sources = nullptr;
        ColorSettingEditorWidget *color = nullptr;
        // Captures the three pointers by reference. They are filled when load() runs the factory,
        // so none of them may be used before that.
        TestSettingsPage page(QStringLiteral("test"), [&](TestSettingsPage *p) {
            const QString prefix = p->settingsKeyPrefix() + QLatin1Char('/');
            flag = new BooleanSettingEditorWidget(prefix + QStringLiteral("flag"), QStringLiteral("Flag"), p);
            p->addSettingWidget(flag, QString(), QString());
            sources = new EnumSettingEditorWidget(prefix + QStringLiteral("sources"), EnumSettingEditorWidget::OrderedList, p);
            for (int value = 1; value <= 3; ++value)
                sources->addValue(QStringLiteral("Source %1").arg(value), value);
            p->addSettingWidget(sources, QStringLiteral("Sources"), QString());
            color = new ColorSettingEditorWidget(prefix + QStringLiteral("color"), p);
            p->addSettingWidget(color, QStringLiteral("Color"), QString());
        });
        // The opposite of the default, so that the checks can tell the stored value from the
        // default one.
        Settings::setValue(QStringLiteral("test/flag"), QStringLiteral("false"));
        page.load();
        QVERIFY(!flag->value());
        QCOMPARE(sources->selectedValues(), (QList<QVariant>{2, 1}));

        flag->checkBox()->setChecked(true);
        // After reading "2,1" the rows are Source 2, Source 1, Source 3, so row 2 is Source 3.
        // Checking it makes the stored text "2,1,3".
        sources->listWidget()->item(2)->setCheckState(Qt::Checked);
        color->setColor(QColor(1, 2, 3));
        page.writeSettings();
        QCOMPARE(Settings::stringValue(QStringLiteral("test/flag")), QStringLiteral("true"));
        QCOMPARE(Settings::stringValue(QStringLiteral("test/sources")), QStringLiteral("2,1,3"));
        QCOMPARE(Settings::stringValue(QStringLiteral("test/color")), QStringLiteral("#010203"));
        QVERIFY(!Settings::usesDefault(QStringLiteral("test/color")));

        // Changes only the control; the store still holds "true". Restoring therefore has to
        // refresh the editor as well as the store.
        flag->checkBox()->setChecked(false);
        // Drops the user's values and shows the defaults again, so the source order returns to 2,
        // 1 and the colour to #102030.
        page.restoreDefaults();
        QVERIFY(flag->value());
        QCOMPARE(sources->selectedValues(), (QList<QVariant>{2, 1}));
        QCOMPARE(color->color().name(), QStringLiteral("#102030"));
        // Showing the default is not enough: the user's entry must be gone, so that the key
        // follows the default again. The key is also the failure message, which tells which of the
        // three failed.
        for (const char *key : {"test/flag", "test/sources", "test/color"})
            QVERIFY2(Settings::usesDefault(QString::fromLatin1(key)), key);
    }

    void settingsPageForwardsLinks()
    {
        SettingEditorWidget *editor = nullptr;
        TestSettingsPage page(QStringLiteral("test"), [&editor](TestSettingsPage *p) {
            editor = new StringSettingEditorWidget(QStringLiteral("test/name"), p);
            p->addSettingWidget(editor, QString(), QString());
        });
        // The editor is made and handed to the page during load(), so there is nothing to forward
        // from before that.
        page.load();
        QSignalSpy links(&page, &CommonDialogPage::pageIdLinkActivated);
        // Emitted directly on the editor to test only the forwarding. Exactly one signal has to
        // arrive, so the page must not connect an editor twice.
        emit editor->pageIdLinkActivated(QStringLiteral("other"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toString(), QStringLiteral("other"));
    }

    // Puts the editor kinds on one page, both to check that the page keeps all nine and to take a
    // picture of their layout. Nothing is written, so the stored values stay as they are.
    void settingsPageScreenshot()
    {
        TestSettingsPage page(QStringLiteral("test"), [](TestSettingsPage *p) {
            p->addSettingWidget(new BooleanSettingEditorWidget(QStringLiteral("test/flag"),
                                                               QStringLiteral("Check the flag"), p),
                                QStringLiteral("Boolean"), QStringLiteral("A check box."));
            p->addSettingWidget(new ColorSettingEditorWidget(QStringLiteral("test/color"), p),
                                QStringLiteral("Colour"), QStringLiteral("A colour label and a button."));
            auto *radio = new EnumSettingEditorWidget(QStringLiteral("test/mode"), EnumSettingEditorWidget::RadioButtons, p);
            radio->addValue(QStringLiteral("First mode"), 1);
            radio->addValue(QStringLiteral("Second mode"), 2);
            p->addSettingWidget(radio, QStringLiteral("Radio buttons"), QString());
            // This editor and the ordered list below share one key. As both only read it, they
            // show the same "2,1" in two ways: the boxes in the order of adding, the list with
            // Source 2 on top.
            auto *boxes = new EnumSettingEditorWidget(QStringLiteral("test/sources"), EnumSettingEditorWidget::CheckBoxes, p);
            boxes->addValue(QStringLiteral("Source 1"), 1);
            boxes->addValue(QStringLiteral("Source 2"), 2);
            p->addSettingWidget(boxes, QStringLiteral("Check boxes"), QString());
            auto *list = new EnumSettingEditorWidget(QStringLiteral("test/sources"), EnumSettingEditorWidget::OrderedList, p);
            for (int value = 1; value <= 3; ++value)
                list->addValue(QStringLiteral("Source %1").arg(value), value);
            p->addSettingWidget(list, QStringLiteral("Ordered list"), QString());
            p->addSettingWidget(new ByteSizeSettingEditorWidget(QStringLiteral("test/size"), p),
                                QStringLiteral("Byte size"), QString());
            p->addSettingWidget(new LocaleSettingEditorWidget(QStringLiteral("test/locale"), p),
                                QStringLiteral("Locale"), QString());
            p->addSettingWidget(new IntegerSettingEditorWidget(QStringLiteral("test/count"), p),
                                QStringLiteral("Integer"), QString());
            p->addSettingWidget(new StringSettingEditorWidget(QStringLiteral("test/name"), p),
                                QStringLiteral("String"), QString());
        });
        page.load();
        QCOMPARE(page.settingWidgets().size(), 9);
        page.resize(600, 1100);
        page.show();
        // The picture is taken only once the window is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        TestSupport::saveScreenshot(&page, QStringLiteral("settingspage-editors"));
    }
};

} // namespace SettingEditorsTests

QUAVERO_TEST_MAIN(SettingEditorsTests::TestSettingEditors)
#include "tst_settingeditors.moc"
