// The MP4 tables of the audio containers, the one place they are kept.
#pragma once

#include "tagutil/TagItemType.h"

#include <array>

// Box types are the Latin-1 bytes of the header ("\xA9" is the "©" of "©nam").

// A text item box (type indicator 1) and the item its text becomes.
struct Mp4TextItemRow
{
    // Four characters after decoding as Latin-1. A lone A9 byte is not valid UTF-8, so decoding
    // these strings as UTF-8 would lose the sign.
    const char *boxType;
    // Two box types may share one item type, as "desc" and "ldes" do, so this column is no unique
    // key.
    TagItemType type;
};

// How the payload of a binary or integer item box becomes items.
enum class Mp4IntegerConversion {
    // Two 16-bit numbers in one payload, as in "trkn" and "disk". These are the rows whose
    // secondType differs from type.
    NumberPair,
    // For "gnre", which holds the genre as a number of two bytes. The text box "\xA9gen" leads to
    // the same item type without a conversion.
    Genre,
    // For "rate", kept apart from the plain numbers because its value becomes a rating item.
    Rating,
    // For "rtng", a single byte whose value describes the content; it is not handled as a plain
    // flag.
    ExplicitContent,
    // For the yes-or-no boxes "cpil", "pcst", "pgap" and "shwm", which need one byte only.
    Flag,
    // For "tmpo". It differs from UInt16 in how a value of 0 is treated, as 0 is no tempo.
    NonZeroUInt16,
    // For the movement count and the movement number, 16-bit values without a special case for 0.
    UInt16,
};

// A binary or integer item box (type indicator 0 or 21): the fewest payload bytes it needs,
// the item and, for a number pair, the count item.
struct Mp4IntegerItemRow
{
    // The box type as Latin-1 bytes, in the same form as in the text rows. No box type stands in
    // both tables, so a type leads to one kind of decoding.
    const char *boxType;
    // Counted without the type indicator and locale that stand before the payload in a "data" box.
    // It is a lower bound, so longer payloads also qualify.
    int minimumPayload;
    // For a number pair this is the number, and the count goes to secondType.
    TagItemType type;
    // Repeats type where there is no second item, so the field holds a real item type in each row
    // and is no sign of a pair; conversion tells that.
    TagItemType secondType;
    // Decides how the payload is understood. It has to agree with minimumPayload: a 16-bit
    // conversion in a row that admits one byte would reach past the end.
    Mp4IntegerConversion conversion;
};

// How the text of a freeform item box becomes an item.
enum class Mp4FreeformConversion {
    // The common case, where the text needs no interpretation of its own. The other values mark
    // texts that have a form to be parsed or a code to be looked up.
    Text,
    // For "itunescddb1", whose text describes the layout of a disc and becomes a table of contents
    // item.
    DiscToc,
    // For the two track number names. Here the pair comes from text and not from the binary fields
    // that Mp4IntegerConversion::NumberPair stands for.
    NumberPair,
    // Language, Country and Script are separate values since each belongs to a code set of its
    // own, and the same letters can mean different things in them.
    Language,
    Country,
    Script,
    // For "originalyear" and "originaldate", which share a row, so a bare year and a fuller date
    // take the same path.
    Date,
};

// A freeform item name by its index form (letters and digits, lower case); keys separated by
// "|". secondType is the count of a number pair, else the type again.
struct Mp4FreeformItemRow
{
    // A name must be reduced to this form before it is compared: "URL_OFFICIAL_ARTIST_SITE"
    // becomes "urlofficialartistsite". A key written with capitals, spaces or underscores would
    // never match. Alternatives are whole names, so "key" must not be found inside another key.
    const char *keys;
    // Several names can lead to one type through alternatives in keys, as "djmixer" and "mixdj"
    // do.
    TagItemType type;
    // Differs from type only in the track number row, where it is TrackCount.
    TagItemType secondType;
    // Names the parser for the text; it applies to all alternatives in keys alike.
    Mp4FreeformConversion conversion;
};

// The short and full name of an MPEG-4 audio object type.
struct Mp4AudioObjectTypeNames
{
    // Not unique: "AAC" stands for twelve object types, so a short name cannot be turned back into
    // a number.
    const char *shortName;
    // Tells apart the variants that share a short name, such as Low Complexity and Long Term
    // Prediction.
    const char *fullName;
};

