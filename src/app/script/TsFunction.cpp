/*
 * Runs the functions of the tag script. A call is evaluated in three steps: the arguments become
 * values, the lower-case name and the argument count select a table entry, and one large switch
 * computes the result from the entry's id. The parser-side check uses the same table, so both
 * agree on which calls exist. Values are loosely typed: a text that looks like a number is treated
 * as one, and unsuitable input mostly yields the unchanged text or an invalid value instead of an
 * error. Text results are held to a maximum length.
 */
#include "app/script/TsFunction.h"

#include "app/script/TextCapitalizer.h"
#include "coreutil/FileSystem.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "coreutil/UnicodeChar.h"
#include "coreutil/VariantUtil.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator64>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <climits>

namespace {

// Ids stand between script names and code: several names can share one ("eql", "eq" and "=="), and
// one name can lead to several, depending on the argument count. A new id needs both a table entry
// and a case in tsFunctionCompute.
enum class TsFunctionId {
    Add, Sub, Mul, Div, Mod,
    Eql, Neql, Geql, Grtr, Leql, Less, And, Or, Not,
    If3, If2, IfGreater, IfLonger, IsEmpty, Odd,
    Caps, CapsAfter, Caps2, Caps2After, Caps3, Caps3After,
    Lower, Upper, Trim, Reverse, Length, Left, Right, MidOne, Mid, Mid2, Substr, Truncate, Pad, Repeat,
    Insert, RemoveText, RemoveRange, Replace, Regexp, Split, Contains, StartsWith, EndsWith, IndexOf,
    Find, LastIndexOf, Distance, Char, Ord, IsDigit, Validate,
    Num, FmtNum, FmtSize, FmtDuration, DateNow, DateOf, Timestamp, Getenv, Rand,
};

// One form of a function, with the range of argument counts it takes.
struct TsFunctionEntry
{
    TsFunctionId id;
    int minimumCount;
    int maximumCount;
    // Set for a function that takes one text followed by pairs, so that no pair is left half
    // filled.
    bool oddCountOnly;

