// The tables of the ASF container, the one place they are kept.
#pragma once

#include "tagutil/AudioAttributes.h"
#include "tagutil/TagItemType.h"

#include <array>

// How the value of a text attribute becomes tag items.
enum class AsfTextConversion {
    // Used for Comment and Lyrics. A comment item carries a language beside its text, as
    // asfIoReadContentDescription_E shows when it sets one through LocalizedTextTagItem.
    LocalizedText,
    // For a number stored as digits and counted as the item counts it, such as the beats per
    // minute or a track total.
    Integer,
    // For WM/Track, which counts from 0 where WM/TrackNumber counts from 1: the text "0" is track
    // 1. AsfNumberConversion::PlusOne is the same step for a numeric value. The two rows have to
    // agree, or one track would get two numbers depending on the data type its writer chose.
    IntegerPlusOne,
    Country,
    Language,
    Script,
    // The row takes WM/GenreID, WM/Genre and the ID3 genre frame alike, so the text may be a plain
    // name or an ID3 reference such as "(17)".
    Genre,
    // The text form of the table of contents. The key wmmcdi stands in the byte-array table too,
    // so the data type of the attribute decides which conversion applies.
    DiscToc,
    // The rows cover a year as well as a release time, so a value may be as short as "1999".
    Date,
    Explicit,
    // A number with an optional total in one text: "3/12" in WM/TrackNumber is track 3 of 12. The
    // number goes with the row's type and the total with its secondType.
    NumberPair,
    // The plain case, in which the text itself is the value. Rows that need a number, a code or a
    // date name one of the conversions above instead.
    Text,
};

// How the value of a byte-array attribute becomes a tag item.
enum class AsfBytesConversion {
    // For an attribute that holds a banner. The banner of a Content Branding Object does not pass
    // through this table: asfIoReadBranding_E makes its item directly.
    BannerImage,
    SynchronizedLyrics,
    DiscToc,
    // The value starts with a picture type of 1 byte and an image size of 4 bytes, followed by the
    // MIME type and the description, both UTF-16 with a closing zero, and then the image bytes.
    // For a large cover read apart, AsfAttribute::value stops after the description and
    // AsfAttribute::image holds the image bytes, so a change to this conversion has to cover both
    // forms.
    Picture,
    // For user-defined texts and links, where a description comes with the value. The same
    // conversion serves both rows, and the row's type tells which item results.
    DescribedText,
};

// How the number of a BOOL, DWORD, QWORD or WORD attribute becomes a tag item.
enum class AsfNumberConversion {
    // Lets a name be recognised and still make no item, as for averagelevel and peakvalue.
    Drop,
    // The Windows Media attribute Duration counts units of 100 ns, so 1800000000 stands for 180
    // seconds.
    Duration,
    // A Windows FILETIME: units of 100 ns since the start of 1601, not seconds since 1970.
    FileTime,
    Flag,
    // WM/SharedUserRating runs from 0 to 99, so the number is not a count of stars.
    Rating,
    // The numeric counterpart of AsfTextConversion::IntegerPlusOne: a WM/Track value of 0 is track
    // 1.
    PlusOne,
    // The number is the item's value as it stands. WM/TrackNumber belongs here and not under
    // PlusOne because it already counts from 1.
    Value,
};

// One row of a reading table: the keys (letters and digits of the attribute name, lower case,
// separated by blanks), the item type, the second type of a number pair (else the type again)
// and the conversion. A dropped number row names UnknownAsfData but makes no item.
template <class Conversion>
struct AsfReadAttribute
{
    // A name is reduced before it is compared: "WM/Lyrics_Synchronised" becomes
    // wmlyricssynchronised. A key written here with a slash, a blank inside it or a capital letter
    // could therefore not match. Keys have to be compared whole, since wmtrack is also the
    // beginning of wmtracknumber and wmtracktotal, which convert differently.
    const char *keys;
    TagItemType type;
    // Differs from type in the two NumberPair rows, which split into DiscNumber and DiscCount, and
    // into TrackNumber and TrackCount. In the other rows it repeats type.
    TagItemType secondType;
    // Each table has its own enumeration as Conversion, so a row cannot name a conversion meant
    // for another data type: it would not compile.
    Conversion conversion;
};