// How the items of a tag item type become item boxes when a tag is written.
enum class Mp4ItemEncoding {
    // The names are freeform names, stored in the "name" child of a "----" box, and not
    // four-character box types.
    Freeform,
    // The name is the type of a text item box, four bytes long.
    Text,
    // For "covr", where one item box holds a "data" box for each cover, with the image format as
    // its type indicator.
    Artwork,
    // The writing side of "rate"; it has its own value because a rating item is not a plain
    // number.
    Rating,
    // For tempo and the two movement numbers. One value is enough here, while reading separates
    // the tempo from the others.
    UInt16,
    // The writing side of "rtng", whose byte is more than a yes or no.
    ExplicitContent,
    // For the four yes-or-no items, each stored in a box of its own.
    Flag,
    // One box carries the number and the count. The rows are listed under the number types only,
    // so TrackCount and DiscCount have no row of their own.
    NumberPair,
    // For user-defined texts and links, where the item's description takes the place of a fixed
    // name.
    Described,
    // Artists use two places: the text box "\xA9" "ART" and the freeform name "ARTISTS". On
    // reading, both lead to the Artist type.
    Artists,
    // Two freeform names belong to one disc item, the table of contents and the track number that
    // goes with it.
    DiscToc,
    // For data of a box that has no item type of its own. The box type has to come from the item,
    // as the row cannot know it.
    UnknownData,
    // The text counterpart of UnknownData, separate because text and binary data need different
    // type indicators.
    UnknownString,
};

// A row of the writing table, in ascending type order: the box types or freeform names (separated
// by "|"; none where the item supplies them) and the encoding.
struct Mp4ItemEncodingRow
{
    // The key of the table; it occurs once. A new row belongs at the place its type has in the
    // enumeration, not at the end.
    TagItemType type;
    // What the parts mean depends on encoding: box types for Text, freeform names for Freeform,
    // and one of each for Artists. Splitting at "|" is possible because none of the names contains
    // that character.
    const char *names;
    // Has to fit names: a freeform name in a Text row would be taken for a box type although it is
    // longer than four bytes.
    Mp4ItemEncoding encoding;
};

// Being inline with a local static, the function gives every source file the same table, and the
// reference stays valid for the whole run. The other table functions here work the same way.
inline const std::array<Mp4TextItemRow, 28> &mp4TextItemRows()
{
    // Some strings are split after \xA9 because a hex escape takes in every hex digit that
    // follows: in "\xA9alb" the "a" would join the number. "\xA9gen" needs no split, as "g" is no
    // hex digit. Keep this in mind when adding a row.
    static const std::array<Mp4TextItemRow, 28> rows{{
        {"\xA9" "alb", TagItemType::Album},
        {"\xA9" "ART", TagItemType::Artist},
        {"\xA9" "cmt", TagItemType::Comment},
        {"\xA9" "day", TagItemType::ReleaseDate},
        {"\xA9" "enc", TagItemType::EncodedBy},
        {"\xA9gen", TagItemType::Genre},
        {"\xA9grp", TagItemType::Grouping},
        {"grup", TagItemType::Grouping},
        {"\xA9lyr", TagItemType::Lyrics},
        {"\xA9mvn", TagItemType::Movement},
        {"\xA9nam", TagItemType::Title},
        {"\xA9too", TagItemType::Encoder},
        {"\xA9wrk", TagItemType::Work},
        {"\xA9wrt", TagItemType::Composer},
        {"aART", TagItemType::AlbumArtist},
        {"catg", TagItemType::PodcastCategory},
        {"cprt", TagItemType::Copyright},
        {"desc", TagItemType::Description},
        {"ldes", TagItemType::Description},
        {"egid", TagItemType::PodcastGuid},
        {"keyw", TagItemType::PodcastKeywords},
        {"ownr", TagItemType::FileOwner},
        {"purl", TagItemType::PodcastUrl},
        {"soaa", TagItemType::AlbumArtistSortName},
        {"soal", TagItemType::AlbumSortName},
        {"soar", TagItemType::ArtistSortName},
        {"soco", TagItemType::ComposerSortName},
        {"sonm", TagItemType::TitleSortName},
    }};
    return rows;
}