    bool matches(int count) const
    {
        // For "replace" the range starts at 3 and has no practical upper end; 3, 5 and 7 arguments
        // match, 4 and 6 do not.
        return count >= minimumCount && count <= maximumCount && (!oddCountOnly || count % 2 == 1);
    }
};

using TsFunctionTable = QHash<QString, QVector<TsFunctionEntry>>;

// Built on the first call and constant from then on. The names must be in lower case here, since
// callers lower the name before the lookup.
const TsFunctionTable &tsFunctionTable()
{
    static const TsFunctionTable table = [] {
        TsFunctionTable t;
        // Appending keeps the earlier forms of the same name. The ranges of one name should not
        // overlap, because the lookup takes the first entry that matches.
        auto add = [&t](std::initializer_list<const char *> names, TsFunctionId id, int minimumCount,
                        int maximumCount, bool oddCountOnly = false) {
            for (const char *name : names)
                t[QString::fromLatin1(name)].append({id, minimumCount, maximumCount, oddCountOnly});
        };
        using F = TsFunctionId;
        add({"add", "+"}, F::Add, 2, 2);
        add({"sub", "-"}, F::Sub, 2, 2);
        add({"mul", "*"}, F::Mul, 2, 2);
        add({"div", "/"}, F::Div, 2, 2);
        add({"mod"}, F::Mod, 2, 2);
        add({"eql", "eq", "=="}, F::Eql, 2, 2);
        add({"neql", "ne", "!="}, F::Neql, 2, 2);
        add({"geql", "gte", ">="}, F::Geql, 2, 2);
        add({"grtr", "gt", ">"}, F::Grtr, 2, 2);
        add({"leql", "lte", "<="}, F::Leql, 2, 2);
        add({"less", "lt", "<"}, F::Less, 2, 2);
        add({"and", "&&"}, F::And, 2, 2);
        add({"or", "||"}, F::Or, 2, 2);
        add({"not", "!"}, F::Not, 1, 1);
        add({"if"}, F::If3, 3, 3);
        // "if" appears here and in the line above: three arguments lead to If3, two to If2. The
        // name "if2" takes two only.
        add({"if2", "if"}, F::If2, 2, 2);
        add({"ifgreater"}, F::IfGreater, 4, 4);
        add({"iflonger"}, F::IfLonger, 4, 4);
        // Zero arguments are allowed, so a call with nothing between the brackets counts as empty.
        add({"isempty"}, F::IsEmpty, 0, 1);
        add({"odd"}, F::Odd, 1, 1);
        add({"caps", "title"}, F::Caps, 1, 1);
        add({"caps"}, F::CapsAfter, 2, 2);
        add({"caps2"}, F::Caps2, 1, 1);
        add({"caps2"}, F::Caps2After, 2, 2);
        add({"caps3"}, F::Caps3, 1, 1);
        add({"caps3"}, F::Caps3After, 2, 2);
        add({"lower"}, F::Lower, 1, 1);
        add({"upper"}, F::Upper, 1, 1);
        add({"trim"}, F::Trim, 1, 1);
        add({"reverse"}, F::Reverse, 1, 1);
        add({"len", "length", "size"}, F::Length, 1, 1);
        add({"left"}, F::Left, 2, 2);
        add({"right"}, F::Right, 2, 2);
        add({"mid"}, F::MidOne, 2, 2);
        add({"mid"}, F::Mid, 3, 3);
        add({"mid2"}, F::Mid2, 2, 2);
        add({"substr"}, F::Substr, 2, 3);
        add({"truncate"}, F::Truncate, 2, 2);
        add({"pad"}, F::Pad, 3, 3);
        add({"repeat"}, F::Repeat, 2, 2);
        add({"insert"}, F::Insert, 3, 3);
        add({"remove"}, F::RemoveText, 2, 2);
        add({"remove"}, F::RemoveRange, 3, 3);
        add({"replace"}, F::Replace, 3, INT_MAX, true);
        add({"regexp", "rreplace"}, F::Regexp, 3, 4);
        add({"split"}, F::Split, 3, 3);
        add({"contains", "in"}, F::Contains, 2, 2);
        add({"startswith"}, F::StartsWith, 2, 2);
        add({"endswith"}, F::EndsWith, 2, 2);
        add({"strchr", "strstr", "indexof"}, F::IndexOf, 2, 2);
        add({"find"}, F::Find, 2, 2);
        add({"strrchr", "strrstr", "lastindexof"}, F::LastIndexOf, 2, 2);
        add({"distance"}, F::Distance, 2, 2);
        add({"char"}, F::Char, 1, 1);
        add({"ord"}, F::Ord, 1, 1);
        add({"isdigit"}, F::IsDigit, 1, 1);
        add({"validate"}, F::Validate, 2, 2);
        add({"num"}, F::Num, 2, 2);
        add({"fmtnum"}, F::FmtNum, 1, 1);
        add({"fmtsize"}, F::FmtSize, 1, 1);
        add({"fmtduration"}, F::FmtDuration, 1, 2);
        add({"date", "datetime"}, F::DateNow, 1, 1);
        add({"date", "datetime"}, F::DateOf, 2, 2);
        add({"timestamp"}, F::Timestamp, 1, 1);
        add({"getenv"}, F::Getenv, 1, 1);
        add({"rand"}, F::Rand, 0, 0);
        return t;
    }();
    return table;
}

// Null stands for an unknown name and for a wrong argument count alike. The pointer leads into the
// constant static table, so it stays valid after the call.
const TsFunctionEntry *tsFunctionEntry(const QString &lowerName, int count)
{
    const TsFunctionTable &table = tsFunctionTable();
    const auto it = table.constFind(lowerName);
    if (it == table.constEnd())
        return nullptr;
    for (const TsFunctionEntry &entry : it.value()) {
        if (entry.matches(count))
            return &entry;
    }
    return nullptr;
}

// A floating-point text needs digits on both sides of the point: "1.5" and "-0.5" fit, ".5" and
// "1." do not. White space around the number is accepted by both patterns.
struct TsFunctionNumberPatterns
{
    QRegularExpression floatingPoint = RegexUtil::createRegex(
        QStringLiteral("\\s*-?\\d+\\.\\d+\\s*"), Qt::CaseSensitive, RegexUtil::RegularExpression, true);
    QRegularExpression integer = RegexUtil::createRegex(
        QStringLiteral("\\s*-?\\d+\\s*"), Qt::CaseSensitive, RegexUtil::RegularExpression, true);
};

// Compiling an expression is costly, so the pair is made once and shared by later calls.
const TsFunctionNumberPatterns &tsFunctionNumberPatterns()
{
    static const TsFunctionNumberPatterns patterns;
    return patterns;
}

bool tsFunctionIsString(const QVariant &value)
{
    return value.userType() == QMetaType::QString;
}

// Texts are tested as well, so that "1.5" takes part in calculations just as the number 1.5 does.
bool isFloatingPointValue(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::Float || type == QMetaType::Double)
        return true;
    return type == QMetaType::QString
           && tsFunctionNumberPatterns().floatingPoint.match(value.toString()).hasMatch();
}

// The floating-point test comes first and covers such texts; the last line is left to accept whole
// numbers written as text.
bool isNumberValue(const QVariant &value)
{
    if (isFloatingPointValue(value) || VariantUtil::isNumericType(value))
        return true;
    return tsFunctionIsString(value) && tsFunctionNumberPatterns().integer.match(value.toString()).hasMatch();
}

// Brings the date and time types to one form. An invalid date or time, or a type not listed here,
// leaves the default-constructed value.
PartialDateTime toPartialDateTime(const QVariant &value)
{
    PartialDateTime result;
    const int type = value.userType();
    if (type == qMetaTypeId<PartialDateTime>())
        return value.value<PartialDateTime>();
    if (type == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid()) {
            const QDate date = dateTime.date();
            const QTime time = dateTime.time();
            result.initialize(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                              time.msec());
        }
    } else if (type == QMetaType::QDate) {
        const QDate date = value.toDate();
        // Here -1 fills the fields the source does not have: a plain date has no time of day, and
        // a plain time, further down, has no date.
        if (date.isValid())
            result.initialize(date.year(), date.month(), date.day(), -1, -1, -1, -1);
    } else if (type == QMetaType::QTime) {
        const QTime time = value.toTime();
        if (time.isValid())
            result.initialize(-1, -1, -1, time.hour(), time.minute(), time.second(), time.msec());
    } else if (type == QMetaType::QString) {
        result = PartialDateTime(value.toString(), QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz"));
    }
    return result;
}

// A 32-bit number argument. QVariant::toInt wraps a text beyond the int range around and calls it
// converted; such a text does not convert here.
int tsFunctionToInt(const QVariant &value, bool *ok)
{
    const qlonglong number = value.toLongLong(ok);
    // The range test runs only after a successful conversion. "3000000000" converts to 64 bits but
    // exceeds INT_MAX, so it is reported as not converted.
    if (*ok && (number < INT_MIN || number > INT_MAX))
        *ok = false;
    // The 0 on failure is no usable number; callers look at ok first.
    return *ok ? static_cast<int>(number) : 0;
}

