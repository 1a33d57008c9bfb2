/*
 * Tests a date-time value whose parts may each be absent, written as -1, together with helpers for
 * month lengths and the current local time. Most checks are data driven: a slot ending in _data
 * fills a table, and the slot of the same name runs once per row. Values come from numbers through
 * parts() or from text through tagDate(), and describe() turns results into text for comparing.
 * Two tests change TZ for the whole process and put it back before they compare, so they must not
 * share the process with other running threads that use local time.
 */
#include "support/TestMain.h"

#include "coreutil/DateTimeUtil.h"
#include "coreutil/PartialDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTime>

#include <ctime>

namespace PartialDateTimeTests {

namespace {

// A colon, not the ISO dot, stands before the milliseconds, so a full value reads
// "2021-05-17T10:11:12:345".
const QString tagFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

// Arguments left out stay -1, the mark of an absent part, so parts(2021, 5) is a year and a month
// with nothing below. An explicit -1 makes a gap, as in parts(-1, 5, 17). Nothing is checked here,
// which lets the validity rows pass on month 13 or hour 24.
PartialDateTime parts(int year, int month = -1, int day = -1, int hour = -1, int minute = -1, int second = -1,
                      int millisecond = -1)
{
    PartialDateTime value;
    value.initialize(year, month, day, hour, minute, second, millisecond);
    return value;
}

PartialDateTime tagDate(const QString &text)
{
    return PartialDateTime(text, tagFormat);
}

// Shows absent parts as -1 instead of going through toString(), which cuts its output at the first
// absent part. Values with gaps or impossible parts can therefore still be told apart.
QString describe(const PartialDateTime &v)
{
    return QStringLiteral("(%1, %2, %3, %4, %5, %6, %7)")
        .arg(v.year())
        .arg(v.month())
        .arg(v.day())
        .arg(v.hour())
        .arg(v.minute())
        .arg(v.second())
        .arg(v.millisecond());
}

// An empty array means no TZ variable, which is how qgetenv() reports an unset one, so the saved
// value can be passed straight back. Setting TZ to an empty text instead would select UTC in glibc
// rather than the system's zone.
void setTimeZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // The C library may keep the rules of the previous zone until it is told to read TZ again.
    tzset();
}

} // namespace

