// Boolean, integer, floating-point and date items: taking values, showing them, comparing them.
#include "support/TestMain.h"

#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "tagutil/BooleanTagItem.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/FloatingPointTagItem.h"
#include "tagutil/IntegerTagItem.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>
#include <memory>

namespace ScalarTagItemsTests {

namespace {

// Parts that are left out stay -1, which means absent, and only trailing ones can be left out: an
// hour alone is date(-1, -1, -1, 10). Nothing is checked here, so date(2001, 2, 31) and a month of
// -5 reach the items as they are.
PartialDateTime date(int year, int month = -1, int day = -1, int hour = -1, int minute = -1, int second = -1,
                     int millisecond = -1)
{
    PartialDateTime value;
    value.initialize(year, month, day, hour, minute, second, millisecond);
    return value;
}

// The text stops before the first absent part, so date(1980, 1) reads "1980-01" and a date without
// a year reads "". An empty result therefore does not tell a lone time from no date at all;
// dateSetValueOfTimeLeavesDateAbsent compares the parts themselves for that.
QString machineText(const PartialDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz"));
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data at its end. The
// setValue tests all begin with a known value in the item and expect that value again after a
// refusal, so a refused value must leave the item untouched and not merely return false.
class TestScalarTagItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the other slots, and the table is static, so both
        // entries hold for the whole run. They are in lower case, while booleanText expects "Yes"
        // and "No" with a capital.
        UiString::_translations.insert(0x746995fb, UiString::fromText(QStringLiteral("yes")));
        UiString::_translations.insert(0xdf6b1d6e, UiString::fromText(QStringLiteral("no")));
    }

    // In accepted rows the initial value is the opposite of the result, so a setValue that returns
    // true without storing anything fails. In refused rows the two are equal.
    void booleanSetValue_data()
    {
        QTest::addColumn<bool>("initial");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("result");
        QTest::newRow("bool true") << false << QVariant(true) << true << true;
        QTest::newRow("bool false") << true << QVariant(false) << true << false;
        // Spaces around the word and its case do not matter: "  On " is read as on, as " 0" below
        // is read as off.
        QTest::newRow("On between spaces") << false << QVariant(QStringLiteral("  On ")) << true << true;
        QTest::newRow("YES") << false << QVariant(QStringLiteral("YES")) << true << true;
        QTest::newRow("text 1") << false << QVariant(QStringLiteral("1")) << true << true;
        QTest::newRow("true") << false << QVariant(QStringLiteral("true")) << true << true;
        QTest::newRow("Off") << true << QVariant(QStringLiteral("Off")) << true << false;
        QTest::newRow("no") << true << QVariant(QStringLiteral("no")) << true << false;
        QTest::newRow("text 0") << true << QVariant(QStringLiteral(" 0")) << true << false;
        QTest::newRow("FALSE") << true << QVariant(QStringLiteral("FALSE")) << true << false;
        QTest::newRow("enabled") << true << QVariant(QStringLiteral("enabled")) << false << true;
        // Empty text is no answer and is refused; reading it as false would turn the item off.
        QTest::newRow("empty text") << true << QVariant(QString()) << false << true;
        // Numbers are refused although the texts "1" and "0" are taken. The initial value is again
        // the opposite of what the number would mean, so a conversion through QVariant::toBool
        // would show in the result as well as in the return value.
        QTest::newRow("integer 1") << false << QVariant(1) << false << false;
        QTest::newRow("integer 0") << true << QVariant(0) << false << true;
        QTest::newRow("double") << false << QVariant(1.0) << false << false;
        QTest::newRow("invalid") << true << QVariant() << false << true;
    }

    void booleanSetValue()
    {
        QFETCH(bool, initial);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(bool, result);
        PartOfCompilationTagItem item(initial);
        QCOMPARE(item.setValue(value), accepted);
        QCOMPARE(item.boolValue(), result);
        QCOMPARE(item.value(), QVariant(result));
    }

