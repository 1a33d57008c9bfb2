/*
 * Holds the stateless text rules of the identification. Word lists come from resource files
 * through readCsvFile() and feed the word predicates and validateString(), which weighs how much
 * of a text consists of listed words. The trimming functions share one template that walks by code
 * point, and prettyString() builds on them to tidy values. The number and underscore functions
 * work on plain text without the lists.
 */
#include "app/identification/IdStringHandler.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdWord.h"
#include "app/main/QuaveroApp.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Static.h"
#include "coreutil/StringIterator.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UnicodeChar.h"

#include <QChar>
#include <QDateTime>
#include <QVector>

namespace {

// The one definition of a word character: word delimiters, word trimming and the run search of
// replaceIncorrectYears() all rest on it.
bool idStringHandlerIsLetterOrNumber(uint codePoint)
{
    const UnicodeChar c(codePoint);
    return c.isLetter() || c.isNumber();
}

// White space and dashes: what separates a section from its neighbours.
bool idStringHandlerIsSectionTrim(uint codePoint)
{
    return UnicodeChar(codePoint).isSpace() || QChar::category(codePoint) == QChar::Punctuation_Dash;
}

// The text without the leading and trailing code points for which drop is true. A lone surrogate
// is a code point of its own here; it is neither a letter nor white space, like U+FFFD.
template <typename Drop>
QString idStringHandlerTrim(const QString &text, Drop drop)
{
    int start = 0;
    const int size = text.size();
    while (start < size) {
        // The decoder reports how many UTF-16 units the code point takes, so the step never lands
        // inside a surrogate pair.
        int units = 1;
        if (!drop(StringIterator::decodeAt(text, start, &units)))
            break;
        start += units;
    }
    int end = size;
    // If the first loop dropped everything, start equals size, this loop does not run and the
    // result is empty.
    while (end > start) {
        int units = 1;
        if (!drop(StringIterator::decodeBefore(text, end, &units)))
            break;
        end -= units;
    }
    return text.mid(start, end - start);
}

// Only the word is lower-cased, not the entries, so an entry with a capital letter in a list file
// would never match.
bool idStringHandlerContains(const QSet<QString> &set, const QString &word)
{
    return set.contains(word.toLower());
}

// The comparison is strict, so extra is one more than the characters allowed in front: an ending
// of 5 with extra 8 accepts a text of 12 characters but not of 13.
bool idStringHandlerEndsWith(const QString &text, const QString &ending, int extra)
{
    return text.endsWith(ending, Qt::CaseInsensitive)
           && StringUtil::unicodeSize(text) < StringUtil::unicodeSize(ending) + extra;
}

} // namespace

QSet<QString> IdStringHandler::readCsvFile(const QString &path)
{
    QSet<QString> entries;
    try {
        // Lines are split at line feeds and not trimmed, so a blank around an entry becomes part
        // of it and prevents a match.
        const QStringList lines = FileSystem::readTextFile_E(path, TextCodec::utf8).split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i) {
            // An empty line (a line feed at the end of the file) is no entry.
            if (!lines.at(i).isEmpty())
                entries.insert(lines.at(i));
        }
    } catch (const Exception &) {
        // The exception stops here; callers get the empty set, and lookups in it simply fail.
        Logger::error(0xef5ee2c0_msg, {path});
    }
    return entries;
}

const QSet<QString> &IdStringHandler::articles()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/articles.csv")); });
}

const QSet<QString> &IdStringHandler::commonWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/commonWords.csv")); });
}

const QSet<QString> &IdStringHandler::trackNumberWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/trackNumberWords.csv")); });
}

const QSet<QString> &IdStringHandler::numberBridgeWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/numberBridgeWords.csv")); });
}

const QSet<QString> &IdStringHandler::discNumberWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/discNumberWords.csv")); });
}

const QSet<QString> &IdStringHandler::numberSeparatorWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/numberSeparatorWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidSingleWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidSingleWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidArtistWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidArtistWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidAlbumWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidAlbumWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidTitleWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidTitleWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidGeneralWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidGeneralWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidVariousArtistsWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidVariousArtistsWords.csv")); });
}

const QSet<QString> &IdStringHandler::invalidAdditionalWords()
{
    return Static::constant([] { return readCsvFile(QStringLiteral(":/data/invalidAdditionalWords.csv")); });
}

bool IdStringHandler::isArticle(const QString &word)
{
    return idStringHandlerContains(articles(), word);
}

bool IdStringHandler::isCommonWord(const QString &word)
{
    return idStringHandlerContains(commonWords(), word);
}

bool IdStringHandler::isDiscNumberWord(const QString &word)
{
    return idStringHandlerContains(discNumberWords(), word);
}

bool IdStringHandler::isNumberBridgeWord(const QString &word)
{
    return idStringHandlerContains(numberBridgeWords(), word);
}

bool IdStringHandler::isNumberSeparatorWord(const QString &word)
{
    return idStringHandlerContains(numberSeparatorWords(), word);
}

