// The tag item type table of the tag model, the one place it is kept.
#pragma once

#include "coreutil/MessageId.h"

// The kinds of tag item, one per leaf class of TagItem (the class name less the suffix TagItem),
// numbered in the case-insensitive alphabetical order of these names. Formats, editors and
// scripts name a type by its number, so the numbers never change.
enum class TagItemType : int {
    AcoustId = 0,
    Album = 1,
    AlbumArtist = 2,
    AlbumArtistMbid = 3,
    AlbumArtistSortName = 4,
    AlbumMbid = 5,
    AlbumSortName = 6,
    AlbumWebsiteUrl = 7,
    AlbumWikipediaUrl = 8,
    AmazonAsin = 9,
    Arranger = 10,
    Artist = 11,
    ArtistMbid = 12,
    ArtistSortName = 13,
    ArtistWebsiteUrl = 14,
    ArtistWikipediaUrl = 15,
    Artwork = 16,
    AudioSourceWebsiteUrl = 17,
    Barcode = 18,
    Bpm = 19,
    CatalogNumber = 20,
    Comment = 21,
    CommercialWebsiteUrl = 22,
    Composer = 23,
    ComposerSortName = 24,
    Conductor = 25,
    Copyright = 26,
    Description = 27,
    DiscCount = 28,
    DiscIdMusicBrainz = 29,
    DiscNumber = 30,
    DiscSubtitle = 31,
    DiscToc = 32,
    EncapsulatedObject = 33,
    EncodedBy = 34,
    Encoder = 35,
    EncoderSettings = 36,
    EncodingDate = 37,
    Engineer = 38,
    EventTiming = 39,
    ExplicitContent = 40,
    FileIdentifier = 41,
    FileName = 42,
    FileOwner = 43,
    FileSize = 44,
    FileType = 45,
    Fingerprint = 46,
    GaplessPlayback = 47,
    Genre = 48,
    Grouping = 49,
    InitialKey = 50,
    InvolvedPeopleList = 51,
    IsClassicalMusic = 52,
    IsPodcast = 53,
    Isrc = 54,
    Language = 55,
    License = 56,
    Lyricist = 57,
    Lyrics = 58,
    MediaType = 59,
    MixDj = 60,
    Mixer = 61,
    Mood = 62,
    Movement = 63,
    MovementCount = 64,
    MovementNumber = 65,
    OriginalAlbum = 66,
    OriginalAlbumMbid = 67,
    OriginalArtist = 68,
    OriginalArtistMbid = 69,
    OriginalLyricist = 70,
    OriginalReleaseDate = 71,
    PartOfCompilation = 72,
    PaymentWebsiteUrl = 73,
    PhonographicCopyright = 74,
    PlaybackDelay = 75,
    PlayCount = 76,
    PlayDuration = 77,
    PodcastCategory = 78,
    PodcastGuid = 79,
    PodcastKeywords = 80,
    PodcastUrl = 81,
    Private = 82,
    Producer = 83,
    RadioStationName = 84,
    RadioStationOwner = 85,
    RadioStationWebsiteUrl = 86,
    Rating = 87,
    RecordingDate = 88,
    RecordingLocation = 89,
    RecordingMbid = 90,
    RecordLabel = 91,
    RecordLabelWebsiteUrl = 92,
    ReleaseCountry = 93,
    ReleaseDate = 94,
    ReleaseGroupMbid = 95,
    ReleaseStatus = 96,
    ReleaseType = 97,
    Remixer = 98,
    Script = 99,
    SongWebsiteUrl = 100,
    Subtitle = 101,
    SynchronizedLyrics = 102,
    TaggingDate = 103,
    Title = 104,
    TitleSortName = 105,
    TrackCount = 106,
    TrackMbid = 107,
    TrackNumber = 108,
    UnknownApeData = 109,
    UnknownAsfData = 110,
    UnknownAsfString = 111,
    UnknownId3v2Data = 112,
    UnknownId3v2String = 113,
    UnknownLyrics3String = 114,
    UnknownMatroskaData = 115,
    UnknownMp4Data = 116,
    UnknownMp4String = 117,
    UnknownRiffData = 118,
    UnknownRiffString = 119,
    UserDefinedLink = 120,
    UserDefinedText = 121,
    VolumeAdjustment = 122,
    Work = 123,
    WorkMbid = 124,
    Writer = 125,
};

