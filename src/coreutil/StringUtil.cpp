/*
 * Handles text by code point, normalises it and compares it. The unicode methods turn code point
 * positions into unit indexes with codeUnitIndex and leave the rest to QString. Comparison is
 * built in layers: tokenize splits and folds words, indexString reduces a text to lower-case
 * letters and digits, editDistance counts differences, and the similarity tests weigh that count
 * against the lengths. Two things outlive a call: the accent table, built on first use, and a
 * small store of index strings that each thread has for itself and so needs no lock.
 */
#include "coreutil/StringUtil.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/Static.h"
#include "coreutil/StringIterator.h"
#include "coreutil/TextCodec.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <utility>

// A result from 0 up is an index from the start, capped at the length; a negative one is an offset
// from the end. For "a" followed by a surrogate pair (3 units), n = 1 gives 1, n = 9 gives 3, n =
// -1 gives -2 and n = -3, before the start, gives -4.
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
    // For "a" and a pair, n = -1 gives -2 + 3 = 1, where the pair begins. A position before the
    // start is still negative here and yields 0.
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
    // The length is taken between two unit indexes: one code point from position 0 of a pair
    // followed by "a" is 2 units. A count past the end stops there, as codeUnitIndex caps it.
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

// Goes back by code point, so the two halves of a surrogate pair keep their order. A combining
// mark does end up in front of its letter.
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
    // A type not listed above has no delimiter, which convertNewlines takes as leaving the text
    // alone.
    return QString();
}

QString StringUtil::convertNewlines(const QString &text, LineBreakType type)
{
    // Most texts hold no line break at all, and one without carriage returns already breaks its
    // lines as a line feed does: left as they are. Two searches for one character each are
    // quicker than one loop testing for both (covers travel as long texts).
    const bool toLineFeeds = type == LineBreakType::Lf || type == LineBreakType::Native;
    if (!text.contains(QLatin1Char('\r')) && (toLineFeeds || !text.contains(QLatin1Char('\n'))))
        return text;
    const QString delimiter = lineDelimiter(type);
    if (delimiter.isEmpty())
        return text;
    // One pass into one buffer: a text of many short lines (or stray carriage returns in damaged
    // tags) made a regular expression's replacement build a piece per line.
    const int delimiterSize = delimiter.size();
    // Sized for the worst case, a text of nothing but single breaks: 10 line feeds become 20 units
    // with CrLf. The surplus is cut off at the end.
    QString result(text.size() * delimiterSize, Qt::Uninitialized);
    QChar *out = result.data();
    const QChar *in = text.constData();
    const QChar *const end = in + text.size();
    while (in != end) {
        const ushort c = in->unicode();
        if (c == '\r' || c == '\n') {
            // A carriage return with its line feed is one break, so "a\r\n\rb" becomes "a\n\nb"
            // and not three breaks.
            if (c == '\r' && in + 1 != end && in[1].unicode() == '\n')
                ++in;
            ++in;
            for (int i = 0; i < delimiterSize; ++i)
                *out++ = delimiter.at(i);
        } else {
            *out++ = *in++;
        }
    }
    result.truncate(int(out - result.constData()));
    return result;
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
    // Takes decimal digits of any script, not just 0 to 9.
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

// Counts place marks as they occur, not different numbers: "%1 %1 %L2" gives 3, and "%12" gives 1.
// A percent sign at the end, or before anything but a digit, is not counted.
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

// Only digits with white space around them pass: " 12 " does, while "", "1 2", "-1" and "1.5" do
// not.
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

// Compares digit by digit without converting, so numbers of any length work. "007" equals " 7 ",
// and "0" equals "00".
bool StringUtil::isNumericallyEqual(const QString &a, const QString &b)
{
    StringIterator itA(a);
    StringIterator itB(b);
    bool digitA = false;
    bool digitB = false;
    // Leading zeros are skipped but noted as digits, otherwise a text of zeros alone would look as
    // if it held no number.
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
        // Also ends the comparison when one number stops at white space and the other goes on.
        // Digits are compared as code points, so the same digit in two scripts differs.
        if (ca != cb || !isDigit(ca))
            return false;
        itA.next();
        itB.next();
        digitA = digitB = true;
    }
    // One text may have run out before the other: for "7" and "71" the remaining "1" is not white
    // space, and for "0" and "5" digitB is still false.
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

namespace {

QString makeIndexString(const QString &text)
{
    // Field names and keys are nearly always ASCII, whose only letters and digits are A-Z, a-z
    // and 0-9: no character properties needed for them.
    {
        QString ascii(text.size(), Qt::Uninitialized);
        QChar *out = ascii.data();
        bool allAscii = true;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u >= 128) {
                // One character beyond ASCII drops this attempt, and the loop further down starts
                // again from the first character.
                allAscii = false;
                break;
            }
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
                *out++ = c;
            else if (u >= 'A' && u <= 'Z')
                *out++ = QChar(ushort(u + ('a' - 'A')));
        }
        if (allAscii) {
            ascii.truncate(int(out - ascii.constData()));
            return ascii;
        }
    }
    QString result;
    result.reserve(text.size());
    for (StringIterator it(text); it.hasNext();) {
        const UnicodeChar c(it.next());
        if (c.isLetter() || c.isNumber())
            c.appendTo(result);
    }
    // "Track Number_2" gives "tracknumber2" by either way, so a key does not depend on which one
    // made it.
    return std::move(result).toLower();
}

