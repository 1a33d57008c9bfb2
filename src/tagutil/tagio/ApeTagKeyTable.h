// The APE item keys, the one place they are kept.
#pragma once

// Index forms of text and link keys whose value becomes the text of an item of the type.
#define QUAVERO_APE_PLAIN_READ_KEYS(X) \
    X("acoustidfingerprint", Fingerprint) \
    X("acoustidid", AcoustId) \
    X("album", Album) \
    X("albumartist", AlbumArtist) \
    X("albumartistsort", AlbumArtistSortName) \
    X("albumsort", AlbumSortName) \
    X("arranger", Arranger) \
    X("artist", Artist) \
    X("artists", Artist) \
    X("artistsort", ArtistSortName) \
    X("asin", AmazonAsin) \
    X("barcode", Barcode) \
    X("catalognumber", CatalogNumber) \
    X("composer", Composer) \
    X("composersort", ComposerSortName) \
    X("conductor", Conductor) \
    X("copyright", Copyright) \
    X("discsubtitle", DiscSubtitle) \
    X("djmixer", MixDj) \
    X("encodedby", EncodedBy) \
    X("encoder", Encoder) \
    X("encodersettings", EncoderSettings) \
    X("engineer", Engineer) \
    X("file", FileName) \
    X("genre", Genre) \
    X("grouping", Grouping) \
    X("isrc", Isrc) \
    X("key", InitialKey) \
    X("initialkey", InitialKey) \
    X("label", RecordLabel) \
    X("publisher", RecordLabel) \
    X("license", License) \
    X("lyricist", Lyricist) \
    X("author", Lyricist) \
    X("media", MediaType) \
    X("mixartist", Remixer) \
    X("mixer", Mixer) \
    X("mood", Mood) \
    X("musicbrainzalbumartistid", AlbumArtistMbid) \
    X("musicbrainzalbumid", AlbumMbid) \
    X("musicbrainzalbumstatus", ReleaseStatus) \
    X("musicbrainzalbumtype", ReleaseType) \
    X("musicbrainzartistid", ArtistMbid) \
    X("musicbrainzdiscid", DiscIdMusicBrainz) \
    X("musicbrainzoriginalalbumid", OriginalAlbumMbid) \
    X("musicbrainzoriginalartistid", OriginalArtistMbid) \
    X("musicbrainzreleasegroupid", ReleaseGroupMbid) \
    X("musicbrainzreleasetrackid", TrackMbid) \
    X("musicbrainztrackid", RecordingMbid) \
    X("musicbrainzworkid", WorkMbid) \
    X("originalalbum", OriginalAlbum) \
    X("debutalbum", OriginalAlbum) \
    X("originalartist", OriginalArtist) \
    X("originallyricist", OriginalLyricist) \
    X("producer", Producer) \
    X("publicationright", PhonographicCopyright) \
    X("recordlocation", RecordingLocation) \
    X("recordinglocation", RecordingLocation) \
    X("subtitle", Subtitle) \
    X("title", Title) \
    X("titlesort", TitleSortName) \
    X("urlofficialartistsite", ArtistWebsiteUrl) \
    X("weblink", ArtistWebsiteUrl) \
    X("urlofficialreleasesite", AlbumWebsiteUrl) \
    X("urlwikipediaartistsite", ArtistWikipediaUrl) \
    X("urlwikipediareleasesite", AlbumWikipediaUrl) \
    X("work", Work) \
    X("writer", Writer)

// Index forms with a conversion of their own, by the (first) item type the conversion makes.
#define QUAVERO_APE_CONVERTED_READ_KEYS(X) \
    X("bpm", Bpm) \
    X("beatsperminute", Bpm) \
    X("comment", Comment) \
    X("lyrics", Lyrics) \
    X("compilation", PartOfCompilation) \
    X("disc", DiscNumber) \
    X("discnumber", DiscNumber) \
    X("track", TrackNumber) \
    X("tracknumber", TrackNumber) \
    X("year", ReleaseDate) \
    X("recorddate", RecordingDate) \
    X("originaldate", OriginalReleaseDate) \
    X("originalyear", OriginalReleaseDate) \
    X("language", Language) \
    X("releasecountry", ReleaseCountry) \
    X("country", ReleaseCountry) \
    X("script", Script) \
    X("performer", InvolvedPeopleList) \
    X("picture", Artwork) \
    X("replaygainalbumgain", VolumeAdjustment) \
    X("replaygainalbumpeak", VolumeAdjustment) \
    X("replaygaintrackgain", VolumeAdjustment) \
    X("replaygaintrackpeak", VolumeAdjustment)