// The groups in which editors and pickers show the tag item types.
enum class TagItemCategory : int {
    BasicTags = 0,
    SupplementaryTags = 1,
    AlbumCover = 2,
    SongLyrics = 3,
    ClassicalMusic = 4,
    People = 5,
    SortNames = 6,
    WebsiteLinks = 7,
    Podcast = 8,
    Identifiers = 9,
    PlaybackTags = 10,
    MusicTags = 11,
    EncodingTags = 12,
    OriginalReleaseTags = 13,
    StreamingTags = 14,
    LegalTags = 15,
    FileTags = 16,
    UserDefinedTags = 17,
};

// One row per type: X(number, name, base class, data type, category or -1, display name id or 0).
#define QUAVERO_TAG_ITEM_TYPES(X) \
    X(0, AcoustId, StringTagItem, 5, 9, 0x166ffadc_msg) /* "AcoustId" */ \
    X(1, Album, StringTagItem, 5, 0, 0x61f0043f_msg) /* "album" */ \
    X(2, AlbumArtist, StringTagItem, 5, 0, 0xcb14ef64_msg) /* "album artist" */ \
    X(3, AlbumArtistMbid, StringTagItem, 5, 9, 0xc60dc97c_msg) /* "MusicBrainz album artist ID" */ \
    X(4, AlbumArtistSortName, StringTagItem, 5, 6, 0xf3c0de39_msg) /* "album artist sort name" */ \
    X(5, AlbumMbid, StringTagItem, 5, 9, 0xdc824b60_msg) /* "MusicBrainz album ID" */ \
    X(6, AlbumSortName, StringTagItem, 5, 6, 0xa4ff928d_msg) /* "album sort name" */ \
    X(7, AlbumWebsiteUrl, StringTagItem, 5, 7, 0x845ea55a_msg) /* "album website" */ \
    X(8, AlbumWikipediaUrl, StringTagItem, 5, 7, 0x400ff3ae_msg) /* "album Wikipedia site" */ \
    X(9, AmazonAsin, StringTagItem, 5, 9, 0xddd16e33_msg) /* "Amazon ASIN" */ \
    X(10, Arranger, StringTagItem, 5, 5, 0x9bdf103e_msg) /* "arranger" */ \
    X(11, Artist, StringTagItem, 5, 0, 0x3636b2e0_msg) /* "artist" */ \
    X(12, ArtistMbid, StringTagItem, 5, 9, 0xebcd0be1_msg) /* "MusicBrainz artist ID" */ \
    X(13, ArtistSortName, StringTagItem, 5, 6, 0x3cb9059c_msg) /* "artist sort name" */ \
    X(14, ArtistWebsiteUrl, StringTagItem, 5, 7, 0x94258417_msg) /* "artist website" */ \
    X(15, ArtistWikipediaUrl, StringTagItem, 5, 7, 0x67ecb8eb_msg) /* "artist Wikipedia site" */ \
    X(16, Artwork, TagItem, 4, 2, 0x644ec6fa_msg) /* "album cover" */ \
    X(17, AudioSourceWebsiteUrl, StringTagItem, 5, 7, 0xad2f34e0_msg) /* "audio source website" */ \
    X(18, Barcode, StringTagItem, 5, 9, 0x774b1d1a_msg) /* "barcode" */ \
    X(19, Bpm, IntegerTagItem, 3, 11, 0xd7e214aa_msg) /* "beats per minute" */ \
    X(20, CatalogNumber, StringTagItem, 5, 9, 0xe94d5b74_msg) /* "catalog number" */ \
    X(21, Comment, StringTagItem, 5, 1, 0xbbe6aced_msg) /* "comment" */ \
    X(22, CommercialWebsiteUrl, StringTagItem, 5, 7, 0xda0cdb7e_msg) /* "commercial website" */ \
    X(23, Composer, StringTagItem, 5, 4, 0x9dcb0081_msg) /* "composer" */ \
    X(24, ComposerSortName, StringTagItem, 5, 6, 0xb6f24914_msg) /* "composer sort name" */ \
    X(25, Conductor, StringTagItem, 5, 4, 0x8a60a75b_msg) /* "conductor" */ \
    X(26, Copyright, StringTagItem, 5, 15, 0xa7d47bae_msg) /* "copyright" */ \
    X(27, Description, StringTagItem, 5, 8, 0xe3ef2b8b_msg) /* "description" */ \
    X(28, DiscCount, IntegerTagItem, 3, 0, 0x6b4e8d30_msg) /* "disc count" */ \
    X(29, DiscIdMusicBrainz, StringTagItem, 5, 9, 0x2ba09883_msg) /* "MusicBrainz disc ID" */ \
    X(30, DiscNumber, IntegerTagItem, 3, 0, 0x7353974a_msg) /* "disc number" */ \
    X(31, DiscSubtitle, StringTagItem, 5, 1, 0x8e686932_msg) /* "disc title" */ \
    X(32, DiscToc, TagItem, 6, 12, 0xf0f33512_msg) /* "binary disc TOC" */ \
    X(33, EncapsulatedObject, TagItem, 6, 17, 0x2063736f_msg) /* "encapsulated object" */ \
    X(34, EncodedBy, StringTagItem, 5, 12, 0xa5eb0b97_msg) /* "encoding person" */ \
    X(35, Encoder, StringTagItem, 5, 12, 0xd76b5a26_msg) /* "encoding program" */ \
    X(36, EncoderSettings, StringTagItem, 5, 12, 0x2ba3fa27_msg) /* "encoding settings" */ \
    X(37, EncodingDate, DateTimeTagItem, 1, 12, 0x7d2132ee_msg) /* "encoding date" */ \
    X(38, Engineer, StringTagItem, 5, 5, 0x36ba6f74_msg) /* "engineer" */ \
    X(39, EventTiming, TagItem, 6, 11, 0xe1d72e37_msg) /* "event timing codes" */ \
    X(40, ExplicitContent, BooleanTagItem, 0, 1, 0x7cec2903_msg) /* "explicit content" */ \
    X(41, FileIdentifier, TagItem, 6, 9, 0xcb0ce5de_msg) /* "file identifier" */ \
    X(42, FileName, StringTagItem, 5, 16, 0x213b6721_msg) /* "file name (tag item)" */ \
    X(43, FileOwner, StringTagItem, 5, 15, 0x6e554022_msg) /* "file owner" */ \
    X(44, FileSize, IntegerTagItem, 3, 16, 0x10122ecf_msg) /* "file size (tag item)" */ \
    X(45, FileType, StringTagItem, 5, 16, 0xe1f8db9a_msg) /* "file type (tag item)" */ \
    X(46, Fingerprint, StringTagItem, 5, 9, 0x5e315baa_msg) /* "AcoustId fingerprint" */ \
    X(47, GaplessPlayback, BooleanTagItem, 0, 10, 0x476e5e72_msg) /* "gapless playback" */ \
    X(48, Genre, StringTagItem, 5, 0, 0x3baebe2d_msg) /* "genre" */ \
    X(49, Grouping, StringTagItem, 5, 1, 0x86cfe99a_msg) /* "grouping" */ \
    X(50, InitialKey, StringTagItem, 5, 11, 0x718956f8_msg) /* "initial key" */ \
    X(51, InvolvedPeopleList, TagItem, 6, 5, 0x2de9aeec_msg) /* "involved people" */ \
    X(52, IsClassicalMusic, BooleanTagItem, 0, 4, 0x4deae1b3_msg) /* "classical music" */ \
    X(53, IsPodcast, BooleanTagItem, 0, 8, 0xd8968903_msg) /* "podcast" */ \
    X(54, Isrc, StringTagItem, 5, 9, 0x6cfa1505_msg) /* "ISRC" */ \
    X(55, Language, StringTagItem, 5, 11, 0x2f4dace5_msg) /* "language" */ \
    X(56, License, StringTagItem, 5, 15, 0x661f8494_msg) /* "license" */ \
    X(57, Lyricist, StringTagItem, 5, 5, 0x10de3a8a_msg) /* "lyricist" */ \
    X(58, Lyrics, StringTagItem, 5, 3, 0x94dab787_msg) /* "song lyrics" */ \
    X(59, MediaType, StringTagItem, 5, 12, 0x28081c3a_msg) /* "media type" */ \
    X(60, MixDj, StringTagItem, 5, 5, 0xca984825_msg) /* "mix-DJ" */ \
    X(61, Mixer, StringTagItem, 5, 5, 0x58005bf8_msg) /* "mixer" */ \
    X(62, Mood, StringTagItem, 5, 1, 0xa04b1747_msg) /* "mood" */ \
    X(63, Movement, StringTagItem, 5, 4, 0xf2e40f9c_msg) /* "movement" */ \
    X(64, MovementCount, IntegerTagItem, 3, 4, 0xa4e12140_msg) /* "movement count" */ \
    X(65, MovementNumber, IntegerTagItem, 3, 4, 0x13244a0f_msg) /* "movement number" */ \
    X(66, OriginalAlbum, StringTagItem, 5, 13, 0xd9b87d15_msg) /* "original album" */ \
    X(67, OriginalAlbumMbid, StringTagItem, 5, 9, 0x2d780e12_msg) /* "MusicBrainz original album ID" */ \
    X(68, OriginalArtist, StringTagItem, 5, 13, 0x7fa8669b_msg) /* "original artist" */ \
    X(69, OriginalArtistMbid, StringTagItem, 5, 9, 0x8590703f_msg) /* "MusicBrainz original artist ID" */ \
    X(70, OriginalLyricist, StringTagItem, 5, 13, 0x140196c9_msg) /* "original lyricist" */ \
    X(71, OriginalReleaseDate, DateTimeTagItem, 1, 13, 0xdc83931b_msg) /* "original release date" */ \
    X(72, PartOfCompilation, BooleanTagItem, 0, 0, 0x94f207bd_msg) /* "part of compilation" */ \
    X(73, PaymentWebsiteUrl, StringTagItem, 5, 7, 0x7e990867_msg) /* "music store website" */ \
    X(74, PhonographicCopyright, StringTagItem, 5, 15, 0x13d39f8f_msg) /* "phonographic copyright" */ \
    X(75, PlaybackDelay, IntegerTagItem, 3, 10, 0x323d0c5a_msg) /* "playback delay" */ \
    X(76, PlayCount, TagItem, 3, 10, 0x42d124a9_msg) /* "play counter" */ \
    X(77, PlayDuration, IntegerTagItem, 3, 10, 0x2476cd7a_msg) /* "duration" */ \
    X(78, PodcastCategory, StringTagItem, 5, 8, 0xe354a56d_msg) /* "podcast category" */ \
    X(79, PodcastGuid, StringTagItem, 5, 8, 0xbed116ee_msg) /* "podcast ID" */ \
    X(80, PodcastKeywords, StringTagItem, 5, 8, 0x573c734a_msg) /* "podcast keywords" */ \
    X(81, PodcastUrl, StringTagItem, 5, 8, 0x8ce58713_msg) /* "podcast URL" */ \
    X(82, Private, TagItem, 6, 17, 0x198d3d6e_msg) /* "private information" */ \
    X(83, Producer, StringTagItem, 5, 5, 0xdb7ef30e_msg) /* "producer" */ \
    X(84, RadioStationName, StringTagItem, 5, 14, 0xa821877b_msg) /* "stream source" */ \
    X(85, RadioStationOwner, StringTagItem, 5, 14, 0xbb833d39_msg) /* "stream owner" */ \
    X(86, RadioStationWebsiteUrl, StringTagItem, 5, 14, 0xfd7a232d_msg) /* "stream website" */ \
    X(87, Rating, FloatingPointTagItem, 2, 0, 0x7544bd97_msg) /* "rating" */ \
    X(88, RecordingDate, DateTimeTagItem, 1, 11, 0x42c08d4e_msg) /* "recording date" */ \
    X(89, RecordingLocation, StringTagItem, 5, 11, 0x80919b4a_msg) /* "recording location" */ \
    X(90, RecordingMbid, StringTagItem, 5, 9, 0xa3c31cf2_msg) /* "MusicBrainz recording ID" */ \
    X(91, RecordLabel, StringTagItem, 5, 1, 0x30f5259a_msg) /* "record label" */ \
    X(92, RecordLabelWebsiteUrl, StringTagItem, 5, 7, 0xe18c0ded_msg) /* "record label website" */ \
    X(93, ReleaseCountry, StringTagItem, 5, 1, 0xcef8b434_msg) /* "release country" */ \
    X(94, ReleaseDate, DateTimeTagItem, 1, 0, 0xe8cf55cf_msg) /* "release date" */ \
    X(95, ReleaseGroupMbid, StringTagItem, 5, 9, 0xff81534a_msg) /* "MusicBrainz release group ID" */ \
    X(96, ReleaseStatus, StringTagItem, 5, 1, 0x372d3f2c_msg) /* "release status" */ \
    X(97, ReleaseType, StringTagItem, 5, 1, 0xf004d7e8_msg) /* "release type" */ \
    X(98, Remixer, StringTagItem, 5, 5, 0x6082f49d_msg) /* "remixer" */ \
    X(99, Script, StringTagItem, 5, 11, 0xc949ed6f_msg) /* "script" */ \
    X(100, SongWebsiteUrl, StringTagItem, 5, 7, 0xe56219c1_msg) /* "song website" */ \
    X(101, Subtitle, StringTagItem, 5, 1, 0x5ba4377c_msg) /* "subtitle" */ \
    X(102, SynchronizedLyrics, TagItem, 6, 3, 0x9a12585d_msg) /* "synchronized song lyrics" */ \
    X(103, TaggingDate, DateTimeTagItem, 1, 11, 0x7cc9bb29_msg) /* "tagging date" */ \
    X(104, Title, StringTagItem, 5, 0, 0xf7dd2a34_msg) /* "title" */ \
    X(105, TitleSortName, StringTagItem, 5, 6, 0x2f1188ca_msg) /* "title sort name" */ \
    X(106, TrackCount, IntegerTagItem, 3, 0, 0x1377b549_msg) /* "track count" */ \
    X(107, TrackMbid, StringTagItem, 5, 9, 0x7eb91b7a_msg) /* "MusicBrainz track ID" */ \
    X(108, TrackNumber, IntegerTagItem, 3, 0, 0x3ba6a241_msg) /* "track number" */ \
    X(109, UnknownApeData, UnknownDataTagItem, 6, -1, 0) \
    X(110, UnknownAsfData, UnknownDataTagItem, 6, -1, 0) \
    X(111, UnknownAsfString, UnknownStringTagItem, 5, -1, 0) \
    X(112, UnknownId3v2Data, UnknownDataTagItem, 6, -1, 0) \
    X(113, UnknownId3v2String, UnknownStringTagItem, 5, -1, 0) \
    X(114, UnknownLyrics3String, UnknownStringTagItem, 5, -1, 0) \
    X(115, UnknownMatroskaData, UnknownDataTagItem, 6, -1, 0) \
    X(116, UnknownMp4Data, UnknownDataTagItem, 6, -1, 0) \
    X(117, UnknownMp4String, UnknownStringTagItem, 5, -1, 0) \
    X(118, UnknownRiffData, UnknownDataTagItem, 6, -1, 0) \
    X(119, UnknownRiffString, UnknownStringTagItem, 5, -1, 0) \
    X(120, UserDefinedLink, StringTagItem, 5, 7, 0xcc3914ff_msg) /* "user defined link" */ \
    X(121, UserDefinedText, StringTagItem, 5, 17, 0x2801e915_msg) /* "user defined text" */ \
    X(122, VolumeAdjustment, TagItem, 6, 10, 0xf13c4cec_msg) /* "volume adjustment" */ \
    X(123, Work, StringTagItem, 5, 1, 0x8c04984d_msg) /* "work" */ \
    X(124, WorkMbid, StringTagItem, 5, 9, 0xa9d002ed_msg) /* "MusicBrainz work ID" */ \
    X(125, Writer, StringTagItem, 5, 5, 0x10e07113_msg) /* "writer" */