// Maps the names of text attributes to items. Names of different origin share a row when they mean
// the same field: WM/AlbumTitle and the ID3 frame TALB both give Album. Some keys mislead:
// musicbrainztrackid is the recording and musicbrainzreleasetrackid the track, while wmwriter is
// the lyricist and wmmusicwriter the writer. asfTextAttributeNames uses the same pairing, so a
// type changed here alone would make a written field come back as another one.
inline const std::array<AsfReadAttribute<AsfTextConversion>, 80> &asfTextAttributes()
{
    // The size is spelled out twice and has to follow the number of rows. One row too many does
    // not compile, but one too few does: the array is then filled up with a row whose keys pointer
    // is null. The rows stand in ascending order of their first key.
    static const std::array<AsfReadAttribute<AsfTextConversion>, 80> rows{{
        {"acoustidfingerprint", TagItemType::Fingerprint, TagItemType::Fingerprint, AsfTextConversion::Text},
        {"acoustidid", TagItemType::AcoustId, TagItemType::AcoustId, AsfTextConversion::Text},
        {"asin wmasin", TagItemType::AmazonAsin, TagItemType::AmazonAsin, AsfTextConversion::Text},
        {"author id3tpe1 wmartists", TagItemType::Artist, TagItemType::Artist, AsfTextConversion::Text},
        {"copyright id3tcop copyrighturl id3wcop", TagItemType::Copyright, TagItemType::Copyright, AsfTextConversion::Text},
        {"description wmcomments id3comm", TagItemType::Comment, TagItemType::Comment, AsfTextConversion::LocalizedText},
        {"license", TagItemType::License, TagItemType::License, AsfTextConversion::Text},
        {"musicbrainzalbumartistid", TagItemType::AlbumArtistMbid, TagItemType::AlbumArtistMbid, AsfTextConversion::Text},
        {"musicbrainzalbumid", TagItemType::AlbumMbid, TagItemType::AlbumMbid, AsfTextConversion::Text},
        {"musicbrainzalbumreleasecountry wmcountry", TagItemType::ReleaseCountry, TagItemType::ReleaseCountry, AsfTextConversion::Country},
        {"musicbrainzalbumstatus", TagItemType::ReleaseStatus, TagItemType::ReleaseStatus, AsfTextConversion::Text},
        {"musicbrainzalbumtype", TagItemType::ReleaseType, TagItemType::ReleaseType, AsfTextConversion::Text},
        {"musicbrainzartistid", TagItemType::ArtistMbid, TagItemType::ArtistMbid, AsfTextConversion::Text},
        {"musicbrainzdiscid", TagItemType::DiscIdMusicBrainz, TagItemType::DiscIdMusicBrainz, AsfTextConversion::Text},
        {"musicbrainzoriginalalbumid", TagItemType::OriginalAlbumMbid, TagItemType::OriginalAlbumMbid, AsfTextConversion::Text},
        {"musicbrainzoriginalartistid", TagItemType::OriginalArtistMbid, TagItemType::OriginalArtistMbid, AsfTextConversion::Text},
        {"musicbrainzreleasegroupid", TagItemType::ReleaseGroupMbid, TagItemType::ReleaseGroupMbid, AsfTextConversion::Text},
        {"musicbrainzreleasetrackid", TagItemType::TrackMbid, TagItemType::TrackMbid, AsfTextConversion::Text},
        {"musicbrainztrackid", TagItemType::RecordingMbid, TagItemType::RecordingMbid, AsfTextConversion::Text},
        {"musicbrainzworkid", TagItemType::WorkMbid, TagItemType::WorkMbid, AsfTextConversion::Text},
        {"title id3tit2", TagItemType::Title, TagItemType::Title, AsfTextConversion::Text},
        {"wmalbumartist id3tpe2", TagItemType::AlbumArtist, TagItemType::AlbumArtist, AsfTextConversion::Text},
        {"wmalbumartistsortorder id3tso2", TagItemType::AlbumArtistSortName, TagItemType::AlbumArtistSortName, AsfTextConversion::Text},
        {"wmalbumsortorder id3tsoa", TagItemType::AlbumSortName, TagItemType::AlbumSortName, AsfTextConversion::Text},
        {"wmalbumtitle id3talb", TagItemType::Album, TagItemType::Album, AsfTextConversion::Text},
        {"wmarranger", TagItemType::Arranger, TagItemType::Arranger, AsfTextConversion::Text},
        {"wmartistsortorder id3tsop", TagItemType::ArtistSortName, TagItemType::ArtistSortName, AsfTextConversion::Text},
        {"wmaudiofileurl id3woaf", TagItemType::SongWebsiteUrl, TagItemType::SongWebsiteUrl, AsfTextConversion::Text},
        {"wmaudiosourceurl id3woas", TagItemType::AudioSourceWebsiteUrl, TagItemType::AudioSourceWebsiteUrl, AsfTextConversion::Text},
        {"wmauthorurl id3woar", TagItemType::ArtistWebsiteUrl, TagItemType::ArtistWebsiteUrl, AsfTextConversion::Text},
        {"wmbarcode", TagItemType::Barcode, TagItemType::Barcode, AsfTextConversion::Text},
        {"wmbeatsperminute id3tbpm", TagItemType::Bpm, TagItemType::Bpm, AsfTextConversion::Integer},
        {"wmcatalogno", TagItemType::CatalogNumber, TagItemType::CatalogNumber, AsfTextConversion::Text},
        {"wmcomposer id3tcom", TagItemType::Composer, TagItemType::Composer, AsfTextConversion::Text},
        {"wmcomposersortorder id3tsoc", TagItemType::ComposerSortName, TagItemType::ComposerSortName, AsfTextConversion::Text},
        {"wmconductor id3tpe3", TagItemType::Conductor, TagItemType::Conductor, AsfTextConversion::Text},
        {"wmcontentgroupdescription id3tit1", TagItemType::Grouping, TagItemType::Grouping, AsfTextConversion::Text},
        {"wmdisctotal", TagItemType::DiscCount, TagItemType::DiscCount, AsfTextConversion::Integer},
        {"wmdjmixer", TagItemType::MixDj, TagItemType::MixDj, AsfTextConversion::Text},
        {"wmencodedby id3tenc", TagItemType::EncodedBy, TagItemType::EncodedBy, AsfTextConversion::Text},
        {"wmencodingsettings", TagItemType::EncoderSettings, TagItemType::EncoderSettings, AsfTextConversion::Text},
        {"wmengineer", TagItemType::Engineer, TagItemType::Engineer, AsfTextConversion::Text},
        {"wmgenreid wmgenre id3tcon", TagItemType::Genre, TagItemType::Genre, AsfTextConversion::Genre},
        {"wminitialkey id3tkey", TagItemType::InitialKey, TagItemType::InitialKey, AsfTextConversion::Text},
        {"wmisrc id3tsrc", TagItemType::Isrc, TagItemType::Isrc, AsfTextConversion::Text},
        {"wmlanguage id3tlan", TagItemType::Language, TagItemType::Language, AsfTextConversion::Language},
        {"wmlyrics id3uslt", TagItemType::Lyrics, TagItemType::Lyrics, AsfTextConversion::LocalizedText},
        {"wmmcdi", TagItemType::DiscToc, TagItemType::DiscToc, AsfTextConversion::DiscToc},
        {"wmmedia id3tmed", TagItemType::MediaType, TagItemType::MediaType, AsfTextConversion::Text},
        {"wmmixer", TagItemType::Mixer, TagItemType::Mixer, AsfTextConversion::Text},
        {"wmmodifiedby id3tpe4", TagItemType::Remixer, TagItemType::Remixer, AsfTextConversion::Text},
        {"wmmood id3tmoo", TagItemType::Mood, TagItemType::Mood, AsfTextConversion::Text},
        {"wmmusicwriter", TagItemType::Writer, TagItemType::Writer, AsfTextConversion::Text},
        {"wmofficialreleaseurl", TagItemType::AlbumWebsiteUrl, TagItemType::AlbumWebsiteUrl, AsfTextConversion::Text},
        {"wmoriginalalbumtitle id3toal", TagItemType::OriginalAlbum, TagItemType::OriginalAlbum, AsfTextConversion::Text},
        {"wmoriginalartist id3tope", TagItemType::OriginalArtist, TagItemType::OriginalArtist, AsfTextConversion::Text},
        {"wmoriginalfilename id3tofn", TagItemType::FileName, TagItemType::FileName, AsfTextConversion::Text},
        {"wmoriginallyricist id3toly", TagItemType::OriginalLyricist, TagItemType::OriginalLyricist, AsfTextConversion::Text},
        {"wmoriginalreleaseyear wmoriginalreleasetime id3tory", TagItemType::OriginalReleaseDate, TagItemType::OriginalReleaseDate, AsfTextConversion::Date},
        {"wmparentalrating", TagItemType::ExplicitContent, TagItemType::ExplicitContent, AsfTextConversion::Explicit},
        {"wmpartofset id3tpos", TagItemType::DiscNumber, TagItemType::DiscCount, AsfTextConversion::NumberPair},
        {"wmplaylistdelay id3tdly", TagItemType::PlaybackDelay, TagItemType::PlaybackDelay, AsfTextConversion::Integer},
        {"wmproducer id3tpro", TagItemType::Producer, TagItemType::Producer, AsfTextConversion::Text},
        {"wmpromotionurl id3wcom", TagItemType::CommercialWebsiteUrl, TagItemType::CommercialWebsiteUrl, AsfTextConversion::Text},
        {"wmpublisher id3tpub", TagItemType::RecordLabel, TagItemType::RecordLabel, AsfTextConversion::Text},
        {"wmradiostationname id3trsn", TagItemType::RadioStationName, TagItemType::RadioStationName, AsfTextConversion::Text},
        {"wmradiostationowner id3trso", TagItemType::RadioStationOwner, TagItemType::RadioStationOwner, AsfTextConversion::Text},
        {"wmscript", TagItemType::Script, TagItemType::Script, AsfTextConversion::Script},
        {"wmsetsubtitle id3tsst", TagItemType::DiscSubtitle, TagItemType::DiscSubtitle, AsfTextConversion::Text},
        {"wmsubtitle id3tit3", TagItemType::Subtitle, TagItemType::Subtitle, AsfTextConversion::Text},
        {"wmtitlesortorder id3tsot", TagItemType::TitleSortName, TagItemType::TitleSortName, AsfTextConversion::Text},
        {"wmtoolname id3tsse", TagItemType::Encoder, TagItemType::Encoder, AsfTextConversion::Text},
        {"wmtrack", TagItemType::TrackNumber, TagItemType::TrackNumber, AsfTextConversion::IntegerPlusOne},
        {"wmtracknumber id3trck", TagItemType::TrackNumber, TagItemType::TrackCount, AsfTextConversion::NumberPair},
        {"wmtracktotal", TagItemType::TrackCount, TagItemType::TrackCount, AsfTextConversion::Integer},
        {"wmwikipediaartisturl", TagItemType::ArtistWikipediaUrl, TagItemType::ArtistWikipediaUrl, AsfTextConversion::Text},
        {"wmwikipediareleaseurl", TagItemType::AlbumWikipediaUrl, TagItemType::AlbumWikipediaUrl, AsfTextConversion::Text},
        {"wmwork", TagItemType::Work, TagItemType::Work, AsfTextConversion::Text},
        {"wmwriter id3text", TagItemType::Lyricist, TagItemType::Lyricist, AsfTextConversion::Text},
        {"wmyear id3tyer", TagItemType::ReleaseDate, TagItemType::ReleaseDate, AsfTextConversion::Date},
    }};
    return rows;
}