// The index strings made last in this thread, by a hash of their texts. Tag readers ask for those
// of the same few field names file after file, which then cost no new text each time.
struct RecentIndexStrings
{
    // A slot holds one text with its index string; a later text that falls on the same slot
    // replaces both, so the store does not grow.
    static constexpr int slotCount = 256;
    static constexpr int maxTextSize = 48;
    QString texts[slotCount];
    QString indexes[slotCount];
};

} // namespace

QString StringUtil::indexString(const QString &text)
{
    if (text.isEmpty() || text.size() > RecentIndexStrings::maxTextSize)
        return makeIndexString(text);
    thread_local RecentIndexStrings recent;
    const uint slot = qHash(text) % RecentIndexStrings::slotCount;
    // Different texts can share a slot, so the text itself is compared and not just its hash.
    if (recent.texts[slot] == text)
        return recent.indexes[slot];
    QString index = makeIndexString(text);
    // A copy of its own: text may stand on bytes of the caller's (QString::fromRawData).
    recent.texts[slot] = QString(text.constData(), text.size());
    recent.indexes[slot] = index;
    return index;
}

// "Album Artist" becomes "albumArtist": what is not an ASCII letter, digit or underscore goes and
// raises the next character kept. Capitals inside a word are lowered, so "trackNumber" gives
// "tracknumber", and a leading bracket makes the first letter a capital.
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
        // The map runs in sorted order and a tie does not replace the best, so for "b" and "a"
        // once each the result is "a". An empty list gives an empty text and 0.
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

// "%1 - %2" gives "%1", "-" and "%2". Numbers are looked for from 1 upwards until one is missing,
// so in "%1 x %3" the rest stays together as "x %3".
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
        // Inserted back to front at one place, which leaves them in the order before, mark, after.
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
    // Bounds the cost for long lists: at most 100 texts with 100 units each count. Lists that
    // differ only beyond that, or only in order, share a hash and are told apart by comparison.
    const int count = std::min(int(list.size()), 100);
    for (int k = 0; k < count; ++k)
        hash ^= qHash(list.at(k).leftRef(100), 0);
    return hash ^ seed;
}

// ---- Text comparison and word splitting ----------------------------------------------------

namespace {

const QHash<QString, QString> &accentTable()
{
    // Built once: if the file cannot be read at first use, the table stays empty for the rest of
    // the process.
    return Static::constant([] { return StringUtil::readAccentTable(QStringLiteral(":/data/accents.csv")); });
}

QRegularExpression tokenRegex(const QString &pattern)
{
    return RegexUtil::createRegex(pattern, Qt::CaseSensitive, RegexUtil::RegularExpression, false);
}

QString withoutAccents(const QString &text)
{
    const QHash<QString, QString> &table = accentTable();
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size();) {
        // Two units are tried first, so that a letter with its combining mark, or a surrogate
        // pair, can be one entry. An empty replacement counts only for a single unit, which is
        // then dropped.
        const auto pair = table.constFind(text.mid(i, 2));
        if (pair != table.constEnd() && !pair.value().isEmpty()) {
            plain += pair.value();
            i += 2;
            continue;
        }
        const QString unit = text.mid(i, 1);
        plain += table.value(unit, unit);
        ++i;
    }
    return plain;
}

