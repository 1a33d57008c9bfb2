#include "coreutil/StringUtil.h"

#include "coreutil/StringIterator.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

int StringUtil::codeUnitIndex(const QString &text, int n)
{
    const int length = text.size();
    if (n >= 0) {
        int index = 0;
        for (int step = 0; step < n && index < length; ++step) {
            int units = 1;
            StringIterator::decodeAt(text, index, &units);
            index += units;
        }
        return index;
    }
    int position = length;
    for (int step = 0; step < -n; ++step) {
        if (position <= 0) {
            --position; // passed the start: the index ends below -length
            break;
        }
        int units = 1;
        StringIterator::decodeBefore(text, position, &units);
        position -= units;
    }
    return position - length;
}

int StringUtil::unicodeSize(const QString &text)
{
    int count = 0;
    for (int index = 0; index < text.size(); ++count) {
        int units = 1;
        StringIterator::decodeAt(text, index, &units);
        index += units;
    }
    return count;
}

uint StringUtil::unicodeAt(const QString &text, int n)
{
    int index = codeUnitIndex(text, n);
    if (index < 0)
        index += text.size();
    if (index < 0 || index >= text.size())
        return 0;
    return StringIterator::decodeAt(text, index);
}

uint StringUtil::unicodeLast(const QString &text)
{
    return text.isEmpty() ? 0 : StringIterator::decodeBefore(text, text.size());
}

QString StringUtil::unicodeMid(const QString &text, int pos, int count)
{
    const int start = codeUnitIndex(text, pos);
    if (count < 0)
        return text.mid(start);
    return text.mid(start, codeUnitIndex(text, pos + count) - start);
}

void StringUtil::unicodeRemove(QString &text, int pos, int count)
{
    const int start = codeUnitIndex(text, pos);
    text.remove(start, codeUnitIndex(text, pos + count) - start);
}

void StringUtil::unicodeReplace(QString &text, int pos, int count, const QString &after)
{
    const int start = codeUnitIndex(text, pos);
    text.replace(start, codeUnitIndex(text, pos + count) - start, after);
}

QString StringUtil::reverse(const QString &text)
{
    QString result;
    result.reserve(text.size());
    StringIterator it = StringIterator::fromEnd(text);
    while (it.hasPrevious())
        UnicodeChar(it.previous()).appendTo(result);
    return result;
}

QList<UnicodeChar> StringUtil::toCharList(const QString &text)
{
    QList<UnicodeChar> chars;
    chars.reserve(text.size());
    StringIterator it(text);
    while (it.hasNext())
        chars.append(UnicodeChar(it.next()));
    return chars;
}

QString StringUtil::lineDelimiter(LineBreakType type)
{
    switch (type) {
    case LineBreakType::Lf:
    case LineBreakType::Native:
        return QStringLiteral("\n");
    case LineBreakType::CrLf:
        return QStringLiteral("\r\n");
    case LineBreakType::Cr:
        return QStringLiteral("\r");
    }
    return QString();
}

QString StringUtil::convertNewlines(const QString &text, LineBreakType type)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString delimiter = lineDelimiter(type);
    if (delimiter.isEmpty())
        return text;
    QString result = text;
    return result.replace(lineEnd, delimiter);
}

// Text tests and conversions

namespace {

// U+0009 to U+000D and the space, line and paragraph separators.
bool isWhiteSpace(uint codePoint)
{
    return UnicodeChar(codePoint).isSpace();
}

bool isDigit(uint codePoint)
{
    return QChar::category(codePoint) == QChar::Number_DecimalDigit;
}

// Moves the iterator past white space; returns whether only white space was left.
bool skipWhiteSpace(StringIterator &it)
{
    while (it.hasNext() && isWhiteSpace(it.peekNext()))
        it.next();
    return !it.hasNext();
}

} // namespace

