#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <array>
#include <initializer_list>

// A date and time of which only some parts may be known, as tags store them: year, month, day,
// hour, minute, second and millisecond, each -1 when absent. Parsed and formatted by position
// patterns such as "yyyy-MM-ddThh:mm:ss:zzz". A value type, registered with Qt's meta types under
// the name "PartialDateTime" with its comparison operators, so that QVariant compares two of them.
class PartialDateTime
{
public:
    PartialDateTime() = default;
    // Each part is read at the position of its pattern in the format ("yyyy" year, "MM" month,
    // "dd" day, "hh" hour, "mm" minute, "ss" second, "zzz" millisecond); nothing is checked.
    PartialDateTime(const QString &text, const QString &format);

    void initialize(int year, int month, int day, int hour, int minute, int second, int millisecond);

    int year() const { return _parts[Year]; }
    int month() const { return _parts[Month]; }
    int day() const { return _parts[Day]; }
    int hour() const { return _parts[Hour]; }
    int minute() const { return _parts[Minute]; }
    int second() const { return _parts[Second]; }
    int millisecond() const { return _parts[Millisecond]; }

    // At least one part present, and every present part in its range.
    bool isValid() const;

    // Each returns whether the value was accepted; a rejected value changes nothing. Year and
    // month lower a day that the new month no longer has.
    bool setYear(int year);
    bool setMonth(int month);
    bool setDay(int day);
    bool setHour(int hour);
    bool setMinute(int minute);
    bool setSecond(int second);

    // The format with the present parts filled in, cut after the last part before the first
    // absent one.
    QString toString(QString format) const;

    // The first and the last millisecond the value covers, in local time; invalid without a year.
    QDateTime beginDateTime() const;
    QDateTime endDateTime() const;
    // The distance between the ranges the two values cover: 0 when they nest, negative when the
    // other lies before.
    qint64 daysTo(const PartialDateTime &other) const;
    qint64 msecsTo(const PartialDateTime &other) const;

    bool operator==(const PartialDateTime &other) const;
    bool operator!=(const PartialDateTime &other) const { return !(*this == other); }
    // Part by part; an absent part sorts after every present one.
    bool operator<(const PartialDateTime &other) const;

    // Whether this value is the other cut short: equal up to its first absent part, which the
    // other has.
    bool isTruncationOf(const PartialDateTime &other) const;
    // Takes the other's present parts where this value lacks them, or all of them with overwrite.
    void combine(const PartialDateTime &other, bool overwrite);

    // Registers the meta type and its comparators; done at start-up, harmless to repeat.
    static void registerMetaType();

private:
    // The parts from the largest to the smallest, the order of patterns, comparison and truncation.
    enum Part { Year, Month, Day, Hour, Minute, Second, Millisecond, PartCount };

    template<typename Distance>
    qint64 distanceTo(const PartialDateTime &other, Distance distance) const;
    // Sets a part when the value lies in its range (the day: in 1 to 31).
    bool setInRange(Part part, int value);
    // Lowers a present day to the length of the month, where that month exists.
    void limitDay();

    std::array<int, PartCount> _parts = {-1, -1, -1, -1, -1, -1, -1};
};

Q_DECLARE_METATYPE(PartialDateTime)

// The parts of the value, hashed: equal values have equal hashes.
inline uint qHash(const PartialDateTime &value, uint seed = 0) noexcept
{
    for (const int part : {value.year(), value.month(), value.day(), value.hour(), value.minute(), value.second(),
                           value.millisecond()})
        seed = ::qHash(part, seed);
    return seed;
}