// Looked up by box type when the value is not text. Of these boxes "gnre" is read but has no row
// in the writing table; a genre is written as text.
inline const std::array<Mp4IntegerItemRow, 12> &mp4IntegerItemRows()
{
    // The pairs need 6 bytes because the number lies at offset 2 and the count at offset 4, each
    // of 16 bits: 00 00 00 03 00 0C is track 3 of 12. The other minimums are the width of the
    // value itself.
    static const std::array<Mp4IntegerItemRow, 12> rows{{
        {"\xA9mvc", 2, TagItemType::MovementCount, TagItemType::MovementCount, Mp4IntegerConversion::UInt16},
        {"\xA9mvi", 2, TagItemType::MovementNumber, TagItemType::MovementNumber, Mp4IntegerConversion::UInt16},
        {"cpil", 1, TagItemType::PartOfCompilation, TagItemType::PartOfCompilation, Mp4IntegerConversion::Flag},
        {"gnre", 2, TagItemType::Genre, TagItemType::Genre, Mp4IntegerConversion::Genre},
        {"pcst", 1, TagItemType::IsPodcast, TagItemType::IsPodcast, Mp4IntegerConversion::Flag},
        {"pgap", 1, TagItemType::GaplessPlayback, TagItemType::GaplessPlayback, Mp4IntegerConversion::Flag},
        {"rate", 2, TagItemType::Rating, TagItemType::Rating, Mp4IntegerConversion::Rating},
        {"rtng", 1, TagItemType::ExplicitContent, TagItemType::ExplicitContent, Mp4IntegerConversion::ExplicitContent},
        {"shwm", 1, TagItemType::IsClassicalMusic, TagItemType::IsClassicalMusic, Mp4IntegerConversion::Flag},
        {"tmpo", 2, TagItemType::Bpm, TagItemType::Bpm, Mp4IntegerConversion::NonZeroUInt16},
        {"trkn", 6, TagItemType::TrackNumber, TagItemType::TrackCount, Mp4IntegerConversion::NumberPair},
        {"disk", 6, TagItemType::DiscNumber, TagItemType::DiscCount, Mp4IntegerConversion::NumberPair},
    }};
    return rows;
}

