/*
 * Changes letter case in two steps: a method marks the positions that deserve a capital, then a
 * shared helper raises the marked code points and lowers the rest as the flags permit. The work is
 * done on code points, not on UTF-16 units, so letters outside the basic plane are handled whole.
 * Lower case and upper case for the full text skip this and use QString directly.
 */
#include "app/script/TextCapitalizer.h"

#include "coreutil/UnicodeChar.h"

#include <QChar>
#include <QSet>
#include <QVector>

namespace {

// The text as code points; a surrogate pair is one, a lone surrogate stays a unit of its own.
QVector<uint> textCapitalizerCodePoints(const QString &text)
{
    QVector<uint> codePoints;
    codePoints.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end is kept alone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoints.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            codePoints.append(c.unicode());
        }
    }
    return codePoints;
}

QString textCapitalizerText(const QVector<uint> &codePoints)
{
    QString text;
    text.reserve(codePoints.size());
    for (uint codePoint : codePoints)
        UnicodeChar(codePoint).appendTo(text);
    return text;
}

// Anything above U+10FFFF becomes the replacement character U+FFFD, as it could not be written
// back as UTF-16.
uint textCapitalizerChecked(uint codePoint)
{
    return codePoint > 0x10ffff ? 0xfffd : codePoint;
}

// One code point gives one code point, so positions keep matching the capital flags. A letter
// whose capital form is two letters, such as "ß", stays as it is.
uint textCapitalizerRaised(uint codePoint)
{
    return textCapitalizerChecked(QChar::toUpper(codePoint));
}

uint textCapitalizerLowered(uint codePoint)
{
    return textCapitalizerChecked(QChar::toLower(codePoint));
}

// Apostrophes belong to the word, so "don't" is one word and its "t" is not raised; the stoplist
// entries "o'" and "'n'" depend on this too.
bool textCapitalizerIsWordCharacter(uint codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || UnicodeChar(codePoint).isApostrophe();
}