// An integer result: an int when it fits, else the 64-bit value.
QVariant tsFunctionInteger(qint64 value)
{
    // 2147483647 + 1 does not fit an int and is returned as the 64-bit 2147483648, not wrapped to
    // a negative number.
    if (value >= INT_MIN && value <= INT_MAX)
        return QVariant(static_cast<int>(value));
    return QVariant(static_cast<qlonglong>(value));
}

// QString::mid's rules computed in 64 bits, so that positions near the int limits cannot overflow.
QString tsFunctionMid(const QString &text, qint64 position, qint64 length)
{
    const qint64 size = text.size();
    if (position > size)
        return QString();
    // A position before the start uses up part of the length: position -1 and length 3 on "abcde"
    // leave length 2 from position 0, which gives "ab". A negative length means up to the end.
    if (position < 0) {
        if (length < 0 || length + position >= size)
            return text;
        if (length + position <= 0)
            return QString();
        length += position;
        position = 0;
    } else if (length < 0 || length > size - position) {
        // After this clamp position and length lie within the text, so the casts to int below lose
        // nothing.
        length = size - position;
    }
    return text.mid(static_cast<int>(position), static_cast<int>(length));
}

// Every occurrence of the text replaced, the result cut at the limit while it is built.
QString tsFunctionReplace(const QString &text, const QString &before, const QString &after)
{
    // The size is predicted in 64 bits before anything is built. count() also counts overlapping
    // hits, so the figure can be too high; the slower way below then gives the same text.
    const qint64 occurrences = text.count(before);
    const qint64 grownSize = text.size() + occurrences * (qint64(after.size()) - before.size());
    if (grownSize <= TsFunction::maximumTextLength)
        return QString(text).replace(before, after);
    QString result;
    int from = 0;
    // An empty search text matches in every gap, both ends included: "ab" with "-" becomes
    // "-a-b-". It needs its own loop, as the search below would not advance.
    if (before.isEmpty()) {
        for (int i = 0; i <= text.size() && result.size() <= TsFunction::maximumTextLength; ++i) {
            result += after;
            if (i < text.size())
                result += text.at(i);
        }
        return result;
    }
    for (;;) {
        const int at = text.indexOf(before, from);
        // The limit is tested between pieces, so the result can exceed it by the last piece added;
        // the caller makes the exact cut.
        if (at < 0 || result.size() > TsFunction::maximumTextLength)
            break;
        result += text.midRef(from, at - from);
        result += after;
        // The search goes on behind the hit in the source text, so inserted text is not searched
        // again.
        from = at + before.size();
    }
    if (result.size() <= TsFunction::maximumTextLength)
        result += text.midRef(from);
    return result;
}

// The matches of the expression replaced as QString::replace does (a backslash and a group
// number from 1 to 99 inserts the group), the result cut at the limit while it is built.
QString tsFunctionRegexReplace(const QString &text, const QRegularExpression &expression, const QString &after)
{
    // Where a group number stands in the replacement text: the index of the backslash, the length
    // of the backslash and its digits, and the group meant.
    struct Reference
    {
        int position;
        int length;
        int group;
    };
    const int groups = expression.captureCount();
    QVector<Reference> references;
    for (int i = 0; i < after.size() - 1; ++i) {
        if (after.at(i) != QLatin1Char('\\'))
            continue;
        int group = after.at(i + 1).digitValue();
        // A non-digit gives -1, and group 0 or a group the expression lacks is no reference
        // either; the backslash then stays in the output as ordinary text.
        if (group <= 0 || group > groups)
            continue;
        Reference reference{i, 2, group};
        if (i < after.size() - 2) {
            const int second = after.at(i + 2).digitValue();
            // A second digit counts only if the expression has that many groups: "\12" means group
            // 12 when there are 12 groups, but with 3 groups it means group 1 followed by the
            // character "2".
            if (second != -1 && group * 10 + second <= groups) {
                reference.group = group * 10 + second;
                reference.length = 3;
            }
        }
        references.append(reference);
    }

    QString result;
    int lastEnd = 0;
    // The matches are taken from the unchanged source text, and the iterator moves on after an
    // empty match, so the loop ends.
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext() && result.size() <= TsFunction::maximumTextLength) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(lastEnd, match.capturedStart() - lastEnd);
        int copied = 0;
        // Builds the replacement piece by piece: the plain text before a reference, then the
        // captured group. With "\2-\1" and the groups "a" and "b" this gives "b-a".
        for (const Reference &reference : references) {
            result += after.midRef(copied, reference.position - copied);
            result += match.capturedRef(reference.group);
            copied = reference.position + reference.length;
        }
        result += after.midRef(copied);
        lastEnd = match.capturedEnd();
    }
    if (result.size() <= TsFunction::maximumTextLength)
        result += text.midRef(lastEnd);
    return result;
}

QString tsFunctionCut(const QString &text)
{
    if (text.size() <= TsFunction::maximumTextLength)
        return text;
    int length = TsFunction::maximumTextLength;
    // Reading the unit at the limit is in range, because the text is longer than the limit here.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length; // never half a pair
    return text.left(length);
}

enum class TsFunctionComparison { Equal, NotEqual, GreaterOrEqual, Greater, LessOrEqual, Less };

