/*
 * Looks up texts by id in a process-wide table, fills their numbered place marks, and builds texts
 * for lists, sizes, bit rates and durations. createTranslations_E has to run before the lookups,
 * because a UiString takes its text when it is made and does not follow a later refill. The arg
 * calls change the object itself and return it; each fills the lowest-numbered mark left, so
 * chained calls go in mark order. fillMessage joins the two halves, a lookup followed by the
 * fills.
 */
#include "coreutil/UiString.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UnicodeChar.h"
#include "coreutil/XmlUtil.h"

// Lookups take no lock, so the table must not be refilled while another thread may be making a
// UiString from an id.
QHash<unsigned int, UiString> UiString::_translations;
QLocale::Language UiString::_catalogueLanguage = QLocale::English;

// An unknown id gives an empty text and no error; value() adds no entry, so a lookup leaves the
// table unchanged.
UiString::UiString(unsigned int id) : _text(_translations.value(id)._text) {}

UiString UiString::fromText(const QString &text)
{
    UiString result;
    result._text = text;
    return result;
}

QString UiString::toString(bool capitalize) const
{
    return capitalize ? capitalized(_text) : _text;
}

// A field width pads with zeros, not blanks: 5 in a width of 2 becomes "05".
UiString &UiString::arg(int value, int fieldWidth, int base)
{
    _text = _text.arg(value, fieldWidth, base, QLatin1Char('0'));
    return *this;
}

UiString &UiString::arg(qlonglong value, int fieldWidth, int base)
{
    _text = _text.arg(value, fieldWidth, base, QLatin1Char('0'));
    return *this;
}

// Fixed notation, never an exponent: 1.5 with precision 2 becomes "1.50".
UiString &UiString::arg(double value, int fieldWidth, int precision)
{
    _text = _text.arg(value, fieldWidth, 'f', precision, QLatin1Char('0'));
    return *this;
}

// A place mark inside the inserted text becomes part of this text, and the next arg call may fill
// it.
UiString &UiString::arg(const QString &text, int fieldWidth, const QChar &fill)
{
    _text = _text.arg(text, fieldWidth, fill);
    return *this;
}

UiString &UiString::arg(const UiString &text, int fieldWidth, const QChar &fill)
{
    return arg(text._text, fieldWidth, fill);
}

// Marks of both parts share one numbering afterwards: a "%1" in each is filled by the same arg
// call.
UiString &UiString::operator+=(const UiString &other)
{
    _text += other._text;
    return *this;
}

UiString UiString::operator+(const UiString &other) const
{
    return fromText(_text + other._text);
}

UiString operator+(const char *text, const UiString &s)
{
    return UiString::fromText(QString::fromUtf8(text) + s.toString(false));
}

UiString operator+(char c, const UiString &s)
{
    return UiString::fromText(QChar::fromLatin1(c) + s.toString(false));
}

unsigned int UiString::countedId(qlonglong count, unsigned int oneId, unsigned int otherId)
{
    return count == 1 ? oneId : otherId;
}

// Builds a pattern for later arg calls. The doubled percent sign survives the inner arg as a
// single one, so a count of 3 gives "%1, %2 ", the catalogue's joining word, a blank and "%3". A
// count of 1 gives "%1", and 0 or less an empty text.
UiString UiString::enumString(int count)
{
    QString pattern;
    for (int i = 1; i <= count - 2; ++i)
        pattern += QStringLiteral("%%1, ").arg(i);
    if (count > 1) {
        pattern += QStringLiteral("%%1 ").arg(count - 1);
        pattern += QStringLiteral("%1 ").arg(UiString(0xe2aac156_msg).toString(false));
    }
    if (count > 0)
        pattern += QStringLiteral("%%1").arg(count);
    return fromText(pattern);
}

// A count of 3 with the separator "/" gives "%1/%2/%3"; the separator stands between items only,
// not at the ends.
UiString UiString::enumString(int count, const QString &separator)
{
    if (count <= 0)
        return UiString();
    QString pattern = QStringLiteral("%1");
    for (int i = 2; i <= count; ++i)
        pattern += separator + QStringLiteral("%%1").arg(i);
    return fromText(pattern);
}