// Covers the names that the writing table produces, along with further spellings that are only
// read, such as "setsubtitle", "mixdj" and "originaldate". When a freeform name is added for
// writing, its reduced form belongs here too, or the item will not come back under its type.
inline const std::array<Mp4FreeformItemRow, 49> &mp4FreeformItemRows()
{
    // The track names look crossed but are meant so: "musicbrainztrackid" is the recording and
    // "musicbrainzreleasetrackid" the track on a release. The writing table uses the same
    // assignment; changing one side alone would swap the two identifiers on a round trip.
    static const std::array<Mp4FreeformItemRow, 49> rows{{
        {"acoustidfingerprint", TagItemType::Fingerprint, TagItemType::Fingerprint, Mp4FreeformConversion::Text},
        {"acoustidid", TagItemType::AcoustId, TagItemType::AcoustId, Mp4FreeformConversion::Text},
        {"arranger", TagItemType::Arranger, TagItemType::Arranger, Mp4FreeformConversion::Text},
        {"artists", TagItemType::Artist, TagItemType::Artist, Mp4FreeformConversion::Text},
        {"asin", TagItemType::AmazonAsin, TagItemType::AmazonAsin, Mp4FreeformConversion::Text},
        {"barcode", TagItemType::Barcode, TagItemType::Barcode, Mp4FreeformConversion::Text},
        {"catalognumber", TagItemType::CatalogNumber, TagItemType::CatalogNumber, Mp4FreeformConversion::Text},
        {"conductor", TagItemType::Conductor, TagItemType::Conductor, Mp4FreeformConversion::Text},
        {"discsubtitle|setsubtitle", TagItemType::DiscSubtitle, TagItemType::DiscSubtitle, Mp4FreeformConversion::Text},
        {"djmixer|mixdj", TagItemType::MixDj, TagItemType::MixDj, Mp4FreeformConversion::Text},
        {"engineer", TagItemType::Engineer, TagItemType::Engineer, Mp4FreeformConversion::Text},
        {"isrc", TagItemType::Isrc, TagItemType::Isrc, Mp4FreeformConversion::Text},
        {"itunescddb1", TagItemType::DiscToc, TagItemType::DiscToc, Mp4FreeformConversion::DiscToc},
        {"itunescddbtracknumber|tracknumber", TagItemType::TrackNumber, TagItemType::TrackCount, Mp4FreeformConversion::NumberPair},
        {"key", TagItemType::InitialKey, TagItemType::InitialKey, Mp4FreeformConversion::Text},
        {"label", TagItemType::RecordLabel, TagItemType::RecordLabel, Mp4FreeformConversion::Text},
        {"language", TagItemType::Language, TagItemType::Language, Mp4FreeformConversion::Language},
        {"license", TagItemType::License, TagItemType::License, Mp4FreeformConversion::Text},
        {"lyricist", TagItemType::Lyricist, TagItemType::Lyricist, Mp4FreeformConversion::Text},
        {"media", TagItemType::MediaType, TagItemType::MediaType, Mp4FreeformConversion::Text},
        {"mixer", TagItemType::Mixer, TagItemType::Mixer, Mp4FreeformConversion::Text},
        {"mood", TagItemType::Mood, TagItemType::Mood, Mp4FreeformConversion::Text},
        {"musicbrainzalbumartistid", TagItemType::AlbumArtistMbid, TagItemType::AlbumArtistMbid, Mp4FreeformConversion::Text},
        {"musicbrainzalbumid", TagItemType::AlbumMbid, TagItemType::AlbumMbid, Mp4FreeformConversion::Text},
        {"musicbrainzalbumreleasecountry|country", TagItemType::ReleaseCountry, TagItemType::ReleaseCountry, Mp4FreeformConversion::Country},
        {"musicbrainzalbumstatus", TagItemType::ReleaseStatus, TagItemType::ReleaseStatus, Mp4FreeformConversion::Text},
        {"musicbrainzalbumtype", TagItemType::ReleaseType, TagItemType::ReleaseType, Mp4FreeformConversion::Text},
        {"musicbrainzartistid", TagItemType::ArtistMbid, TagItemType::ArtistMbid, Mp4FreeformConversion::Text},
        {"musicbrainzdiscid", TagItemType::DiscIdMusicBrainz, TagItemType::DiscIdMusicBrainz, Mp4FreeformConversion::Text},
        {"musicbrainzoriginalalbumid", TagItemType::OriginalAlbumMbid, TagItemType::OriginalAlbumMbid, Mp4FreeformConversion::Text},
        {"musicbrainzoriginalartistid", TagItemType::OriginalArtistMbid, TagItemType::OriginalArtistMbid, Mp4FreeformConversion::Text},
        {"musicbrainzreleasegroupid", TagItemType::ReleaseGroupMbid, TagItemType::ReleaseGroupMbid, Mp4FreeformConversion::Text},
        {"musicbrainzreleasetrackid", TagItemType::TrackMbid, TagItemType::TrackMbid, Mp4FreeformConversion::Text},
        {"musicbrainztrackid", TagItemType::RecordingMbid, TagItemType::RecordingMbid, Mp4FreeformConversion::Text},
        {"musicbrainzworkid", TagItemType::WorkMbid, TagItemType::WorkMbid, Mp4FreeformConversion::Text},
        {"originalalbum", TagItemType::OriginalAlbum, TagItemType::OriginalAlbum, Mp4FreeformConversion::Text},
        {"originalartist", TagItemType::OriginalArtist, TagItemType::OriginalArtist, Mp4FreeformConversion::Text},
        {"originallyricist", TagItemType::OriginalLyricist, TagItemType::OriginalLyricist, Mp4FreeformConversion::Text},
        {"originalyear|originaldate", TagItemType::OriginalReleaseDate, TagItemType::OriginalReleaseDate, Mp4FreeformConversion::Date},
        {"producer", TagItemType::Producer, TagItemType::Producer, Mp4FreeformConversion::Text},
        {"remixer", TagItemType::Remixer, TagItemType::Remixer, Mp4FreeformConversion::Text},
        {"script", TagItemType::Script, TagItemType::Script, Mp4FreeformConversion::Script},
        {"subtitle", TagItemType::Subtitle, TagItemType::Subtitle, Mp4FreeformConversion::Text},
        {"urlofficialartistsite", TagItemType::ArtistWebsiteUrl, TagItemType::ArtistWebsiteUrl, Mp4FreeformConversion::Text},
        {"urlofficialreleasesite", TagItemType::AlbumWebsiteUrl, TagItemType::AlbumWebsiteUrl, Mp4FreeformConversion::Text},
        {"urlwikipediaartistsite", TagItemType::ArtistWikipediaUrl, TagItemType::ArtistWikipediaUrl, Mp4FreeformConversion::Text},
        {"urlwikipediareleasesite", TagItemType::AlbumWikipediaUrl, TagItemType::AlbumWikipediaUrl, Mp4FreeformConversion::Text},
        {"work", TagItemType::Work, TagItemType::Work, Mp4FreeformConversion::Text},
        {"writer", TagItemType::Writer, TagItemType::Writer, Mp4FreeformConversion::Text},
    }};
    return rows;
}