// Compares as numbers if both values look like numbers, else as texts without regard to case: "10"
// is greater than "9", but less than "9a", where the characters decide.
bool tsFunctionCompare(const QVariant &a, const QVariant &b, TsFunctionComparison comparison)
{
    using C = TsFunctionComparison;
    if (isNumberValue(a) && isNumberValue(b)) {
        // Both sides become doubles, so "1" equals "1.0"; whole numbers beyond 2^53 can lose their
        // last digits and compare as equal.
        const double x = a.toDouble();
        const double y = b.toDouble();
        switch (comparison) {
        case C::Equal: return x == y;
        case C::NotEqual: return x != y;
        case C::GreaterOrEqual: return x >= y;
        case C::Greater: return x > y;
        case C::LessOrEqual: return x <= y;
        case C::Less: return x < y;
        }
        return false;
    }
    // Two values that are neither both numbers nor include a text are not comparable. The answer
    // is false even for NotEqual, so it is not simply the opposite of Equal.
    if (!tsFunctionIsString(a) && !tsFunctionIsString(b))
        return false;
    const int order = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    switch (comparison) {
    case C::Equal: return order == 0;
    case C::NotEqual: return order != 0;
    case C::GreaterOrEqual: return order >= 0;
    case C::Greater: return order > 0;
    case C::LessOrEqual: return order <= 0;
    case C::Less: return order < 0;
    }
    return false;
}

enum class TsFunctionArithmetic { Add, Sub, Mul, Div };

// One floating-point operand turns the whole calculation into doubles; otherwise both must be
// 32-bit whole numbers. "7" divided by "2" gives 3, "7.0" divided by "2" gives 3.5. An operand
// that does not convert gives an invalid value.
QVariant tsFunctionArithmetic(const QVariant &a, const QVariant &b, TsFunctionArithmetic operation)
{
    using A = TsFunctionArithmetic;
    bool okA = false;
    bool okB = false;
    if (isFloatingPointValue(a) || isFloatingPointValue(b)) {
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (!okA || !okB)
            return QVariant();
        switch (operation) {
        case A::Add: return x + y;
        case A::Sub: return x - y;
        case A::Mul: return x * y;
        // Division by zero is defined as 0 here and in the whole-number branch, so neither
        // infinity nor a trap can occur.
        case A::Div: return y == 0 ? 0.0 : x / y;
        }
        return QVariant();
    }
    // In 64 bits: two ints never overflow there, and INT_MIN / -1 does not trap.
    const qint64 x = tsFunctionToInt(a, &okA);
    const qint64 y = tsFunctionToInt(b, &okB);
    if (!okA || !okB)
        return QVariant();
    switch (operation) {
    case A::Add: return tsFunctionInteger(x + y);
    case A::Sub: return tsFunctionInteger(x - y);
    case A::Mul: return tsFunctionInteger(x * y);
    // Whole-number division drops the fraction towards zero: -7 / 2 gives -3.
    case A::Div: return tsFunctionInteger(y == 0 ? 0 : x / y);
    }
    return QVariant();
}

QString tsFunctionGrouped(qint64 number)
{
    // The caller passes an int widened to 64 bits, so negating even INT_MIN fits.
    const QString digits = QString::number(number < 0 ? -number : number);
    QString result;
    for (int i = 0; i < digits.size(); ++i) {
        // A point goes in where the number of digits still to come is a multiple of three: in
        // 1234567 that is before the 2 (six left) and the 5 (three left), giving "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += QLatin1Char('.');
        result += digits.at(i);
    }
    return number < 0 ? QLatin1Char('-') + result : result;
}

// An empty text gives 0, and a lone surrogate gives its own value. A pair is joined into one code
// point.
uint tsFunctionFirstCodePoint(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) {
        const uint codePoint = QChar::surrogateToUcs4(text.at(0), text.at(1));
        return codePoint > 0x10ffff ? 0xfffd : codePoint;
    }
    return text.at(0).unicode();
}

QString tsFunctionValidate(const QString &text, const QString &replacement)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Slash and backslash are exempt from the replacement and reach validatePath unchanged, so
        // a text holding a path keeps its levels up to that point.
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && FileSystem::isInvalidCharacter(c.unicode()))
            result += replacement;
        else
            result += c;
        // A long replacement for many characters could grow the text enormously, so building stops
        // once the limit is passed.
        if (result.size() > TsFunction::maximumTextLength)
            break;
    }
    // The path check runs last, so it also sees characters that the replacement brought in.
    return FileSystem::validatePath(result);
}

// The edit distance compares every code point with every other; texts longer than any name are
// cut first so that two long texts cannot hold the thread for seconds.
int tsFunctionDistance(const QString &a, const QString &b)
{
    // 2^22 is 2048 times 2048, so two cut texts just meet the bound. A text of 10 units against
    // one of 100000 makes 1000000 cells and is compared in full.
    constexpr qint64 maximumCells = qint64(1) << 22;
    constexpr int cutLength = 2048;
    if (qint64(a.size()) * b.size() <= maximumCells)
        return StringUtil::editDistance(a, b);
    return StringUtil::editDistance(a.left(cutLength), b.left(cutLength));
}

const TextCapitalizer::OptionFlags tsFunctionBothFlags = TextCapitalizer::AllowLowering | TextCapitalizer::AllowRaising;

