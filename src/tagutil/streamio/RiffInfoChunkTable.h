// The RIFF INFO text chunks, the one place they are kept.
#pragma once

#include "tagutil/TagItemType.h"

#include <array>

// How the text of an INFO chunk becomes tag items.
enum class RiffInfoConversion {
    Text,
    NumberPair,
    DiscToc,
    Date,
    Integer,
    Language,
    Comment,
    UnknownString,
    UnknownData,
};

// One row: the chunk ids (separated by blanks; the first is the one written, all are compared
// in lower case when read; none for the two rows of the remaining ids), the item type and the
// count type of a number pair (else the type again), the conversion, and the id written from the
// first item of the type (empty when the row writes nothing of its own).
struct RiffInfoField
{
    const char *ids;
    TagItemType type;
    TagItemType secondType;
    RiffInfoConversion conversion;
    const char *writtenId;
};

inline const std::array<RiffInfoField, 22> &riffInfoFields()
{
    static const std::array<RiffInfoField, 22> fields{{
        {"IART", TagItemType::Artist, TagItemType::Artist, RiffInfoConversion::Text, "IART"},
        {"ICMT", TagItemType::Comment, TagItemType::Comment, RiffInfoConversion::Comment, "ICMT"},
        {"ICOP", TagItemType::Copyright, TagItemType::Copyright, RiffInfoConversion::Text, "ICOP"},
        {"ICRD", TagItemType::ReleaseDate, TagItemType::ReleaseDate, RiffInfoConversion::Date, "ICRD"},
        {"IENG", TagItemType::Engineer, TagItemType::Engineer, RiffInfoConversion::Text, "IENG"},
        {"IFRM", TagItemType::TrackCount, TagItemType::TrackCount, RiffInfoConversion::Integer, "IFRM"},
        {"IGNR", TagItemType::Genre, TagItemType::Genre, RiffInfoConversion::Text, "IGNR"},
        {"ILNG", TagItemType::Language, TagItemType::Language, RiffInfoConversion::Language, "ILNG"},
        {"IMUS", TagItemType::Composer, TagItemType::Composer, RiffInfoConversion::Text, "IMUS"},
        {"INAM", TagItemType::Title, TagItemType::Title, RiffInfoConversion::Text, "INAM"},
        {"IPRD", TagItemType::Album, TagItemType::Album, RiffInfoConversion::Text, "IPRD"},
        {"IPRO", TagItemType::Producer, TagItemType::Producer, RiffInfoConversion::Text, "IPRO"},
        {"ISFT", TagItemType::Encoder, TagItemType::Encoder, RiffInfoConversion::Text, "ISFT"},
        {"ISRC", TagItemType::RecordLabel, TagItemType::RecordLabel, RiffInfoConversion::Text, "ISRC"},
        {"ISRF", TagItemType::MediaType, TagItemType::MediaType, RiffInfoConversion::Text, "ISRF"},
        {"ITCH", TagItemType::EncodedBy, TagItemType::EncodedBy, RiffInfoConversion::Text, "ITCH"},
        {"ITOC", TagItemType::DiscToc, TagItemType::DiscToc, RiffInfoConversion::DiscToc, "ITOC"},
        {"ITRK iprt trck", TagItemType::TrackNumber, TagItemType::TrackCount, RiffInfoConversion::NumberPair, "ITRK"},
        {"IWEB", TagItemType::ArtistWebsiteUrl, TagItemType::ArtistWebsiteUrl, RiffInfoConversion::Text, "IWEB"},
        {"IWRI", TagItemType::Lyricist, TagItemType::Lyricist, RiffInfoConversion::Text, "IWRI"},
        {"", TagItemType::UnknownRiffString, TagItemType::UnknownRiffString, RiffInfoConversion::UnknownString, ""},
        {"", TagItemType::UnknownRiffData, TagItemType::UnknownRiffData, RiffInfoConversion::UnknownData, ""},
    }};
    return fields;
}
