#pragma once

#include <QString>
#include <QtGlobal>

// How a text's letter case is changed: by the capitalize commands, the automatic tagger and the
// tag-script capitalisation functions.
enum class CapitalizationStyle : qint32 {
    EnglishSongTitle = 0, // small words inside a phrase stay in lower case
    KeepAsIs = 1,
    AllLowerCase = 2,
    FirstLetter = 3,
    FirstLetterOfEachWord = 4,
    AllUpperCase = 5,
};

// The text the settings page and the commands show; empty for a value outside the enumeration.
QString toUiString(CapitalizationStyle style);