// Copied into the list behind Mp4StreamIo::_sampleRates, which the descriptor decoder indexes with
// a 4-bit value after comparing it with the list size.
inline const std::array<int, 13> &mp4SampleRateRows()
{
    // The position is the frequency index, so the order is part of the format: index 3 is 48000
    // and index 4 is 44100. Inserting or sorting rows would give wrong rates without any error.
    static const std::array<int, 13> rows{{
        96000,
        88200,
        64000,
        48000,
        44100,
        32000,
        24000,
        22050,
        16000,
        12000,
        11025,
        8000,
        7350,
    }};
    return rows;
}

// The source of both codec name lists in Mp4StreamIo. Since they are built from the same rows,
// they have equal length and one index fits both.
inline const std::array<Mp4AudioObjectTypeNames, 46> &mp4AudioObjectTypeNameRows()
{
    // The position is the object type number, so rows must not be removed or reordered: type 2 is
    // Low Complexity, type 34 is MPEG-1 Layer 3. Declaring more rows than are listed would compile
    // and leave null names at the end.
    static const std::array<Mp4AudioObjectTypeNames, 46> rows{{
        {"", ""},
        {"AAC", "Advanced Audio Coding Main"},
        {"AAC", "Advanced Audio Coding Low Complexity"},
        {"AAC", "Advanced Audio Coding Scalable Sample Rate"},
        {"AAC", "Advanced Audio Coding Long Term Prediction"},
        {"AAC", "Advanced Audio Coding High Efficiency"},
        {"AAC", "Advanced Audio Coding Scalable"},
        {"TwinVQ", "Transform-domain Weighted Interleaved Vector Quantization"},
        {"CELP", "Code Excited Linear Prediction"},
        {"HVXC", "Harmonic Vector Excitation Coding"},
        {"", ""},
        {"", ""},
        {"TTSI", "Text To Speech Interface"},
        {"Main Synthesis", "Main Synthesis"},
        {"Wavetable Synthesis", "Wavetable Synthesis"},
        {"General MIDI", "General Musical Instrument Digital Interface"},
        {"Algorithmic Synthesis and Audio Effects", "Algorithmic Synthesis and Audio Effects"},
        {"AAC", "Error Resilient Advanced Audio Coding Low Complexity"},
        {"AAC", "Error Resilient Advanced Audio Coding Scalable Sample Rate"},
        {"AAC", "Error Resilient Advanced Audio Coding Long Term Prediction"},
        {"AAC", "Error Resilient Advanced Audio Coding Scalable"},
        {"TwinVQ", "Error Resilient Transform-domain Weighted Interleaved Vector Quantization"},
        {"BSAC", "Error Resilient Bit Sliced Arithmetic Coding"},
        {"AAC", "Error Resilient Advanced Audio Coding Low Delay"},
        {"CELP", "Error Resilient Code Excited Linear Prediction"},
        {"HVXC", "Error Resilient Harmonic Vector Excitation Coding"},
        {"HILN", "Error Resilient Harmonic and Individual Lines and Noise"},
        {"Parametric", "Error Resilient Parametric"},
        {"SSC", "Sinusoidal Coding"},
        {"PS", "Parametric Stereo"},
        {"SAC", "Spatial Audio Coding"},
        {"", ""},
        {"MP1", "MPEG-1 Layer 1"},
        {"MP2", "MPEG-1 Layer 2"},
        {"MP3", "MPEG-1 Layer 3"},
        {"DST", "Direct Stream Transfer"},
        {"ALS", "Audio Lossless Coding"},
        {"SLS", "Scalable Lossless Coding"},
        {"SLS", "Scalable Lossless Coding non-core"},
        {"AAC", "Error Resilient Advanced Audio Coding Enhanced Low Delay"},
        {"SMR", "Symbolic Music Representation Simple"},
        {"SMR", "Symbolic Music Representation Main"},
        {"USAC", "Unified Speech and Audio Coding"},
        {"SAOC", "Spatial Audio Object Coding"},
        {"", ""},
        {"USAC", "Unified Speech and Audio Coding"},
    }};
    return rows;
}

