/*
 * Maps each kind of cover to the catalogue message that names it.
 */
#include "app/serverapi/DbAlbumImageType.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

UiString toUiString(DbAlbumImageType type)
{
    // The switch has no default label, so a compiler can warn when a new enumerator lacks its name
    // here.
    switch (type) {
    case DbAlbumImageType::FrontCover: return UiString(0xe3ab0ec6_msg);
    case DbAlbumImageType::BackCover: return UiString(0x6e3d88c1_msg);
    case DbAlbumImageType::LeafletPage: return UiString(0xac62c69b_msg);
    case DbAlbumImageType::Medium: return UiString(0x2d82a924_msg);
    case DbAlbumImageType::SpineStrip: return UiString(0x27d56b04_msg);
    case DbAlbumImageType::Spine: return UiString(0x6c33f334_msg);
    case DbAlbumImageType::TrackArtwork: return UiString(0x8b36d885_msg);
    case DbAlbumImageType::Other: return UiString(0xad43614c_msg);
    case DbAlbumImageType::Tray: return UiString(0xecab86ef_msg);
    case DbAlbumImageType::Sticker: return UiString(0x99d542ca_msg);
    case DbAlbumImageType::Poster: return UiString(0x43bd0d85_msg);
    case DbAlbumImageType::Liner: return UiString(0x8acacb9a_msg);
    case DbAlbumImageType::Watermarked: return UiString(0x7991a4c1_msg);
    }
    // Reached only by a value cast from a number without an enumerator, for example 14; the empty
    // text lets callers go on without a check.
    return UiString();
}
