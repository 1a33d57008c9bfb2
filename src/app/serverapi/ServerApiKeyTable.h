// The metadata key table of the service protocol, the one place it is kept.
#pragma once

// One row per metadata key: X(key, name, tag item type, label kind, label, musician credit).
// Label kinds: NoLabel (the value alone), FixedLabel (the label given here), SplitLabel (label
// and value split at the first colon of the value).
#define QUAVERO_SERVER_API_KEYS(X) \
    X(0, AcoustIdKey, AcoustId, NoLabel, "", false) \
    X(1, AlbumKey, Album, NoLabel, "", false) \
    X(2, AlbumArtistKey, AlbumArtist, NoLabel, "", false) \
    X(3, AlbumArtistMbidKey, AlbumArtistMbid, NoLabel, "", false) \
    X(4, AlbumArtistSortNameKey, AlbumArtistSortName, NoLabel, "", false) \
    X(5, AlbumMbidKey, AlbumMbid, NoLabel, "", false) \
    X(6, AlbumSortNameKey, AlbumSortName, NoLabel, "", false) \
    X(7, AlbumWebsiteUrlKey, AlbumWebsiteUrl, NoLabel, "", false) \
    X(8, AlbumWikipediaUrlKey, AlbumWikipediaUrl, NoLabel, "", false) \
    X(9, OnlineMusicGuideLinkKey, UserDefinedLink, FixedLabel, "allmusic.com", false) \
    X(10, AmazonAsinKey, AmazonAsin, NoLabel, "", false) \
    X(11, OnlineShopLinkKey, UserDefinedLink, FixedLabel, "amazon.com", false) \
    X(12, ArrangerKey, Arranger, NoLabel, "", false) \
    X(13, ArtDirectorKey, InvolvedPeopleList, FixedLabel, "art director", false) \
    X(14, ArtistKey, Artist, NoLabel, "", false) \
    X(15, ArtistMbidKey, ArtistMbid, NoLabel, "", false) \
    X(16, ArtistSortNameKey, ArtistSortName, NoLabel, "", false) \
    X(17, ArtistWebsiteUrlKey, ArtistWebsiteUrl, NoLabel, "", false) \
    X(18, ArtistWikipediaUrlKey, ArtistWikipediaUrl, NoLabel, "", false) \
    X(19, ArtworkKey, Artwork, NoLabel, "", false) \
    X(20, AudioSourceWebsiteUrlKey, AudioSourceWebsiteUrl, NoLabel, "", false) \
    X(21, MusicSalesPlatformOfArtistsLinkKey, UserDefinedLink, FixedLabel, "bandcamp.com", false) \
    X(22, BarcodeKey, Barcode, NoLabel, "", false) \
    X(23, BpmKey, Bpm, NoLabel, "", false) \
    X(24, BiographyLinkKey, UserDefinedLink, FixedLabel, "biography", false) \
    X(25, BlogLinkKey, UserDefinedLink, FixedLabel, "blog", false) \
    X(26, CatalogNumberKey, CatalogNumber, NoLabel, "", false) \
    X(27, ChorusMasterKey, InvolvedPeopleList, FixedLabel, "chorus master", false) \
    X(28, CommentKey, Comment, NoLabel, "", false) \
    X(29, CommercialWebsiteUrlKey, CommercialWebsiteUrl, NoLabel, "", false) \
    X(30, CompilerKey, InvolvedPeopleList, FixedLabel, "compiler", false) \
    X(31, ComposerKey, Composer, NoLabel, "", false) \
    X(32, ComposerSortNameKey, ComposerSortName, NoLabel, "", false) \
    X(33, ConcertMasterKey, InvolvedPeopleList, FixedLabel, "concert master", false) \
    X(34, ConductorKey, Conductor, NoLabel, "", false) \
    X(35, CopyrightKey, Copyright, NoLabel, "", false) \
    X(36, CreativeDirectorKey, InvolvedPeopleList, FixedLabel, "creative director", false) \
    X(37, DescriptionKey, Description, NoLabel, "", false) \
    X(38, DesignerKey, InvolvedPeopleList, FixedLabel, "designer", false) \
    X(39, DiscCountKey, DiscCount, NoLabel, "", false) \
    X(40, DiscIdMusicBrainzKey, DiscIdMusicBrainz, NoLabel, "", false) \
    X(41, DiscNumberKey, DiscNumber, NoLabel, "", false) \
    X(42, DiscographyLinkKey, UserDefinedLink, FixedLabel, "discography", false) \
    X(43, DiscographyDatabaseLinkKey, UserDefinedLink, FixedLabel, "discogs.com", false) \
    X(44, DiscSubtitleKey, DiscSubtitle, NoLabel, "", false) \
    X(45, DiscTocKey, DiscToc, NoLabel, "", false) \
    X(46, DistributorKey, InvolvedPeopleList, FixedLabel, "distributor", false) \
    X(47, EditorKey, InvolvedPeopleList, FixedLabel, "editor", false) \
    X(48, EncodedByKey, EncodedBy, NoLabel, "", false) \
    X(49, EncoderKey, Encoder, NoLabel, "", false) \
    X(50, EncoderSettingsKey, EncoderSettings, NoLabel, "", false) \
    X(51, EncodingDateKey, EncodingDate, NoLabel, "", false) \
    X(52, EngineerKey, Engineer, NoLabel, "", false) \
    X(53, EventTimingKey, EventTiming, NoLabel, "", false) \
    X(54, ExplicitContentKey, ExplicitContent, NoLabel, "", false) \
    X(55, FileIdentifierKey, FileIdentifier, NoLabel, "", false) \
    X(56, FileNameKey, FileName, NoLabel, "", false) \
    X(57, FileOwnerKey, FileOwner, NoLabel, "", false) \
    X(58, FileSizeKey, FileSize, NoLabel, "", false) \
    X(59, FileTypeKey, FileType, NoLabel, "", false) \
    X(60, FingerprintKey, Fingerprint, NoLabel, "", false) \
    X(61, GaplessPlaybackKey, GaplessPlayback, NoLabel, "", false) \
    X(62, GenreKey, Genre, NoLabel, "", false) \
    X(63, GroupingKey, Grouping, NoLabel, "", false) \
    X(64, FilmDatabaseLinkKey, UserDefinedLink, FixedLabel, "imdb.com", false) \
    X(65, InitialKeyKey, InitialKey, NoLabel, "", false) \
    X(66, MusicianCreditKey, InvolvedPeopleList, SplitLabel, "", true) \
    X(67, InstrumentProgrammerKey, InvolvedPeopleList, FixedLabel, "instrument programmer", false) \
    X(68, InvolvedPersonKey, InvolvedPeopleList, SplitLabel, "", false) \
    X(69, IsClassicalMusicKey, IsClassicalMusic, NoLabel, "", false) \
    X(70, IsPodcastKey, IsPodcast, NoLabel, "", false) \
    X(71, IsrcKey, Isrc, NoLabel, "", false) \
    X(72, LanguageKey, Language, NoLabel, "", false) \
    X(73, ListeningStatisticsServiceLinkKey, UserDefinedLink, FixedLabel, "last.fm", false) \
    X(74, LibrettistKey, InvolvedPeopleList, FixedLabel, "librettist", false) \
    X(75, LicenseKey, License, NoLabel, "", false) \
    X(76, LicenseLinkKey, UserDefinedLink, FixedLabel, "license", false) \
    X(77, LinerNotesAuthorKey, InvolvedPeopleList, FixedLabel, "liner notes author", false) \
    X(78, LyricistKey, Lyricist, NoLabel, "", false) \
    X(79, LyricsKey, Lyrics, NoLabel, "", false) \
    X(80, LyricsLinkKey, UserDefinedLink, FixedLabel, "lyrics", false) \
    X(81, ManufacturerKey, InvolvedPeopleList, FixedLabel, "manufacturer", false) \
    X(82, MediaTypeKey, MediaType, NoLabel, "", false) \
    X(83, MixDjKey, MixDj, NoLabel, "", false) \
    X(84, MixerKey, Mixer, NoLabel, "", false) \
    X(85, MoodKey, Mood, NoLabel, "", false) \
    X(86, MovementKey, Movement, NoLabel, "", false) \
    X(87, MovementCountKey, MovementCount, NoLabel, "", false) \
    X(88, MovementNumberKey, MovementNumber, NoLabel, "", false) \
    X(89, SocialNetworkOfMusiciansLinkKey, UserDefinedLink, FixedLabel, "myspace.com", false) \
    X(90, OrchestraKey, InvolvedPeopleList, FixedLabel, "orchestra", true) \
    X(91, OrchestratorKey, InvolvedPeopleList, FixedLabel, "orchestrator", false) \
    X(92, OriginalAlbumKey, OriginalAlbum, NoLabel, "", false) \
    X(93, OriginalAlbumMbidKey, OriginalAlbumMbid, NoLabel, "", false) \
    X(94, OriginalArtistKey, OriginalArtist, NoLabel, "", false) \
    X(95, OriginalArtistMbidKey, OriginalArtistMbid, NoLabel, "", false) \
    X(96, OriginalLyricistKey, OriginalLyricist, NoLabel, "", false) \
    X(97, OriginalReleaseDateKey, OriginalReleaseDate, NoLabel, "", false) \
    X(98, PartOfCompilationKey, PartOfCompilation, NoLabel, "", false) \
    X(99, PaymentWebsiteUrlKey, PaymentWebsiteUrl, NoLabel, "", false) \
    X(100, PerformerKey, InvolvedPeopleList, FixedLabel, "performer", true) \
    X(101, PhonographicCopyrightKey, PhonographicCopyright, NoLabel, "", false) \
    X(102, PhotographerKey, InvolvedPeopleList, FixedLabel, "photographer", false) \
    X(103, PlaybackDelayKey, PlaybackDelay, NoLabel, "", false) \
    X(104, PlayCountKey, PlayCount, NoLabel, "", false) \
    X(105, PlayDurationKey, PlayDuration, NoLabel, "", false) \
    X(106, PodcastCategoryKey, PodcastCategory, NoLabel, "", false) \
    X(107, PodcastGuidKey, PodcastGuid, NoLabel, "", false) \
    X(108, PodcastKeywordsKey, PodcastKeywords, NoLabel, "", false) \
    X(109, PodcastUrlKey, PodcastUrl, NoLabel, "", false) \
    X(110, PrivateKey, Private, NoLabel, "", false) \
    X(111, ProducerKey, Producer, NoLabel, "", false) \
    X(112, PublisherKey, InvolvedPeopleList, FixedLabel, "publisher", false) \
    X(113, RadioStationNameKey, RadioStationName, NoLabel, "", false) \
    X(114, RadioStationOwnerKey, RadioStationOwner, NoLabel, "", false) \
    X(115, RadioStationWebsiteUrlKey, RadioStationWebsiteUrl, NoLabel, "", false) \
    X(116, RatingKey, Rating, NoLabel, "", false) \
    X(117, RecorderKey, InvolvedPeopleList, FixedLabel, "recorder", false) \
    X(118, RecordingDateKey, RecordingDate, NoLabel, "", false) \
    X(119, RecordingLocationKey, RecordingLocation, NoLabel, "", false) \
    X(120, RecordingMbidKey, RecordingMbid, NoLabel, "", false) \
    X(121, RecordLabelKey, RecordLabel, NoLabel, "", false) \
    X(122, RecordLabelWebsiteUrlKey, RecordLabelWebsiteUrl, NoLabel, "", false) \
    X(123, ReleaseCountryKey, ReleaseCountry, NoLabel, "", false) \
    X(124, ReleaseDateKey, ReleaseDate, NoLabel, "", false) \
    X(125, ReleaseGroupMbidKey, ReleaseGroupMbid, NoLabel, "", false) \
    X(126, ReleaseStatusKey, ReleaseStatus, NoLabel, "", false) \
    X(127, ReleaseTypeKey, ReleaseType, NoLabel, "", false) \
    X(128, RemixerKey, Remixer, NoLabel, "", false) \
    X(129, ReviewLinkKey, UserDefinedLink, FixedLabel, "review", false) \
    X(130, ScoreLinkKey, UserDefinedLink, FixedLabel, "score", false) \
    X(131, ScriptKey, Script, NoLabel, "", false) \
    X(132, SingerKey, InvolvedPeopleList, FixedLabel, "singer", true) \
    X(133, SocialMediaLinkKey, UserDefinedLink, FixedLabel, "social media", false) \
    X(134, SongFactsSiteLinkKey, UserDefinedLink, FixedLabel, "songfacts.com", false) \
    X(135, SongWebsiteUrlKey, SongWebsiteUrl, NoLabel, "", false) \
    X(136, AudioSharingPlatformLinkKey, UserDefinedLink, FixedLabel, "soundcloud.com", false) \
    X(137, SubtitleKey, Subtitle, NoLabel, "", false) \
    X(138, SynchronizedLyricsKey, SynchronizedLyrics, NoLabel, "", false) \
    X(139, TaggingDateKey, TaggingDate, NoLabel, "", false) \
    X(140, TitleKey, Title, NoLabel, "", false) \
    X(141, TitleSortNameKey, TitleSortName, NoLabel, "", false) \
    X(142, TrackCountKey, TrackCount, NoLabel, "", false) \
    X(143, TrackMbidKey, TrackMbid, NoLabel, "", false) \
    X(144, TrackNumberKey, TrackNumber, NoLabel, "", false) \
    X(145, TranslatorKey, InvolvedPeopleList, FixedLabel, "translator", false) \
    X(146, UserDefinedLinkKey, UserDefinedLink, SplitLabel, "", false) \
    X(147, UserDefinedTextKey, UserDefinedText, SplitLabel, "", false) \
    X(148, NameAuthorityFileLinkKey, UserDefinedLink, FixedLabel, "viaf.org", false) \
    X(149, VolumeAdjustmentKey, VolumeAdjustment, NoLabel, "", false) \
    X(150, KnowledgeBaseLinkKey, UserDefinedLink, FixedLabel, "wikidata.org", false) \
    X(151, OnlineEncyclopaediaLinkKey, UserDefinedLink, FixedLabel, "wikipedia.org", false) \
    X(152, WorkKey, Work, NoLabel, "", false) \
    X(153, WorkMbidKey, WorkMbid, NoLabel, "", false) \
    X(154, WriterKey, Writer, NoLabel, "", false) \
    X(155, VideoSharingPlatformLinkKey, UserDefinedLink, FixedLabel, "youtube.com", false) \

// The number of rows above and, as the keys run from 0 without gaps, one more than the highest
// key, 155. A new key goes at the end as 156, with this raised to 157; ServerApi.cpp refuses to
// compile when the two differ, and uses the value as the bound of its lookups. Duplicate names
// fail to compile in the enum, but duplicate numbers do not. The empty line before this one must
// stay: the last row ends with a continuation backslash, which would otherwise draw this
// declaration into the macro.
constexpr int serverApiKeyCount = 156;
