// The type lists of the automatic lookup, the one place they are kept.
#pragma once

// X(group kind, tag item type): the types a group of the kind sends as group metadata, in
// order; a kind without rows sends none.
#define QUAVERO_AUTO_LOOKUP_GROUP_TYPES(X) \
    X(0, Artist) /* 11 artist */ \
    X(0, ArtistSortName) /* 13 artist sort name */ \
    X(0, Album) /* 1 album */ \
    X(0, AlbumSortName) /* 6 album sort name */ \
    X(1, Album) /* 1 album */ \
    X(1, AlbumSortName) /* 6 album sort name */

// X(tag item type): the 34 types sent per file and replaced from the answer, in order.
#define QUAVERO_AUTO_LOOKUP_FILE_TYPES(X) \
    X(Artist) /* 11 artist */ \
    X(ArtistSortName) /* 13 artist sort name */ \
    X(Album) /* 1 album */ \
    X(AlbumSortName) /* 6 album sort name */ \
    X(Title) /* 104 title */ \
    X(TrackNumber) /* 108 track number */ \
    X(TrackCount) /* 106 track count */ \
    X(DiscNumber) /* 30 disc number */ \
    X(DiscCount) /* 28 disc count */ \
    X(ReleaseDate) /* 94 release date */ \
    X(Fingerprint) /* 46 fingerprint */ \
    X(PlayDuration) /* 77 play duration */ \
    X(RecordingMbid) /* 90 recording MBID */ \
    X(AlbumArtist) /* 2 album artist */ \
    X(AlbumArtistMbid) /* 3 album artist MBID */ \
    X(AlbumArtistSortName) /* 4 album artist sort name */ \
    X(AlbumMbid) /* 5 album MBID */ \
    X(AlbumWebsiteUrl) /* 7 album website URL */ \
    X(AlbumWikipediaUrl) /* 8 album Wikipedia URL */ \
    X(AmazonAsin) /* 9 Amazon ASIN */ \
    X(Artwork) /* 16 artwork */ \
    X(Barcode) /* 18 barcode */ \
    X(CatalogNumber) /* 20 catalog number */ \
    X(Genre) /* 48 genre */ \
    X(Grouping) /* 49 grouping */ \
    X(RecordLabel) /* 91 record label */ \
    X(RecordLabelWebsiteUrl) /* 92 record label website URL */ \
    X(ReleaseCountry) /* 93 release country */ \
    X(ReleaseGroupMbid) /* 95 release group MBID */ \
    X(ReleaseStatus) /* 96 release status */ \
    X(ReleaseType) /* 97 release type */ \
    X(DiscIdMusicBrainz) /* 29 MusicBrainz disc id */ \
    X(DiscSubtitle) /* 31 disc subtitle */ \
    X(PartOfCompilation) /* 72 part of compilation */

constexpr int autoLookupFileTypeCount = 34;
