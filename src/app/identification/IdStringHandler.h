#pragma once

#include <QList>
#include <QSet>
#include <QString>

class IdWord;
class UnicodeChar;

// The text tests of the identification: word lists from the resources (each read once, on first
// use, by any thread), word predicates, clean-up of identification texts and tidying of values.
class IdStringHandler
{
public:
    IdStringHandler() = delete;

    // The results of validateString.
    static constexpr int validString = 0;
    static constexpr int invalidString = 1;
    static constexpr int variousArtistsString = 2;
    static constexpr int invalidArtistString = 3;
    static constexpr int invalidAlbumString = 4;
    static constexpr int invalidTitleString = 5;

    // The entries of a word-list file: every non-empty line after the header line. A file that
    // cannot be read logs an error and gives an empty set.
    static QSet<QString> readCsvFile(const QString &path);

    static const QSet<QString> &articles();
    static const QSet<QString> &commonWords();
    static const QSet<QString> &trackNumberWords();
    static const QSet<QString> &numberBridgeWords();
    static const QSet<QString> &discNumberWords();
    static const QSet<QString> &numberSeparatorWords();
    static const QSet<QString> &invalidSingleWords();
    static const QSet<QString> &invalidArtistWords();
    static const QSet<QString> &invalidAlbumWords();
    static const QSet<QString> &invalidTitleWords();
    static const QSet<QString> &invalidGeneralWords();
    static const QSet<QString> &invalidVariousArtistsWords();
    static const QSet<QString> &invalidAdditionalWords();

    // Lookups of the lower-cased word.
    static bool isArticle(const QString &word);
    static bool isCommonWord(const QString &word);
    static bool isDiscNumberWord(const QString &word);
    static bool isNumberBridgeWord(const QString &word);
    static bool isNumberSeparatorWord(const QString &word);
    // Ends with a track word ("Track", "Tracknr"), with at most seven more characters in front.
    static bool isTrackNumberWord(const QString &text);

    // Neither a letter nor a number.
    static bool isWordDelimiter(const UnicodeChar &c);
    // Dash punctuation.
    static bool isSectionDelimiter(const UnicodeChar &c);
    // Without leading and trailing white space and dash punctuation.
    static QString trimSectionDelimiters(const QString &text);
    // Without leading and trailing characters that are neither letters nor numbers.
    static QString trimWordDelimiters(const QString &text);

    // A value text tidied: outer delimiters trimmed, empty or enclosing brackets removed, open
    // brackets closed, stray closing brackets dropped, double spaces made single.
    static QString prettyString(QString text);
    // The year of the text, from 1900 to lastPlausibleYear(); else -1.
    static int toYear(const QString &text);
    // The year after the later of this year (UTC) and the year of the build.
    static int lastPlausibleYear();
    // The number of the text from 1 to 1899; else -1.
    static int toTrackDiscNumber(const QString &text);
    static QString replaceUnderscores(const QString &text);
    // "2oo5" to "2005": letters o in runs of digits become zeros.
    static QString replaceIncorrectYears(const QString &text);
    // One of the validity results above for the regular words of the run.
    static int validateString(const QList<IdWord *> &words);

    // Whether two artist texts name the same artist in any of its forms ("Lanterns, The" and
    // "The Lanterns"), allowing the small typing differences of similar index strings.
    static bool isSimilarArtist(const QString &a, const QString &b);
};