// One row per category: X(number, name, display name id, the types in the order shown).
#define QUAVERO_TAG_ITEM_CATEGORIES(X) \
    X(0, BasicTags, 0xf6aff1b6_msg, TagItemType::Title, TagItemType::Artist, TagItemType::AlbumArtist, TagItemType::Album, TagItemType::TrackNumber, TagItemType::TrackCount, TagItemType::DiscNumber, TagItemType::DiscCount, TagItemType::ReleaseDate, TagItemType::PartOfCompilation, TagItemType::Genre, TagItemType::Rating) /* "basic tags" */ \
    X(1, SupplementaryTags, 0x86373878_msg, TagItemType::RecordLabel, TagItemType::ReleaseCountry, TagItemType::ReleaseStatus, TagItemType::ReleaseType, TagItemType::ExplicitContent, TagItemType::DiscSubtitle, TagItemType::Subtitle, TagItemType::Mood, TagItemType::Grouping, TagItemType::Work, TagItemType::Comment) /* "supplementary tags" */ \
    X(2, AlbumCover, 0x644ec6fa_msg, TagItemType::Artwork) /* "album cover" */ \
    X(3, SongLyrics, 0x94dab787_msg, TagItemType::Lyrics, TagItemType::SynchronizedLyrics) /* "song lyrics" */ \
    X(4, ClassicalMusic, 0x4deae1b3_msg, TagItemType::IsClassicalMusic, TagItemType::Composer, TagItemType::Conductor, TagItemType::Movement, TagItemType::MovementNumber, TagItemType::MovementCount) /* "classical music" */ \
    X(5, People, 0x2c8fab5c_msg, TagItemType::Writer, TagItemType::Lyricist, TagItemType::Producer, TagItemType::Remixer, TagItemType::Mixer, TagItemType::MixDj, TagItemType::Arranger, TagItemType::Engineer, TagItemType::InvolvedPeopleList) /* "people" */ \
    X(6, SortNames, 0x7a1ed9cf_msg, TagItemType::TitleSortName, TagItemType::ArtistSortName, TagItemType::AlbumSortName, TagItemType::AlbumArtistSortName, TagItemType::ComposerSortName) /* "sort names" */ \
    X(7, WebsiteLinks, 0x5a6c0020_msg, TagItemType::ArtistWebsiteUrl, TagItemType::ArtistWikipediaUrl, TagItemType::AlbumWebsiteUrl, TagItemType::AlbumWikipediaUrl, TagItemType::SongWebsiteUrl, TagItemType::RecordLabelWebsiteUrl, TagItemType::AudioSourceWebsiteUrl, TagItemType::PaymentWebsiteUrl, TagItemType::CommercialWebsiteUrl, TagItemType::UserDefinedLink) /* "website links" */ \
    X(8, Podcast, 0xd8968903_msg, TagItemType::IsPodcast, TagItemType::Description, TagItemType::PodcastCategory, TagItemType::PodcastUrl, TagItemType::PodcastKeywords, TagItemType::PodcastGuid) /* "podcast" */ \
    X(9, Identifiers, 0x46ede3e6_msg, TagItemType::Isrc, TagItemType::CatalogNumber, TagItemType::Barcode, TagItemType::FileIdentifier, TagItemType::RecordingMbid, TagItemType::TrackMbid, TagItemType::ArtistMbid, TagItemType::AlbumMbid, TagItemType::AlbumArtistMbid, TagItemType::ReleaseGroupMbid, TagItemType::WorkMbid, TagItemType::OriginalArtistMbid, TagItemType::OriginalAlbumMbid, TagItemType::DiscIdMusicBrainz, TagItemType::AmazonAsin, TagItemType::AcoustId, TagItemType::Fingerprint) /* "identifiers" */ \
    X(10, PlaybackTags, 0xd93fb1eb_msg, TagItemType::GaplessPlayback, TagItemType::PlayCount, TagItemType::PlaybackDelay, TagItemType::PlayDuration, TagItemType::VolumeAdjustment) /* "playback tags" */ \
    X(11, MusicTags, 0xa013a7d2_msg, TagItemType::Bpm, TagItemType::InitialKey, TagItemType::Language, TagItemType::Script, TagItemType::RecordingDate, TagItemType::RecordingLocation, TagItemType::EventTiming, TagItemType::TaggingDate) /* "music tags" */ \
    X(12, EncodingTags, 0xa999eca2_msg, TagItemType::Encoder, TagItemType::EncoderSettings, TagItemType::EncodedBy, TagItemType::EncodingDate, TagItemType::DiscToc, TagItemType::MediaType) /* "encoding tags" */ \
    X(13, OriginalReleaseTags, 0x692a7860_msg, TagItemType::OriginalArtist, TagItemType::OriginalAlbum, TagItemType::OriginalReleaseDate, TagItemType::OriginalLyricist) /* "original release tags" */ \
    X(14, StreamingTags, 0xe48448d6_msg, TagItemType::RadioStationName, TagItemType::RadioStationOwner, TagItemType::RadioStationWebsiteUrl) /* "streaming tags" */ \
    X(15, LegalTags, 0xd11ce128_msg, TagItemType::Copyright, TagItemType::PhonographicCopyright, TagItemType::License, TagItemType::FileOwner) /* "legal tags" */ \
    X(16, FileTags, 0x76bd222b_msg, TagItemType::FileName, TagItemType::FileSize, TagItemType::FileType) /* "file tags" */ \
    X(17, UserDefinedTags, 0x6da5737a_msg, TagItemType::UserDefinedText, TagItemType::EncapsulatedObject, TagItemType::Private) /* "user defined tags" */