// Takes the largest unit that reaches 1 before rounding: 1536 bytes give 1.5 KiB with units of
// 1024, and 999999 bytes in units of 1000 show as 1000.0 kB, not as 1 MB. Negative values reach no
// unit and are shown in bytes. "%L1" writes the number in the default locale's style.
UiString UiString::fromSize(qint64 bytes, bool unitsOf1024)
{
    const double factor = unitsOf1024 ? 1024.0 : 1000.0;
    const double k = double(bytes) / factor;
    const double m = k / factor;
    const double g = m / factor;
    UiString text = fromText(QStringLiteral("%L1 %2"));
    if (g >= 1)
        return text.arg(g, 0, 2).arg(unitsOf1024 ? QStringLiteral("GiB") : QStringLiteral("GB"));
    if (m >= 1)
        return text.arg(m, 0, 2).arg(unitsOf1024 ? QStringLiteral("MiB") : QStringLiteral("MB"));
    if (k >= 1)
        return text.arg(k, 0, 1).arg(unitsOf1024 ? QStringLiteral("KiB") : QStringLiteral("kB"));
    return text.arg(qlonglong(bytes)).arg(UiString(0x2e30f410_msg));
}

// The prefix is part of the pattern and the translated unit follows it: 128000 shows 128 and "k"
// before the unit, 1411200 shows 1.4 and "M".
UiString UiString::fromBitrate(int bitsPerSecond)
{
    const double k = bitsPerSecond / 1000.0;
    const double m = k / 1000.0;
    const double g = m / 1000.0;
    const UiString unit(0xf162fed2_msg);
    if (g >= 1)
        return fromText(QStringLiteral("%L1 G%2")).arg(g, 0, 2).arg(unit);
    if (m >= 1)
        return fromText(QStringLiteral("%L1 M%2")).arg(m, 0, 1).arg(unit);
    if (k >= 1)
        return fromText(QStringLiteral("%L1 k%2")).arg(k, 0, 0).arg(unit);
    return fromText(QStringLiteral("%L1 %2")).arg(bitsPerSecond).arg(unit);
}

UiString UiString::fromDuration(int milliseconds, bool showMilliseconds)
{
    return fromDuration(qint64(milliseconds), showMilliseconds);
}

// Each part is a whole count less what the larger part holds: 3725000 ms are 1 hour, 62 - 60 = 2
// minutes and 3725 - 3720 = 5 seconds, "01:02:05". Below an hour the hours are left out, so 65000
// gives "01:05". Hours do not wrap into days: 90000000 gives "25:00:00".
UiString UiString::fromDuration(qint64 milliseconds, bool showMilliseconds)
{
    const qlonglong hours = milliseconds / 3600000;
    const qlonglong minutes = milliseconds / 60000 - hours * 60;
    const qlonglong seconds = milliseconds / 1000 - (milliseconds / 60000) * 60;
    UiString text;
    if (milliseconds < 3600000)
        text = fromText(QStringLiteral("%1:%2")).arg(minutes, 2).arg(seconds, 2);
    else
        text = fromText(QStringLiteral("%1:%2:%3")).arg(hours, 2).arg(minutes, 2).arg(seconds, 2);
    if (showMilliseconds)
        text += fromText(QStringLiteral(" (%L1 ms)")).arg(qlonglong(milliseconds));
    return text;
}

namespace {

// A first word written with a capital inside it (iTunes, iPod, eBay) is a name in its own form; a
// capital after a hyphen begins a word of its own (mix-DJ).
bool hasInnerCapital(const QString &text)
{
    // Stops at the first character that is not a letter. It goes by UTF-16 units, so a surrogate
    // ends the word too.
    for (int i = 1; i < text.size() && text.at(i).isLetter(); ++i) {
        if (text.at(i).category() == QChar::Letter_Uppercase)
            return true;
    }
    return false;
}

} // namespace

QString UiString::capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    const uint first = StringUtil::unicodeAt(text, 0);
    if (QChar::category(first) == QChar::Letter_Uppercase || hasInnerCapital(text))
        return text;
    // Maps one code point to one code point, so a letter whose capital form is several letters
    // stays as it is. A result outside the Unicode range is replaced by U+FFFD, since it could not
    // be written as UTF-16.
    uint upper = QChar::toUpper(first);
    if (upper >= 0x110000)
        upper = 0xFFFD;
    return UnicodeChar(upper).toString() + StringUtil::unicodeMid(text, 1, -1);
}