// Does no count check of its own: the id must come from an entry that matched the number of
// values, or the at() calls would read out of range. An invalid value means that there is no
// result.
QVariant tsFunctionCompute(TsFunctionId id, const QVector<QVariant> &a)
{
    using F = TsFunctionId;
    using C = TsFunctionComparison;
    // Both helpers convert on demand, so a function can read the same argument as text or as
    // number.
    auto text = [&a](int i) { return a.at(i).toString(); };
    auto integer = [&a](int i, bool *ok) { return tsFunctionToInt(a.at(i), ok); };
    bool ok = false;
    bool ok2 = false;
    switch (id) {
    case F::Add: return tsFunctionArithmetic(a.at(0), a.at(1), TsFunctionArithmetic::Add);
    case F::Sub: return tsFunctionArithmetic(a.at(0), a.at(1), TsFunctionArithmetic::Sub);
    case F::Mul: return tsFunctionArithmetic(a.at(0), a.at(1), TsFunctionArithmetic::Mul);
    case F::Div: return tsFunctionArithmetic(a.at(0), a.at(1), TsFunctionArithmetic::Div);
    case F::Mod: {
        const qint64 x = integer(0, &ok);
        const qint64 y = integer(1, &ok2);
        if (!ok || !ok2)
            return QVariant();
        // The sign follows the first operand: -7 mod 3 gives -1. Zero as divisor gives 0, and 64
        // bits keep INT_MIN % -1 from trapping.
        return tsFunctionInteger(y == 0 ? 0 : x % y);
    }
    case F::Eql: return tsFunctionCompare(a.at(0), a.at(1), C::Equal);
    case F::Neql: return tsFunctionCompare(a.at(0), a.at(1), C::NotEqual);
    case F::Geql: return tsFunctionCompare(a.at(0), a.at(1), C::GreaterOrEqual);
    case F::Grtr: return tsFunctionCompare(a.at(0), a.at(1), C::Greater);
    case F::Leql: return tsFunctionCompare(a.at(0), a.at(1), C::LessOrEqual);
    case F::Less: return tsFunctionCompare(a.at(0), a.at(1), C::Less);
    // For a text, QVariant takes an empty one, "0" and "false" as false and others as true.
    case F::And: return a.at(0).toBool() && a.at(1).toBool();
    case F::Or: return a.at(0).toBool() || a.at(1).toBool();
    case F::Not: return !a.at(0).toBool();
    // Both branches have been evaluated by now; this only picks one of the values.
    case F::If3: return a.at(0).toBool() ? a.at(1) : a.at(2);
    // The condition is its own result when true, so the second argument serves as a fallback for
    // an empty value.
    case F::If2: return a.at(0).toBool() ? a.at(0) : a.at(1);
    // Shares the comparison with "grtr", so two texts that are no numbers are compared by their
    // characters.
    case F::IfGreater: return tsFunctionCompare(a.at(0), a.at(1), C::Greater) ? a.at(2) : a.at(3);
    case F::IfLonger: return text(0).size() > text(1).size() ? a.at(2) : a.at(3);
    case F::IsEmpty: return a.isEmpty() || text(0).isEmpty();
    case F::Odd: {
        const int n = integer(0, &ok);
        // A negative odd number leaves the remainder -1, hence the test against 0 rather than 1.
        // What is no number is not odd.
        return ok && n % 2 != 0;
    }
    case F::Caps: return TextCapitalizer::capitalizeFirstLetterOfEachWord(text(0), tsFunctionBothFlags);
    case F::CapsAfter:
        return TextCapitalizer::capitalize(text(0), CapitalizationStyle::FirstLetterOfEachWord,
                                           StringUtil::toCharList(text(1)), tsFunctionBothFlags);
    // Without lowering, the rest of a word is kept: "mcDONALD" becomes "McDONALD" here, but
    // "Mcdonald" with "caps".
    case F::Caps2: return TextCapitalizer::capitalizeFirstLetterOfEachWord(text(0), TextCapitalizer::AllowRaising);
    case F::Caps2After:
        return TextCapitalizer::capitalize(text(0), CapitalizationStyle::FirstLetterOfEachWord,
                                           StringUtil::toCharList(text(1)), TextCapitalizer::AllowRaising);
    case F::Caps3: return TextCapitalizer::capitalizeFirstLetter(text(0), tsFunctionBothFlags);
    case F::Caps3After:
        return TextCapitalizer::capitalize(text(0), CapitalizationStyle::FirstLetter,
                                           StringUtil::toCharList(text(1)), tsFunctionBothFlags);
    case F::Lower: return text(0).toLower();
    case F::Upper: return text(0).toUpper();
    case F::Trim: return text(0).trimmed();
    case F::Reverse: return StringUtil::reverse(text(0));
    case F::Length: return text(0).size();
    case F::Left: {
        const int n = integer(1, &ok);
        // A negative count makes QString::left return the whole text, whereas "truncate" below
        // turns it into 0 and gives an empty text.
        return ok ? QVariant(text(0).left(n)) : a.at(0);
    }
    case F::Right: {
        const int n = integer(1, &ok);
        return ok ? QVariant(text(0).right(n)) : a.at(0);
    }
    case F::MidOne: {
        const int position = integer(1, &ok);
        // Script positions start at 1, so 2 picks "b" from "abc", and 0 gives an empty text. A
        // position that is no number gives an invalid value here, while the longer forms return
        // the text.
        return ok ? QVariant(tsFunctionMid(text(0), qint64(position) - 1, 1)) : QVariant();
    }
    case F::Mid: {
        const int position = integer(1, &ok);
        const int length = integer(2, &ok2);
        return ok && ok2 ? QVariant(tsFunctionMid(text(0), qint64(position) - 1, length)) : a.at(0);
    }
    case F::Mid2: {
        const int position = integer(1, &ok);
        // The length -1 asks for the rest of the text: position 3 of "abcd" gives "cd".
        return ok ? QVariant(tsFunctionMid(text(0), qint64(position) - 1, -1)) : a.at(0);
    }
    // Unlike "mid", positions start at 0, the end is exclusive, and negative ones count from the
    // end: for "abcdef" with 1 and -1 the end becomes 5, which gives "bcde".
    case F::Substr: {
        const QString t = text(0);
        qint64 start = integer(1, &ok);
        qint64 end = t.size();
        // Preset to true, since without a third argument there is no conversion that could fail.
        ok2 = true;
        if (a.size() == 3)
            end = integer(2, &ok2);
        if (!ok || !ok2)
            return a.at(0);
        if (start < 0)
            start += t.size();
        if (end < 0)
            end += t.size();
        // An end before the start must become length 0; a negative length would mean the rest of
        // the text.
        return tsFunctionMid(t, start, std::max<qint64>(end - start, 0));
    }
    case F::Truncate: {
        const int n = integer(1, &ok);
        return ok ? QVariant(text(0).left(std::max(n, 0))) : a.at(0);
    }
    case F::Pad: {
        const int width = integer(1, &ok);
        if (!ok)
            return a.at(0);
        const QString fill = text(2);
        // A positive width fills on the left ("7" with 3 and "0" gives "007"), a negative one on
        // the right, and a longer text is not cut. The bounds keep a huge width from filling
        // memory.
        return QStringLiteral("%1").arg(text(0), qBound(-100, width, 100),
                                        fill.isEmpty() ? QLatin1Char(' ') : fill.at(0));
    }
    case F::Repeat: {
        const int count = integer(1, &ok);
        if (!ok)
            return a.at(0);
        const QString t = text(0);
        int times = qBound(0, count, 100);
        // Limits the count so that the text reaches the maximum length but exceeds it by no more
        // than one repetition; the exact cut follows in evaluate. The test for empty avoids a
        // division by zero.
        if (!t.isEmpty())
            times = std::min(times, TsFunction::maximumTextLength / t.size() + 1);
        return t.repeated(times);
    }
    case F::Insert: {
        const int position = integer(1, &ok);
        if (!ok)
            return a.at(0);
        QString t = text(0);
        // QString::insert fills a gap beyond the end with spaces: position 5 in "ab" gives two
        // spaces before the new text. The bound of 1000 keeps that filling small.
        const qint64 index = qBound<qint64>(0, qint64(position) - 1, 1000);
        return t.insert(static_cast<int>(index), text(2));
    }
    case F::RemoveText: {
        const QString find = text(1);
        return find.isEmpty() ? text(0) : text(0).remove(find);
    }
    case F::RemoveRange: {
        const int position = integer(1, &ok);
        const int count = integer(2, &ok2);
        if (!ok || !ok2)
            return a.at(0);
        const QString t = text(0);
        qint64 index = qint64(position) - 1;
        // Position 0 becomes index -1 and so means the last character: removing 1 at position 0
        // from "abcd" gives "abc". An index still outside the text changes nothing.
        if (index < 0)
            index += t.size();
        if (index < 0 || index >= t.size() || count <= 0)
            return t;
        if (count >= t.size() - index)
            return t.left(static_cast<int>(index));
        return QString(t).remove(static_cast<int>(index), count);
    }
    case F::Replace: {
        QString result = text(0);
        // Pairs are applied in order to the result so far: "a" with a to b and then b to c ends as
        // "c". Cutting after every pair keeps the growth from multiplying.
        for (int i = 1; i + 1 < a.size(); i += 2)
            result = tsFunctionCut(tsFunctionReplace(result, text(i), text(i + 1)));
        return result;
    }
    case F::Regexp: {
        // Only the number 1 switches case off; another value, or one that is no number, leaves the
        // search case-sensitive.
        const bool insensitive = a.size() == 4 && integer(3, &ok) == 1;
        const QRegularExpression expression = RegexUtil::createRegex(
            text(1), insensitive ? Qt::CaseInsensitive : Qt::CaseSensitive, RegexUtil::RegularExpression, false);
        // An expression that does not compile leaves the text as it was.
        if (!expression.isValid())
            return text(0);
        return tsFunctionRegexReplace(text(0), expression, text(2));
    }
    case F::Split: {
        // Empty parts are kept so that the indexes stay stable: in "a,,c" split at "," the "c" has
        // index 2.
        const QStringList parts = text(0).split(text(1), Qt::KeepEmptyParts, Qt::CaseSensitive);
        qint64 index = integer(2, &ok);
        if (!ok)
            return QString("");
        // A negative index counts from the end, -1 being the last part. One that is still out of
        // range gives an empty text.
        if (index < 0)
            index += parts.size();
        return index >= 0 && index < parts.size() ? parts.at(static_cast<int>(index)) : QString("");
    }
    case F::Contains: return text(0).contains(text(1));
    case F::StartsWith: return text(0).startsWith(text(1));
    case F::EndsWith: return text(0).endsWith(text(1));
    // Adding 1 makes the position start at 1 and turns "not found" into 0, which is false as a
    // condition. "find" returns the plain index with -1 instead.
    case F::IndexOf: return text(0).indexOf(text(1)) + 1;
    case F::Find: return text(0).indexOf(text(1));
    case F::LastIndexOf: return text(0).lastIndexOf(text(1)) + 1;
    case F::Distance: return tsFunctionDistance(text(0), text(1));
    case F::Char: {
        const int codePoint = integer(0, &ok);
        if (!ok)
            return QVariant();
        // Numbers outside the Unicode range give the replacement character U+FFFD.
        return UnicodeChar(codePoint < 0 || codePoint > 0x10ffff ? 0xfffd : uint(codePoint)).toString();
    }
    case F::Ord: return static_cast<int>(tsFunctionFirstCodePoint(text(0)));
    case F::IsDigit: {
        const QString t = text(0);
        // Looks at the first code point only, so "1a" passes. Decimal digits of other scripts
        // count too.
        return !t.isEmpty() && QChar::category(tsFunctionFirstCodePoint(t)) == QChar::Number_DecimalDigit;
    }
    case F::Validate: return tsFunctionValidate(text(0), text(1));
    case F::Num: {
        const int number = integer(0, &ok);
        const int width = integer(1, &ok2);
        if (!ok || !ok2)
            return a.at(0);
        // Fills with zeros up to the width, so 7 with width 3 gives "007"; a longer number keeps
        // its digits.
        return QStringLiteral("%1").arg(number, qBound(-100, width, 100), 10, QLatin1Char('0'));
    }
    case F::FmtNum: {
        const int number = integer(0, &ok);
        return ok ? QVariant(tsFunctionGrouped(number)) : a.at(0);
    }
    case F::FmtSize: {
        // Converted in 64 bits, not with the int helper, because file sizes can exceed 2 GiB. What
        // is no number is shown as size 0.
        const qint64 bytes = a.at(0).toLongLong(&ok);
        return UiString::fromSize(ok ? bytes : 0, true).toString(true);
    }
    case F::FmtDuration: {
        const int milliseconds = integer(0, &ok);
        if (!ok)
            return a.at(0);
        const QString separator = a.size() == 2 ? text(1) : QStringLiteral(".");
        // The separator is exchanged after formatting, by replacing the colons. Without a second
        // argument it is a point, since a colon is not allowed in Windows file names.
        return UiString::fromDuration(milliseconds, false).toString(false).replace(QLatin1Char(':'), separator);
    }
    case F::DateNow: return QDateTime::currentDateTime().toString(text(0));
    case F::DateOf: return toPartialDateTime(a.at(0)).toString(text(1));
    case F::Timestamp: {
        // A value without a year covers no fixed period: no time stamp.
        const QDateTime begin = toPartialDateTime(a.at(0)).beginDateTime();
        if (!begin.isValid())
            return QVariant();
        // From milliseconds to whole seconds since the epoch, kept in 64 bits.
        return static_cast<qlonglong>(begin.toMSecsSinceEpoch() / 1000);
    }
    case F::Getenv: {
        const QByteArray name = text(0).toUtf8();
        // An unset variable gives an empty text, not an invalid value. The name is held in a local
        // because constData points into it.
        return QString::fromUtf8(qgetenv(name.constData()).constData());
    }
    // The generator delivers 64 bits, of which the cast keeps the lower 32.
    case F::Rand: return static_cast<uint>(QRandomGenerator64::global()->generate());
    }
    return QVariant();
}

} // namespace

