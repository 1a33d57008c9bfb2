// The search engine without a table: how each comparison operator matches a text or a number, the
// replaced text with and without escapes, and stepping through a result list.
#include "support/TestMain.h"

#include "app/model/SearchQuery.h"
#include "app/model/SearchResult.h"
#include "app/model/SearchResultEntry.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/UiString.h"

#include <QPointer>
#include <QRegularExpression>

#include <memory>

// Builds queries and result lists in memory and compares what they return with literal positions,
// texts and indexes. Most checks come in pairs: a slot ending in _data fills a table, and the slot
// of the same name runs once per row and reads the columns back by name. A query turns a cell into
// a result entry or null, positionsOf reduces that entry to positions and lengths, and
// replacedString combines an entry with the query's replace text. The stepping and removal tests
// need no query and fill a SearchResult through entryOf. The metatype declaration lets the
// operator enum travel through the table columns.
Q_DECLARE_METATYPE(SearchQueryComparisonOperator)

namespace SearchQueryTests {

namespace {

using Matches = QList<QPair<int, int>>;

// Maps a null entry to an empty list, so a row can write "no match" as Matches{} and a single
// QCOMPARE covers both outcomes. An entry holding no matches would look the same. Captured texts
// are dropped here; capturedTexts() compares them separately.
Matches positionsOf(const SearchResultEntry *entry)
{
    Matches result;
    if (entry) {
        for (const SearchResultEntry::Match &match : entry->matches())
            result.append({match.position, match.length});
    }
    return result;
}

// Builds an entry straight from a text and its matches, without running a search. With a null
// parent it belongs to the caller until addResultEntry takes it over.
SearchResultEntry *entryOf(const QString &text, const QList<SearchResultEntry::Match> &matches, QObject *parent)
{
    return new SearchResultEntry(nullptr, ModelDataType(), text, matches, parent);
}

} // namespace

class TestSearchQuery : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the other tests. The operator texts are compared with English
    // strings, so the locale and the translations have to be fixed first, whatever the machine is
    // set to.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QLocale::setDefault(english);
        UiString::createTranslations_E(english, english);
    }

    void operatorTexts()
    {
        QCOMPARE(toUiString(SearchQueryComparisonOperator::Contains).toString(false), QStringLiteral("contains"));
        QCOMPARE(toUiString(SearchQueryComparisonOperator::GreaterThanOrEquals).toString(false),
                 QStringLiteral("greater than or equals"));
        // A value without a text of its own, here 9, has to give an empty string.
        QVERIFY(toUiString(static_cast<SearchQueryComparisonOperator>(9)).toString(false).isEmpty());
    }

    void matchText_data()
    {
        QTest::addColumn<SearchQueryComparisonOperator>("op");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Matches>("expected"); // empty: no match

        using Op = SearchQueryComparisonOperator;
        QTest::newRow("contains, every match") << Op::Contains << "a" << "banana" << Matches{{1, 1}, {3, 1}, {5, 1}};
        QTest::newRow("contains, none") << Op::Contains << "x" << "banana" << Matches{};
        QTest::newRow("equals, whole") << Op::Equals << "ab" << "ab" << Matches{{0, 2}};
        QTest::newRow("equals, longer text") << Op::Equals << "ab" << "abc" << Matches{};
        // A text that differs is reported as one match over its full length, hence {0, 3} for
        // "abc", even though the pattern itself covers only the first two characters.
        QTest::newRow("equals not, longer text") << Op::EqualsNot << "ab" << "abc" << Matches{{0, 3}};
        // The alternation tries ab first and stops there, so the first match covers 2 of 3
        // characters. The text counts as not equal although the second branch would cover it
        // whole.
        QTest::newRow("equals not, first match shorter") << Op::EqualsNot << "ab|abc" << "abc" << Matches{{0, 3}};
        QTest::newRow("equals not, equal") << Op::EqualsNot << "ab" << "ab" << Matches{};
        QTest::newRow("starts with, later") << Op::StartsWith << "b" << "abc" << Matches{};
        QTest::newRow("starts with") << Op::StartsWith << "a." << "abc" << Matches{{0, 2}};
        // The scan takes characters 0 and 1 and goes on at 2, where a single a is left. The aa
        // that ends the text overlaps the first match, so it is not found.
        QTest::newRow("ends with, scan from the left") << Op::EndsWith << "aa" << "aaa" << Matches{};
        QTest::newRow("ends with") << Op::EndsWith << "c" << "abc" << Matches{{2, 1}};
        // In the ordering rows the cell stands on the left and a hit spans the whole text. Abba
        // sorts before M and gives {0, 4}; Muse sorts after M, because it starts with M and is
        // longer.
        QTest::newRow("less than, locale-aware") << Op::LessThan << "M" << "Abba" << Matches{{0, 4}};
        QTest::newRow("less than, later letter") << Op::LessThan << "M" << "Muse" << Matches{};
        QTest::newRow("less than, far") << Op::LessThan << "M" << "Zappa" << Matches{};
        QTest::newRow("greater than") << Op::GreaterThan << "M" << "Zappa" << Matches{{0, 5}};
        QTest::newRow("less or equal, same") << Op::LessThanOrEquals << "Muse" << "Muse" << Matches{{0, 4}};
        QTest::newRow("greater or equal, smaller") << Op::GreaterThanOrEquals << "M" << "Abba" << Matches{};
        // The unclosed group makes the expression invalid. Contains then finds nothing, while
        // EqualsNot accepts the text and reports both characters of "(a".
        QTest::newRow("invalid, contains") << Op::Contains << "(" << "(a" << Matches{};
        QTest::newRow("invalid, equals not") << Op::EqualsNot << "(" << "(a" << Matches{{0, 2}};
        QTest::newRow("unknown operator") << static_cast<Op>(9) << "a" << "a" << Matches{};
    }

    void matchText()
    {
        QFETCH(SearchQueryComparisonOperator, op);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(Matches, expected);
        const QRegularExpression expression(pattern);
        SearchQuery query(expression, SearchScope(), op);
        QObject parent;
        // The entry becomes a child of the local parent object, which deletes it when the slot
        // ends, so a raw pointer is enough here.
        const SearchResultEntry *entry = query.matchText(text, expression, &parent);
        QCOMPARE(positionsOf(entry), expected);
        if (entry) {
            QCOMPARE(entry->parent(), &parent);
            QCOMPARE(entry->text(), text);
        }
    }

    // The expressions as the find dialog builds them from its options.
    void dialogForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("syntax");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<Matches>("expected");
        // If the dot were still a wildcard, axb would add a match at 0. Only the literal a.b at 4
        // may be found.
        QTest::newRow("plain text keeps the dot") << "a.b" << int(RegexUtil::FixedString) << true << "axb a.b"
                                                 << Matches{{4, 3}};
        QTest::newRow("plain text, any case") << "A" << int(RegexUtil::FixedString) << false << "banana"
                                             << Matches{{1, 1}, {3, 1}, {5, 1}};
        QTest::newRow("plain text, case") << "A" << int(RegexUtil::FixedString) << true << "banana" << Matches{};
        // The question mark stands for one character, so b?n takes "ban". Unanchored means that
        // the match may be just a part of the cell.
        QTest::newRow("wildcard") << "b?n" << int(RegexUtil::WildcardUnanchored) << true << "banana"
                                  << Matches{{0, 3}};
        // The word banana fills 0 to 5 and the blank is at 6, so the only na with a word edge on
        // both sides starts at 7.
        QTest::newRow("whole word") << "\\bna\\b" << int(RegexUtil::RegularExpression) << true << "banana na"
                                    << Matches{{7, 2}};
        // An apostrophe typed on a keyboard finds the typographic ones of names and titles, and
        // the other way round; so do the other apostrophe-like marks, but not combining accents.
        QTest::newRow("straight finds typographic") << "d'Ivoire" << int(RegexUtil::FixedString) << false
                                                    << QStringLiteral("C\u00f4te d\u2019Ivoire") << Matches{{5, 8}};
        QTest::newRow("typographic finds straight") << QStringLiteral("d\u2019Ivoire") << int(RegexUtil::FixedString)
                                                    << false << "Cote d'Ivoire" << Matches{{5, 8}};
        // Both quotes in the search have to accept four other marks. The phrase is 13 characters
        // long and the comma and blank add 2, so the second match starts at 15.
        QTest::newRow("other marks") << QStringLiteral("rock \u2018n\u2019 roll") << int(RegexUtil::FixedString) << true
                                     << QStringLiteral("rock `n\u00b4 roll, rock \u02bcn\u2032 roll")
                                     << Matches{{0, 13}, {15, 13}};
        QTest::newRow("whole word with an apostrophe") << "\\bd'Ivoire\\b" << int(RegexUtil::RegularExpression) << true
                                                       << QStringLiteral("d\u2019Ivoire") << Matches{{0, 8}};
        // The first question mark takes the blank at 4, the apostrophe matches the opening quote
        // at 5, n is at 6 and the last question mark takes the closing quote at 7: four characters
        // from 4.
        QTest::newRow("wildcard with an apostrophe") << "?'n?" << int(RegexUtil::WildcardUnanchored) << true
                                                     << QStringLiteral("rock \u2018n\u2019 roll") << Matches{{4, 4}};
        QTest::newRow("a set of apostrophes") << "[']" << int(RegexUtil::RegularExpression) << true
                                              << QStringLiteral("l\u2019a") << Matches{{1, 1}};
        // The first branch names the apostrophe by its code point and has to find the straight one
        // as well, at 0 and 4. The second escapes the backslash and the braces, so it looks for
        // the eight literal characters starting at 8, which must not be taken for an apostrophe.
        QTest::newRow("a code point in a regular expression")
            << "d\\x{2019}I|\\\\x\\{2019\\}" << int(RegexUtil::RegularExpression) << true
            << QStringLiteral("d'I d\u2019I \\x{2019}") << Matches{{0, 3}, {4, 3}, {8, 8}};
        // The accented letter is stored as e plus a combining mark. Treating that mark as an
        // apostrophe would give a match at 3.
        QTest::newRow("no combining accent") << "e'" << int(RegexUtil::FixedString) << true
                                             << QStringLiteral("Cafe\u0301") << Matches{};
    }

    void dialogForms()
    {
        QFETCH(QString, text);
        QFETCH(int, syntax);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, cell);
        QFETCH(Matches, expected);
        // The table holds the syntax as an int, so that enum needs no metatype declaration; it is
        // cast back here.
        const QRegularExpression expression = RegexUtil::createRegex(
            text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, RegexUtil::PatternSyntax(syntax), false);
        SearchQuery query(expression, SearchScope(), SearchQueryComparisonOperator::Contains);
        // With a null parent the test owns the entry, so the unique_ptr has to free it.
        std::unique_ptr<SearchResultEntry> entry(query.matchText(cell, expression, nullptr));
        QCOMPARE(positionsOf(entry.get()), expected);
    }

    void capturedTexts()
    {
        const QRegularExpression expression(QStringLiteral("(a)(b)"));
        SearchQuery query(expression, SearchScope(), SearchQueryComparisonOperator::Contains);
        std::unique_ptr<SearchResultEntry> entry(query.matchText(QStringLiteral("xabx"), expression, nullptr));
        QVERIFY(entry);
        // Index 0 holds the whole match and the groups follow from 1.
        QCOMPARE(entry->matches().first().capturedTexts, (QStringList{"ab", "a", "b"}));
        // Captured from the text as it is, whichever apostrophes the search and the text use.
        const QRegularExpression straight(QStringLiteral("d('I)"));
        SearchQuery apostrophes(straight, SearchScope(), SearchQueryComparisonOperator::Contains);
        std::unique_ptr<SearchResultEntry> typographic(
            apostrophes.matchText(QStringLiteral("C\u00f4te d\u2019Ivoire"), straight, nullptr));
        QVERIFY(typographic);
        QCOMPARE(typographic->matches().first().capturedTexts,
                 (QStringList{QStringLiteral("d\u2019I"), QStringLiteral("\u2019I")}));
        // Operators 5 to 8 capture the text itself.
        SearchQuery less(expression, SearchScope(), SearchQueryComparisonOperator::LessThan);
        // The expression passed in is M, not the query's own (a)(b). Abba sorts before M, so an
        // entry is expected.
        std::unique_ptr<SearchResultEntry> lessEntry(less.matchText(QStringLiteral("Abba"), QRegularExpression("M"), nullptr));
        QCOMPARE(lessEntry->matches().first().capturedTexts, QStringList{"Abba"});
    }

    void matchValue_data()
    {
        QTest::addColumn<SearchQueryComparisonOperator>("op");
        QTest::addColumn<qlonglong>("cell");
        QTest::addColumn<bool>("matches");
        using Op = SearchQueryComparisonOperator;
        // The cell is the left operand and 100 the right one, as the row names spell out.
        QTest::newRow("150 > 100") << Op::GreaterThan << 150LL << true;
        QTest::newRow("100 > 100") << Op::GreaterThan << 100LL << false;
        QTest::newRow("100 >= 100") << Op::GreaterThanOrEquals << 100LL << true;
        QTest::newRow("50 < 100") << Op::LessThan << 50LL << true;
        QTest::newRow("100 <= 100") << Op::LessThanOrEquals << 100LL << true;
        QTest::newRow("150 <= 100") << Op::LessThanOrEquals << 150LL << false;
        QTest::newRow("equals never takes a number") << Op::Equals << 100LL << false;
        QTest::newRow("contains never takes a number") << Op::Contains << 100LL << false;
    }

    void matchValue()
    {
        QFETCH(SearchQueryComparisonOperator, op);
        QFETCH(qlonglong, cell);
        QFETCH(bool, matches);
        SearchQuery query(100LL, SearchScope(), op);
        std::unique_ptr<SearchResultEntry> entry(query.matchValue(cell, 100, nullptr));
        // Only the presence of an entry is compared, since null is how a failed comparison shows.
        QCOMPARE(bool(entry), matches);
    }

    void replacedString_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replaceText");
        QTest::addColumn<bool>("escapes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group references") << "(a)(b)" << "xabx" << "[\\1]" << true << "x[a]x";
        // A reference takes a single digit: \0 gives a, \1 gives a, and the 2 after it stays as
        // text, which makes aa2.
        QTest::newRow("whole match and one digit only") << "(a)" << "a" << "\\0\\12" << true << "aa2";
        // A reference to a group the pattern lacks becomes empty text and leaves the characters
        // around it alone.
        QTest::newRow("missing group") << "a" << "a" << "<\\3>" << true << "<>";
        QTest::newRow("tab") << "a" << "a" << "\\t" << true << "\t";
        QTest::newRow("control escapes") << "a" << "a" << "\\a\\f\\n\\r\\v\\\\" << true
                                         << QString::fromUtf8("\a\f\n\r\v\\");
        QTest::newRow("other escape") << "a" << "a" << "\\q" << true << "q";
        QTest::newRow("trailing backslash") << "a" << "a" << "b\\" << true << "b";
        // The escaped character takes two UTF-16 units. Keeping only the unit after the backslash
        // would break it in half.
        QTest::newRow("surrogate pair escaped") << "a" << "a" << QString::fromUtf8("\\\U0001F600") << true
                                                << QString::fromUtf8("\U0001F600");
        QTest::newRow("escapes off") << "(a)(b)" << "xabx" << "[\\1]" << false << "x[\\1]x";
        // The matches at 1, 3 and 5 refer to the original text, and each replacement makes it one
        // character longer. Working from the last match back keeps the earlier positions valid.
        QTest::newRow("last match first") << "a" << "banana" << "oo" << false << "boonoonoo";
        // The group returns what the text contained, so the curly apostrophe survives although the
        // pattern has a straight one.
        QTest::newRow("typographic apostrophe kept by a group")
            << "(d')Ivoire" << QStringLiteral("C\u00f4te d\u2019Ivoire") << "\\1Azur" << true
            << QStringLiteral("C\u00f4te d\u2019Azur");
        QTest::newRow("typographic apostrophe replaced")
            << "d'" << QStringLiteral("C\u00f4te d\u2019Ivoire") << "de " << false << QStringLiteral("C\u00f4te de Ivoire");
    }

    void replacedString()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, replaceText);
        QFETCH(bool, escapes);
        QFETCH(QString, expected);
        const QRegularExpression expression(pattern);
        SearchQuery query(expression, SearchScope(), SearchQueryComparisonOperator::Contains);
        // The replace text and its escapes flag belong to the query, which replacedString receives
        // below, so they have to be set before that call.
        query.setReplaceText(replaceText, escapes);
        std::unique_ptr<SearchResultEntry> entry(query.matchText(text, expression, nullptr));
        QVERIFY(entry);
        QCOMPARE(entry->replacedString(&query), expected);
    }

    // The type follows from the calls made so far: findAll turns a find into its listing form even
    // with 0 results, and a replace text set afterwards keeps the listing. Without findAll, the
    // same replace text gives plain Replace.
    void queryTypes()
    {
        SearchQuery query(QRegularExpression("a"), SearchScope(), SearchQueryComparisonOperator::Contains);
        QCOMPARE(query.type(), int(SearchQuery::Find));
        // A scope without cells finds nothing, also with wrap around; find all still lists.
        QObject parent;
        QVERIFY(!query.findNext(false, &parent));
        QVERIFY(!query.findPrevious(false, &parent));
        QCOMPARE(query.findAll(), 0);
        QCOMPARE(query.type(), int(SearchQuery::FindAndList));
        query.setReplaceText(QStringLiteral("b"), false);
        QCOMPARE(query.type(), int(SearchQuery::ReplaceAndList));
        SearchQuery replace(QRegularExpression("a"), SearchScope(), SearchQueryComparisonOperator::Contains);
        replace.setReplaceText(QStringLiteral("b"), false);
        QCOMPARE(replace.type(), int(SearchQuery::Replace));
    }

    void resultStepping_data()
    {
        QTest::addColumn<int>("start");       // reached by whole steps forward from -1
        QTest::addColumn<bool>("removeLast"); // the last entry removed before the step
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("expected");
        // The expected values fit an index that is first brought into the list's range: -1 counts
        // as 0, so a step forward lands on 1, and a step back stays at 0 or wraps to 2.
        QTest::newRow("none, next") << -1 << false << true << false << 1;
        QTest::newRow("none, previous") << -1 << false << false << false << 0;
        QTest::newRow("none, previous, wrap") << -1 << false << false << true << 2;
        QTest::newRow("middle, next") << 1 << false << true << false << 2;
        QTest::newRow("last, next") << 2 << false << true << false << 2;
        QTest::newRow("last, next, wrap") << 2 << false << true << true << 0;
        QTest::newRow("last, previous") << 2 << false << false << false << 1;
        // With two entries left, the old index 2 counts as the last one, 1. A step back therefore
        // gives 0, and a wrapping step forward gives 0 too.
        QTest::newRow("past the end after a removal, previous") << 2 << true << false << false << 0;
        QTest::newRow("past the end after a removal, next, wrap") << 2 << true << true << true << 0;
    }

    void resultStepping()
    {
        QFETCH(int, start);
        QFETCH(bool, removeLast);
        QFETCH(bool, next);
        QFETCH(bool, wrap);
        QFETCH(int, expected);
        SearchResult result(nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            result.addResultEntry(entryOf(QString::number(i), {{0, 1, {}}}, nullptr));
        // A start of -1 makes no step and leaves the list without a current entry. The first step
        // goes from -1 to 1 and the second to 2, so 0 cannot serve as a start value; the check
        // below would fail.
        for (int i = 0; i < start; ++i)
            result.moveToNext(false);
        QCOMPARE(result.currentIndex(), start);
        if (removeLast)
            result.removeResultEntry(2); // the index is not adjusted
        next ? result.moveToNext(wrap) : result.moveToPrevious(wrap);
        QCOMPARE(result.currentIndex(), expected);
    }

    void resultRemoval()
    {
        SearchResult result(nullptr, nullptr);
        QList<QPointer<SearchResultEntry>> entries;
        for (int i = 0; i < 3; ++i) {
            entries.append(entryOf(QString::number(i), {{0, 1, {}}}, nullptr));
            result.addResultEntry(entries.last());
            // Adding an entry makes the result its parent, which moves ownership away from the
            // test.
            QCOMPARE(entries.last()->parent(), &result);
        }
        // Indexes just outside 0 to 2 have to be ignored, leaving all three entries in place.
        result.removeResultEntry(3);
        result.removeResultEntry(-1);
        QCOMPARE(result.entries().size(), 3);
        // The higher index goes first. Removing 0 first would shift the others down and leave
        // nothing at index 2.
        result.removeResultEntry(2);
        result.removeResultEntry(0);
        QCOMPARE(result.entries().size(), 1);
        QCOMPARE(result.entries().first()->text(), QStringLiteral("1"));
        // A QPointer turns null once its object is destroyed. No event loop runs in between, so
        // the entries have to be deleted at once and not through deleteLater.
        QVERIFY(!entries.at(0) && !entries.at(2)); // deleted with their removal
    }
};

} // namespace SearchQueryTests

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it; Qt Test finds the slots through that code.
QUAVERO_TEST_GUILESS_MAIN(SearchQueryTests::TestSearchQuery)
#include "tst_searchquery.moc"