// Maps the names of byte-array attributes to items. Lyrics show why the name alone is not enough:
// wmlyrics is a text attribute in the table above, while wmlyricssynchronised is binary and stands
// here.
inline const std::array<AsfReadAttribute<AsfBytesConversion>, 6> &asfBytesAttributes()
{
    // No row holds a number pair, so both types are the same throughout. As in the other tables,
    // the declared size has to match the rows.
    static const std::array<AsfReadAttribute<AsfBytesConversion>, 6> rows{{
        {"bannerimagedata", TagItemType::Artwork, TagItemType::Artwork, AsfBytesConversion::BannerImage},
        {"wmlyricssynchronised id3sylt", TagItemType::SynchronizedLyrics, TagItemType::SynchronizedLyrics, AsfBytesConversion::SynchronizedLyrics},
        {"wmmcdi", TagItemType::DiscToc, TagItemType::DiscToc, AsfBytesConversion::DiscToc},
        {"wmpicture id3apic", TagItemType::Artwork, TagItemType::Artwork, AsfBytesConversion::Picture},
        {"wmtext id3txxx", TagItemType::UserDefinedText, TagItemType::UserDefinedText, AsfBytesConversion::DescribedText},
        {"wmuserweburl id3wxxx", TagItemType::UserDefinedLink, TagItemType::UserDefinedLink, AsfBytesConversion::DescribedText},
    }};
    return rows;
}