// Tries each track word alone and then joined with each bridge word, so "track" and "nr" together
// also cover "Tracknr". The lists are walked instead of looked up because other characters may
// stand in front; the allowance for them is counted anew for each joined ending.
bool IdStringHandler::isTrackNumberWord(const QString &text)
{
    for (const QString &track : trackNumberWords()) {
        if (idStringHandlerEndsWith(text, track, 8))
            return true;
        for (const QString &bridge : numberBridgeWords()) {
            if (idStringHandlerEndsWith(text, track + bridge, 8))
                return true;
        }
    }
    return false;
}

bool IdStringHandler::isWordDelimiter(const UnicodeChar &c)
{
    return !idStringHandlerIsLetterOrNumber(c.codePoint());
}

bool IdStringHandler::isSectionDelimiter(const UnicodeChar &c)
{
    // The category covers the hyphen as well as the en and em dash, but not the underscore, which
    // Unicode classes as connector punctuation.
    return QChar::category(c.codePoint()) == QChar::Punctuation_Dash;
}

QString IdStringHandler::trimSectionDelimiters(const QString &text)
{
    return idStringHandlerTrim(text, idStringHandlerIsSectionTrim);
}

QString IdStringHandler::trimWordDelimiters(const QString &text)
{
    return idStringHandlerTrim(text, [](uint codePoint) { return !idStringHandlerIsLetterOrNumber(codePoint); });
}

// Pairs brackets from right to left, so inner pairs are settled before the ones around them. "Song
// (Live" gets its missing bracket at the end, "(Song)" loses brackets that enclose the whole
// value, and "Song ()" loses the empty pair.
QString IdStringHandler::prettyString(QString text)
{
    text = trimSectionDelimiters(text);
    // Runs parallel to text and marks characters already settled by a bracket pair. Whatever the
    // pairing loop inserts or removes in text must be inserted or removed here too, or the indexes
    // drift apart.
    QVector<bool> done(text.size(), false);
    for (int i = text.size() - 1; i >= 0; --i) {
        if (done.at(i))
            continue;
        const QChar opening = text.at(i);
        QChar closing;
        if (opening == QLatin1Char('('))
            closing = QLatin1Char(')');
        else if (opening == QLatin1Char('['))
            closing = QLatin1Char(']');
        else if (opening == QLatin1Char('{'))
            closing = QLatin1Char('}');
        else
            continue;
        int partner = -1;
        // Inner pairs are already marked done, so the first unmarked closing bracket of the right
        // kind belongs to this opening one.
        for (int k = i + 1; k < text.size(); ++k) {
            if (!done.at(k) && text.at(k) == closing) {
                partner = k;
                break;
            }
        }
        if (partner < 0) {
            text.append(closing);
            done.append(false);
            partner = text.size() - 1;
        }
        // Emptiness is judged on the index strings, not the raw text, so a part need not have
        // length 0 to count as empty.
        const QString left = StringUtil::indexString(text.left(i));
        const QString middle = StringUtil::indexString(text.mid(i + 1, partner - i - 1));
        const QString right = StringUtil::indexString(text.mid(partner + 1));
        if (middle.isEmpty() || (left.isEmpty() && right.isEmpty())) {
            // The closing bracket goes first because removing the opening one would shift partner.
            text.remove(partner, 1);
            done.remove(partner);
            text.remove(i, 1);
            done.remove(i);
            // With both brackets gone, the former content lies from i to partner - 2, one place
            // further left than before.
            for (int k = i; k < partner - 1; ++k)
                done[k] = true;
        } else {
            for (int k = i; k <= partner; ++k)
                done[k] = true;
        }
    }
    // Drops closing punctuation that no pair claimed, including kinds not paired above. Going
    // backwards keeps the unvisited indexes valid, which is also why done need not shrink along
    // with text.
    for (int i = text.size() - 1; i >= 0; --i) {
        if (!done.at(i) && text.at(i).category() == QChar::Punctuation_Close)
            text.remove(i, 1);
    }
    // Removed brackets can leave blanks or dashes at the ends: "Song ()" is "Song " at this point.
    text = trimSectionDelimiters(text);
    // One pass only halves a run of blanks, four to two for example, so it repeats until no pair
    // is left.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

int IdStringHandler::toYear(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= 1900 && value <= lastPlausibleYear() ? value : -1;
}

// Taking the later year keeps a clock that runs behind from lowering the limit: with a build year
// of 2020 and a clock at 1970 the result is 2021.
int IdStringHandler::lastPlausibleYear()
{
    // UTC: the local date would read the time zone files on every call.
    return qMax(QDateTime::currentDateTimeUtc().date().year(), QuaveroApp::compileTimeYear) + 1;
}

// The upper bound ends just below the first year toYear() accepts, so no number passes both tests:
// "1899" can be a track or disc number, "1900" only a year.
int IdStringHandler::toTrackDiscNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= 1 && value <= 1899 ? value : -1;
}