int StringUtil::argCount(const QString &text)
{
    const int length = text.size();
    int count = 0;
    for (int index = 0; index < length; ++index) {
        if (text.at(index) != QLatin1Char('%'))
            continue;
        int next = index + 1;
        if (next < length && text.at(next) == QLatin1Char('L'))
            ++next;
        if (next >= length)
            continue;
        const QChar unit = text.at(next);
        const bool digit = (unit >= QLatin1Char('0') && unit <= QLatin1Char('9'))
                           || (unit.unicode() >= 128 && unit.category() == QChar::Number_DecimalDigit);
        if (digit) {
            ++count;
            index = next - 1; // scanning resumes at the digit
        }
    }
    return count;
}

bool StringUtil::isNumeric(const QString &text)
{
    StringIterator it(text);
    skipWhiteSpace(it);
    bool digits = false;
    while (it.hasNext() && isDigit(it.peekNext())) {
        it.next();
        digits = true;
    }
    return digits && skipWhiteSpace(it);
}

bool StringUtil::isNumericallyEqual(const QString &a, const QString &b)
{
    StringIterator itA(a);
    StringIterator itB(b);
    bool digitA = false;
    bool digitB = false;
    for (auto [it, digit] : {std::pair<StringIterator *, bool *>{&itA, &digitA}, {&itB, &digitB}}) {
        skipWhiteSpace(*it);
        if (it->hasNext() && it->peekNext() == '0') {
            while (it->hasNext() && it->peekNext() == '0')
                it->next();
            *digit = true;
        }
    }
    while (itA.hasNext() && itB.hasNext()) {
        const uint ca = itA.peekNext();
        const uint cb = itB.peekNext();
        if (isWhiteSpace(ca) && isWhiteSpace(cb))
            break;
        if (ca != cb || !isDigit(ca))
            return false;
        itA.next();
        itB.next();
        digitA = digitB = true;
    }
    return digitA && digitB && skipWhiteSpace(itA) && skipWhiteSpace(itB);
}

bool StringUtil::isUrl(const QString &text)
{
    static const QLatin1String prefixes[] = {QLatin1String("http:"), QLatin1String("https:"),
                                             QLatin1String("www."), QLatin1String("ftp:"),
                                             QLatin1String("ftps:")};
    const QString cleaned = text.trimmed().toLower();
    for (const QLatin1String &prefix : prefixes) {
        if (cleaned.startsWith(prefix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString StringUtil::indexString(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (StringIterator it(text); it.hasNext();) {
        const UnicodeChar c(it.next());
        if (c.isLetter() || c.isNumber())
            c.appendTo(result);
    }
    return result.toLower();
}

QString StringUtil::identifierString(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool upper = false;
    for (StringIterator it(text); it.hasNext();) {
        const uint codePoint = it.next();
        const bool kept = codePoint < 128
                          && (QChar::isLetterOrNumber(codePoint) || codePoint == '_');
        if (!kept) {
            upper = true;
            continue;
        }
        const QChar unit = QChar(ushort(codePoint));
        result.append(upper ? unit.toUpper() : unit.toLower());
        upper = false;
    }
    return result;
}

QString StringUtil::frequentString(const QStringList &list, int *count)
{
    QMap<QString, int> counts;
    for (const QString &text : list)
        ++counts[text];
    QString best;
    int bestCount = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    if (count)
        *count = bestCount;
    return best;
}

int StringUtil::frequentStringCount(const QStringList &list)
{
    int count = 0;
    frequentString(list, &count);
    return count;
}

QStringList StringUtil::splitByPlaceMarks(const QString &text)
{
    QStringList parts{text};
    for (int k = 1;; ++k) {
        const QString mark = QLatin1Char('%') + QString::number(k);
        int element = 0;
        int index = -1;
        for (; element < parts.size(); ++element) {
            index = parts.at(element).indexOf(mark);
            if (index >= 0)
                break;
        }
        if (index < 0)
            break;
        const QString part = parts.takeAt(element);
        parts.insert(element, part.mid(index + mark.size()));
        parts.insert(element, mark);
        parts.insert(element, part.left(index));
    }
    QStringList result;
    for (const QString &part : qAsConst(parts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

uint qHash(const QStringList &list, uint seed)
{
    uint hash = uint(list.size());
    const int count = std::min(int(list.size()), 100);
    for (int k = 0; k < count; ++k)
        hash ^= qHash(list.at(k).leftRef(100), 0);
    return hash ^ seed;
}