// The key of the one text item a plain group of the type is written as.
#define QUAVERO_APE_PLAIN_WRITE_KEYS(X) \
    X(AcoustId, "ACOUSTID_ID") \
    X(Album, "Album") \
    X(AlbumArtist, "ALBUMARTIST") \
    X(AlbumArtistMbid, "MUSICBRAINZ_ALBUMARTISTID") \
    X(AlbumArtistSortName, "ALBUMARTISTSORT") \
    X(AlbumMbid, "MUSICBRAINZ_ALBUMID") \
    X(AlbumSortName, "ALBUMSORT") \
    X(AlbumWebsiteUrl, "URL_OFFICIAL_RELEASE_SITE") \
    X(AlbumWikipediaUrl, "URL_WIKIPEDIA_RELEASE_SITE") \
    X(AmazonAsin, "ASIN") \
    X(Arranger, "Arranger") \
    X(ArtistMbid, "MUSICBRAINZ_ARTISTID") \
    X(ArtistSortName, "ARTISTSORT") \
    X(ArtistWebsiteUrl, "URL_OFFICIAL_ARTIST_SITE") \
    X(ArtistWikipediaUrl, "URL_WIKIPEDIA_ARTIST_SITE") \
    X(Barcode, "Barcode") \
    X(Bpm, "BPM") \
    X(CatalogNumber, "CatalogNumber") \
    X(Comment, "Comment") \
    X(Composer, "Composer") \
    X(ComposerSortName, "COMPOSERSORT") \
    X(Conductor, "Conductor") \
    X(Copyright, "Copyright") \
    X(DiscIdMusicBrainz, "MUSICBRAINZ_DISCID") \
    X(DiscSubtitle, "DiscSubtitle") \
    X(EncodedBy, "EncodedBy") \
    X(Encoder, "Encoder") \
    X(EncoderSettings, "EncoderSettings") \
    X(Engineer, "Engineer") \
    X(FileName, "File") \
    X(Fingerprint, "ACOUSTID_FINGERPRINT") \
    X(Genre, "Genre") \
    X(Grouping, "Grouping") \
    X(InitialKey, "Key") \
    X(Isrc, "ISRC") \
    X(Language, "Language") \
    X(License, "LICENSE") \
    X(Lyricist, "Lyricist") \
    X(Lyrics, "Lyrics") \
    X(MediaType, "Media") \
    X(MixDj, "DJMixer") \
    X(Mixer, "Mixer") \
    X(Mood, "Mood") \
    X(OriginalAlbum, "ORIGINALALBUM") \
    X(OriginalAlbumMbid, "MUSICBRAINZ_ORIGINALALBUMID") \
    X(OriginalArtist, "ORIGINALARTIST") \
    X(OriginalArtistMbid, "MUSICBRAINZ_ORIGINALARTISTID") \
    X(OriginalLyricist, "ORIGINALLYRICIST") \
    X(OriginalReleaseDate, "ORIGINALDATE") \
    X(PartOfCompilation, "Compilation") \
    X(PhonographicCopyright, "Publicationright") \
    X(Producer, "Producer") \
    X(RecordingDate, "Record Date") \
    X(RecordingLocation, "Record Location") \
    X(RecordingMbid, "MUSICBRAINZ_TRACKID") \
    X(RecordLabel, "Label") \
    X(ReleaseDate, "Year") \
    X(ReleaseGroupMbid, "MUSICBRAINZ_RELEASEGROUPID") \
    X(ReleaseStatus, "MUSICBRAINZ_ALBUMSTATUS") \
    X(ReleaseType, "MUSICBRAINZ_ALBUMTYPE") \
    X(Remixer, "MixArtist") \
    X(Script, "Script") \
    X(Subtitle, "Subtitle") \
    X(Title, "Title") \
    X(TitleSortName, "TITLESORT") \
    X(TrackMbid, "MUSICBRAINZ_RELEASETRACKID") \
    X(Work, "WORK") \
    X(WorkMbid, "MUSICBRAINZ_WORKID") \
    X(Writer, "Writer")

// The item types the writer stores, ascending.
#define QUAVERO_APE_SUPPORTED_TYPES(X) \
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
    X(Artwork) \
    X(Barcode) \
    X(Bpm) \
    X(CatalogNumber) \
    X(Comment) \
    X(Composer) \
    X(ComposerSortName) \
    X(Conductor) \
    X(Copyright) \
    X(DiscCount) \
    X(DiscIdMusicBrainz) \
    X(DiscNumber) \
    X(DiscSubtitle) \
    X(DiscToc) \
    X(EncodedBy) \
    X(Encoder) \
    X(EncoderSettings) \
    X(Engineer) \
    X(FileName) \
    X(Fingerprint) \
    X(Genre) \
    X(Grouping) \
    X(InitialKey) \
    X(InvolvedPeopleList) \
    X(Isrc) \
    X(Language) \
    X(License) \
    X(Lyricist) \
    X(Lyrics) \
    X(MediaType) \
    X(MixDj) \
    X(Mixer) \
    X(Mood) \
    X(OriginalAlbum) \
    X(OriginalAlbumMbid) \
    X(OriginalArtist) \
    X(OriginalArtistMbid) \
    X(OriginalLyricist) \
    X(OriginalReleaseDate) \
    X(PartOfCompilation) \
    X(PhonographicCopyright) \
    X(Producer) \
    X(RecordingDate) \
    X(RecordingLocation) \
    X(RecordingMbid) \
    X(RecordLabel) \
    X(ReleaseCountry) \
    X(ReleaseDate) \
    X(ReleaseGroupMbid) \
    X(ReleaseStatus) \
    X(ReleaseType) \
    X(Remixer) \
    X(Script) \
    X(Subtitle) \
    X(Title) \
    X(TitleSortName) \
    X(TrackCount) \
    X(TrackMbid) \
    X(TrackNumber) \
    X(UnknownApeData) \
    X(UserDefinedLink) \
    X(UserDefinedText) \
    X(VolumeAdjustment) \
    X(Work) \
    X(WorkMbid) \
    X(Writer)
