#pragma once

#include <QString>

// The enumerations of the tag format write options, with the display names the settings pages show.

// The encoding of the text fields of a written ID3v1 record.
enum class Id3v1TextEncoding : int {
    Latin1 = 0,
    Utf8 = 1,
    Latin1OrUtf8 = 2, // per field: ISO 8859-1 when the whole text fits, UTF-8 otherwise
};

// The major version of a written ID3v2 tag.
enum class Id3v2Version : int {
    V2 = 2,
    V3 = 3,
    V4 = 4,
};

// The encoding of written ID3v2 text frames; chosen per frame over all its strings.
enum class Id3v2TextEncoding : int {
    Latin1 = 0,
    Utf8 = 1,
    Utf16Le = 2,
    Utf16Be = 3,
    Latin1OrUtf8 = 4,
    Latin1OrUtf16Le = 5,
    Latin1OrUtf16Be = 6,
};

// How album covers are written into a Vorbis comment.
enum class VorbisCommentCoverArtType : int {
    None = 0,
    MetadataBlockPicture = 1, // base64 FLAC picture block in METADATA_BLOCK_PICTURE
    CoverArt = 2,             // the legacy COVERART / COVERARTMIME / COVERARTFILE fields
};

// Display names; an empty text for a value outside the enumeration.
QString toUiString(Id3v1TextEncoding value);
QString toUiString(Id3v2Version value);
QString toUiString(Id3v2TextEncoding value);
QString toUiString(VorbisCommentCoverArtType value);