    // An empty format asks for the text shown to the user, dataFormat for "1" or "0", which are
    // also texts that booleanSetValue expects setValue to take.
    void booleanText_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("display true") << true << QString() << "Yes";
        QTest::newRow("display false") << false << QString() << "No";
        QTest::newRow("data true") << true << QString(TagItem::dataFormat) << "1";
        QTest::newRow("data false") << false << QString(TagItem::dataFormat) << "0";
        // A date pattern means nothing to a boolean, so the item falls back to the display text
        // instead of failing or returning the pattern.
        QTest::newRow("other format") << true << QStringLiteral("yyyy") << "Yes";
    }

    void booleanText()
    {
        QFETCH(bool, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        const IsPodcastTagItem item(value);
        QCOMPARE(item.toString(format), text);
        // This runs for false too: false is a value, and an item that holds it must not count as
        // empty.
        QVERIFY(!item.isEmpty());
        QVERIFY(item.hasStringRepresentation());
    }

    void booleanEquality()
    {
        const ExplicitContentTagItem yes(true);
        const ExplicitContentTagItem alsoYes(true);
        const ExplicitContentTagItem no(false);
        // Holds the same true as the first item, so only the difference in type can make isEqual
        // return false.
        const GaplessPlaybackTagItem otherType(true);
        QVERIFY(yes.isEqual(&alsoYes));
        QVERIFY(!yes.isEqual(&no));
        QVERIFY(!yes.isEqual(&otherType));
        // Equal values are not truncations of each other; a truncation has to hold less than the
        // other item.
        QVERIFY(!yes.isTruncationOf(&alsoYes));
        std::unique_ptr<TagItem> copy(yes.clone(nullptr));
        // The copy must have the concrete class and not just the value, since isEqual tells types
        // apart. The unique_ptr owns it, as clone was given nullptr.
        QVERIFY(dynamic_cast<ExplicitContentTagItem *>(copy.get()));
        QVERIFY(copy->isEqual(&yes));
    }

    // 99 is the value the item starts with, and no accepted row yields it, so a result of 99 means
    // that nothing was stored.
    void integerSetValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("result");
        QTest::newRow("text 12") << QVariant(QStringLiteral("12")) << true << 12;
        QTest::newRow("int 0") << QVariant(0) << true << 0;
        QTest::newRow("text -3") << QVariant(QStringLiteral("-3")) << false << 99;
        QTest::newRow("int -3") << QVariant(-3) << false << 99;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << false << 99;
        // QString::toInt returns 0 for empty text and reports the failure only through its ok
        // flag. Without a look at that flag this row would store 0, which is a valid value in the
        // row "int 0".
        QTest::newRow("empty text") << QVariant(QString()) << false << 99;
        QTest::newRow("pair text") << QVariant(QStringLiteral("3/12")) << false << 99;
        // 1 << 40 is 1099511627776, and its low 32 bits are all zero: a plain cast to int would
        // quietly store 0.
        QTest::newRow("beyond int") << QVariant(qlonglong(1) << 40) << false << 99;
        // A NaN has no integer value, and converting one to int is undefined in C++, so it has to
        // be refused before any cast.
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << 99;
        // A date gives its year and the month is dropped: 2001-05 becomes 2001. In the next row
        // the year is absent, and its -1 must not be taken for a number.
        QTest::newRow("date with year") << QVariant::fromValue(date(2001, 5)) << true << 2001;
        QTest::newRow("date without year") << QVariant::fromValue(date(-1, 5)) << false << 99;
        QTest::newRow("invalid") << QVariant() << false << 99;
    }