// Counts occurrences, not distinct numbers: "%1 of %1" counts 2. A percent sign at the end or
// before another character counts nothing, so "50% of %L1" counts 1.
int UiString::placeMarkCount(const QString &text)
{
    const auto isDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || (c.unicode() >= 0x80 && c.category() == QChar::Number_DecimalDigit);
    };
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size())
            continue;
        int next = i + 1;
        if (text.at(next) == QLatin1Char('L') && next + 1 < text.size())
            ++next;
        if (isDigit(text.at(next)))
            ++count;
    }
    return count;
}

// Surplus arguments are dropped, and marks without an argument stay in the text. The second
// capitalisation serves messages that begin with a place mark, whose first letter is only known
// after filling.
QString UiString::fillMessage(unsigned int id, const QList<QVariant> &arguments)
{
    QString text = UiString(id).toString(true);
    const int fills = qMin(placeMarkCount(text), arguments.size());
    for (int k = 0; k < fills; ++k)
        text = text.arg(arguments.at(k).toString(), 0, QLatin1Char(' '));
    return capitalized(text);
}

namespace {

struct CatalogueText
{
    QLocale::Language language;
    QLocale::Country country;
    QString text;
};

// The first non-empty text of the locale's language and country, else of its language alone.
QString catalogueText(const QList<CatalogueText> &texts, const QLocale &locale)
{
    // Without this test, texts whose own language is AnyLanguage would match.
    if (locale.language() == QLocale::AnyLanguage)
        return QString();
    if (locale.country() != QLocale::AnyCountry) {
        for (const CatalogueText &t : texts) {
            if (t.language == locale.language() && t.country == locale.country() && !t.text.isEmpty())
                return t.text;
        }
    }
    for (const CatalogueText &t : texts) {
        if (t.language == locale.language() && !t.text.isEmpty())
            return t.text;
    }
    return QString();
}

} // namespace

// Empties the table first, so an exception part way leaves it holding only what was added until
// then. The files come unsorted, which does not affect the result, as a second text for an id is
// refused across files as well as within one.
void UiString::createTranslations_E(const QLocale &locale, const QLocale &fallbackLocale, const QString &folder)
{
    _translations.clear();
    _catalogueLanguage = locale.language();
    const QStringList names = FileSystem::entryList_E(folder, {QStringLiteral("*.xml")}, QDir::NoFilter,
                                                      QDir::NoSort, false, false, nullptr);
    for (const QString &name : names) {
        const QDomDocument document = XmlUtil::createDocumentFromFile_E(FileSystem::joinPath(folder, name));
        // Each language code is converted once per file and then taken from these two tables.
        QHash<QString, QLocale::Language> languages;
        QHash<QString, QLocale::Country> countries;
        QList<QPair<unsigned int, QList<CatalogueText>>> entries;
        for (const QDomNode &t : XmlUtil::query(document.documentElement(), QStringLiteral("/text/t"))) {
            QList<CatalogueText> texts;
            for (const QDomNode &tr : XmlUtil::query(t, QStringLiteral("tr"))) {
                const QString code = XmlUtil::nodeText(XmlUtil::queryNode(tr, QStringLiteral("@l")));
                if (!languages.contains(code)) {
                    languages.insert(code, LocaleUtil::codeToLanguage(code));
                    countries.insert(code, LocaleUtil::codeToCountry(code));
                }
                texts.append({languages.value(code), countries.value(code),
                              XmlUtil::nodeText(XmlUtil::queryNode(tr, QStringLiteral("text()")))});
            }
            // One entry may list several ids, which all get the same texts. An id that is not a
            // number is passed over.
            for (const QString &idText : XmlUtil::queryText(t, QStringLiteral("id/text()"))) {
                bool ok = false;
                const unsigned int id = idText.toUInt(&ok, 0); // "0x" hexadecimal, "0" octal
                if (ok)
                    entries.append(qMakePair(id, texts));
            }
        }
        for (const auto &entry : qAsConst(entries)) {
            QString text = catalogueText(entry.second, locale);
            if (text.isEmpty())
                text = catalogueText(entry.second, fallbackLocale);
            // An id with no text in either locale stays out of the table and looks up as empty. It
            // is skipped before the duplicate test, so it does not count as a definition.
            if (text.isEmpty())
                continue;
            if (_translations.contains(entry.first))
                throw Exception(0x1f115cf5_msg, {QString::number(entry.first, 16)});
            _translations.insert(entry.first, fromText(text));
        }
    }
}
