#include "coreutil/PartialDateTime.h"

#include "coreutil/DateTimeUtil.h"
#include "coreutil/StringIterator.h"

#include <QTime>

namespace {

// The pattern of each part, in the order of the parts.
const std::array<QLatin1String, 7> &patterns()
{
    static const std::array<QLatin1String, 7> list = {
        QLatin1String("yyyy"), QLatin1String("MM"), QLatin1String("dd"), QLatin1String("hh"),
        QLatin1String("mm"),   QLatin1String("ss"), QLatin1String("zzz"),
    };
    return list;
}

// The lowest and highest value of each part except the day, whose end depends on the month.
constexpr int lowest[] = {0, 1, 1, 0, 0, 0, 0};
constexpr int highest[] = {INT_MAX, 12, 31, 23, 59, 59, 999};

// The first position of each part's pattern in format, -1 where it does not occur: what
// QString::indexOf finds for each, in one pass and without widening the patterns to UTF-16 (dates
// are parsed and formatted for every tag read and written).
std::array<int, 7> partialDateTimePositions(const QString &format)
{
    std::array<int, 7> positions;
    positions.fill(-1);
    const std::array<QLatin1String, 7> &list = patterns();
    const QChar *chars = format.constData();
    const int size = format.size();
    int missing = int(positions.size());
    for (int i = 0; i < size && missing > 0; ++i) {
        // Each pattern repeats a letter of its own.
        int p;
        switch (chars[i].unicode()) {
        case 'y': p = 0; break;
        case 'M': p = 1; break;
        case 'd': p = 2; break;
        case 'h': p = 3; break;
        case 'm': p = 4; break;
        case 's': p = 5; break;
        case 'z': p = 6; break;
        default: continue;
        }
        const QLatin1String pattern = list[std::size_t(p)];
        if (positions[std::size_t(p)] >= 0 || size - i < pattern.size())
            continue;
        int k = 1;
        while (k < pattern.size() && chars[i + k] == pattern.at(k))
            ++k;
        if (k == pattern.size()) {
            positions[std::size_t(p)] = i;
            --missing;
        }
    }
    return positions;
}

bool isDecimalDigit(uint c)
{
    return (c >= '0' && c <= '9') || QChar::category(c) == QChar::Number_DecimalDigit;
}

void registerPartialDateTime()
{
    PartialDateTime::registerMetaType();
}

} // namespace

// QVariant comparisons of two values rely on the comparators: register them as soon as the
// program holds this code.
Q_CONSTRUCTOR_FUNCTION(registerPartialDateTime)

void PartialDateTime::registerMetaType()
{
    static const bool registered = [] {
        qRegisterMetaType<PartialDateTime>("PartialDateTime");
        return QMetaType::registerComparators<PartialDateTime>();
    }();
    Q_UNUSED(registered)
}