    void integerSetValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, result);
        BpmTagItem item(99);
        QCOMPARE(item.setValue(value), accepted);
        QCOMPARE(item.intValue(), result);
        QCOMPARE(item.value(), QVariant(result));
    }

    void integerText()
    {
        const TrackNumberTagItem item(42);
        QCOMPARE(item.toString(QString()), QStringLiteral("42"));
        QCOMPARE(item.toString(TagItem::dataFormat), QStringLiteral("42"));
        // A format that is a number sets the decimals of a floating-point item, but an integer
        // item ignores it: "3" neither pads 42 nor adds decimals.
        QCOMPARE(item.toString(QStringLiteral("3")), QStringLiteral("42"));
        QVERIFY(!TrackNumberTagItem(0).isEmpty());
        QVERIFY(item.isEqual(std::unique_ptr<TagItem>(item.clone(nullptr)).get()));
        // The number is the same, so the type alone makes the items unequal.
        QVERIFY(!item.isEqual(std::unique_ptr<TagItem>(new TrackCountTagItem(42)).get()));
        // Small numbers have shared texts, the others are made each time.
        for (const int number : {0, 9, 255, 256, 1000, std::numeric_limits<int>::max(), -5}) {
            TrackNumberTagItem numbered(0);
            // setIntValue stores -5 as given, whereas the rows of integerSetValue expect setValue
            // to refuse negative numbers. The text must match QString::number whether it is shared
            // or newly made.
            numbered.setIntValue(number);
            QCOMPARE(numbered.toString(QString()), QString::number(number));
        }
    }

    // The range is 0 to 1 with both ends included, and an integer 1 is as good as a double.
    // Refused rows keep the 0.25 the item starts with.
    void ratingSetValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("result");
        QTest::newRow("half as text") << QVariant(QStringLiteral("0.5")) << true << 0.5;
        QTest::newRow("zero") << QVariant(0.0) << true << 0.0;
        QTest::newRow("one") << QVariant(1) << true << 1.0;
        // Out of range and unreadable ratings are refused rather than stored as 0 or 1.
        QTest::newRow("1.7") << QVariant(1.7) << false << 0.25;
        QTest::newRow("-0.2") << QVariant(-0.2) << false << 0.25;
        QTest::newRow("nan text") << QVariant(QStringLiteral("nan")) << false << 0.25;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << false << 0.25;
        QTest::newRow("invalid") << QVariant() << false << 0.25;
    }

    void ratingSetValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(double, result);
        RatingTagItem item(0.25);
        QCOMPARE(item.setValue(value), accepted);
        // QCOMPARE allows doubles a small relative difference, which shrinks to nothing at zero:
        // in the row "zero" only an exact 0 passes.
        QCOMPARE(item.doubleValue(), result);
    }

    // Only setValue checks the range. A constructor given 5.0 keeps it, although ratingSetValue
    // expects even 1.7 to be refused.
    void ratingConstructorKeepsValue()
    {
        const RatingTagItem item(5.0);
        QCOMPARE(item.doubleValue(), 5.0);
        QCOMPARE(item.value(), QVariant(5.0));
    }

    // The format is the number of decimals. Without a usable number the text has two decimals, and
    // dataFormat gives six.
    void floatingPointText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("display") << 0.8 << QString() << "0.80";
        QTest::newRow("data") << 0.8 << QString(TagItem::dataFormat) << "0.800000";
        QTest::newRow("one decimal") << 0.8 << QStringLiteral("1") << "0.8";
        // Zero counts as no usable number: taken literally, 0.8 without decimals would round to
        // "1".
        QTest::newRow("zero decimals") << 0.8 << QStringLiteral("0") << "0.80";
        QTest::newRow("no number") << 0.8 << QStringLiteral("x") << "0.80";
        // The last decimal is rounded, not cut off, which would give "0.1234".
        QTest::newRow("four decimals") << 0.12345 << QStringLiteral("4") << "0.1235";
    }

    void floatingPointText()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(RatingTagItem(value).toString(format), text);
    }

    void floatingPointEquality()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(RatingTagItem(0.5).isEqual(std::unique_ptr<TagItem>(new RatingTagItem(0.5)).get()));
        QVERIFY(!RatingTagItem(0.5).isEqual(std::unique_ptr<TagItem>(new RatingTagItem(0.6)).get()));
        const RatingTagItem notANumber(nan);
        // NaN differs from itself, and isEqual must keep to that even when both sides are the same
        // object, so a shortcut on equal pointers would break this.
        QVERIFY(!notANumber.isEqual(&notANumber));
        QVERIFY(!notANumber.isEmpty());
    }

    void dateSetValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");
        // A PartialDateTime is stored without a calendar check, so February 31 is kept. The same
        // kind of date as text is refused, as the row "February 30" shows.
        QTest::newRow("partial date as it is") << QVariant::fromValue(date(2001, 2, 31)) << true << "2001-02-31";
        QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2001, 5, 3), QTime(10, 20, 30, 123))) << true
                                   << "2001-05-03T10:20:30:123";
        QTest::newRow("QDate") << QVariant(QDate(2001, 5, 3)) << true << "2001-05-03";
        // A time replaces the whole value, including the 1980-01 the item held, and the text is
        // empty because the year is now absent.
        QTest::newRow("QTime") << QVariant(QTime(10, 20, 30, 5)) << true << "";
        QTest::newRow("integer year") << QVariant(1999) << true << "1999";
        QTest::newRow("negative year") << QVariant(-1999) << false << "1980-01";
        QTest::newRow("year text") << QVariant(QStringLiteral("2001")) << true << "2001";
        QTest::newRow("full text") << QVariant(QStringLiteral("2001-05-03T10:20:30:123")) << true
                                   << "2001-05-03T10:20:30:123";
        QTest::newRow("blank separator") << QVariant(QStringLiteral("2001-05-03 10:20")) << true
                                         << "2001-05-03T10:20";
        QTest::newRow("slashes") << QVariant(QStringLiteral("2001/05/03")) << true << "2001-05-03";
        // The mark is dropped and the time is not shifted; the result says nothing of a zone.
        QTest::newRow("trailing zone mark") << QVariant(QStringLiteral("2001-05-03T10:20:30Z")) << true
                                            << "2001-05-03T10:20:30";
        QTest::newRow("month 13") << QVariant(QStringLiteral("2001-13")) << false << "1980-01";
        QTest::newRow("February 30") << QVariant(QStringLiteral("2001-02-30")) << false << "1980-01";
        // Digits that the layout does not place would be lost: the text is refused instead.
        QTest::newRow("short month") << QVariant(QStringLiteral("2001-5-3")) << false << "1980-01";
        QTest::newRow("two-digit milliseconds") << QVariant(QStringLiteral("2001-05-03T10:20:30:12")) << false
                                                << "1980-01";
        // The day has digits but no month before it, so it cannot be placed. Storing only 2001
        // would lose it silently.
        QTest::newRow("day after a missing month") << QVariant(QStringLiteral("2001-xx-03")) << false << "1980-01";
        QTest::newRow("digit after a word") << QVariant(QStringLiteral("2001 take 2")) << false << "1980-01";
        QTest::newRow("seconds without milliseconds") << QVariant(QStringLiteral("2001-05-03T10:20:30")) << true
                                                      << "2001-05-03T10:20:30";
        QTest::newRow("words") << QVariant(QStringLiteral("yesterday")) << false << "1980-01";
        QTest::newRow("empty text") << QVariant(QString()) << false << "1980-01";
        QTest::newRow("double year") << QVariant(2001.0) << true << "2001";
    }

    void dateSetValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        // The month in the starting value matters: a setValue that replaced only the year would
        // turn 1999 into "1999-01" instead of the expected "1999".
        ReleaseDateTagItem item(date(1980, 1));
        QCOMPARE(item.setValue(value), accepted);
        QCOMPARE(machineText(item.dateTime()), result);
    }

    void dateSetValueOfTimeLeavesDateAbsent()
    {
        RecordingDateTagItem item;
        QVERIFY(item.setValue(QVariant(QTime(10, 20, 30, 5))));
        QCOMPARE(item.dateTime(), date(-1, -1, -1, 10, 20, 30, 5));
        // Setting a date after a time must clear the time: the result is 2001-05-03 alone, not
        // that day at 10:20:30.
        QVERIFY(item.setValue(QVariant(QDate(2001, 5, 3))));
        QCOMPARE(item.dateTime(), date(2001, 5, 3));
    }

    // Display text puts a blank between date and time, data text a "T". Any other format is used
    // as a pattern of its own.
    void dateText_data()
    {
        QTest::addColumn<PartialDateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("year display") << date(2001) << QString() << "2001";
        QTest::newRow("year data") << date(2001) << QString(TagItem::dataFormat) << "2001";
        QTest::newRow("full display") << date(2001, 5, 3, 10, 20, 30, 123) << QString() << "2001-05-03 10:20:30:123";
        QTest::newRow("full data") << date(2001, 5, 3, 10, 20, 30, 123) << QString(TagItem::dataFormat)
                                   << "2001-05-03T10:20:30:123";
        QTest::newRow("own pattern") << date(2001, 5, 3) << QStringLiteral("dd.MM.yyyy") << "03.05.2001";
        QTest::newRow("empty") << PartialDateTime() << QString() << "";
        // Leading parts within their widths are written directly, any other value by its pattern.
        QTest::newRow("month display") << date(2001, 5) << QString() << "2001-05";
        QTest::newRow("seconds data") << date(2001, 5, 3, 10, 20, 30) << QString(TagItem::dataFormat)
                                      << "2001-05-03T10:20:30";
        QTest::newRow("padded data") << date(7, 1, 2, 3, 4, 5, 6) << QString(TagItem::dataFormat)
                                     << "0007-01-02T03:04:05:006";
        // The text ends at the gap: the day 3 is not written, since after "2001" it would be read
        // as a month.
        QTest::newRow("gap data") << date(2001, -1, 3) << QString(TagItem::dataFormat) << "2001";
        // 12345 does not fit the four digits of the year, and the data text comes out empty rather
        // than cut to a wrong year.
        QTest::newRow("five digit year") << date(12345, 5) << QString(TagItem::dataFormat) << "";
        // Only -1 means absent. Any other negative part is written with its sign, so -5 gives a
        // second dash.
        QTest::newRow("negative part") << date(2001, -5) << QString() << "2001--5";
    }

    void dateText()
    {
        QFETCH(PartialDateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(TaggingDateTagItem(value).toString(format), text);
    }

    void dateEmptiness()
    {
        QVERIFY(EncodingDateTagItem().isEmpty());
        // Any part that is present makes the item non-empty, even an hour without a year.
        QVERIFY(!EncodingDateTagItem(date(-1, -1, -1, 10)).isEmpty());
        const EncodingDateTagItem item(date(2001, 5, 3));
        QCOMPARE(item.value().value<PartialDateTime>(), date(2001, 5, 3));
        // The variant must carry the partial date itself under this type name; a QDate could not
        // hold a year without a month.
        QCOMPARE(QString(item.value().typeName()), QStringLiteral("PartialDateTime"));
    }

    // A date is a truncation when its parts match the start of the other date and the other goes
    // on further. 2001 is one of 2001-05-03, equal dates are not, and a date with no parts is one
    // of any year.
    void dateTruncation_data()
    {
        QTest::addColumn<PartialDateTime>("own");
        QTest::addColumn<PartialDateTime>("other");
        QTest::addColumn<bool>("truncation");
        QTest::newRow("year of full date") << date(2001) << date(2001, 5, 3) << true;
        QTest::newRow("month of other month") << date(2001, 5) << date(2001, 6, 1) << false;
        QTest::newRow("equal") << date(2001, 5) << date(2001, 5) << false;
        QTest::newRow("absent of year") << PartialDateTime() << date(2001) << true;
        QTest::newRow("longer of shorter") << date(2001, 5, 3) << date(2001) << false;
    }

    void dateTruncation()
    {
        QFETCH(PartialDateTime, own);
        QFETCH(PartialDateTime, other);
        QFETCH(bool, truncation);
        const OriginalReleaseDateTagItem ownItem(own);
        const OriginalReleaseDateTagItem otherItem(other);
        QCOMPARE(ownItem.isTruncationOf(&otherItem), truncation);
        // Only items of the same type are compared.
        const ReleaseDateTagItem otherType(other);
        QVERIFY(!ownItem.isTruncationOf(&otherType));
    }

    void dateEquality()
    {
        const ReleaseDateTagItem item(date(2001, 5, 3));
        QVERIFY(item.isEqual(std::unique_ptr<TagItem>(item.clone(nullptr)).get()));
        // Precision is part of the value: 2001-05 agrees with 2001-05-03 as far as it goes, yet
        // the two are not equal.
        QVERIFY(!item.isEqual(std::unique_ptr<TagItem>(new ReleaseDateTagItem(date(2001, 5))).get()));
        QVERIFY(!item.isEqual(std::unique_ptr<TagItem>(new RecordingDateTagItem(date(2001, 5, 3))).get()));
    }
};

} // namespace ScalarTagItemsTests

QUAVERO_TEST_GUILESS_MAIN(ScalarTagItemsTests::TestScalarTagItems)
#include "tst_scalartagitems.moc"
