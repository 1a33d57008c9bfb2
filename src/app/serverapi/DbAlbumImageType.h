#pragma once

class UiString;

// What an album cover of the online database shows, in the database's own numbers.
enum class DbAlbumImageType : int {
    FrontCover = 1,
    BackCover = 2,
    LeafletPage = 3,
    Medium = 4,
    SpineStrip = 5,
    Spine = 6,
    TrackArtwork = 7,
    Other = 8,
    Tray = 9,
    Sticker = 10,
    Poster = 11,
    Liner = 12,
    Watermarked = 13,
};

// The display name; an empty text for a number the database does not list.
UiString toUiString(DbAlbumImageType type);