class TestPartialDateTime : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year only") << "2021" << tagFormat << "(2021, -1, -1, -1, -1, -1, -1)";
        QTest::newRow("year and month") << "2021-05" << tagFormat << "(2021, 5, -1, -1, -1, -1, -1)";
        QTest::newRow("full") << "2021-05-17T10:11:12:345" << tagFormat << "(2021, 5, 17, 10, 11, 12, 345)";
        // One character that is no digit drops the whole part; the leading "20" is not taken as a
        // year.
        QTest::newRow("not a number") << "20x1" << "yyyy" << "(-1, -1, -1, -1, -1, -1, -1)";
        // The text ends after one of the two month digits, so the month stays absent rather than
        // becoming 0.
        QTest::newRow("cut inside a part") << "2021-0" << tagFormat << "(2021, -1, -1, -1, -1, -1, -1)";
        // Parsing takes month 13 and day 45 as they stand; rejecting them is left to isValid().
        QTest::newRow("unchecked values") << "2021-13-45" << tagFormat << "(2021, 13, 45, -1, -1, -1, -1)";
        QTest::newRow("time format") << "10:11" << "hh:mm:ss" << "(-1, -1, -1, 10, 11, -1, -1)";
        // Each part is found by the place of its pattern in the format, so the year may come last.
        QTest::newRow("other order") << "17.05.2021" << "dd.MM.yyyy" << "(2021, 5, 17, -1, -1, -1, -1)";
        // The first yyyy gives the year 2021; the 1999 under the second one is ignored.
        QTest::newRow("pattern twice") << "2021 1999" << "yyyy yyyy" << "(2021, -1, -1, -1, -1, -1, -1)";
        QTest::newRow("empty") << "" << tagFormat << "(-1, -1, -1, -1, -1, -1, -1)";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(describe(PartialDateTime(text, format)), expected);
    }

    // An unknown part, -1, gives the largest count that could still be right: 31 without a month,
    // 29 for February without a year. A month or year outside its range gives 0.
    void maxDaysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("no month") << 2021 << -1 << 31;
        QTest::newRow("february without year") << -1 << 2 << 29;
        QTest::newRow("february 2021") << 2021 << 2 << 28;
        QTest::newRow("february 2020") << 2020 << 2 << 29;
        // 1900 is divisible by 100 but not by 400, so it is no leap year.
        QTest::newRow("february 1900") << 1900 << 2 << 28;
        QTest::newRow("april") << 2021 << 4 << 30;
        QTest::newRow("month 13") << 2021 << 13 << 0;
        QTest::newRow("month 0") << 2021 << 0 << 0;
        QTest::newRow("year 0") << 0 << 5 << 0;
    }

    void maxDaysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DateTimeUtil::maxDaysInMonth(year, month), days);
    }

    // A present part is judged against the other parts that are present, and gaps are allowed.
    // Only a value without any part is invalid for being incomplete.
    void validity_data()
    {
        QTest::addColumn<PartialDateTime>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << PartialDateTime() << false;
        QTest::newRow("2021-02-29") << parts(2021, 2, 29) << false;
        QTest::newRow("2020-02-29") << parts(2020, 2, 29) << true;
        // Some years have a 29 February, so without a year the day stands. With 2021 given, as in
        // the first dated row, it does not.
        QTest::newRow("day 29 of february, no year") << parts(-1, 2, 29) << true;
        QTest::newRow("day 31 without month") << parts(2021, -1, 31) << true;
        QTest::newRow("day 32 without month") << parts(2021, -1, 32) << false;
        QTest::newRow("day 0") << parts(2021, 1, 0) << false;
        QTest::newRow("hour 24") << parts(2021, 1, 1, 24) << false;
        QTest::newRow("hour 23") << parts(2021, 1, 1, 23) << true;
        QTest::newRow("minute 60") << parts(-1, -1, -1, 1, 60) << false;
        QTest::newRow("second 59") << parts(-1, -1, -1, -1, -1, 59) << true;
        QTest::newRow("millisecond 1000") << parts(2021, 1, 1, 1, 1, 1, 1000) << false;
        QTest::newRow("month 13") << parts(2021, 13) << false;
        // -2 is used because -1 would only make the year absent and repeat the empty row.
        QTest::newRow("negative year") << parts(-2) << false;
        QTest::newRow("time without date") << parts(-1, -1, -1, 12, 30) << true;
    }

    void validity()
    {
        QFETCH(PartialDateTime, value);
        QFETCH(bool, valid);
        QCOMPARE(value.isValid(), valid);
    }

    // A setter either takes its value and returns true, or returns false and leaves everything as
    // it was. Changing the month or the year may also lower the day so that the date stays
    // possible.
    void setters()
    {
        PartialDateTime value = parts(2021, 1, 31);
        // 31 January turns into 28 February, since 2021 is no leap year; the change of month is
        // not refused because of the day.
        QVERIFY(value.setMonth(2));
        QCOMPARE(describe(value), describe(parts(2021, 2, 28)));

        value = parts(2020, 2, 29);
        QVERIFY(value.setYear(2021));
        QCOMPARE(value.day(), 28);

        value = parts(-1, -1, 31);
        // Without a year February may have 29 days, so 31 drops to 29. Setting 2023 afterwards
        // lowers it again, to 28.
        QVERIFY(value.setMonth(2));
        QCOMPARE(value.day(), 29);
        QVERIFY(value.setYear(2023));
        QCOMPARE(value.day(), 28);

        value = parts(2021, 4, 30);
        // April has 30 days. A day given directly is refused, not lowered, unlike a day that no
        // longer fits after a change of month.
        QVERIFY(!value.setDay(31));
        QCOMPARE(value.day(), 30);
        QVERIFY(!value.setDay(0));
        QVERIFY(value.setDay(1));

        value = parts(2021, 4, 30, 5, 6, 7);
        QVERIFY(!value.setHour(24));
        QCOMPARE(value.hour(), 5);
        QVERIFY(!value.setMinute(60));
        QVERIFY(!value.setSecond(-1));
        QVERIFY(!value.setMonth(13));
        // -1 means absent elsewhere, but the setter does not accept it as a way to clear the year.
        QVERIFY(!value.setYear(-1));
        // The whole value is compared, so a refused call that still touched some other part would
        // show up.
        QCOMPARE(describe(value), describe(parts(2021, 4, 30, 5, 6, 7)));
        QVERIFY(value.setHour(0) && value.setMinute(59) && value.setSecond(0));
        QCOMPARE(describe(value), describe(parts(2021, 4, 30, 0, 59, 0)));
    }

    // Output stops at the first pattern whose part is absent, and the separator before that
    // pattern goes too: a plain date gives "2021-05-17" without a trailing T.
    void format_data()
    {
        QTest::addColumn<PartialDateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full") << parts(2021, 5, 17, 10, 11, 12, 345) << tagFormat << "2021-05-17T10:11:12:345";
        QTest::newRow("date") << parts(2021, 5, 17) << tagFormat << "2021-05-17";
        QTest::newRow("year") << parts(2021) << tagFormat << "2021";
        QTest::newRow("no year") << parts(-1, 5, 17) << tagFormat << "";
        // The day is known, but the missing month before it ends the output, so day 5 is not
        // printed.
        QTest::newRow("gap") << parts(2021, -1, 5) << "yyyy-MM-dd" << "2021";
        QTest::newRow("padding") << parts(7, 1, 2, 3, 4, 5, 6) << tagFormat << "0007-01-02T03:04:05:006";
        // 12345 does not fit the four places of yyyy. The output ends there, at the very start,
        // and the month is lost with it.
        QTest::newRow("five-digit year") << parts(12345, 1) << "yyyy-MM" << "";
        QTest::newRow("time only") << parts(2021, 5, 17, 1, 2, 3, 4) << "hh:mm:ss:zzz" << "01:02:03:004";
        QTest::newRow("display") << parts(2021, 5, 17, 10, 11) << "yyyy-MM-dd hh:mm:ss:zzz" << "2021-05-17 10:11";
        // The order of the format decides, not the size of the unit: dd comes first and is absent,
        // so nothing is printed.
        QTest::newRow("other order") << parts(2021, 5) << "dd.MM.yyyy" << "";
        QTest::newRow("other order full") << parts(2021, 5, 17) << "dd.MM.yyyy" << "17.05.2021";
        // Only the first place of a pattern is filled; one left unfilled further on still cuts there.
        QTest::newRow("pattern twice") << parts(2021) << "yyyy/yyyy" << "2021";
        // The cut falls at dd, before the second MM is reached, so the bracket is dropped although
        // the month is known.
        QTest::newRow("pattern again after the gap") << parts(2021, 5) << "yyyy-MM-dd (MM)" << "2021-05";
        // U+0663 is a decimal digit outside ASCII. The cut at dd removes the space but must keep
        // this character, which belongs to the text before the separator.
        QTest::newRow("other digits count")
            << parts(2021, 5) << QString::fromUtf8("yyyy-MM\u0663 dd") << QString::fromUtf8("2021-05\u0663");
    }

    void format()
    {
        QFETCH(PartialDateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(value.toString(format), expected);
    }

    // This holds for values without gaps. A gap would cut the text, and the parts behind it could
    // not be read back.
    void formatAndParseAgree()
    {
        for (const PartialDateTime &value : {parts(2021), parts(2021, 5), parts(1999, 12, 31, 23, 59, 58, 7)})
            QCOMPARE(describe(tagDate(value.toString(tagFormat))), describe(value));
    }

    // Parts are compared from the year down and the first difference decides. An absent part sorts
    // after a present one, so 2021-05-17 comes before 2021-05. In a truncation that first
    // difference is a part absent in a and present in b, which is why equal values are no
    // truncation of each other.
    void order_data()
    {
        QTest::addColumn<PartialDateTime>("a");
        QTest::addColumn<PartialDateTime>("b");
        QTest::addColumn<bool>("less");
        QTest::addColumn<bool>("truncation");
        QTest::newRow("2020 < 2021-05") << parts(2020) << parts(2021, 5) << true << false;
        QTest::newRow("2021-05-17 < 2021-05") << parts(2021, 5, 17) << parts(2021, 5) << true << false;
        QTest::newRow("2021-05 vs 2021-05-17") << parts(2021, 5) << parts(2021, 5, 17) << false << true;
        QTest::newRow("2021-05 vs 2021-05") << parts(2021, 5) << parts(2021, 5) << false << false;
        QTest::newRow("2021-05 vs 2021-05-17T10") << parts(2021, 5) << parts(2021, 5, 17, 10) << false << true;
        QTest::newRow("2021-05 vs 2021-06-01") << parts(2021, 5) << parts(2021, 6, 1) << true << false;
        // The years differ first, absent against 2021, and that settles both results; month 5
        // behind the gap does not count.
        QTest::newRow("no year vs 2021") << parts(-1, 5) << parts(2021) << false << true;
        QTest::newRow("2021 vs no year") << parts(2021) << parts(-1, 5) << true << false;
        QTest::newRow("full vs full") << parts(2021, 1, 1, 1, 1, 1, 1) << parts(2021, 1, 1, 1, 1, 1, 2) << true << false;
    }

    void order()
    {
        QFETCH(PartialDateTime, a);
        QFETCH(PartialDateTime, b);
        QFETCH(bool, less);
        QFETCH(bool, truncation);
        QCOMPARE(a < b, less);
        QCOMPARE(a.isTruncationOf(b), truncation);
        // Equality has to cover all seven parts, which describe() lists.
        QCOMPARE(a == b, describe(a) == describe(b));
        // QVariant compares through the registered operators.
        QCOMPARE(QVariant::fromValue(a) == QVariant::fromValue(b), a == b);
        int order = 0;
        // compare() returns false when no comparison is registered for the type, and otherwise
        // writes a negative, zero or positive number. The sign has to agree with operator<.
        QVERIFY(QMetaType::compare(&a, &b, qMetaTypeId<PartialDateTime>(), &order));
        QCOMPARE(order < 0, less);
    }

    // The id found by name must be the one the template gives, or code that looks the type up by
    // text would miss it. The two variants for 2021-05 hold separate objects, so they are equal
    // only if contents are compared.
    void metaType()
    {
        QCOMPARE(QMetaType::type("PartialDateTime"), qMetaTypeId<PartialDateTime>());
        const QVariant v = QVariant::fromValue(parts(2021, 5));
        QCOMPARE(QString::fromLatin1(v.typeName()), QStringLiteral("PartialDateTime"));
        QCOMPARE(v, QVariant::fromValue(parts(2021, 5)));
        QVERIFY(v != QVariant::fromValue(parts(2021, 6)));
    }

    // Absent parts take their lowest value at the beginning and their highest at the end, both
    // inclusive: 2020-02 ends on day 29 at 23:59:59.999. Without a year there is no range, and
    // both ends are invalid.
    void range()
    {
        QCOMPARE(parts(2021).beginDateTime(), QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(parts(2021).endDateTime(), QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime));
        QCOMPARE(parts(2020, 2).endDateTime(), QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime));
        QCOMPARE(parts(2021, 5, 17, 10).beginDateTime(), QDateTime(QDate(2021, 5, 17), QTime(10, 0), Qt::LocalTime));
        QVERIFY(!parts(-1, 5).beginDateTime().isValid());
        QVERIFY(!parts(-1, 5).endDateTime().isValid());
    }

    // Distances against Python's own calendar and time zone arithmetic: the test states where each
    // covered range ends, the oracle measures between those local times.
    void distance_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Going forward, the distance runs from the end of a to the beginning of b; going back,
        // from the beginning of a to the end of b. So 2020 to 2021 is one day and 1 ms. Empty from
        // and to stand for a distance of 0.
        const auto row = [](const char *zone, const char *a, const char *b, const char *from, const char *to) {
            QTest::addRow("%s: %s to %s", zone, a, b)
                << QByteArray(zone) << QString::fromLatin1(a) << QString::fromLatin1(b) << QString::fromLatin1(from)
                << QString::fromLatin1(to);
        };
        for (const char *zone : {"UTC", "Europe/Berlin"}) {
            row(zone, "2020", "2021", "2020-12-31T23:59:59.999", "2021-01-01T00:00:00.000");
            row(zone, "2021", "2020", "2021-01-01T00:00:00.000", "2020-12-31T23:59:59.999");
            row(zone, "2021-03", "2021-05-10", "2021-03-31T23:59:59.999", "2021-05-10T00:00:00.000");
            // The day lies inside the month, so the ranges overlap and there is nothing to
            // measure.
            row(zone, "2021-05", "2021-05-17", "", "");
            row(zone, "2021-05-17", "2021-05-17", "", "");
            row(zone, "2021-05-17T10:00", "2021-05-17T10:01", "2021-05-17T10:00:59.999", "2021-05-17T10:01:00.000");
            row(zone, "2021-05-17T10:01", "2021-05-17T10:00", "2021-05-17T10:01:00.000", "2021-05-17T10:00:59.999");
            // Across the change to and from daylight saving time in Berlin.
            row(zone, "2021-03-27", "2021-03-29", "2021-03-27T23:59:59.999", "2021-03-29T00:00:00.000");
            // In UTC this is 86400001 ms. Berlin gains an hour on 31 October, which makes it
            // 90000001 ms, while the day count is 2 in both zones.
            row(zone, "2021-10-30", "2021-11", "2021-10-30T23:59:59.999", "2021-11-01T00:00:00.000");
            row(zone, "2021-11", "2021-10-30T12", "2021-11-01T00:00:00.000", "2021-10-30T12:59:59.999");
            // The four spaces fill the places of yyyy, so month and day are read but the year is
            // absent. Without a range on one side the distance is 0.
            row(zone, "    -05-17", "2021", "", "");
        }
    }

    void distance()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, from);
        QFETCH(QString, to);

        qint64 expectedDays = 0;
        qint64 expectedMsecs = 0;
        if (!from.isEmpty()) {
            QProcess python;
            // The script converts both times to UTC before subtracting, because Python ignores
            // clock changes between two times that share a zone object. A negative difference has
            // negative days and positive seconds, and the sum still comes out right: -1 ms is
            // -86400000 + 86399000 + 999.
            python.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from datetime import datetime, timezone
from zoneinfo import ZoneInfo
zone = ZoneInfo(sys.argv[1])
a, b = (datetime.fromisoformat(t).replace(tzinfo=zone) for t in sys.argv[2:4])
d = b.astimezone(timezone.utc) - a.astimezone(timezone.utc)
print((b.date() - a.date()).days, d.days * 86400000 + d.seconds * 1000 + d.microseconds // 1000)
)"),
                          QString::fromLatin1(zone), from, to});
            QVERIFY(python.waitForFinished());
            const QStringList answer = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char(' '));
            // If the script fails it prints no result; splitting the empty output gives a single
            // element, and the test stops here instead of comparing zeros.
            QCOMPARE(answer.size(), 2);
            expectedDays = answer.at(0).toLongLong();
            expectedMsecs = answer.at(1).trimmed().toLongLong();
        }

        // Results are kept in variables and the zone is put back before the comparisons, since a
        // failing QCOMPARE returns at once and would leave the test zone set for later tests.
        const QByteArray oldZone = qgetenv("TZ");
        setTimeZone(zone);
        const qint64 days = tagDate(a).daysTo(tagDate(b));
        const qint64 msecs = tagDate(a).msecsTo(tagDate(b));
        setTimeZone(oldZone);
        QCOMPARE(days, expectedDays);
        QCOMPARE(msecs, expectedMsecs);
    }

    // The stamp of a save is local time as Qt gives it, in a zone far from UTC too.
    void currentLocalDateTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Auckland") << QByteArray("Pacific/Auckland");
        // Newfoundland lies a half hour off the whole-hour zones, so an offset handled in whole
        // hours would fail here.
        QTest::newRow("St. John's") << QByteArray("America/St_Johns");
    }

    void currentLocalDateTime()
    {
        QFETCH(QByteArray, zone);
        const QByteArray oldZone = qgetenv("TZ");
        setTimeZone(zone);
        // The clock cannot be fixed, so Qt's own time is read before and after the call, and the
        // result has to lie between the two.
        const QDateTime before = QDateTime::currentDateTime();
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
        DateTimeUtil::currentLocalDateTime(&year, &month, &day, &hour, &minute, &second, &millisecond);
        const QDateTime after = QDateTime::currentDateTime();
        // Built while the test zone is still set, because the constructor takes the parts as local
        // time.
        const QDateTime now(QDate(year, month, day), QTime(hour, minute, second, millisecond));
        setTimeZone(oldZone);
        QVERIFY(now.isValid());
        QVERIFY2(before <= now && now <= after, qPrintable(now.toString(Qt::ISODateWithMs)));
    }

    void distanceExamples()
    {
        QCOMPARE(parts(2020).daysTo(parts(2021)), qint64(1));
        QCOMPARE(parts(2021).daysTo(parts(2020)), qint64(-1));
        // From 31 March, the last day covered by the month, to 10 May: 30 days of April and 10 of
        // May.
        QCOMPARE(parts(2021, 3).daysTo(parts(2021, 5, 10)), qint64(40));
        QCOMPARE(parts(2021, 5).daysTo(parts(2021, 5, 17)), qint64(0));
        // 10:00 covers the minute up to 10:00:59.999, so 10:01 begins 1 ms later.
        QCOMPARE(parts(2021, 5, 17, 10, 0).msecsTo(parts(2021, 5, 17, 10, 1)), qint64(1));
        QCOMPARE(parts(2021, 5, 17, 10, 1).msecsTo(parts(2021, 5, 17, 10, 0)), qint64(-1));
    }

    // Without overwrite, parts of the other value only fill gaps; with it, they also replace
    // present ones.
    void combine_data()
    {
        QTest::addColumn<PartialDateTime>("value");
        QTest::addColumn<PartialDateTime>("other");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<PartialDateTime>("expected");
        QTest::newRow("fill") << parts(2021) << parts(2020, 5) << false << parts(2021, 5);
        QTest::newRow("overwrite") << parts(2021) << parts(2020, 5) << true << parts(2020, 5);
        // The other value has just a month: 5 becomes 6, while its absent year and day leave 2021
        // and 17 in place.
        QTest::newRow("absent parts never clear") << parts(2021, 5, 17) << parts(-1, 6) << true << parts(2021, 6, 17);
        QTest::newRow("time onto date") << parts(2021, 5, 17) << parts(-1, -1, -1, 10, 11) << false
                                        << parts(2021, 5, 17, 10, 11);
    }

    void combine()
    {
        QFETCH(PartialDateTime, value);
        QFETCH(PartialDateTime, other);
        QFETCH(bool, overwrite);
        QFETCH(PartialDateTime, expected);
        value.combine(other, overwrite);
        QCOMPARE(describe(value), describe(expected));
    }
};

} // namespace PartialDateTimeTests

QUAVERO_TEST_GUILESS_MAIN(PartialDateTimeTests::TestPartialDateTime)
#include "tst_partialdatetime.moc"