// The words on both sides of such a character count as the last and first of their phrases. A
// comma is not among them, so a phrase runs on across it.
bool textCapitalizerEndsPhrase(uint codePoint)
{
    switch (codePoint) {
    case '!': case '"': case '(': case ')': case '-': case '.': case ':':
    case '?': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Raises the code points at the capital positions and lowers the others, as far as the flags allow.
QString textCapitalizerApply(QVector<uint> codePoints, const QVector<bool> &capital,
                             TextCapitalizer::OptionFlags flags)
{
    for (int i = 0; i < codePoints.size(); ++i) {
        // A capital position is left alone when raising is not allowed; it is not lowered instead.
        if (capital.at(i)) {
            if (flags & TextCapitalizer::AllowRaising)
                codePoints[i] = textCapitalizerRaised(codePoints.at(i));
        } else if (flags & TextCapitalizer::AllowLowering) {
            codePoints[i] = textCapitalizerLowered(codePoints.at(i));
        }
    }
    return textCapitalizerText(codePoints);
}

} // namespace

// Entries must be in lower case, because words are lowered before they are looked up.
const QSet<QString> &TextCapitalizer::englishCapitalizationStoplist()
{
    static const QSet<QString> stoplist = {
        "a",   "an",  "the", "and", "'n'", "n'", "but", "or",  "nor", "as",  "at",  "by",  "for",
        "in",  "of",  "o'",  "on",  "to",  "cum", "mid", "off", "per", "qua", "re",  "up",  "via",
    };
    return stoplist;
}

QString TextCapitalizer::capitalize(const QString &text, CapitalizationStyle style, OptionFlags flags)
{
    switch (style) {
    case CapitalizationStyle::EnglishSongTitle:
        return capitalizeAsEnglishSongTitle(text, flags);
    case CapitalizationStyle::KeepAsIs:
        return text;
    case CapitalizationStyle::AllLowerCase:
        return flags & AllowLowering ? text.toLower() : text;
    case CapitalizationStyle::FirstLetter:
        return capitalizeFirstLetter(text, flags);
    case CapitalizationStyle::FirstLetterOfEachWord:
        return capitalizeFirstLetterOfEachWord(text, flags);
    case CapitalizationStyle::AllUpperCase:
        // QString's conversion may lengthen the text ("ß" becomes "SS"), unlike the code point
        // helpers above.
        return flags & AllowRaising ? text.toUpper() : text;
    }
    return QString();
}

QString TextCapitalizer::capitalize(const QString &text, CapitalizationStyle style,
                                    const QList<UnicodeChar> &characters, OptionFlags flags)
{
    // The flags end with the style: the second step raises letters even when AllowRaising is not
    // set.
    return capitalizeAfter(capitalize(text, style, flags), characters);
}

// With both flags, "the lord of the rings" becomes "The Lord of the Rings": the first "the" opens
// the phrase, while "of" and the second "the" are inner stoplist words.
QString TextCapitalizer::capitalizeAsEnglishSongTitle(const QString &text, OptionFlags flags)
{
    const QVector<uint> codePoints = textCapitalizerCodePoints(text);
    QVector<bool> capital(codePoints.size(), false);
    const QSet<QString> &stoplist = englishCapitalizationStoplist();

    // Words of the current phrase as [start, end) ranges of code points.
    QVector<QPair<int, int>> words;
    // Words are collected first and judged here, since which one is the last is known only when
    // the phrase ends.
    auto finishPhrase = [&]() {
        for (int w = 0; w < words.size(); ++w) {
            const int start = words.at(w).first;
            // The first and last word get a capital even if they are in the stoplist; a single
            // word is both.
            bool isCapital = w == 0 || w == words.size() - 1;
            if (!isCapital) {
                const QString word = textCapitalizerText(codePoints.mid(start, words.at(w).second - start));
                isCapital = !stoplist.contains(word.toLower());
            }
            capital[start] = isCapital;
        }
        words.clear();
    };

    int wordStart = -1;
    // The loop runs one step past the end so that a word reaching the end of the text is closed by
    // the same code.
    for (int i = 0; i <= codePoints.size(); ++i) {
        const bool atEnd = i == codePoints.size();
        const uint codePoint = atEnd ? 0 : codePoints.at(i);
        if (!atEnd && textCapitalizerIsWordCharacter(codePoint)) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        // The word is stored before the phrase check, so that the word right before a full stop
        // still belongs to the phrase it ends.
        if (wordStart >= 0) {
            words.append(qMakePair(wordStart, i));
            wordStart = -1;
        }
        if (atEnd || textCapitalizerEndsPhrase(codePoint))
            finishPhrase();
    }
    return textCapitalizerApply(codePoints, capital, flags);
}

QString TextCapitalizer::capitalizeFirstLetter(const QString &text, OptionFlags flags)
{
    const QVector<uint> codePoints = textCapitalizerCodePoints(text);
    QVector<bool> capital(codePoints.size(), false);
    // Leading punctuation is skipped, but a digit counts as the first word character: in "3 doors"
    // no letter is raised.
    for (int i = 0; i < codePoints.size(); ++i) {
        if (textCapitalizerIsWordCharacter(codePoints.at(i))) {
            capital[i] = true;
            break;
        }
    }
    return textCapitalizerApply(codePoints, capital, flags);
}

QString TextCapitalizer::capitalizeFirstLetterOfEachWord(const QString &text, OptionFlags flags)
{
    const QVector<uint> codePoints = textCapitalizerCodePoints(text);
    QVector<bool> capital(codePoints.size(), false);
    bool inWord = false;
    for (int i = 0; i < codePoints.size(); ++i) {
        const bool isWordCharacter = textCapitalizerIsWordCharacter(codePoints.at(i));
        // A capital is due where a word character follows something that is none, or starts the
        // text.
        capital[i] = isWordCharacter && !inWord;
        inWord = isWordCharacter;
    }
    return textCapitalizerApply(codePoints, capital, flags);
}

QString TextCapitalizer::capitalizeAfter(const QString &text, const QList<UnicodeChar> &characters)
{
    if (characters.isEmpty())
        return text;
    // A set, since a script can give a long text as the characters.
    QSet<uint> after;
    after.reserve(characters.size());
    for (const UnicodeChar &character : characters)
        after.insert(character.codePoint());
    const QVector<uint> original = textCapitalizerCodePoints(text);
    QVector<uint> codePoints = original;
    // Starts at 1 because the first code point has no predecessor.
    for (int i = 1; i < original.size(); ++i) {
        // The test reads the original text, not the changed one: with "a" as the character, "aab"
        // becomes "aAB", although the second "a" has been raised by then.
        if (after.contains(original.at(i - 1)))
            codePoints[i] = textCapitalizerRaised(original.at(i));
    }
    return textCapitalizerText(codePoints);
}