TsFunction::TsFunction(const QString &name, const QList<TsExpression *> &arguments, QObject *parent)
    : TsExpression(parent), _name(name), _arguments(arguments)
{
    // The call owns its arguments from here on and deletes them with itself.
    for (TsExpression *argument : _arguments)
        argument->setParent(this);
}

QVariant TsFunction::evaluate(const AudioFile *file, EvaluationContext context) const
{
    QVector<QVariant> values;
    values.reserve(_arguments.size());
    // Arguments are evaluated before the function is known, so "if", "and" and "or" do not skip
    // the side that is not needed.
    for (const TsExpression *argument : _arguments)
        values.append(argument->evaluate(file, context));
    const TsFunctionEntry *entry = tsFunctionEntry(_name.toLower(), values.size());
    // An unknown name or an unsuitable count yields an invalid value, which a caller can tell from
    // an empty text.
    if (!entry)
        return QVariant();
    QVariant result = tsFunctionCompute(entry->id, values);
    // Applies the limit in one place for functions that do not watch it themselves, such as
    // "insert". Numbers and other types pass unchanged.
    if (tsFunctionIsString(result) && result.toString().size() > maximumTextLength)
        result = tsFunctionCut(result.toString());
    return result;
}

QList<TsExpression *> TsFunction::childExpressions() const
{
    return _arguments;
}

