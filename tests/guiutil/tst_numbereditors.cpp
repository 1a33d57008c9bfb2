// The number editors: the spin box's empty minimum and wheel handling, the slider selector's pair
// kept in step, and the byte-size editor's choice of unit and conversion between units.
#include "support/TestMain.h"

#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/WheelScroll.h"

#include "guiutil/ByteSizeEditor.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/ExtSpinBox.h"
#include "guiutil/SliderSelector.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <memory>

namespace NumberEditorsTests {

namespace {

// Lists the units on offer in the order of the combo box, which byteSize() compares as a whole.
QStringList unitTexts(const ByteSizeEditor &editor)
{
    QStringList texts;
    for (int i = 0; i < editor.unitComboBox()->count(); ++i)
        texts.append(editor.unitComboBox()->itemText(i));
    return texts;
}

} // namespace

class TestNumberEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the catalogue is loaded before any editor
    // is built.
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/guiutil.xml")); }

    void spinBoxEmptyMinimum()
    {
        ExtSpinBox spin;
        spin.setRange(0, 99);
        spin.emptyMinimum = true;
        // The value already starts at 0, so it is moved to 5 first to make the return to 0 a real
        // change that rewrites the text.
        spin.setValue(5);
        spin.setValue(0);
        QCOMPARE(spin.text(), QString());
        spin.show();
        QVERIFY(QTest::qWaitForWindowActive(&spin));
        spin.setFocus();
        QTest::keyClicks(&spin, QStringLiteral("42"));
        QCOMPARE(spin.value(), 42);
        spin.selectAll();
        QTest::keyClick(&spin, Qt::Key_Delete);
        // A plain QSpinBox holds empty text to be unfinished input. With emptyMinimum it is
        // acceptable and is read as the minimum, 0.
        QVERIFY(spin.hasAcceptableInput());
        spin.interpretText();
        QCOMPARE(spin.value(), 0);

        spin.emptyMinimum = false;
        spin.setValue(3);
        spin.setValue(0);
        QCOMPARE(spin.text(), QStringLiteral("0"));
    }