// Separate from the names because it decides on the codec and on lossy compression, not on what is
// displayed.
inline const std::array<int, 12> &mp4AacObjectTypeRows()
{
    // These are object type numbers, not positions: the values match the rows named "AAC" in the
    // name table, for example 2, 5 and 39. A new row with that name needs its number here as well.
    static const std::array<int, 12> rows{{
        1,
        2,
        3,
        4,
        5,
        6,
        17,
        18,
        19,
        20,
        23,
        39,
    }};
    return rows;
}

// The writing direction, keyed by item type, while the reading tables are keyed by box type or
// name. Where reading accepts several boxes for an item, one is chosen here: Grouping goes to
// "\xA9grp" and not "grup", Description to "desc" and not "ldes".
inline const std::array<Mp4ItemEncodingRow, 88> &mp4ItemEncodingRows()
{
    // Freeform names keep their capitals, spaces and underscores here since they are stored as
    // written; the reading table has the reduced form. "MusicBrainz Album Release Country|Country"
    // lists two names for one item, and both are keys of the same reading row.
    static const std::array<Mp4ItemEncodingRow, 88> rows{{
        {TagItemType::AcoustId, "Acoustid Id", Mp4ItemEncoding::Freeform},
        {TagItemType::Album, "\xA9" "alb", Mp4ItemEncoding::Text},
        {TagItemType::AlbumArtist, "aART", Mp4ItemEncoding::Text},
        {TagItemType::AlbumArtistMbid, "MusicBrainz Album Artist Id", Mp4ItemEncoding::Freeform},
        {TagItemType::AlbumArtistSortName, "soaa", Mp4ItemEncoding::Text},
        {TagItemType::AlbumMbid, "MusicBrainz Album Id", Mp4ItemEncoding::Freeform},
        {TagItemType::AlbumSortName, "soal", Mp4ItemEncoding::Text},
        {TagItemType::AlbumWebsiteUrl, "URL_OFFICIAL_RELEASE_SITE", Mp4ItemEncoding::Freeform},
        {TagItemType::AlbumWikipediaUrl, "URL_WIKIPEDIA_RELEASE_SITE", Mp4ItemEncoding::Freeform},
        {TagItemType::AmazonAsin, "ASIN", Mp4ItemEncoding::Freeform},
        {TagItemType::Arranger, "ARRANGER", Mp4ItemEncoding::Freeform},
        {TagItemType::Artist, "\xA9" "ART|ARTISTS", Mp4ItemEncoding::Artists},
        {TagItemType::ArtistMbid, "MusicBrainz Artist Id", Mp4ItemEncoding::Freeform},
        {TagItemType::ArtistSortName, "soar", Mp4ItemEncoding::Text},
        {TagItemType::ArtistWebsiteUrl, "URL_OFFICIAL_ARTIST_SITE", Mp4ItemEncoding::Freeform},
        {TagItemType::ArtistWikipediaUrl, "URL_WIKIPEDIA_ARTIST_SITE", Mp4ItemEncoding::Freeform},
        {TagItemType::Artwork, "covr", Mp4ItemEncoding::Artwork},
        {TagItemType::Barcode, "BARCODE", Mp4ItemEncoding::Freeform},
        {TagItemType::Bpm, "tmpo", Mp4ItemEncoding::UInt16},
        {TagItemType::CatalogNumber, "CATALOGNUMBER", Mp4ItemEncoding::Freeform},
        {TagItemType::Comment, "\xA9" "cmt", Mp4ItemEncoding::Text},
        {TagItemType::Composer, "\xA9wrt", Mp4ItemEncoding::Text},
        {TagItemType::ComposerSortName, "soco", Mp4ItemEncoding::Text},
        {TagItemType::Conductor, "CONDUCTOR", Mp4ItemEncoding::Freeform},
        {TagItemType::Copyright, "cprt", Mp4ItemEncoding::Text},
        {TagItemType::Description, "desc", Mp4ItemEncoding::Text},
        {TagItemType::DiscIdMusicBrainz, "MusicBrainz Disc Id", Mp4ItemEncoding::Freeform},
        {TagItemType::DiscNumber, "disk", Mp4ItemEncoding::NumberPair},
        {TagItemType::DiscSubtitle, "DISCSUBTITLE", Mp4ItemEncoding::Freeform},
        {TagItemType::DiscToc, "iTunes_CDDB_1|iTunes_CDDB_TrackNumber", Mp4ItemEncoding::DiscToc},
        {TagItemType::EncodedBy, "\xA9" "enc", Mp4ItemEncoding::Text},
        {TagItemType::Encoder, "\xA9too", Mp4ItemEncoding::Text},
        {TagItemType::Engineer, "ENGINEER", Mp4ItemEncoding::Freeform},
        {TagItemType::ExplicitContent, "rtng", Mp4ItemEncoding::ExplicitContent},
        {TagItemType::FileOwner, "ownr", Mp4ItemEncoding::Text},
        {TagItemType::Fingerprint, "Acoustid Fingerprint", Mp4ItemEncoding::Freeform},
        {TagItemType::GaplessPlayback, "pgap", Mp4ItemEncoding::Flag},
        {TagItemType::Genre, "\xA9gen", Mp4ItemEncoding::Text},
        {TagItemType::Grouping, "\xA9grp", Mp4ItemEncoding::Text},
        {TagItemType::InitialKey, "KEY", Mp4ItemEncoding::Freeform},
        {TagItemType::IsClassicalMusic, "shwm", Mp4ItemEncoding::Flag},
        {TagItemType::IsPodcast, "pcst", Mp4ItemEncoding::Flag},
        {TagItemType::Isrc, "ISRC", Mp4ItemEncoding::Freeform},
        {TagItemType::Language, "LANGUAGE", Mp4ItemEncoding::Freeform},
        {TagItemType::License, "LICENSE", Mp4ItemEncoding::Freeform},
        {TagItemType::Lyricist, "LYRICIST", Mp4ItemEncoding::Freeform},
        {TagItemType::Lyrics, "\xA9lyr", Mp4ItemEncoding::Text},
        {TagItemType::MediaType, "MEDIA", Mp4ItemEncoding::Freeform},
        {TagItemType::MixDj, "DJMIXER", Mp4ItemEncoding::Freeform},
        {TagItemType::Mixer, "MIXER", Mp4ItemEncoding::Freeform},
        {TagItemType::Mood, "MOOD", Mp4ItemEncoding::Freeform},
        {TagItemType::Movement, "\xA9mvn", Mp4ItemEncoding::Text},
        {TagItemType::MovementCount, "\xA9mvc", Mp4ItemEncoding::UInt16},
        {TagItemType::MovementNumber, "\xA9mvi", Mp4ItemEncoding::UInt16},
        {TagItemType::OriginalAlbum, "ORIGINAL ALBUM", Mp4ItemEncoding::Freeform},
        {TagItemType::OriginalAlbumMbid, "MusicBrainz Original Album Id", Mp4ItemEncoding::Freeform},
        {TagItemType::OriginalArtist, "ORIGINAL ARTIST", Mp4ItemEncoding::Freeform},
        {TagItemType::OriginalArtistMbid, "MusicBrainz Original Artist Id", Mp4ItemEncoding::Freeform},
        {TagItemType::OriginalLyricist, "ORIGINAL LYRICIST", Mp4ItemEncoding::Freeform},
        {TagItemType::OriginalReleaseDate, "ORIGINAL YEAR", Mp4ItemEncoding::Freeform},
        {TagItemType::PartOfCompilation, "cpil", Mp4ItemEncoding::Flag},
        {TagItemType::PodcastCategory, "catg", Mp4ItemEncoding::Text},
        {TagItemType::PodcastGuid, "egid", Mp4ItemEncoding::Text},
        {TagItemType::PodcastKeywords, "keyw", Mp4ItemEncoding::Text},
        {TagItemType::PodcastUrl, "purl", Mp4ItemEncoding::Text},
        {TagItemType::Producer, "PRODUCER", Mp4ItemEncoding::Freeform},
        {TagItemType::Rating, "rate", Mp4ItemEncoding::Rating},
        {TagItemType::RecordingMbid, "MusicBrainz Track Id", Mp4ItemEncoding::Freeform},
        {TagItemType::RecordLabel, "LABEL", Mp4ItemEncoding::Freeform},
        {TagItemType::ReleaseCountry, "MusicBrainz Album Release Country|Country", Mp4ItemEncoding::Freeform},
        {TagItemType::ReleaseDate, "\xA9" "day", Mp4ItemEncoding::Text},
        {TagItemType::ReleaseGroupMbid, "MusicBrainz Release Group Id", Mp4ItemEncoding::Freeform},
        {TagItemType::ReleaseStatus, "MusicBrainz Album Status", Mp4ItemEncoding::Freeform},
        {TagItemType::ReleaseType, "MusicBrainz Album Type", Mp4ItemEncoding::Freeform},
        {TagItemType::Remixer, "REMIXER", Mp4ItemEncoding::Freeform},
        {TagItemType::Script, "SCRIPT", Mp4ItemEncoding::Freeform},
        {TagItemType::Subtitle, "SUBTITLE", Mp4ItemEncoding::Freeform},
        {TagItemType::Title, "\xA9nam", Mp4ItemEncoding::Text},
        {TagItemType::TitleSortName, "sonm", Mp4ItemEncoding::Text},
        {TagItemType::TrackMbid, "MusicBrainz Release Track Id", Mp4ItemEncoding::Freeform},
        {TagItemType::TrackNumber, "trkn", Mp4ItemEncoding::NumberPair},
        {TagItemType::UnknownMp4Data, "", Mp4ItemEncoding::UnknownData},
        {TagItemType::UnknownMp4String, "", Mp4ItemEncoding::UnknownString},
        {TagItemType::UserDefinedLink, "", Mp4ItemEncoding::Described},
        {TagItemType::UserDefinedText, "", Mp4ItemEncoding::Described},
        {TagItemType::Work, "\xA9wrk", Mp4ItemEncoding::Text},
        {TagItemType::WorkMbid, "MusicBrainz Work Id", Mp4ItemEncoding::Freeform},
        {TagItemType::Writer, "WRITER", Mp4ItemEncoding::Freeform},
    }};
    return rows;
}

