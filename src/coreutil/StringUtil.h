#pragma once

#include "coreutil/LineBreakType.h"
#include "coreutil/UnicodeChar.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// String helpers shared by all modules. Positions and counts of the code-point functions are in
// Unicode code points; a surrogate pair is one code point.
class StringUtil
{
public:
    StringUtil() = delete;

    // Code-point positions
    static int codeUnitIndex(const QString &text, int n);
    static int unicodeSize(const QString &text);
    static uint unicodeAt(const QString &text, int n);
    static uint unicodeLast(const QString &text);
    static QString unicodeMid(const QString &text, int pos, int count = -1);
    static void unicodeRemove(QString &text, int pos, int count);
    static void unicodeReplace(QString &text, int pos, int count, const QString &after);
    static QString reverse(const QString &text);
    static QList<UnicodeChar> toCharList(const QString &text);

    // Line breaks
    static QString lineDelimiter(LineBreakType type);
    static QString convertNewlines(const QString &text, LineBreakType type);

    // Text tests and conversions. White space is U+0009 to U+000D and the categories Zs, Zl and
    // Zp; a digit is a code point of category Nd.
    // The number of place marks: "%" followed, after an optional "L", by a digit.
    static int argCount(const QString &text);
    // White space, one or more digits, white space, and nothing else.
    static bool isNumeric(const QString &text);
    // Whether two texts hold the same number, ignoring leading zeros and surrounding white space.
    static bool isNumericallyEqual(const QString &a, const QString &b);
    static bool isUrl(const QString &text);
    // The text with every apostrophe-like mark that stands alone (UnicodeChar::isApostrophe, but
    // not the combining marks, which are accents of the letter before them) written as a straight
    // apostrophe, as a keyboard types it. Each of them is one UTF-16 unit, as "'" is: a position
    // in the result is the same position in the text.
    static QString withStraightApostrophes(const QString &text);
    // The letters and numbers of a text, lower-cased: the key under which texts count as the same.
    static QString indexString(const QString &text);
    // Calls add with each UTF-16 unit of indexString(text) in turn, without making that text: a
    // key of a long text costs no copy of it.
    template <typename Add>
    static void forEachIndexUnit(const QString &text, Add &&add);
    // The ASCII letters, digits and underscores of a text in camel case ("ALBUM-ARTIST" gives
    // "albumArtist").
    static QString identifierString(const QString &text);
    // The string that occurs most often; a tie goes to the smallest string.
    static QString frequentString(const QStringList &list, int *count = nullptr);
    static int frequentStringCount(const QStringList &list);
    // The text split around its place marks %1, %2, ... (each at its first occurrence, numbered
    // without gaps), every piece trimmed, empty pieces left out.
    static QStringList splitByPlaceMarks(const QString &text);

    // ---- Text comparison and word splitting ------------------------------------------------
    // Whether two texts mean the same: words, edit distance and the similarity limits on which
    // identification rests.

    // Steps of tokenize, combined by OR. Callers also pass 32 and 128 (63 and 191 are in use);
    // tokenize does nothing for them.
    enum TokenProcessing : int {
        LowerCase = 1,
        RemoveAccents = 2,      // by the accents table: "æ" to "ae", "é" to "e"
        JoinInitials = 4,       // "r.e.m." to "rem"
        RemoveContractions = 8, // "don't" to "don", "we're" to "we"
        JoinApostrophes = 16,   // "l'amour" to "lamour"
    };

    // The words of a text: apostrophes unified, separators and full stops become spaces, then
    // the text is split at spaces. The list can be empty.
    static QStringList tokenize(const QString &text, TokenProcessing processing);
    // The optimal string alignment distance in code points: insertion, deletion, substitution and
    // the swap of two neighbouring code points each cost 1.
    static int editDistance(const QString &a, const QString &b);
    // For index strings: no difference below 4 code points, then one per 4 (from 15 on, per 5).
    static bool isSimilarIndexString(const QString &a, const QString &b);
    static bool isSimilar(const QString &a, const QString &b);
    // Whether a (12 code points or more as an index string) is a cut-off form of b.
    static bool isTruncationOf(const QString &a, const QString &b);
    // The accented texts of a table resource ("data/accents.csv") with their plain forms. A
    // resource that cannot be read gives an empty table (the failure is logged).
    static QHash<QString, QString> readAccentTable(const QString &path);
    // The lines after the header line of a tab-separated UTF-8 table file, each split into its
    // fields (empty fields kept). A file that cannot be read gives no rows (the failure is logged).
    static QList<QStringList> readTableRows(const QString &path);

    // The order in which lists show texts: the collation of the default locale (which the
    // interface language sets), case-insensitive, digits by number value, as the table sorts.
    static QCollator displayCollator();
};

constexpr StringUtil::TokenProcessing operator|(StringUtil::TokenProcessing a, StringUtil::TokenProcessing b)
{
    return StringUtil::TokenProcessing(int(a) | int(b));
}

// The list's size and its first 100 elements, each by its first 100 code units, so that long lists
// of long texts hash fast.
uint qHash(const QStringList &list, uint seed = 0);

template <typename Add>
void StringUtil::forEachIndexUnit(const QString &text, Add &&add)
{
    const QChar *const begin = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        uint c = begin[i].unicode();
        if (c < 128) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                add(ushort(c));
            else if (c >= 'A' && c <= 'Z')
                add(ushort(c + ('a' - 'A')));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && begin[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(ushort(c), begin[++i].unicode());
        if (!QChar::isLetterOrNumber(c))
            continue;
        // Lower-cased one character at a time, as a whole text is: the one character whose lower
        // case is two is the capital I with dot above.
        if (c == 0x130) {
            add(ushort('i'));
            add(ushort(0x307));
            continue;
        }
        const uint lower = QChar::toLower(c);
        if (QChar::requiresSurrogates(lower)) {
            add(QChar::highSurrogate(lower));
            add(QChar::lowSurrogate(lower));
        } else {
            add(ushort(lower));
        }
    }
}
