// The field names of the Vorbis comment format, the one place they are kept.
#pragma once

#include "tagutil/TagItemType.h"

#include <array>

// How the value of a read comment becomes tag items.
enum class VorbisCommentConversion {
    // The usual choice for a row that leads to one plain text type, such as "album" or "isrc".
    Text,
    // Used by the row without keys alone. No known key matched there, so the comment's own name is
    // what tells one such item from another.
    FreeText,
    // Chosen for Comment and Lyrics. The way back is not symmetrical: the writing table gives both
    // types the ItemText form, not Described.
    DescribedText,
    // Chosen for numbers that stand alone: Bpm, and the disc and track counts when they come in a
    // comment of their own, such as "disctotal" or "totaltracks".
    Integer,
    // One value may carry a number together with its count, as in "3/12". The number belongs to
    // the row's type and the count to its secondType, here TrackNumber and TrackCount or the same
    // pair for discs.
    NumberPair,
    // Chosen for ReleaseDate and OriginalReleaseDate. One of the keys is "originalyear", so a bare
    // year such as "1987" is among the values to expect.
    Date,
    // Chosen for PartOfCompilation alone, which is a yes or no rather than a text.
    Flag,
    // Goes with the one row that has keyPrefix set, so the comment's name can be longer than the
    // key: "RATING:NAME" reduces to "ratingname", which still begins with "rating".
    Rating,
    // Leads "performer" comments to InvolvedPeopleList. The counterpart for writing is
    // VorbisCommentValueForm::Performers; the two have to agree on how a person and a role share
    // one value, so change them together.
    Performer,
    // The item stands for a language, not for free text. TagItemText::written gives such an item
    // back as its ISO 639-2/T code.
    LanguageCode,
    // The same idea for ReleaseCountry, whose written text in TagItemText is the ISO 3166-1
    // alpha-2 code.
    CountryCode,
    // The same idea for Script, whose written text in TagItemText is the ISO 15924 code.
    ScriptCode,
    // Chosen for "cdtoc" alone, whose value describes the layout of a whole disc and not a single
    // text or number.
    DiscToc,
    // The older COVERART comment carries the bare image in base64, without the picture type or
    // description that a picture block has.
    EmbeddedCover,
    // COVERARTFILE names an image instead of carrying it. It leads to Artwork like the embedded
    // forms, so only the conversion tells a link from image data.
    LinkedCover,
    // METADATA_BLOCK_PICTURE is base64 too, but what it encodes is a FLAC picture block with its
    // own header before the image, so it cannot share the conversion of COVERART.
    PictureBlock,
    // This and the next three all lead to VolumeAdjustment. One item holds four values, so the
    // conversion, not the type, says which of them a comment sets.
    AlbumGain,
    // A peak is stored as a plain number such as "0.980000", without the " dB" that follows a
    // gain.
    AlbumPeak,
    // Same text form as the album gain, for instance "-6.50 dB", but meant for the single track.
    TrackGain,
    // Same text form as the album peak. The four keys have to stay in separate rows, since a row
    // has room for one conversion.
    TrackPeak,
};

// How the items of one type become comments when a tag is written.
enum class VorbisCommentValueForm {
    // The item's own text goes out under each name of the row: with "DISCTOTAL TOTALDISCS" a count
    // of 2 is written twice, so that players which know just one of the names find it.
    ItemText,
    // Used by the Artist row alone, which has the two names ARTIST and ARTISTS. On reading, both
    // lead back to the one Artist type.
    Artists,
    // The row has no fixed name because the name depends on the chosen VorbisCommentCoverArtType:
    // METADATA_BLOCK_PICTURE, the COVERART group, or no cover at all.
    Covers,
    // Used by InvolvedPeopleList alone; the result has to be readable by the Performer conversion
    // above.
    Performers,
    // Used by UserDefinedLink and UserDefinedText, whose field name comes from the item and not
    // from the table.
    Described,
    // Unlike ItemText, each of the row's four names gets a value of its own. The names stand in
    // the order of TagItemText::replayGain, album before track and gain before peak, which gives
    // an empty text for a value that is not set.
    ReplayGain,
};

