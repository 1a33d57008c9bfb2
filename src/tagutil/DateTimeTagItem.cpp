#include "tagutil/DateTimeTagItem.h"

#include "coreutil/VariantUtil.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// The parts of a valid date and of a valid time; the parts of an invalid one are absent.
PartialDateTime fromDateAndTime(const QDate &date, const QTime &time)
{
    PartialDateTime result;
    const bool hasDate = date.isValid();
    const bool hasTime = time.isValid();
    result.initialize(hasDate ? date.year() : -1, hasDate ? date.month() : -1, hasDate ? date.day() : -1,
                      hasTime ? time.hour() : -1, hasTime ? time.minute() : -1, hasTime ? time.second() : -1,
                      hasTime ? time.msec() : -1);
    return result;
}

// The length of the machine form of a value read from a text in the machine pattern: up to the end
// of the last part before the first absent one. Parts read from their places fit their widths, so
// this is what formatting the value would give, without the formatting.
int dateTimeTagItemDataLength(const PartialDateTime &value)
{
    // The end of each part in "yyyy-MM-ddThh:mm:ss:zzz".
    static constexpr int partEnds[] = {4, 7, 10, 13, 16, 19, 23};
    const int parts[] = {value.year(),   value.month(),  value.day(),        value.hour(),
                         value.minute(), value.second(), value.millisecond()};
    int length = 0;
    for (int i = 0; i < 7 && parts[i] != -1; ++i)
        length = partEnds[i];
    return length;
}

// The value in the display or machine pattern ("yyyy-MM-dd hh:mm:ss:zzz" with the given character
// between date and time), written directly when its parts are present from the year up to some
// part and each fits its width: what formatting by the pattern gives then. Null for any other
// value, which the pattern formats.
QString leadingPartsText(const PartialDateTime &value, QChar dateTimeSeparator)
{
    static constexpr int widths[] = {4, 2, 2, 2, 2, 2, 3};
    static constexpr int limits[] = {10000, 100, 100, 100, 100, 100, 1000};
    static constexpr char separators[] = {0, '-', '-', 0, ':', ':', ':'};
    const int parts[] = {value.year(),   value.month(),  value.day(),        value.hour(),
                         value.minute(), value.second(), value.millisecond()};
    int count = 0;
    while (count < 7 && parts[count] != -1) {
        if (parts[count] < 0 || parts[count] >= limits[count])
            return QString();
        ++count;
    }
    if (count == 0)
        return QString();
    for (int i = count; i < 7; ++i)
        if (parts[i] != -1)
            return QString();
    QString text(dateTimeTagItemDataLength(value), Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            *out++ = i == 3 ? dateTimeSeparator : QChar(QLatin1Char(separators[i]));
        int rest = parts[i];
        for (int digit = widths[i] - 1; digit >= 0; --digit) {
            out[digit] = QChar(ushort('0' + rest % 10));
            rest /= 10;
        }
        out += widths[i];
    }
    return text;
}

} // namespace

template class ValueTagItem<PartialDateTime, TagItemDataType::DateTime>;

const QString DateTimeTagItem::displayPattern = QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz");
const QString DateTimeTagItem::dataPattern = QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz");

bool DateTimeTagItem::isEmpty() const
{
    return dateTime() == PartialDateTime();
}

bool DateTimeTagItem::isTruncationOf(const TagItem *other) const
{
    const auto *item = asSameType<DateTimeTagItem>(other);
    return item && dateTime().isTruncationOf(item->dateTime());
}

QString DateTimeTagItem::toString(const QString &format) const
{
    const bool display = format.isEmpty();
    if (display || format == dataFormat) {
        const QString text = leadingPartsText(dateTime(), display ? QLatin1Char(' ') : QLatin1Char('T'));
        if (!text.isNull())
            return text;
        return dateTime().toString(display ? displayPattern : dataPattern);
    }
    return dateTime().toString(format);
}

bool DateTimeTagItem::setValue(const QVariant &value)
{
    PartialDateTime result;
    const int valueType = value.userType();
    if (valueType == qMetaTypeId<PartialDateTime>()) {
        result = value.value<PartialDateTime>();
    } else if (valueType == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        result = fromDateAndTime(dateTime.date(), dateTime.time());
    } else if (valueType == QMetaType::QDate) {
        result = fromDateAndTime(value.toDate(), QTime());
    } else if (valueType == QMetaType::QTime) {
        result = fromDateAndTime(QDate(), value.toTime());
    } else if (VariantUtil::isNumericType(value)) {
        bool ok = false;
        const int year = value.toInt(&ok);
        if (!ok || year < 0)
            return false;
        result.initialize(year, -1, -1, -1, -1, -1, -1);
    } else {
        const QString text = value.toString().trimmed();
        result = PartialDateTime(text, dataPattern);
        if (!result.isValid())
            return false;
        // Digits past the parts that were read mean the text had another layout.
        const int readLength = dateTimeTagItemDataLength(result);
        Q_ASSERT(readLength == result.toString(dataPattern).size());
        for (int i = readLength; i < text.size(); ++i) {
            if (text.at(i).isDigit())
                return false;
        }
    }
    setDateTime(result);
    return true;
}

QUAVERO_PLAIN_DATE_TIME_TAG_ITEMS(QUAVERO_DEFINE_PLAIN_TAG_ITEM)