// Uses the same lookup as evaluate, so a call accepted here finds its entry there. Upper and lower
// case in the name make no difference.
bool TsFunction::accepts(const QString &name, int argumentCount)
{
    return tsFunctionEntry(name.toLower(), argumentCount) != nullptr;
}

const QList<TsFunction::Signature> &TsFunction::signatures()
{
    // Kept by hand beside the function table: a new function works without a line here but is then
    // not listed. Further names for the same function, such as "eq" or "title", are left out, and
    // a function with several forms has one line for each.
    static const QList<Signature> list = {
        {QStringLiteral("+"), QStringLiteral("$+(num1,num2)")},
        {QStringLiteral("-"), QStringLiteral("$-(num1,num2)")},
        {QStringLiteral("*"), QStringLiteral("$*(num1,num2)")},
        {QStringLiteral("/"), QStringLiteral("$/(num1,num2)")},
        {QStringLiteral("!"), QStringLiteral("$!(expr)")},
        {QStringLiteral("=="), QStringLiteral("$==(expr1,expr2)")},
        {QStringLiteral("!="), QStringLiteral("$!=(expr1,expr2)")},
        {QStringLiteral(">="), QStringLiteral("$>=(expr1,expr2)")},
        {QStringLiteral("<="), QStringLiteral("$<=(expr1,expr2)")},
        {QStringLiteral(">"), QStringLiteral("$>(expr1,expr2)")},
        {QStringLiteral("<"), QStringLiteral("$<(expr1,expr2)")},
        {QStringLiteral("&&"), QStringLiteral("$&&(bool1,bool2)")},
        {QStringLiteral("||"), QStringLiteral("$||(bool1,bool2)")},
        {QStringLiteral("caps"), QStringLiteral("$caps(text)")},
        {QStringLiteral("caps"), QStringLiteral("$caps(text,charList)")},
        {QStringLiteral("caps2"), QStringLiteral("$caps2(text)")},
        {QStringLiteral("caps2"), QStringLiteral("$caps2(text,charList)")},
        {QStringLiteral("caps3"), QStringLiteral("$caps3(text)")},
        {QStringLiteral("caps3"), QStringLiteral("$caps3(text,charList)")},
        {QStringLiteral("char"), QStringLiteral("$char(charCode)")},
        {QStringLiteral("contains"), QStringLiteral("$contains(text,find)")},
        {QStringLiteral("date"), QStringLiteral("$date(format)")},
        {QStringLiteral("date"), QStringLiteral("$date(date,format)")},
        {QStringLiteral("distance"), QStringLiteral("$distance(text1,text2)")},
        {QStringLiteral("endswith"), QStringLiteral("$endswith(text,find)")},
        {QStringLiteral("fmtduration"), QStringLiteral("$fmtduration(duration)")},
        {QStringLiteral("fmtduration"), QStringLiteral("$fmtduration(duration,separator)")},
        {QStringLiteral("fmtnum"), QStringLiteral("$fmtnum(number)")},
        {QStringLiteral("fmtsize"), QStringLiteral("$fmtsize(number)")},
        {QStringLiteral("getenv"), QStringLiteral("$getenv(varName)")},
        {QStringLiteral("if"), QStringLiteral("$if(expr,falsepart)")},
        {QStringLiteral("if"), QStringLiteral("$if(expr,truepart,falsepart)")},
        {QStringLiteral("ifgreater"), QStringLiteral("$ifgreater(num1,num2,truepart,falsepart)")},
        {QStringLiteral("iflonger"), QStringLiteral("$iflonger(text1,text2,truepart,falsepart)")},
        {QStringLiteral("indexof"), QStringLiteral("$indexof(text,find)")},
        {QStringLiteral("insert"), QStringLiteral("$insert(text,pos,insert)")},
        {QStringLiteral("isempty"), QStringLiteral("$isempty(text)")},
        {QStringLiteral("isdigit"), QStringLiteral("$isdigit(char)")},
        {QStringLiteral("lastindexof"), QStringLiteral("$lastindexof(text,find)")},
        {QStringLiteral("left"), QStringLiteral("$left(text,len)")},
        {QStringLiteral("length"), QStringLiteral("$length(text)")},
        {QStringLiteral("lower"), QStringLiteral("$lower(text)")},
        {QStringLiteral("mid"), QStringLiteral("$mid(text,pos)")},
        {QStringLiteral("mid"), QStringLiteral("$mid(text,pos,len)")},
        {QStringLiteral("mid2"), QStringLiteral("$mid2(text,pos)")},
        {QStringLiteral("mod"), QStringLiteral("$mod(num1,num2)")},
        {QStringLiteral("num"), QStringLiteral("$num(number,width)")},
        {QStringLiteral("odd"), QStringLiteral("$odd(number)")},
        {QStringLiteral("ord"), QStringLiteral("$ord(char)")},
        {QStringLiteral("pad"), QStringLiteral("$pad(text,length,char)")},
        {QStringLiteral("regexp"), QStringLiteral("$regexp(text,find,replace)")},
        {QStringLiteral("regexp"), QStringLiteral("$regexp(text,find,replace,cs)")},
        {QStringLiteral("remove"), QStringLiteral("$remove(text,find)")},
        {QStringLiteral("remove"), QStringLiteral("$remove(text,pos,len)")},
        {QStringLiteral("repeat"), QStringLiteral("$repeat(text,count)")},
        {QStringLiteral("replace"), QStringLiteral("$replace(text,find,replace)")},
        {QStringLiteral("reverse"), QStringLiteral("$reverse(text)")},
        {QStringLiteral("right"), QStringLiteral("$right(text,len)")},
        {QStringLiteral("split"), QStringLiteral("$split(text,separator,index)")},
        {QStringLiteral("startswith"), QStringLiteral("$startswith(text,find)")},
        {QStringLiteral("substr"), QStringLiteral("$substr(text,start)")},
        {QStringLiteral("substr"), QStringLiteral("$substr(text,start,end)")},
        {QStringLiteral("timestamp"), QStringLiteral("$timestamp(date)")},
        {QStringLiteral("trim"), QStringLiteral("$trim(text)")},
        {QStringLiteral("truncate"), QStringLiteral("$truncate(text,length)")},
        {QStringLiteral("upper"), QStringLiteral("$upper(text)")},
        {QStringLiteral("validate"), QStringLiteral("$validate(text,replace)")},
    };
    return list;
}