QVector<uint> codePoints(const QString &text)
{
    QVector<uint> points;
    points.reserve(text.size());
    for (StringIterator it(text); it.hasNext();)
        points.append(it.next());
    return points;
}

// The number of differences the similarity tests allow between texts of these lengths.
int allowedDifferences(int a, int b)
{
    const int shorter = std::min(a, b);
    // 3 characters allow no difference, 4 allow 1, 14 allow 3 and 20 allow 4. At 15 the divisor
    // changes, and the result stays 3.
    return shorter <= 14 ? shorter / 4 : shorter / 5;
}

} // namespace

QList<QStringList> StringUtil::readTableRows(const QString &path)
{
    QList<QStringList> rows;
    QString text;
    try {
        text = FileSystem::readTextFile_E(path, TextCodec::utf8);
    } catch (const Exception &) {
        return rows; // logged when made
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // The first line is a heading, not data. Splitting gives at least one line even for an empty
    // text, so there is one to remove.
    lines.removeFirst();
    for (const QString &line : qAsConst(lines))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

QCollator StringUtil::displayCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares runs of digits as numbers, so "Track 2" comes before "Track 10".
    collator.setNumericMode(true);
    return collator;
}

QHash<QString, QString> StringUtil::readAccentTable(const QString &path)
{
    // Without the table, accent folding passes every character through.
    QHash<QString, QString> table;
    for (const QStringList &fields : readTableRows(path)) {
        // Passes over rows of another width, such as the one with a single empty field that a line
        // feed at the end of the file leaves.
        if (fields.size() == 2)
            table.insert(fields.at(0), fields.at(1));
    }
    return table;
}

QString StringUtil::withStraightApostrophes(const QString &text)
{
    // Shares the data of text until the first replacement, so a text without such apostrophes is
    // not copied; units keeps pointing at the unchanged original.
    QString straight = text;
    const QChar *const units = text.constData();
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = units[i].unicode();
        // Below U+0060 only the straight apostrophe itself is one.
        if (unit < 0x60 || unit == '\'')
            continue;
        // A nonspacing mark belongs to the letter before it and has to stay. tokenize makes no
        // such exception.
        if (UnicodeChar(unit).isApostrophe() && QChar::category(uint(unit)) != QChar::Mark_NonSpacing)
            straight[i] = QLatin1Char('\'');
    }
    return straight;
}