// Longer by two than the writing table, which has no rows for the track and disc counts because
// they travel with their numbers.
inline const std::array<int, 90> &mp4SupportedTagTypeRows()
{
    // Ascending and without duplicates, but with gaps, such as 17 and 22, so a position is not a
    // value. The numbers are written out and not taken from named constants, so they do not follow
    // if an enumeration is renumbered.
    static const std::array<int, 90> rows{{
        0,
        1,
        2,
        3,
        4,
        5,
        6,
        7,
        8,
        9,
        10,
        11,
        12,
        13,
        14,
        15,
        16,
        18,
        19,
        20,
        21,
        23,
        24,
        25,
        26,
        27,
        28,
        29,
        30,
        31,
        32,
        34,
        35,
        38,
        40,
        43,
        46,
        47,
        48,
        49,
        50,
        52,
        53,
        54,
        55,
        56,
        57,
        58,
        59,
        60,
        61,
        62,
        63,
        64,
        65,
        66,
        67,
        68,
        69,
        70,
        71,
        72,
        78,
        79,
        80,
        81,
        83,
        87,
        90,
        91,
        93,
        94,
        95,
        96,
        97,
        98,
        99,
        101,
        104,
        105,
        106,
        107,
        108,
        116,
        117,
        120,
        121,
        123,
        124,
        125,
    }};
    return rows;
}
