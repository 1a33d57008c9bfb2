/*
 * Maps a style to a fixed message id and hands back the text of that message, ready to show.
 */
#include "app/script/CapitalizationStyle.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

QString toUiString(CapitalizationStyle style)
{
    // There is no default label, so a compiler can warn when a new style is added without a case
    // here.
    switch (style) {
    case CapitalizationStyle::EnglishSongTitle:
        return UiString(0xf2f0e411_msg).toString(false);
    case CapitalizationStyle::KeepAsIs:
        return UiString(0xf28f9e6f_msg).toString(false);
    case CapitalizationStyle::AllLowerCase:
        return UiString(0x97c4fe14_msg).toString(false);
    case CapitalizationStyle::FirstLetter:
        return UiString(0x469c459b_msg).toString(false);
    case CapitalizationStyle::FirstLetterOfEachWord:
        return UiString(0xe8fb1727_msg).toString(false);
    case CapitalizationStyle::AllUpperCase:
        return UiString(0xe198d24b_msg).toString(false);
    }
    return QString();
}