// One row of the reading table: the field keys (letters and digits of the field name, lower
// case, separated by blanks) that lead to an item type. With keyPrefix the row takes every key
// that begins with its key; a row without keys takes every key that no other row takes.
// secondType is the count type of a number pair, else the type again.
struct VorbisCommentReadField
{
    // "Album_Artist", "ALBUM ARTIST" and "albumartist" all reduce to "albumartist", so a key
    // entered here with a capital, a blank or an underscore inside would never match. The row that
    // takes the remaining keys has an empty string here, not null.
    const char *keys;
    // Set for "rating" alone. Before setting it elsewhere, check the other rows: as a prefix,
    // "album" would also cover "albumartist" and "albumsort".
    bool keyPrefix;
    // Several rows may share a type: Artwork has three and VolumeAdjustment four, each with a
    // different conversion.
    TagItemType type;
    // Differs from type in just two rows, "disc discnumber" and "track tracknumber". Repeating the
    // type elsewhere keeps the field filled with a valid value.
    TagItemType secondType;
    // Has to suit the type: a number type with the Text conversion, for example, would be handled
    // as plain text.
    VorbisCommentConversion conversion;
};

// One row of the writing table, in ascending type order: the fixed field names (separated by
// blanks, each written in turn) and the value form. Covers and described items have no fixed
// name.
struct VorbisCommentWriteField
{
    // Each type has one row, so everything a type is written as must fit into that row's names and
    // form. A new row goes to its place in the order, not to the end.
    TagItemType type;
    // These are the names as they appear in the file, with capitals and underscores, unlike the
    // reduced keys of the reading table. "ENCODED_BY" here matches "encodedby" there. The string
    // is empty, never null, where no name is fixed.
    const char *fieldNames;
    // Says how the names are used as well: the same value under each name with ItemText, a
    // different one for each with ReplayGain.
    VorbisCommentValueForm form;
};