    // The strings are parsed by the test: the prefix "selector" picks the SliderSelector, and the
    // endings "slider" and "unit" pick the part that gets the wheel.
    void wheelOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("spin box") << "spin box";
        QTest::newRow("slider selector's spin box") << "selector spin box";
        QTest::newRow("slider selector's slider") << "selector slider";
        QTest::newRow("byte size number") << "byte size spin box";
        QTest::newRow("byte size unit") << "byte size unit";
    }

    void wheelOnlyWithFocus()
    {
        QFETCH(QString, widget);
        // `content` is what goes into the scroll area, `target` the part of it under the wheel;
        // for the plain spin box they are the same widget.
        QWidget *content = nullptr;
        QWidget *target = nullptr;
        std::function<int()> value;
        if (widget == QLatin1String("spin box")) {
            auto *spin = new ExtSpinBox;
            // Well inside the range, so that a wheel step in either direction can change it.
            spin->setValue(50);
            content = target = spin;
            value = [spin] { return spin->value(); };
        } else if (widget.startsWith(QLatin1String("selector"))) {
            auto *selector = new SliderSelector;
            selector->setValue(50);
            content = selector;
            // The cast gives both branches of the conditional the common type QWidget *.
            target = widget.endsWith(QLatin1String("slider")) ? static_cast<QWidget *>(selector->slider())
                                                              : selector->spinBox();
            value = [selector] { return selector->value(); };
        } else {
            auto *editor = new ByteSizeEditor;
            // This is 3 KiB. A switch to Byte would leave value() at 3072, so the unit row passes
            // only if the wheel moves to a larger unit, where the fraction is cut off.
            editor->setValue(3072);
            content = editor;
            target = widget.endsWith(QLatin1String("unit")) ? static_cast<QWidget *>(editor->unitComboBox())
                                                            : editor->spinBox();
            value = [editor] { return editor->value(); };
        }
        const int before = value();
        const std::unique_ptr<QScrollArea> area(TestSupport::scrollAreaAround(content));
        // A widget can hold the focus only in an active window, which the second half of the test
        // relies on.
        QVERIFY(QTest::qWaitForWindowActive(area.get()));

        // Without focus the wheel must pass through to the area: it scrolls, the value stays, and
        // the turn itself does not give the target the focus.
        TestSupport::turnWheel(target);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QCOMPARE(value(), before);
        QVERIFY(!target->hasFocus());

        // Back to the top, so that any scrolling by the second turn would show. With focus the
        // target must keep the wheel to itself.
        area->verticalScrollBar()->setValue(0);
        target->setFocus();
        TestSupport::turnWheel(target);
        QVERIFY(value() != before);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
    }

    void sliderSelectorInStep()
    {
        SliderSelector selector;
        QCOMPARE(selector.value(), 0);
        QCOMPARE(selector.slider()->maximum(), 100);
        QCOMPARE(selector.spinBox()->maximum(), 100);
        // Checked in both directions, since a change may start at either the slider or the spin
        // box.
        selector.slider()->setValue(30);
        QCOMPARE(selector.spinBox()->value(), 30);
        QCOMPARE(selector.value(), 30);
        selector.spinBox()->setValue(70);
        QCOMPARE(selector.slider()->value(), 70);
        // The new range does not contain 70, so the value is pulled to the nearer end, 20, in both
        // widgets.
        selector.setRange(10, 20);
        QCOMPARE(selector.value(), 20);
        QCOMPARE(selector.slider()->value(), 20);
        selector.setValue(12);
        QCOMPARE(selector.slider()->value(), 12);
        QCOMPARE(selector.spinBox()->value(), 12);
    }

    void sliderSelectorDescriptions()
    {
        SliderSelector selector;
        // The test takes the first label as the text for the low end and the second as that for
        // the high end; the x positions at the end confirm the order.
        const QList<QLabel *> labels = selector.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        selector.setDescription(QStringLiteral("Small file"), QStringLiteral("Best quality"));
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QVERIFY(labels.at(0)->isVisible());
        QVERIFY(labels.at(1)->isVisible());
        TestSupport::saveScreenshot(&selector, QStringLiteral("sliderselector-descriptions"));
        // An empty description hides its own label and leaves the other one visible.
        selector.setDescription(QString(), QStringLiteral("Best quality"));
        QVERIFY(!labels.at(0)->isVisible());
        QVERIFY(labels.at(1)->isVisible());
        QVERIFY(labels.at(0)->x() < labels.at(1)->x());
    }

    // `value` is what is set; `shown` is the number in the spin box, counted in `unit`; `bytes` is
    // what value() gives back. A unit is offered only if one whole unit fits in the maximum.
    void byteSize_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("bytes");
        const QStringList upToMiB{QStringLiteral("Byte"), QStringLiteral("KiB"), QStringLiteral("MiB")};
        const QStringList all = upToMiB + QStringList{QStringLiteral("GiB")};
        QTest::newRow("3 KiB") << 16777216 << 3072 << upToMiB << "KiB" << 3 << 3072;
        // This is 1.5 KiB. The editor picks the largest unit that divides the value exactly, so it
        // stays at Byte and loses nothing.
        QTest::newRow("not whole KiB") << 16777216 << 1536 << upToMiB << "Byte" << 1536 << 1536;
        // Zero divides evenly by every unit, yet it is shown in Byte.
        QTest::newRow("zero") << 16777216 << 0 << upToMiB << "Byte" << 0 << 0;
        // The value is bounded before the unit is chosen: 20000000 becomes 16777216, which is 16
        // times 1048576.
        QTest::newRow("bounded to 16 MiB") << 16777216 << 20000000 << upToMiB << "MiB" << 16 << 16777216;
        QTest::newRow("below the minimum") << 16777216 << -5 << upToMiB << "Byte" << 0 << 0;
        QTest::newRow("1 GiB") << 2147483647 << 1073741824 << all << "GiB" << 1 << 1073741824;
        // An odd number is whole only in bytes, even though the range is wide enough to offer GiB.
        QTest::newRow("the largest int") << 2147483647 << 2147483647 << all << "Byte" << 2147483647 << 2147483647;
        // This row and the next mark the edge for offering KiB: a maximum of 1000 is too small,
        // 1024 is just enough.
        QTest::newRow("only bytes") << 1000 << 1000 << QStringList{QStringLiteral("Byte")} << "Byte" << 1000 << 1000;
        QTest::newRow("exactly 1 KiB") << 1024 << 1024 << QStringList{QStringLiteral("Byte"), QStringLiteral("KiB")} << "KiB" << 1 << 1024;
    }

    void byteSize()
    {
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QStringList, units);
        QFETCH(QString, unit);
        QFETCH(int, shown);
        QFETCH(int, bytes);
        ByteSizeEditor editor;
        editor.setRange(0, maximum);
        editor.setValue(value);
        QCOMPARE(unitTexts(editor), units);
        QCOMPARE(editor.unitComboBox()->currentText(), unit);
        QCOMPARE(editor.spinBox()->value(), shown);
        QCOMPARE(editor.value(), bytes);
    }

    void byteSizeUnitSwitch()
    {
        ByteSizeEditor editor;
        editor.setRange(0, 16777216);
        QCOMPARE(editor.spinBox()->maximum(), 16777216);
        editor.setValue(1536);
        QSignalSpy changed(&editor, &ByteSizeEditor::valueChanged);
        // Index 1 is KiB. The 1536 bytes are cut to 1 KiB, so value() drops to 1024, and the
        // maximum is restated as 16777216 / 1024 = 16384.
        editor.unitComboBox()->setCurrentIndex(1);
        QCOMPARE(editor.spinBox()->value(), 1);
        QCOMPARE(editor.value(), 1024);
        QCOMPARE(editor.spinBox()->maximum(), 16384);
        QVERIFY(changed.count() >= 1);
        // Going back converts the 1 KiB now held, so the 512 bytes cut off before do not return.
        editor.unitComboBox()->setCurrentIndex(0);
        QCOMPARE(editor.spinBox()->value(), 1024);
        QCOMPARE(editor.value(), 1024);
        QCOMPARE(editor.spinBox()->maximum(), 16777216);

        editor.setValue(2097152);
        QCOMPARE(editor.unitComboBox()->currentText(), QStringLiteral("MiB"));
        // Drops the signals of the steps above, so that the count covers just the edit of the
        // number. That edit must signal once, with 5 MiB = 5242880 bytes.
        changed.clear();
        editor.spinBox()->setValue(5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editor.value(), 5242880);
    }

    void byteSizeRangeWithMinimum()
    {
        ByteSizeEditor editor;
        editor.setRange(2048, 4194304);
        // setRange lifts the initial value to the minimum but keeps the unit at Byte, hence 2048
        // and not 2.
        QCOMPARE(editor.spinBox()->value(), 2048);
        QCOMPARE(editor.value(), 2048);
        // Below the range, so it is raised to 2048. Unlike setRange, setValue also chooses the
        // unit: KiB, with limits 2048 / 1024 = 2 and 4194304 / 1024 = 4096.
        editor.setValue(1);
        QCOMPARE(editor.value(), 2048);
        QCOMPARE(editor.unitComboBox()->currentText(), QStringLiteral("KiB"));
        QCOMPARE(editor.spinBox()->minimum(), 2);
        QCOMPARE(editor.spinBox()->maximum(), 4096);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        TestSupport::saveScreenshot(&editor, QStringLiteral("bytesizeeditor-kib"));
    }
};

} // namespace NumberEditorsTests

QUAVERO_TEST_MAIN(NumberEditorsTests::TestNumberEditors)
#include "tst_numbereditors.moc"