// Maps the names of numeric attributes to items. Track and disc fields stand here as well as in
// the text table because writers store them either way: WM/TrackNumber may be the text "3/12" or
// the number 3. A new name that occurs in both forms needs a row in both tables.
inline const std::array<AsfReadAttribute<AsfNumberConversion>, 11> &asfNumberAttributes()
{
    // The part-of-set and track number rows repeat their type here, unlike in the text table,
    // since a single number has no room for a total.
    static const std::array<AsfReadAttribute<AsfNumberConversion>, 11> rows{{
        {"averagelevel peakvalue", TagItemType::UnknownAsfData, TagItemType::UnknownAsfData, AsfNumberConversion::Drop},
        {"duration id3tlen", TagItemType::PlayDuration, TagItemType::PlayDuration, AsfNumberConversion::Duration},
        {"filesize id3tsiz", TagItemType::FileSize, TagItemType::FileSize, AsfNumberConversion::Value},
        {"wmdisctotal", TagItemType::DiscCount, TagItemType::DiscCount, AsfNumberConversion::Value},
        {"wmencodingtime id3tden", TagItemType::EncodingDate, TagItemType::EncodingDate, AsfNumberConversion::FileTime},
        {"wmiscompilation id3tcmp", TagItemType::PartOfCompilation, TagItemType::PartOfCompilation, AsfNumberConversion::Flag},
        {"wmpartofset id3tpos", TagItemType::DiscNumber, TagItemType::DiscNumber, AsfNumberConversion::Value},
        {"wmshareduserrating", TagItemType::Rating, TagItemType::Rating, AsfNumberConversion::Rating},
        {"wmtrack", TagItemType::TrackNumber, TagItemType::TrackNumber, AsfNumberConversion::PlusOne},
        {"wmtracknumber id3trck", TagItemType::TrackNumber, TagItemType::TrackNumber, AsfNumberConversion::Value},
        {"wmtracktotal", TagItemType::TrackCount, TagItemType::TrackCount, AsfNumberConversion::Value},
    }};
    return rows;
}

