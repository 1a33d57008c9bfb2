#pragma once

#include "app/script/CapitalizationStyle.h"

#include <QFlags>
#include <QList>
#include <QSet>
#include <QString>

class UnicodeChar;

// Changes the letter case of a text by a style. Pure functions: safe on any thread.
class TextCapitalizer
{
public:
    enum OptionFlag {
        AllowLowering = 1,
        AllowRaising = 2,
    };
    Q_DECLARE_FLAGS(OptionFlags, OptionFlag)

    TextCapitalizer() = delete;

    static QString capitalize(const QString &text, CapitalizationStyle style, OptionFlags flags);
    // The style, then every code point after one of the characters raised.
    static QString capitalize(const QString &text, CapitalizationStyle style,
                              const QList<UnicodeChar> &characters, OptionFlags flags);

    static QString capitalizeAsEnglishSongTitle(const QString &text, OptionFlags flags);
    static QString capitalizeFirstLetter(const QString &text, OptionFlags flags);
    static QString capitalizeFirstLetterOfEachWord(const QString &text, OptionFlags flags);
    // Raises every code point that follows one of the characters; never the first one.
    static QString capitalizeAfter(const QString &text, const QList<UnicodeChar> &characters);

    // The small words that English song-title case keeps in lower case inside a phrase.
    static const QSet<QString> &englishCapitalizationStoplist();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TextCapitalizer::OptionFlags)