QStringList StringUtil::tokenize(const QString &text, TokenProcessing processing)
{
    static const QRegularExpression separators = tokenRegex(QStringLiteral("[^\\w\\.']"));
    static const QRegularExpression initials = tokenRegex(QStringLiteral("\\b([^\\W\\d])\\.(?=[^\\W\\d]\\b)"));
    static const QRegularExpression contractions = tokenRegex(QStringLiteral("(\\w)'(re|ve|ll|d|m|s|t)\\b"));
    static const QRegularExpression apostrophes = tokenRegex(QStringLiteral("\\b(\\w)'(\\w+)"));

    QString words = text;
    // Comes before the contractions, whose endings are matched in lower case: without this flag
    // "DON'T" keeps its ending.
    if (processing & LowerCase)
        words = words.toLower();
    if (processing & RemoveAccents)
        words = withoutAccents(words);
    // Curly and other apostrophes become straight ones first, or the separators pattern would turn
    // them into spaces and split the word.
    QString unified;
    unified.reserve(words.size());
    for (StringIterator it(words); it.hasNext();) {
        const UnicodeChar c(it.next());
        if (c.isApostrophe())
            unified += QLatin1Char('\'');
        else
            c.appendTo(unified);
    }
    words = unified;
    // The underscore counts as a word character in the pattern below, so it needs a step of its
    // own.
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(separators, QStringLiteral(" "));
    // "R.E.M." becomes "REM." here and "REM" once the dots go, which is why dots outlive the
    // separators step.
    if (processing & JoinInitials)
        words.replace(initials, QStringLiteral("\\1"));
    words.replace(QLatin1Char('.'), QLatin1Char(' '));
    // Runs before the joining of apostrophes: "i'm" is cut to "i" here, but would become "im" if
    // joined first. "don't" gives "don".
    if (processing & RemoveContractions)
        words.replace(contractions, QStringLiteral("\\1"));
    // Joins just a single letter with what follows: "o'connor" gives "oconnor", while "rock'n" is
    // split in two by the next step.
    if (processing & JoinApostrophes)
        words.replace(apostrophes, QStringLiteral("\\1\\2"));
    words.replace(QLatin1Char('\''), QLatin1Char(' '));
    return words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Counts the insertions, removals, replacements and swaps of neighbours, in code points, that turn
// a into b. "ab" and "ba" are 1 apart, where replacements alone would need 2.
int StringUtil::editDistance(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return unicodeSize(b);
    if (b.isEmpty())
        return unicodeSize(a);
    const QVector<uint> x = codePoints(a);
    const QVector<uint> y = codePoints(b);
    // Three rows of the table: the one two up, the one above and the current one.
    QVector<int> twoUp(y.size() + 1);
    QVector<int> above(y.size() + 1);
    QVector<int> row(y.size() + 1);
    // The row for an empty start of a: reaching j characters of b takes j insertions.
    for (int j = 0; j <= y.size(); ++j)
        above[j] = j;
    for (int i = 1; i <= x.size(); ++i) {
        row[0] = i;
        for (int j = 1; j <= y.size(); ++j) {
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            // The cheapest of removing a character of a, inserting one of b, and replacing one,
            // which is free when both are equal.
            int d = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + cost});
            // The last two characters are swapped, so the price builds on the row two up. Both
            // indexes above 1 keep the lookups in range and make sure that row has been filled.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d = std::min(d, twoUp[j - 2] + cost);
            row[j] = d;
        }
        // Moves the rows up by one: the row just filled becomes the one above, and the oldest is
        // reused and overwritten. After the last round the result is therefore in above, not in
        // row.
        std::swap(twoUp, above);
        std::swap(above, row);
    }
    return above[y.size()];
}

bool StringUtil::isSimilarIndexString(const QString &a, const QString &b)
{
    const int allowed = allowedDifferences(a.size(), b.size());
    // Saves the table for texts of clearly different length: 10 and 13 units allow 2 differences,
    // but the lengths already differ by 3.
    if (std::abs(a.size() - b.size()) > allowed)
        return false;
    const int distance = editDistance(a, b);
    if (distance == 0)
        return true;
    if (distance > allowed)
        return false;
    // The distance counts code points, so the allowance is taken again in code points: four
    // surrogate pairs are 8 units, which allow 2, but 4 characters, which allow 1.
    return distance <= allowedDifferences(unicodeSize(a), unicodeSize(b));
}

bool StringUtil::isSimilar(const QString &a, const QString &b)
{
    const auto key = [](const QString &text) {
        // The words are joined without spaces, so different word breaks do not count as
        // differences. Two texts that leave no letter or digit have equal, empty keys and count as
        // similar.
        return indexString(tokenize(text, TokenProcessing(191)).join(QString()));
    };
    return isSimilarIndexString(key(a), key(b));
}

bool StringUtil::isTruncationOf(const QString &a, const QString &b)
{
    const QString ia = indexString(a);
    const QString ib = indexString(b);
    if (ia == ib)
        return true;
    const int na = unicodeSize(ia);
    const int nb = unicodeSize(ib);
    // Fewer than 12 characters are too few to tell a cut text from a merely similar beginning;
    // equal texts of any length were accepted above.
    if (na < 12 || na > nb)
        return false;
    // The shorter the text, the less may be missing: 12 characters match up to 36, 20 match up to
    // 80, and from 25 on there is no limit.
    if (na <= 16 && nb > 3 * na)
        return false;
    if (na >= 17 && na <= 24 && nb > 4 * na)
        return false;
    // Compares with as many characters of b as a has, still allowing some differences: 3 for 12
    // ASCII characters.
    return isSimilarIndexString(ia, ib.left(codeUnitIndex(ib, na)));
}