// One codec by its WAVEFORMATEX format tag; the last row (format tag -1) stands for every other.
struct AsfCodec
{
    // An int and not a 16-bit type, so that -1 in the last row is distinct from every tag a file
    // can hold: asfIoUInt16At yields 0 to 65535.
    int formatTag;
    // The two names are turned into strings with QString::fromLatin1, so they have to stay within
    // Latin-1.
    const char *name;
    const char *fullName;
    AudioCodecType codec;
    CompressionType compressionType;
    // Describes the codec in general, not the file at hand. The bit rate itself is computed in
    // asfIoTreeAttributes from the stream's own fields.
    BitrateType bitrateType;
};

// Returns a reference to a static array, which is what lets asfIoCodecOf hand out a reference to a
// single row that stays valid after the call.
inline const std::array<AsfCodec, 8> &asfCodecs()
{
    // The last row has to stay last: asfIoCodecOf searches up to but not including it and returns
    // it when nothing matched. The tag 0x0161 stops at the row of version 2, while 0x1234 runs
    // through to the end. A row added after it would be the new fallback and could not be found by
    // its own tag. The order of the other rows is free as long as their tags differ. The
    // fallback's codec, compression and bit rate type equal the values that asfIoTreeAttributes
    // presets, so an unlisted tag leaves those three as they were.
    static const std::array<AsfCodec, 8> rows{{
        {0x0001, "PCM", "Pulse Code Modulation", AudioCodecType::Pcm, CompressionType::Lossless, BitrateType::Constant},
        {0x0050, "MP3", "MPEG-1 Layer 3", AudioCodecType::MpegAudio, CompressionType::Lossy, BitrateType::Variable},
        {0x0055, "MP3", "MPEG-1 Layer 3", AudioCodecType::MpegAudio, CompressionType::Lossy, BitrateType::Variable},
        {0x0160, "WMA", "Windows Media Audio version 1", AudioCodecType::WindowsMediaAudio, CompressionType::Lossy, BitrateType::Variable},
        {0x0161, "WMA", "Windows Media Audio version 2", AudioCodecType::WindowsMediaAudio, CompressionType::Lossy, BitrateType::Variable},
        {0x0162, "WMA", "Windows Media Audio Professional", AudioCodecType::WindowsMediaAudio, CompressionType::Lossy, BitrateType::Variable},
        {0x0163, "WMA", "Windows Media Audio Lossless", AudioCodecType::WindowsMediaAudio, CompressionType::Lossless, BitrateType::Variable},
        {-1, "", "", AudioCodecType::WindowsMediaAudio, CompressionType::Unknown, BitrateType::Variable},
    }};
    return rows;
}

