/*
 * Turns a tag format option into its display name: each overload hands its own name table and the
 * value's number to one shared lookup, so a new enumerator needs a row with the same number.
 */
#include "tagutil/tagio/TagFormatOptionTypes.h"

#include "tagutil/tagio/TagFormatOptionNames.h"

using TagModelNameTables::displayName;

QString toUiString(Id3v1TextEncoding value)
{
    return displayName(TagFormatOptionNames::id3v1TextEncodings(), static_cast<int>(value));
}

QString toUiString(Id3v2Version value)
{
    return displayName(TagFormatOptionNames::id3v2Versions(), static_cast<int>(value));
}

QString toUiString(Id3v2TextEncoding value)
{
    return displayName(TagFormatOptionNames::id3v2TextEncodings(), static_cast<int>(value));
}

QString toUiString(VorbisCommentCoverArtType value)
{
    return displayName(TagFormatOptionNames::vorbisCommentCoverArtTypes(), static_cast<int>(value));
}
