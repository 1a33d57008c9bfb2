#pragma once

#include <QFlags>

// Cut marks of words and, with the same bits, the marks that cut a string into sections: a string
// is cut after every word whose marks share a bit with the string's section flags.
enum class IdSectionSplitModeFlag : int {
    DashSplit = 1,            // a dash and the word before it
    NumberSplit = 2,          // a number from 1 to 1899 and the word before it
    LeadingNumberSplit = 4,   // as NumberSplit, before any regular word
    BracketedNumberSplit = 8, // both brackets around numbers only, and the words before them
    YearRangeSplit = 16,      // the dash of a rising year range and the word before it
    HyphenSplit = 32,         // an unspaced dash with a short side, and the word before it
    CommonWordDashSplit = 64, // a dash beside a lone common word, and the word before it
};

Q_DECLARE_FLAGS(IdSectionSplitModeFlags, IdSectionSplitModeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(IdSectionSplitModeFlags)