// The attribute name of each item type that the writer stores as plain text, in ascending type
// order.
struct AsfAttributeName
{
    TagItemType type;
    // The name as it goes into the file, with its slash, blanks and capitals, unlike the reduced
    // keys of the reading tables.
    const char *name;
};

inline const std::array<AsfAttributeName, 66> &asfTextAttributeNames()
{
    // A new row belongs at the place its type has in the TagItemType enumeration, not at the end,
    // to keep the ascending order. The size has to grow with it: with too few rows the array ends
    // in entries whose name is null and whose type is the enumeration's zero value, which also
    // breaks the order.
    static const std::array<AsfAttributeName, 66> rows{{
        {TagItemType::AcoustId, "Acoustid/Id"},
        {TagItemType::Album, "WM/AlbumTitle"},
        {TagItemType::AlbumArtist, "WM/AlbumArtist"},
        {TagItemType::AlbumArtistMbid, "MusicBrainz/Album Artist Id"},
        {TagItemType::AlbumArtistSortName, "WM/AlbumArtistSortOrder"},
        {TagItemType::AlbumMbid, "MusicBrainz/Album Id"},
        {TagItemType::AlbumSortName, "WM/AlbumSortOrder"},
        {TagItemType::AlbumWebsiteUrl, "WM/OfficialReleaseUrl"},
        {TagItemType::AlbumWikipediaUrl, "WM/WikipediaReleaseUrl"},
        {TagItemType::AmazonAsin, "ASIN"},
        {TagItemType::Arranger, "WM/Arranger"},
        {TagItemType::ArtistMbid, "MusicBrainz/Artist Id"},
        {TagItemType::ArtistSortName, "WM/ArtistSortOrder"},
        {TagItemType::ArtistWebsiteUrl, "WM/AuthorURL"},
        {TagItemType::ArtistWikipediaUrl, "WM/WikipediaArtistUrl"},
        {TagItemType::AudioSourceWebsiteUrl, "WM/AudioSourceURL"},
        {TagItemType::Barcode, "WM/Barcode"},
        {TagItemType::Bpm, "WM/BeatsPerMinute"},
        {TagItemType::CatalogNumber, "WM/CatalogNo"},
        {TagItemType::Comment, "Description"},
        {TagItemType::CommercialWebsiteUrl, "WM/PromotionURL"},
        {TagItemType::Composer, "WM/Composer"},
        {TagItemType::ComposerSortName, "WM/ComposerSortOrder"},
        {TagItemType::Conductor, "WM/Conductor"},
        {TagItemType::DiscIdMusicBrainz, "MusicBrainz/Disc Id"},
        {TagItemType::DiscSubtitle, "WM/SetSubTitle"},
        {TagItemType::EncodedBy, "WM/EncodedBy"},
        {TagItemType::Encoder, "WM/ToolName"},
        {TagItemType::EncoderSettings, "WM/EncodingSettings"},
        {TagItemType::Engineer, "WM/Engineer"},
        {TagItemType::FileName, "WM/OriginalFilename"},
        {TagItemType::Fingerprint, "Acoustid/Fingerprint"},
        {TagItemType::Genre, "WM/Genre"},
        {TagItemType::Grouping, "WM/ContentGroupDescription"},
        {TagItemType::InitialKey, "WM/InitialKey"},
        {TagItemType::Isrc, "WM/ISRC"},
        {TagItemType::License, "LICENSE"},
        {TagItemType::Lyricist, "WM/Writer"},
        {TagItemType::Lyrics, "WM/Lyrics"},
        {TagItemType::MediaType, "WM/Media"},
        {TagItemType::MixDj, "WM/DJMixer"},
        {TagItemType::Mixer, "WM/Mixer"},
        {TagItemType::Mood, "WM/Mood"},
        {TagItemType::OriginalAlbum, "WM/OriginalAlbumTitle"},
        {TagItemType::OriginalAlbumMbid, "MusicBrainz/Original Album Id"},
        {TagItemType::OriginalArtist, "WM/OriginalArtist"},
        {TagItemType::OriginalArtistMbid, "MusicBrainz/Original Artist Id"},
        {TagItemType::OriginalLyricist, "WM/OriginalLyricist"},
        {TagItemType::PlaybackDelay, "WM/PlaylistDelay"},
        {TagItemType::Producer, "WM/Producer"},
        {TagItemType::RadioStationName, "WM/RadioStationName"},
        {TagItemType::RadioStationOwner, "WM/RadioStationOwner"},
        {TagItemType::RecordingMbid, "MusicBrainz/Track Id"},
        {TagItemType::RecordLabel, "WM/Publisher"},
        {TagItemType::ReleaseGroupMbid, "MusicBrainz/Release Group Id"},
        {TagItemType::ReleaseStatus, "MusicBrainz/Album Status"},
        {TagItemType::ReleaseType, "MusicBrainz/Album Type"},
        {TagItemType::Remixer, "WM/ModifiedBy"},
        {TagItemType::SongWebsiteUrl, "WM/AudioFileURL"},
        {TagItemType::Subtitle, "WM/SubTitle"},
        {TagItemType::Title, "Title"},
        {TagItemType::TitleSortName, "WM/TitleSortOrder"},
        {TagItemType::TrackMbid, "MusicBrainz/Release Track Id"},
        {TagItemType::Work, "WM/Work"},
        {TagItemType::WorkMbid, "MusicBrainz/Work Id"},
        {TagItemType::Writer, "WM/MusicWriter"},
    }};
    return rows;
}