QString IdStringHandler::replaceUnderscores(const QString &text)
{
    QString result = text;
    const QChar underscore = QLatin1Char('_');
    // Where blanks already separate the words and no hyphen occurs, an underscore is taken for the
    // separator: "Band _ Song" becomes "Band - Song".
    if (result.contains(underscore) && result.contains(QLatin1Char(' ')) && !result.contains(QLatin1Char('-'))) {
        result.replace(underscore, QLatin1Char('-'));
        return result;
    }
    // Must precede the single replacement, which would otherwise turn the three underscores into
    // blanks: "Some_Band___Some_Song" becomes "Some Band - Some Song".
    result.replace(QLatin1String("___"), QLatin1String(" - "));
    result.replace(underscore, QLatin1Char(' '));
    return result;
}

// Looks at whole runs of letters and numbers. A run changes only if it has at least one digit and
// otherwise nothing but o or O: "2oo5" becomes "2005", while "oo" and "2oo5a" stay. Each
// replacement swaps one unit for one, so size and the indexes remain valid.
QString IdStringHandler::replaceIncorrectYears(const QString &text)
{
    QString result = text;
    const int size = result.size();
    int index = 0;
    while (index < size) {
        int units = 1;
        if (!idStringHandlerIsLetterOrNumber(StringIterator::decodeAt(result, index, &units))) {
            index += units;
            continue;
        }
        const int start = index;
        while (index < size) {
            if (!idStringHandlerIsLetterOrNumber(StringIterator::decodeAt(result, index, &units)))
                break;
            index += units;
        }
        bool digit = false;
        bool onlyDigitsAndO = true;
        // Going by single units is enough here: a surrogate is neither a digit nor an o and rules
        // the run out.
        for (int i = start; i < index && onlyDigitsAndO; ++i) {
            const ushort unit = result.at(i).unicode();
            if (unit >= '0' && unit <= '9')
                digit = true;
            else if (unit != 'o' && unit != 'O')
                onlyDigitsAndO = false;
        }
        if (digit && onlyDigitsAndO) {
            for (int i = start; i < index; ++i) {
                if (result.at(i) == QLatin1Char('o') || result.at(i) == QLatin1Char('O'))
                    result[i] = QLatin1Char('0');
            }
        }
    }
    return result;
}

// Judges a text by the share of its characters that lie in listed words, with 70 percent as the
// threshold. Delimiters do not count. Without regular words all sums are 0, the comparison 0 < 0
// fails and the result is invalidString.
int IdStringHandler::validateString(const QList<IdWord *> &words)
{
    QList<const IdWord *> regular;
    for (const IdWord *word : words) {
        if (word->isRegular())
            regular.append(word);
    }
    // A single word is checked against its own list first, since that match settles the result
    // without any weighing.
    if (regular.size() == 1 && invalidSingleWords().contains(regular.first()->stringData().toLower()))
        return invalidString;

    int total = 0;
    int artist = 0;
    int album = 0;
    int title = 0;
    int general = 0;
    int various = 0;
    int additional = 0;
    for (const IdWord *word : regular) {
        const QString lower = word->stringData().toLower();
        const int length = StringUtil::unicodeSize(word->stringData());
        total += length;
        // A word counts for the first list that holds it, so the order of these tests decides for
        // words in several lists. Unlisted words only raise total.
        if (invalidArtistWords().contains(lower))
            artist += length;
        else if (invalidAlbumWords().contains(lower))
            album += length;
        else if (invalidTitleWords().contains(lower))
            title += length;
        else if (invalidGeneralWords().contains(lower))
            general += length;
        else if (invalidVariousArtistsWords().contains(lower))
            various += length;
        else if (invalidAdditionalWords().contains(lower))
            additional += length;
    }

    // Additional words prove nothing alone; they only strengthen the largest of the four other
    // sums, and a tie keeps the earlier one. With total 10, additional 3 and artist 4, 70 < 70
    // fails and the result is invalidArtistString; with artist 3 the text is valid.
    if (additional > 0) {
        int dominant = artist;
        int result = invalidArtistString;
        if (album > dominant) {
            dominant = album;
            result = invalidAlbumString;
        }
        if (title > dominant) {
            dominant = title;
            result = invalidTitleString;
        }
        if (general > dominant) {
            dominant = general;
            result = invalidString;
        }
        if (dominant == 0 || 10 * (additional + dominant) < 7 * total)
            return validString;
        return result;
    }
    // Integer form of the 70 percent test: 7 listed characters of 10 are enough to reject, 6 are
    // not.
    if (10 * (artist + album + title + general + various) < 7 * total)
        return validString;
    // Needs words from both lists; either kind alone makes the text merely invalid.
    return artist > 0 && various > 0 ? variousArtistsString : invalidString;
}

// Both texts go through IdArtistName, so they are compared by index name and not by spelling.
bool IdStringHandler::isSimilarArtist(const QString &a, const QString &b)
{
    IdArtistName nameA;
    nameA.setName(a);
    IdArtistName nameB;
    nameB.setName(b);
    return StringUtil::isSimilarIndexString(nameA.indexName(), nameB.indexName());
}