PartialDateTime::PartialDateTime(const QString &text, const QString &format)
{
    const std::array<int, 7> positions = partialDateTimePositions(format);
    for (int i = 0; i < PartCount; ++i) {
        const QLatin1String pattern = patterns()[i];
        const int position = positions[i];
        if (position < 0 || text.size() < position + pattern.size())
            continue;
        // Plain ASCII digits, what tags hold nearly always, are read here: the number conversion
        // goes through the C locale and an allocation each time. Anything else (signs, blanks,
        // other characters) takes that way.
        const QChar *digits = text.constData() + position;
        int value = 0;
        bool plain = true;
        for (int k = 0; k < pattern.size() && plain; ++k) {
            const ushort c = digits[k].unicode();
            plain = c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (plain) {
            _parts[i] = value;
            continue;
        }
        bool ok = false;
        value = text.midRef(position, pattern.size()).toInt(&ok, 10);
        if (ok)
            _parts[i] = value;
    }
}

void PartialDateTime::initialize(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    _parts = {year, month, day, hour, minute, second, millisecond};
}

bool PartialDateTime::isValid() const
{
    bool any = false;
    for (int i = 0; i < PartCount; ++i) {
        const int value = _parts[i];
        if (value == -1)
            continue;
        any = true;
        const int top = i == Day ? DateTimeUtil::maxDaysInMonth(_parts[Year], _parts[Month]) : highest[i];
        if (value < lowest[i] || value > top)
            return false;
    }
    return any;
}

void PartialDateTime::limitDay()
{
    const int days = DateTimeUtil::maxDaysInMonth(_parts[Year], _parts[Month]);
    // A month no calendar has (in the year 0) has no length to lower the day to.
    if (_parts[Day] != -1 && days > 0 && _parts[Day] > days)
        _parts[Day] = days;
}

bool PartialDateTime::setYear(int year)
{
    if (!setInRange(Year, year))
        return false;
    limitDay();
    return true;
}

bool PartialDateTime::setMonth(int month)
{
    if (!setInRange(Month, month))
        return false;
    limitDay();
    return true;
}

bool PartialDateTime::setDay(int day)
{
    if (day < 1 || day > DateTimeUtil::maxDaysInMonth(_parts[Year], _parts[Month]))
        return false;
    _parts[Day] = day;
    return true;
}

bool PartialDateTime::setHour(int hour)
{
    return setInRange(Hour, hour);
}

bool PartialDateTime::setMinute(int minute)
{
    return setInRange(Minute, minute);
}

bool PartialDateTime::setSecond(int second)
{
    return setInRange(Second, second);
}

bool PartialDateTime::setInRange(Part part, int value)
{
    if (value < lowest[part] || value > highest[part])
        return false;
    _parts[part] = value;
    return true;
}

QString PartialDateTime::toString(QString format) const
{
    // A part's number takes the place of its pattern's first occurrence; patterns are runs of
    // different letters, so filling one moves or hides no other.
    const std::array<int, 7> positions = partialDateTimePositions(format);
    for (int i = 0; i < PartCount; ++i) {
        const QLatin1String pattern = patterns()[i];
        const int position = positions[i];
        if (_parts[i] == -1 || position < 0)
            continue;
        const QString number = QString::number(_parts[i]);
        if (number.size() <= pattern.size())
            format.replace(position, pattern.size(), number.rightJustified(pattern.size(), QLatin1Char('0')));
    }
    // The text ends before the first pattern left unfilled that still lies in it.
    const std::array<int, 7> unfilled = partialDateTimePositions(format);
    for (int i = 0; i < PartCount; ++i) {
        int end = unfilled[i];
        if (end < 0 || end + patterns()[i].size() > format.size())
            continue;
        while (end > 0) {
            int units = 1;
            if (isDecimalDigit(StringIterator::decodeBefore(format, end, &units)))
                break;
            end -= units;
        }
        format.truncate(end);
    }
    return format;
}

QDateTime PartialDateTime::beginDateTime() const
{
    if (_parts[Year] == -1)
        return QDateTime();
    const auto orLowest = [this](int i) { return _parts[i] == -1 ? lowest[i] : _parts[i]; };
    return QDateTime(QDate(_parts[Year], orLowest(Month), orLowest(Day)),
                     QTime(orLowest(Hour), orLowest(Minute), orLowest(Second), orLowest(Millisecond)),
                     Qt::LocalTime);
}

QDateTime PartialDateTime::endDateTime() const
{
    if (_parts[Year] == -1)
        return QDateTime();
    const auto orHighest = [this](int i) { return _parts[i] == -1 ? highest[i] : _parts[i]; };
    const int month = orHighest(Month);
    const int day = _parts[Day] == -1 ? QDate(_parts[Year], month, 1).daysInMonth() : _parts[Day];
    return QDateTime(QDate(_parts[Year], month, day),
                     QTime(orHighest(Hour), orHighest(Minute), orHighest(Second), orHighest(Millisecond)),
                     Qt::LocalTime);
}

template<typename Distance>
qint64 PartialDateTime::distanceTo(const PartialDateTime &other, Distance distance) const
{
    if (*this == other || isTruncationOf(other) || other.isTruncationOf(*this))
        return 0;
    const QDateTime from = *this < other ? endDateTime() : beginDateTime();
    const QDateTime to = *this < other ? other.beginDateTime() : other.endDateTime();
    if (!from.isValid() || !to.isValid())
        return 0;
    return distance(from, to);
}

qint64 PartialDateTime::daysTo(const PartialDateTime &other) const
{
    return distanceTo(other, [](const QDateTime &from, const QDateTime &to) { return from.daysTo(to); });
}

qint64 PartialDateTime::msecsTo(const PartialDateTime &other) const
{
    return distanceTo(other, [](const QDateTime &from, const QDateTime &to) { return from.msecsTo(to); });
}

bool PartialDateTime::operator==(const PartialDateTime &other) const
{
    return _parts == other._parts;
}

bool PartialDateTime::operator<(const PartialDateTime &other) const
{
    for (int i = 0; i < PartCount; ++i) {
        const int mine = _parts[i];
        const int theirs = other._parts[i];
        if (mine == theirs)
            continue;
        if (mine == -1)
            return false;
        if (theirs == -1)
            return true;
        return mine < theirs;
    }
    return false;
}

bool PartialDateTime::isTruncationOf(const PartialDateTime &other) const
{
    for (int i = 0; i < PartCount; ++i) {
        if (_parts[i] == -1)
            return other._parts[i] != -1;
        if (_parts[i] != other._parts[i])
            return false;
    }
    return false;
}

void PartialDateTime::combine(const PartialDateTime &other, bool overwrite)
{
    for (int i = 0; i < PartCount; ++i) {
        if (other._parts[i] != -1 && (overwrite || _parts[i] == -1))
            _parts[i] = other._parts[i];
    }
}