// The array is built on the first call and, as the function is inline, shared by all source files
// that include the header. The size 83 is part of the type: a row too many does not compile, but a
// row too few leaves a zeroed one at the end whose keys are null, so change both numbers with the
// rows.
inline const std::array<VorbisCommentReadField, 83> &vorbisCommentReadFields()
{
    // No key stands in two rows, so a key leads to one type at most. Two names are easy to mix up:
    // "musicbrainztrackid" leads to RecordingMbid, while TrackMbid belongs to
    // "musicbrainzreleasetrackid". The writing table makes the same distinction, and swapping them
    // on one side would exchange the two identifiers each time a file is read and saved.
    static const std::array<VorbisCommentReadField, 83> fields{{
        {"acoustidfingerprint", false, TagItemType::Fingerprint, TagItemType::Fingerprint, VorbisCommentConversion::Text},
        {"acoustidid", false, TagItemType::AcoustId, TagItemType::AcoustId, VorbisCommentConversion::Text},
        {"album", false, TagItemType::Album, TagItemType::Album, VorbisCommentConversion::Text},
        {"albumartist", false, TagItemType::AlbumArtist, TagItemType::AlbumArtist, VorbisCommentConversion::Text},
        {"albumartistsort", false, TagItemType::AlbumArtistSortName, TagItemType::AlbumArtistSortName, VorbisCommentConversion::Text},
        {"albumsort", false, TagItemType::AlbumSortName, TagItemType::AlbumSortName, VorbisCommentConversion::Text},
        {"arranger", false, TagItemType::Arranger, TagItemType::Arranger, VorbisCommentConversion::Text},
        {"artist artists guestartist", false, TagItemType::Artist, TagItemType::Artist, VorbisCommentConversion::Text},
        {"artistsort", false, TagItemType::ArtistSortName, TagItemType::ArtistSortName, VorbisCommentConversion::Text},
        {"asin", false, TagItemType::AmazonAsin, TagItemType::AmazonAsin, VorbisCommentConversion::Text},
        {"barcode", false, TagItemType::Barcode, TagItemType::Barcode, VorbisCommentConversion::Text},
        {"bpm", false, TagItemType::Bpm, TagItemType::Bpm, VorbisCommentConversion::Integer},
        {"catalognumber catalogno catalogue labelno", false, TagItemType::CatalogNumber, TagItemType::CatalogNumber, VorbisCommentConversion::Text},
        {"cdtoc", false, TagItemType::DiscToc, TagItemType::DiscToc, VorbisCommentConversion::DiscToc},
        {"compilation", false, TagItemType::PartOfCompilation, TagItemType::PartOfCompilation, VorbisCommentConversion::Flag},
        {"composer", false, TagItemType::Composer, TagItemType::Composer, VorbisCommentConversion::Text},
        {"composersort", false, TagItemType::ComposerSortName, TagItemType::ComposerSortName, VorbisCommentConversion::Text},
        {"conductor", false, TagItemType::Conductor, TagItemType::Conductor, VorbisCommentConversion::Text},
        {"copyright rights", false, TagItemType::Copyright, TagItemType::Copyright, VorbisCommentConversion::Text},
        {"coverart", false, TagItemType::Artwork, TagItemType::Artwork, VorbisCommentConversion::EmbeddedCover},
        {"coverartfile", false, TagItemType::Artwork, TagItemType::Artwork, VorbisCommentConversion::LinkedCover},
        {"date releasedate", false, TagItemType::ReleaseDate, TagItemType::ReleaseDate, VorbisCommentConversion::Date},
        {"comment description", false, TagItemType::Comment, TagItemType::Comment, VorbisCommentConversion::DescribedText},
        {"disc discnumber", false, TagItemType::DiscNumber, TagItemType::DiscCount, VorbisCommentConversion::NumberPair},
        {"discsubtitle", false, TagItemType::DiscSubtitle, TagItemType::DiscSubtitle, VorbisCommentConversion::Text},
        {"disctotal totaldiscs", false, TagItemType::DiscCount, TagItemType::DiscCount, VorbisCommentConversion::Integer},
        {"djmixer mixdj", false, TagItemType::MixDj, TagItemType::MixDj, VorbisCommentConversion::Text},
        {"encodedby", false, TagItemType::EncodedBy, TagItemType::EncodedBy, VorbisCommentConversion::Text},
        {"encoder", false, TagItemType::Encoder, TagItemType::Encoder, VorbisCommentConversion::Text},
        {"encodersettings encodingsettings encoding", false, TagItemType::EncoderSettings, TagItemType::EncoderSettings, VorbisCommentConversion::Text},
        {"engineer", false, TagItemType::Engineer, TagItemType::Engineer, VorbisCommentConversion::Text},
        {"genre", false, TagItemType::Genre, TagItemType::Genre, VorbisCommentConversion::Text},
        {"grouping", false, TagItemType::Grouping, TagItemType::Grouping, VorbisCommentConversion::Text},
        {"isrc", false, TagItemType::Isrc, TagItemType::Isrc, VorbisCommentConversion::Text},
        {"key", false, TagItemType::InitialKey, TagItemType::InitialKey, VorbisCommentConversion::Text},
        {"label publisher organization", false, TagItemType::RecordLabel, TagItemType::RecordLabel, VorbisCommentConversion::Text},
        {"language", false, TagItemType::Language, TagItemType::Language, VorbisCommentConversion::LanguageCode},
        {"license", false, TagItemType::License, TagItemType::License, VorbisCommentConversion::Text},
        {"location", false, TagItemType::RecordingLocation, TagItemType::RecordingLocation, VorbisCommentConversion::Text},
        {"lyricist author", false, TagItemType::Lyricist, TagItemType::Lyricist, VorbisCommentConversion::Text},
        {"lyrics", false, TagItemType::Lyrics, TagItemType::Lyrics, VorbisCommentConversion::DescribedText},
        {"media sourcemedia sourcemedium", false, TagItemType::MediaType, TagItemType::MediaType, VorbisCommentConversion::Text},
        {"metadatablockpicture", false, TagItemType::Artwork, TagItemType::Artwork, VorbisCommentConversion::PictureBlock},
        {"mixer", false, TagItemType::Mixer, TagItemType::Mixer, VorbisCommentConversion::Text},
        {"mood", false, TagItemType::Mood, TagItemType::Mood, VorbisCommentConversion::Text},
        {"musicbrainzalbumartistid", false, TagItemType::AlbumArtistMbid, TagItemType::AlbumArtistMbid, VorbisCommentConversion::Text},
        {"musicbrainzalbumid", false, TagItemType::AlbumMbid, TagItemType::AlbumMbid, VorbisCommentConversion::Text},
        {"musicbrainzartistid", false, TagItemType::ArtistMbid, TagItemType::ArtistMbid, VorbisCommentConversion::Text},
        {"musicbrainzdiscid", false, TagItemType::DiscIdMusicBrainz, TagItemType::DiscIdMusicBrainz, VorbisCommentConversion::Text},
        {"musicbrainzoriginalalbumid", false, TagItemType::OriginalAlbumMbid, TagItemType::OriginalAlbumMbid, VorbisCommentConversion::Text},
        {"musicbrainzoriginalartistid", false, TagItemType::OriginalArtistMbid, TagItemType::OriginalArtistMbid, VorbisCommentConversion::Text},
        {"musicbrainzreleasegroupid", false, TagItemType::ReleaseGroupMbid, TagItemType::ReleaseGroupMbid, VorbisCommentConversion::Text},
        {"musicbrainzreleasetrackid", false, TagItemType::TrackMbid, TagItemType::TrackMbid, VorbisCommentConversion::Text},
        {"musicbrainztrackid", false, TagItemType::RecordingMbid, TagItemType::RecordingMbid, VorbisCommentConversion::Text},
        {"musicbrainzworkid", false, TagItemType::WorkMbid, TagItemType::WorkMbid, VorbisCommentConversion::Text},
        {"originalalbum sourcealbum", false, TagItemType::OriginalAlbum, TagItemType::OriginalAlbum, VorbisCommentConversion::Text},
        {"originalartist sourceartist", false, TagItemType::OriginalArtist, TagItemType::OriginalArtist, VorbisCommentConversion::Text},
        {"originaldate originalyear sourcedate", false, TagItemType::OriginalReleaseDate, TagItemType::OriginalReleaseDate, VorbisCommentConversion::Date},
        {"originallyricist sourcelyricist", false, TagItemType::OriginalLyricist, TagItemType::OriginalLyricist, VorbisCommentConversion::Text},
        {"performer", false, TagItemType::InvolvedPeopleList, TagItemType::InvolvedPeopleList, VorbisCommentConversion::Performer},
        {"producer", false, TagItemType::Producer, TagItemType::Producer, VorbisCommentConversion::Text},
        {"rating", true, TagItemType::Rating, TagItemType::Rating, VorbisCommentConversion::Rating},
        {"releasecountry country", false, TagItemType::ReleaseCountry, TagItemType::ReleaseCountry, VorbisCommentConversion::CountryCode},
        {"releasestatus", false, TagItemType::ReleaseStatus, TagItemType::ReleaseStatus, VorbisCommentConversion::Text},
        {"releasetype", false, TagItemType::ReleaseType, TagItemType::ReleaseType, VorbisCommentConversion::Text},
        {"remixer", false, TagItemType::Remixer, TagItemType::Remixer, VorbisCommentConversion::Text},
        {"replaygainalbumgain", false, TagItemType::VolumeAdjustment, TagItemType::VolumeAdjustment, VorbisCommentConversion::AlbumGain},
        {"replaygainalbumpeak", false, TagItemType::VolumeAdjustment, TagItemType::VolumeAdjustment, VorbisCommentConversion::AlbumPeak},
        {"replaygaintrackgain", false, TagItemType::VolumeAdjustment, TagItemType::VolumeAdjustment, VorbisCommentConversion::TrackGain},
        {"replaygaintrackpeak", false, TagItemType::VolumeAdjustment, TagItemType::VolumeAdjustment, VorbisCommentConversion::TrackPeak},
        {"script", false, TagItemType::Script, TagItemType::Script, VorbisCommentConversion::ScriptCode},
        {"subtitle", false, TagItemType::Subtitle, TagItemType::Subtitle, VorbisCommentConversion::Text},
        {"title", false, TagItemType::Title, TagItemType::Title, VorbisCommentConversion::Text},
        {"titlesort", false, TagItemType::TitleSortName, TagItemType::TitleSortName, VorbisCommentConversion::Text},
        {"track tracknumber", false, TagItemType::TrackNumber, TagItemType::TrackCount, VorbisCommentConversion::NumberPair},
        {"tracktotal totaltracks", false, TagItemType::TrackCount, TagItemType::TrackCount, VorbisCommentConversion::Integer},
        {"urlofficialartistsite website", false, TagItemType::ArtistWebsiteUrl, TagItemType::ArtistWebsiteUrl, VorbisCommentConversion::Text},
        {"urlofficialreleasesite", false, TagItemType::AlbumWebsiteUrl, TagItemType::AlbumWebsiteUrl, VorbisCommentConversion::Text},
        {"urlwikipediaartistsite", false, TagItemType::ArtistWikipediaUrl, TagItemType::ArtistWikipediaUrl, VorbisCommentConversion::Text},
        {"urlwikipediareleasesite", false, TagItemType::AlbumWikipediaUrl, TagItemType::AlbumWikipediaUrl, VorbisCommentConversion::Text},
        {"work originalwork sourcework", false, TagItemType::Work, TagItemType::Work, VorbisCommentConversion::Text},
        {"writer", false, TagItemType::Writer, TagItemType::Writer, VorbisCommentConversion::Text},
        {"", false, TagItemType::UserDefinedText, TagItemType::UserDefinedText, VorbisCommentConversion::FreeText},
    }};
    // The reference stays valid until the program ends, so a lookup built over the rows may keep
    // pointers to them and to their key strings.
    return fields;
}

