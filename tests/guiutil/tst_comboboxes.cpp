// The combo boxes: the wheel only with focus, the popup signals and their order, picking at any
// depth of a tree model, the size of the current entry, typed text matched back to an entry, and
// the pre-filled language, country, script and locale lists in the interface language, sorted as
// lists sort names.
#include "support/InterfaceLanguage.h"
#include "support/TestMain.h"

#include "support/Screenshot.h"
#include "support/WheelScroll.h"

#include "coreutil/LocaleUtil.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/CountryComboBox.h"
#include "guiutil/ExtComboBox.h"
#include "guiutil/LanguageComboBox.h"
#include "guiutil/LocaleComboBox.h"
#include "guiutil/ScriptComboBox.h"
#include "guiutil/ValidatedInputComboBox.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QCompleter>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ComboBoxesTests {

namespace {

// A window with the combo box above a plain line edit that takes the focus away.
struct FocusWindow
{
    // The layout gives the combo box the window as its parent, so the window deletes it when it is
    // destroyed. The combo box must therefore come from new, as it does in the tests that use this
    // struct.
    explicit FocusWindow(QWidget *combo)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        window.show();
        // Activation is a request to the window system and may take effect later. The tests wait
        // for the active window before they call setFocus(), because hasFocus() is false in an
        // inactive window.
        window.activateWindow();
    }
    QWidget window;
    // Declared after the window, which is its parent and must exist first. The window also deletes
    // it.
    QLineEdit *other = new QLineEdit(&window);
};

QStringList texts(const QComboBox &combo)
{
    QStringList result;
    for (int i = 0; i < combo.count(); ++i)
        result.append(combo.itemText(i));
    return result;
}

// The texts in the order lists show names: the collation of the default locale.
QStringList displaySorted(QStringList texts)
{
    const QCollator collator = StringUtil::displayCollator();
    // The stable sort leaves names that the collator holds equal in the order they came in.
    // Comparing a list with its sorted copy thus fails on a pair that is out of order, not on a
    // tie.
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return texts;
}

// Maps the "kind" column of the data tables to a class. The entries get their names while the
// combo box is constructed, so the interface language has to be set before this call.
std::unique_ptr<ValidatedInputComboBox> prefilledComboBox(const QString &kind)
{
    if (kind == QLatin1String("language"))
        return std::make_unique<LanguageComboBox>();
    if (kind == QLatin1String("country"))
        return std::make_unique<CountryComboBox>();
    if (kind == QLatin1String("script"))
        return std::make_unique<ScriptComboBox>();
    // Any other kind ends here, so a misspelt kind in a data row is tested as the locale list.
    return std::make_unique<LocaleComboBox>();
}

using TestSupport::InterfaceLanguage;

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row with new local objects.
class TestComboBoxes : public QObject
{
    Q_OBJECT

private slots:
    void wheelOnlyWithFocus()
    {
        auto *combo = new ExtComboBox;
        combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        const std::unique_ptr<QScrollArea> area(TestSupport::scrollAreaAround(combo));
        QVERIFY(QTest::qWaitForWindowActive(area.get()));
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);

        // Without the focus the wheel has to pass through to the scroll area: its bar moves down
        // and the entry stays at index 0.
        TestSupport::turnWheel(combo);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(!combo->hasFocus()); // the wheel gives no focus