// The leaf classes that add nothing to their value class but their type, by value class.
#define QUAVERO_PLAIN_BOOLEAN_TAG_ITEMS(X) \
    X(ExplicitContent) \
    X(GaplessPlayback) \
    X(IsClassicalMusic) \
    X(IsPodcast) \
    X(PartOfCompilation)

#define QUAVERO_PLAIN_DATE_TIME_TAG_ITEMS(X) \
    X(EncodingDate) \
    X(OriginalReleaseDate) \
    X(RecordingDate) \
    X(ReleaseDate) \
    X(TaggingDate)

#define QUAVERO_PLAIN_FLOATING_POINT_TAG_ITEMS(X) \
    X(Rating)

#define QUAVERO_PLAIN_INTEGER_TAG_ITEMS(X) \
    X(Bpm) \
    X(DiscCount) \
    X(DiscNumber) \
    X(FileSize) \
    X(MovementCount) \
    X(MovementNumber) \
    X(PlaybackDelay) \
    X(PlayDuration) \
    X(TrackCount) \
    X(TrackNumber)

#define QUAVERO_PLAIN_STRING_TAG_ITEMS(X) \
    X(AcoustId) \
    X(Album) \
    X(AlbumArtist) \
    X(AlbumArtistMbid) \
    X(AlbumArtistSortName) \
    X(AlbumMbid) \
    X(AlbumSortName) \
    X(AlbumWebsiteUrl) \
    X(AlbumWikipediaUrl) \
    X(AmazonAsin) \
    X(Arranger) \
    X(Artist) \
    X(ArtistMbid) \
    X(ArtistSortName) \
    X(ArtistWebsiteUrl) \
    X(ArtistWikipediaUrl) \
    X(AudioSourceWebsiteUrl) \
    X(Barcode) \
    X(CatalogNumber) \
    X(CommercialWebsiteUrl) \
    X(Composer) \
    X(ComposerSortName) \
    X(Conductor) \
    X(Copyright) \
    X(Description) \
    X(DiscIdMusicBrainz) \
    X(DiscSubtitle) \
    X(EncodedBy) \
    X(Encoder) \
    X(EncoderSettings) \
    X(Engineer) \
    X(FileName) \
    X(FileOwner) \
    X(FileType) \
    X(Fingerprint) \
    X(Genre) \
    X(Grouping) \
    X(InitialKey) \
    X(Isrc) \
    X(License) \
    X(Lyricist) \
    X(MediaType) \
    X(MixDj) \
    X(Mixer) \
    X(Mood) \
    X(Movement) \
    X(OriginalAlbum) \
    X(OriginalAlbumMbid) \
    X(OriginalArtist) \
    X(OriginalArtistMbid) \
    X(OriginalLyricist) \
    X(PaymentWebsiteUrl) \
    X(PhonographicCopyright) \
    X(PodcastCategory) \
    X(PodcastGuid) \
    X(PodcastKeywords) \
    X(PodcastUrl) \
    X(Producer) \
    X(RadioStationName) \
    X(RadioStationOwner) \
    X(RadioStationWebsiteUrl) \
    X(RecordingLocation) \
    X(RecordingMbid) \
    X(RecordLabel) \
    X(RecordLabelWebsiteUrl) \
    X(ReleaseGroupMbid) \
    X(ReleaseStatus) \
    X(ReleaseType) \
    X(Remixer) \
    X(SongWebsiteUrl) \
    X(Subtitle) \
    X(Title) \
    X(TitleSortName) \
    X(TrackMbid) \
    X(Work) \
    X(WorkMbid) \
    X(Writer)

#define QUAVERO_PLAIN_UNKNOWN_DATA_TAG_ITEMS(X) \
    X(UnknownApeData) \
    X(UnknownMatroskaData) \
    X(UnknownMp4Data) \
    X(UnknownRiffData)

#define QUAVERO_PLAIN_UNKNOWN_STRING_TAG_ITEMS(X) \
    X(UnknownId3v2String) \
    X(UnknownLyrics3String) \
    X(UnknownRiffString)