// Reading accepts more names than are written: "publisher", "organization" and "label" all lead to
// RecordLabel, which goes out as "LABEL", so saving a tag settles on one spelling. The size 79 has
// to follow the number of rows, as in the reading table.
inline const std::array<VorbisCommentWriteField, 79> &vorbisCommentWriteFields()
{
    // Each fixed name, once reduced to letters and digits in lower case, is a key of the reading
    // table under the same type; keep it so, or a written value would come back as
    // UserDefinedText. UserDefinedLink is the one type without a reading row: its comment is read
    // by whichever row fits its name, and by the last one if none does.
    static const std::array<VorbisCommentWriteField, 79> fields{{
        {TagItemType::AcoustId, "ACOUSTID_ID", VorbisCommentValueForm::ItemText},
        {TagItemType::Album, "ALBUM", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumArtist, "ALBUMARTIST", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumArtistMbid, "MUSICBRAINZ_ALBUMARTISTID", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumArtistSortName, "ALBUMARTISTSORT", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumMbid, "MUSICBRAINZ_ALBUMID", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumSortName, "ALBUMSORT", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumWebsiteUrl, "URL_OFFICIAL_RELEASE_SITE", VorbisCommentValueForm::ItemText},
        {TagItemType::AlbumWikipediaUrl, "URL_WIKIPEDIA_RELEASE_SITE", VorbisCommentValueForm::ItemText},
        {TagItemType::AmazonAsin, "ASIN", VorbisCommentValueForm::ItemText},
        {TagItemType::Arranger, "ARRANGER", VorbisCommentValueForm::ItemText},
        {TagItemType::Artist, "ARTIST ARTISTS", VorbisCommentValueForm::Artists},
        {TagItemType::ArtistMbid, "MUSICBRAINZ_ARTISTID", VorbisCommentValueForm::ItemText},
        {TagItemType::ArtistSortName, "ARTISTSORT", VorbisCommentValueForm::ItemText},
        {TagItemType::ArtistWebsiteUrl, "URL_OFFICIAL_ARTIST_SITE", VorbisCommentValueForm::ItemText},
        {TagItemType::ArtistWikipediaUrl, "URL_WIKIPEDIA_ARTIST_SITE", VorbisCommentValueForm::ItemText},
        {TagItemType::Artwork, "", VorbisCommentValueForm::Covers},
        {TagItemType::Barcode, "BARCODE", VorbisCommentValueForm::ItemText},
        {TagItemType::Bpm, "BPM", VorbisCommentValueForm::ItemText},
        {TagItemType::CatalogNumber, "CATALOGNUMBER", VorbisCommentValueForm::ItemText},
        {TagItemType::Comment, "COMMENT", VorbisCommentValueForm::ItemText},
        {TagItemType::Composer, "COMPOSER", VorbisCommentValueForm::ItemText},
        {TagItemType::ComposerSortName, "COMPOSERSORT", VorbisCommentValueForm::ItemText},
        {TagItemType::Conductor, "CONDUCTOR", VorbisCommentValueForm::ItemText},
        {TagItemType::Copyright, "COPYRIGHT", VorbisCommentValueForm::ItemText},
        {TagItemType::DiscCount, "DISCTOTAL TOTALDISCS", VorbisCommentValueForm::ItemText},
        {TagItemType::DiscIdMusicBrainz, "MUSICBRAINZ_DISCID", VorbisCommentValueForm::ItemText},
        {TagItemType::DiscNumber, "DISCNUMBER", VorbisCommentValueForm::ItemText},
        {TagItemType::DiscSubtitle, "DISCSUBTITLE", VorbisCommentValueForm::ItemText},
        {TagItemType::DiscToc, "CDTOC", VorbisCommentValueForm::ItemText},
        {TagItemType::EncodedBy, "ENCODED_BY", VorbisCommentValueForm::ItemText},
        {TagItemType::Encoder, "ENCODER", VorbisCommentValueForm::ItemText},
        {TagItemType::EncoderSettings, "ENCODERSETTINGS", VorbisCommentValueForm::ItemText},
        {TagItemType::Engineer, "ENGINEER", VorbisCommentValueForm::ItemText},
        {TagItemType::Fingerprint, "ACOUSTID_FINGERPRINT", VorbisCommentValueForm::ItemText},
        {TagItemType::Genre, "GENRE", VorbisCommentValueForm::ItemText},
        {TagItemType::Grouping, "GROUPING", VorbisCommentValueForm::ItemText},
        {TagItemType::InitialKey, "KEY", VorbisCommentValueForm::ItemText},
        {TagItemType::InvolvedPeopleList, "PERFORMER", VorbisCommentValueForm::Performers},
        {TagItemType::Isrc, "ISRC", VorbisCommentValueForm::ItemText},
        {TagItemType::Language, "LANGUAGE", VorbisCommentValueForm::ItemText},
        {TagItemType::License, "LICENSE", VorbisCommentValueForm::ItemText},
        {TagItemType::Lyricist, "LYRICIST", VorbisCommentValueForm::ItemText},
        {TagItemType::Lyrics, "LYRICS", VorbisCommentValueForm::ItemText},
        {TagItemType::MediaType, "MEDIA", VorbisCommentValueForm::ItemText},
        {TagItemType::MixDj, "DJMIXER", VorbisCommentValueForm::ItemText},
        {TagItemType::Mixer, "MIXER", VorbisCommentValueForm::ItemText},
        {TagItemType::Mood, "MOOD", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalAlbum, "ORIGINALALBUM", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalAlbumMbid, "MUSICBRAINZ_ORIGINALALBUMID", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalArtist, "ORIGINALARTIST", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalArtistMbid, "MUSICBRAINZ_ORIGINALARTISTID", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalLyricist, "ORIGINALLYRICIST", VorbisCommentValueForm::ItemText},
        {TagItemType::OriginalReleaseDate, "ORIGINALDATE", VorbisCommentValueForm::ItemText},
        {TagItemType::PartOfCompilation, "COMPILATION", VorbisCommentValueForm::ItemText},
        {TagItemType::Producer, "PRODUCER", VorbisCommentValueForm::ItemText},
        {TagItemType::Rating, "RATING", VorbisCommentValueForm::ItemText},
        {TagItemType::RecordingLocation, "LOCATION", VorbisCommentValueForm::ItemText},
        {TagItemType::RecordingMbid, "MUSICBRAINZ_TRACKID", VorbisCommentValueForm::ItemText},
        {TagItemType::RecordLabel, "LABEL", VorbisCommentValueForm::ItemText},
        {TagItemType::ReleaseCountry, "RELEASECOUNTRY COUNTRY", VorbisCommentValueForm::ItemText},
        {TagItemType::ReleaseDate, "DATE", VorbisCommentValueForm::ItemText},
        {TagItemType::ReleaseGroupMbid, "MUSICBRAINZ_RELEASEGROUPID", VorbisCommentValueForm::ItemText},
        {TagItemType::ReleaseStatus, "RELEASESTATUS", VorbisCommentValueForm::ItemText},
        {TagItemType::ReleaseType, "RELEASETYPE", VorbisCommentValueForm::ItemText},
        {TagItemType::Remixer, "REMIXER", VorbisCommentValueForm::ItemText},
        {TagItemType::Script, "SCRIPT", VorbisCommentValueForm::ItemText},
        {TagItemType::Subtitle, "SUBTITLE", VorbisCommentValueForm::ItemText},
        {TagItemType::Title, "TITLE", VorbisCommentValueForm::ItemText},
        {TagItemType::TitleSortName, "TITLESORT", VorbisCommentValueForm::ItemText},
        {TagItemType::TrackCount, "TRACKTOTAL TOTALTRACKS", VorbisCommentValueForm::ItemText},
        {TagItemType::TrackMbid, "MUSICBRAINZ_RELEASETRACKID", VorbisCommentValueForm::ItemText},
        {TagItemType::TrackNumber, "TRACKNUMBER", VorbisCommentValueForm::ItemText},
        {TagItemType::UserDefinedLink, "", VorbisCommentValueForm::Described},
        {TagItemType::UserDefinedText, "", VorbisCommentValueForm::Described},
        {TagItemType::VolumeAdjustment, "REPLAYGAIN_ALBUM_GAIN REPLAYGAIN_ALBUM_PEAK REPLAYGAIN_TRACK_GAIN REPLAYGAIN_TRACK_PEAK", VorbisCommentValueForm::ReplayGain},
        {TagItemType::Work, "WORK", VorbisCommentValueForm::ItemText},
        {TagItemType::WorkMbid, "MUSICBRAINZ_WORKID", VorbisCommentValueForm::ItemText},
        {TagItemType::Writer, "WRITER", VorbisCommentValueForm::ItemText},
    }};
    // As above, a reference to static data, so calling this for every item written copies nothing.
    return fields;
}