        // Back to the top, so that the last check can tell whether the second turn moved the area
        // as well.
        area->verticalScrollBar()->setValue(0);
        combo->setFocus();
        QVERIFY(combo->hasFocus());
        // With the focus the same turn steps from "one" to "two", and the scroll area gets nothing
        // of it.
        TestSupport::turnWheel(combo);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
    }

    void popupSignalsAfterPick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expected");
        // The pick row expects the activation between the two popup signals. A handler of
        // popupHidden can thus rely on the new entry being in place.
        QTest::newRow("pick") << int(Qt::Key_Return)
                              << QStringList{QStringLiteral("shown"), QStringLiteral("activated two"),
                                             QStringLiteral("hidden true")};
        // Escape reports no activation, although the test has moved the view's current row to
        // "two" by then. Moving through the list is not a pick.
        QTest::newRow("escape") << int(Qt::Key_Escape)
                                << QStringList{QStringLiteral("shown"), QStringLiteral("hidden false")};
    }

    void popupSignalsAfterPick()
    {
        QFETCH(int, key);
        QFETCH(QStringList, expected);
        ExtComboBox combo;
        combo.addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // The three signals write into one list, so that the comparison covers their order and not
        // just their number.
        QStringList events;
        connect(&combo, &ExtComboBox::popupShown, this, [&] { events.append(QStringLiteral("shown")); });
        // QComboBox has overloads of activated() for the index and for the text in Qt 5, so the
        // int version must be named.
        connect(&combo, QOverload<int>::of(&QComboBox::activated), this,
                [&](int index) { events.append(QStringLiteral("activated ") + combo.itemText(index)); });
        connect(&combo, &ExtComboBox::popupHidden, this, [&](bool activated) {
            events.append(QStringLiteral("hidden ") + (activated ? QStringLiteral("true") : QStringLiteral("false")));
        });

        combo.showPopupInstantly();
        QVERIFY(combo.view()->isVisible());
        // Row 1 is "two". This moves the highlight in the open popup; the key that follows decides
        // whether the row is picked.
        combo.view()->setCurrentIndex(combo.model()->index(1, 0));
        QTest::keyClick(combo.view(), Qt::Key(key));
        QVERIFY(!combo.view()->isVisible());
        // The view is already invisible here, yet the last event is still "shown" or "activated
        // two". A popupHidden sent directly from the closing would fail this check.
        QVERIFY(!events.last().startsWith(QStringLiteral("hidden"))); // comes from the event loop
        QTRY_COMPARE(events, expected);
        // One more round of the event loop gives a second report the chance to arrive before the
        // reports are counted.
        QCoreApplication::processEvents();
        QCOMPARE(events.count(QStringLiteral("hidden true")) + events.count(QStringLiteral("hidden false")), 1);

        // Hiding the combo box, or closing a popup that is not open, reports nothing.
        combo.hidePopup();
        // The popup is closed by now, so neither call may add a report. The event loop runs again
        // first, since reports come from there.
        combo.hide();
        QCoreApplication::processEvents();
        QCOMPARE(events, expected);
    }

    // A combo box counts its rows below one root index. An entry deeper in the tree can be current
    // only if that root moves to its parent, while the popup must go on showing the whole tree.
    void pickInTreeModel()
    {
        // The model is declared before the combo box and so outlives it. setModel() does not take
        // ownership of it.
        QStandardItemModel model;
        auto *album = new QStandardItem(QStringLiteral("Album"));
        auto *disc = new QStandardItem(QStringLiteral("Disc 1"));
        auto *track = new QStandardItem(QStringLiteral("Track 3"));
        disc->appendRow(track);
        album->appendRow(disc);
        model.appendRow(album);
        model.appendRow(new QStandardItem(QStringLiteral("Single")));

        ExtComboBox combo;
        auto *tree = new QTreeView;
        tree->setHeaderHidden(true);
        // The combo box takes ownership of the view, so the tree is not deleted here.
        combo.setView(tree);
        combo.setModel(&model);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy hidden(&combo, &ExtComboBox::popupHidden);

        combo.showPopupInstantly();
        // "Track 3" lies two levels down, and a row has a place in the view only while its parents
        // are expanded.
        tree->expandAll();
        tree->setCurrentIndex(track->index());
        QTest::keyClick(tree, Qt::Key_Return);
        QTRY_COMPARE(hidden.count(), 1);
        // The argument of popupHidden is true for a pick, at depth just as in a flat list.
        QCOMPARE(hidden.first().first().toBool(), true);
        QCOMPARE(combo.currentModelIndex(), track->index());
        QCOMPARE(combo.currentText(), QStringLiteral("Track 3"));
        QCOMPARE(tree->rootIndex(), QModelIndex()); // the popup still shows the whole tree

        // The same from code and with an entry that has both a parent and a child. The view's
        // current index has to follow, again without a change of its root.
        combo.setCurrentModelIndex(disc->index());
        QCOMPARE(combo.currentModelIndex(), disc->index());
        QCOMPARE(combo.currentText(), QStringLiteral("Disc 1"));
        QCOMPARE(tree->currentIndex(), disc->index());
        QCOMPARE(tree->rootIndex(), QModelIndex());

        // An invalid index means no entry. The root has to return to the top level too, or the
        // combo box would stay inside "Album".
        combo.setCurrentModelIndex(QModelIndex());
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.rootModelIndex(), QModelIndex());
    }

    void currentSizeHint()
    {
        ExtComboBox combo;
        combo.addItems({QStringLiteral("a"), QStringLiteral("a much longer entry than the first")});
        // The first entry added to an empty combo box becomes the current one, so this is the
        // width for "a".
        const int shortWidth = combo.currentSizeHint().width();
        combo.setCurrentIndex(1);
        QVERIFY(combo.currentSizeHint().width() > shortWidth);
        QCOMPARE(combo.currentSizeHint().height(), combo.sizeHint().height());
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        combo.setItemIcon(1, QIcon(pixmap));
        // A second combo box with the same text and no icon gives the width to compare with. It
        // lives just inside the lambda.
        const int withoutIcon = [&] {
            ExtComboBox plain;
            plain.addItem(combo.itemText(1));
            return plain.currentSizeHint().width();
        }();
        // The icon adds its width plus 4 pixels; with an icon size of 16 the hint grows by 20. The
        // size is that of the combo box, not of the pixmap.
        QCOMPARE(combo.currentSizeHint().width(), withoutIcon + combo.iconSize().width() + 4);

        // A pre-filled combo box is never narrower than 25 letters X and its frame and arrow.
        LanguageComboBox languages;
        // A short name, so that the lower bound and not the text decides the width.
        languages.setCurrentIndex(languages.findData(int(QLocale::Ewe)));
        // The style adds the frame and the arrow to the 25 letters. The option is marked editable
        // because the pre-filled combo boxes are, and a style may measure the two kinds
        // differently. The height of 0 does not matter, as the widths alone are compared.
        QStyleOptionComboBox option;
        option.initFrom(&languages);
        option.editable = true;
        const int letters = 25 * languages.fontMetrics().horizontalAdvance(QLatin1Char('X'));
        const QSize least = languages.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(letters, 0), &languages);
        QVERIFY(languages.currentSizeHint().width() >= least.width());
    }

    // The test starts from "Dutch". A row that expects "Dutch" therefore says that the typed text
    // was refused and the former entry came back, and language 0 says that no entry is left.
    void validatedInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("german"); // the interface language, whose names the entries are
        QTest::newRow("name in lower case") << QStringLiteral("german") << QStringLiteral("German")
                                            << int(QLocale::German) << false;
        QTest::newRow("blanks around") << QStringLiteral("  french ") << QStringLiteral("French") << int(QLocale::French)
                                       << false;
        // The entry is spelt with U+2019 while the keyboard gives a plain apostrophe, and the two
        // must match. The row runs with the German names, where this spelling occurs.
        QTest::newRow("a straight apostrophe") << QStringLiteral("n'ko") << QStringLiteral("N\u2019Ko") << int(QLocale::Nko)
                                               << true;
        QTest::newRow("matches nothing") << QStringLiteral("Klingonish") << QStringLiteral("Dutch")
                                         << int(QLocale::Dutch) << false;
        // The completer proposes entries that contain the typed text, but "germ" is not taken for
        // "German": the whole name has to match.
        QTest::newRow("part of a name") << QStringLiteral("germ") << QStringLiteral("Dutch") << int(QLocale::Dutch)
                                        << false;
        QTest::newRow("cleared") << QString() << QString() << 0 << false;
        // Blanks around the text do not count, so blanks alone are the same as a cleared field.
        QTest::newRow("only blanks") << QStringLiteral("   ") << QString() << 0 << false;
    }

    void validatedInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(bool, german);
        // Made before the combo box, whose entries are named on construction, and kept to the end
        // of the test. Rows that are not German hold a null pointer and leave the language alone.
        const std::unique_ptr<InterfaceLanguage> interfaceLanguage(
            german ? new InterfaceLanguage(QLocale::German) : nullptr);
        auto *combo = new LanguageComboBox;
        FocusWindow window(combo);
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        combo->setCurrentIndex(combo->findData(int(QLocale::Dutch)));

        combo->setFocus();
        QVERIFY(combo->hasFocus());
        // Empties the field with keys as a user would; otherwise the text would be typed into
        // "Dutch".
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo->lineEdit(), typed);
        // Typing may open the list of proposals. It is closed first, so that leaving the field
        // ends the input and not a choice from that list.
        if (QWidget *proposals = combo->completer()->popup(); proposals->isVisible())
            proposals->hide();
        // While the field has the focus the text stays as typed, blanks and case included.
        QCOMPARE(combo->currentText(), typed);
        // Losing the focus is what starts the matching: "  french " becomes "French", and
        // "Klingonish" gives way to "Dutch".
        window.other->setFocus();

        QCOMPARE(combo->currentText(), text);
        // Text and index have to agree, so that the corrected text is a real entry. A cleared
        // field has no current entry, index -1.
        QCOMPARE(combo->currentIndex(), text.isEmpty() ? -1 : combo->findText(text));
        // The stored number can be read as the enum or as a plain int. Without an entry both give
        // 0.
        QCOMPARE(combo->validatedData<QLocale::Language>(), QLocale::Language(language));
        QCOMPARE(combo->validatedData<int>(), language);
    }

    // The data is converted to the type asked for. The text "42" gives the int 42, while
    // "forty-two" cannot be converted and gives the default value 0.
    void validatedDataConversion()
    {
        ValidatedInputComboBox combo;
        combo.addItem(QStringLiteral("number as text"), QStringLiteral("42"));
        combo.addItem(QStringLiteral("not a number"), QStringLiteral("forty-two"));
        combo.setCurrentIndex(0);
        QCOMPARE(combo.validatedData<int>(), 42);
        QCOMPARE(combo.validatedData<QString>(), QStringLiteral("42"));
        combo.setCurrentIndex(1);
        QCOMPARE(combo.validatedData<int>(), 0);
        // No focus changes here and the second entry was current before, so the index is found
        // from the text in the field: "NUMBER AS TEXT" matches entry 0 regardless of case.
        combo.setEditText(QStringLiteral("NUMBER AS TEXT"));
        QCOMPARE(combo.validatedIndex(), 0);
        combo.setEditText(QString());
        QCOMPARE(combo.validatedIndex(), -1);
        QCOMPARE(combo.validatedData<QString>(), QString());
    }

    void prefilledEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("spotText");
        QTest::addColumn<QVariant>("spotData");
        QTest::addColumn<QVariantList>("absent");
        // The values in "absent" are enum members that name no real language, country or script.
        // The list must not offer them.
        QTest::newRow("language") << QStringLiteral("language") << QStringLiteral("German") << QVariant(int(QLocale::German))
                                  << QVariantList{int(QLocale::AnyLanguage), int(QLocale::C)};
        QTest::newRow("country") << QStringLiteral("country") << QStringLiteral("Japan") << QVariant(int(QLocale::Japan))
                                 << QVariantList{int(QLocale::AnyCountry)};
        QTest::newRow("script") << QStringLiteral("script") << QStringLiteral("Cyrillic") << QVariant(int(QLocale::CyrillicScript))
                                << QVariantList{int(QLocale::AnyScript)};
        // The data is the short tag "de", although the text names the country as well. No value is
        // excluded for locales, so the loop over "absent" does nothing in this row.
        QTest::newRow("locale") << QStringLiteral("locale") << QStringLiteral("German (Germany) / Deutsch (Deutschland)")
                                << QVariant(QStringLiteral("de")) << QVariantList{};
    }

    void prefilledEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, spotText);
        QFETCH(QVariant, spotData);
        QFETCH(QVariantList, absent);
        const std::unique_ptr<ValidatedInputComboBox> combo = prefilledComboBox(kind);

        QCOMPARE(combo->minimumContentsLength(), 25);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(combo->completer()->filterMode(), Qt::MatchContains);
        const QStringList names = texts(*combo);
        QCOMPARE(names, displaySorted(names));
        // A set drops repeated names, so equal sizes mean that no name occurs twice. Two equal
        // names could not be told apart when typed text is matched back to an entry.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains(QString()));

        const int spot = combo->findText(spotText);
        QVERIFY2(spot >= 0, qPrintable(spotText));
        QCOMPARE(combo->itemData(spot), spotData);
        for (const QVariant &value : absent)
            QCOMPARE(combo->findData(value), -1);
        for (int i = 0; i < combo->count(); ++i)
            QVERIFY(combo->itemIcon(i).isNull());
    }

    // In a German interface the lists name every value in German, sorted as German sorts (an
    // umlaut with its letter, not after "Z"); an English list made before stays English.
    void germanEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("spotText");
        QTest::addColumn<QVariant>("spotData");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QString>("englishText");
        // The names in "inOrder" need not be neighbours; they have to appear in this order. The
        // literals with umlauts are read as UTF-8.
        QTest::newRow("language") << QStringLiteral("language") << QStringLiteral("Deutsch") << QVariant(int(QLocale::German))
                                  << QStringList{"Tschechisch", "Türkisch", "Ukrainisch"} << QStringLiteral("German");
        QTest::newRow("country") << QStringLiteral("country") << QStringLiteral("Vereinigtes Königreich")
                                 << QVariant(int(QLocale::UnitedKingdom)) << QStringList{"Oman", "Österreich", "Pakistan"}
                                 << QStringLiteral("United Kingdom");
        QTest::newRow("script") << QStringLiteral("script") << QStringLiteral("Kyrillisch") << QVariant(int(QLocale::CyrillicScript))
                                << QStringList{"Armenisch", "Äthiopisch", "Avestisch"} << QStringLiteral("Cyrillic");
        // In the German interface the native side of a German locale would repeat the first one,
        // so the entry has no " / " part.
        QTest::newRow("locale") << QStringLiteral("locale") << QStringLiteral("Deutsch (Deutschland)") << QVariant(QStringLiteral("de"))
                                << QStringList{"Deutsch (Belgien)", "Deutsch (Österreich)", "Deutsch (Schweiz)"}
                                << QStringLiteral("German (Germany) / Deutsch (Deutschland)");
    }

    void germanEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, spotText);
        QFETCH(QVariant, spotData);
        QFETCH(QStringList, inOrder);
        QFETCH(QString, englishText);
        // Made before the language changes and checked again after it, to show that an existing
        // list is not renamed.
        const std::unique_ptr<ValidatedInputComboBox> english = prefilledComboBox(kind);
        QStringList names;
        {
            // The language holds until the end of this block. The combo box and the sorting both
            // have to stay inside it, as the collation depends on the language too.
            const InterfaceLanguage german{QLocale::German};
            const std::unique_ptr<ValidatedInputComboBox> combo = prefilledComboBox(kind);
            names = texts(*combo);
            QCOMPARE(names, displaySorted(names));
            const int spot = combo->findText(spotText);
            QVERIFY2(spot >= 0, qPrintable(spotText));
            QCOMPARE(combo->itemData(spot), spotData);
            QCOMPARE(combo->findText(englishText), -1);
            // A missing name has index -1 and fails just like one in the wrong place: -1 is not
            // greater than the starting value -1, nor than a found index.
            int previous = -1;
            for (const QString &name : qAsConst(inOrder)) {
                const int index = names.indexOf(name);
                QVERIFY2(index > previous, qPrintable(name));
                previous = index;
            }
        }
        QVERIFY(english->findText(englishText) >= 0);
        // A combo box made after the language went back is English again.
        QVERIFY(prefilledComboBox(kind)->findText(englishText) >= 0);
    }

    // The locale list of a German interface names each locale on its native side in the locale's
    // own language and script, as that country speaks it and by its own pattern, and never with a
    // German word.
    void germanLocaleNativeSides_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::newRow("es-MX") << QStringLiteral("es-MX") << QStringLiteral("Spanisch (Mexiko) / español (México)");
        QTest::newRow("es-AR") << QStringLiteral("es-AR") << QStringLiteral("Spanisch (Argentinien) / español (Argentina)");
        // The entry is looked up by the tag "zh-TW", without the script, yet its text names the
        // script on both sides. The native side uses full-width brackets and comma.
        QTest::newRow("zh-Hant-TW") << QStringLiteral("zh-TW")
                                    << QStringLiteral("Chinesisch, Traditionelles Han (Taiwan) / 中文（繁體，台灣）");
        QTest::newRow("sr-Latn") << QStringLiteral("sr-Latn")
                                 << QStringLiteral("Serbisch, Lateinisch (Serbien) / srpski (latinica, Srbija)");
    }

    void germanLocaleNativeSides()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        const InterfaceLanguage german{QLocale::German};
        const LocaleComboBox combo;
        const int index = combo.findData(tag);
        QVERIFY2(index >= 0, qPrintable(tag));
        QCOMPARE(combo.itemText(index), text);
        // No native side ("language (script, country)", "language（script，country）") names its
        // script by a German name.
        QSet<QString> germanScriptNames;
        for (int script = QLocale::AnyScript + 1; script <= QLocale::LastScript; ++script) {
            const QString name = LocaleUtil::scriptName(QLocale::Script(script));
            // Names spelt alike in both languages are left out, since they cannot show that a
            // German word was used. "Kyrillisch" differs from "Cyrillic" and goes into the set.
            if (name != QLocale::scriptToString(QLocale::Script(script)))
                germanScriptNames.insert(name);
        }
        // Covers ASCII and full-width punctuation: "srpski (latinica, Srbija)" splits into
        // "srpski", "latinica" and "Srbija" once the parts are trimmed.
        static const QRegularExpression parts(QStringLiteral("[(),（），]"));
        for (int i = 0; i < combo.count(); ++i) {
            // Everything after the first " / ". An entry without a native side gives an empty
            // string, which has no parts to check.
            const QString native = combo.itemText(i).section(QStringLiteral(" / "), 1);
            for (const QString &part : native.split(parts, Qt::SkipEmptyParts))
                QVERIFY2(!germanScriptNames.contains(part.trimmed()), qPrintable(combo.itemText(i)));
        }
    }

    void prefilledRanges()
    {
        // Every value of each range is there once per distinct name.
        const auto distinct = [](int first, int last, QString (*name)(int)) {
            // Values that share a name count once, as they do in the lists. The lambdas passed as
            // "name" capture nothing, which lets them convert to the function pointer.
            QSet<QString> names;
            for (int value = first; value <= last; ++value)
                names.insert(name(value));
            return names.size();
        };
        LanguageComboBox languages;
        CountryComboBox countries;
        ScriptComboBox scripts;
        // Languages start at 2 because both AnyLanguage and C are left out. Countries and scripts
        // start at 1, as they have one such value each.
        QCOMPARE(languages.count(), distinct(2, QLocale::LastLanguage, [](int v) {
                     return QLocale::languageToString(QLocale::Language(v));
                 }));
        QCOMPARE(countries.count(), distinct(1, QLocale::LastCountry, [](int v) {
                     return QLocale::countryToString(QLocale::Country(v));
                 }));
        QCOMPARE(scripts.count(), distinct(1, QLocale::LastScript, [](int v) {
                     return QLocale::scriptToString(QLocale::Script(v));
                 }));
        // Ties the test to the ranges of the Qt it is built with. A Qt with more values fails
        // here, even if the lists follow the new ranges.
        QCOMPARE(int(QLocale::LastLanguage), 370);
        QCOMPARE(int(QLocale::LastCountry), 261);
        QCOMPARE(int(QLocale::LastScript), 141);
        // Two values of one name: the larger one stands for it.
        QCOMPARE(languages.itemData(languages.findText(QLocale::languageToString(QLocale::LastLanguage))).toInt(),
                 int(QLocale::LastLanguage));
    }

    void screenshot()
    {
        auto *combo = new LanguageComboBox;
        FocusWindow window(combo);
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        combo->setCurrentIndex(combo->findData(int(QLocale::German)));
        // Sized from the hint of the current entry, so that its name fits into the picture.
        window.window.resize(combo->currentSizeHint().width() + 40, window.window.sizeHint().height());
        TestSupport::saveScreenshot(&window.window, QStringLiteral("combobox-language"));
    }
};

} // namespace ComboBoxesTests

// The class is declared in this source file, so the moc output has to be included after it.
QUAVERO_TEST_MAIN(ComboBoxesTests::TestComboBoxes)
#include "tst_comboboxes.moc"
