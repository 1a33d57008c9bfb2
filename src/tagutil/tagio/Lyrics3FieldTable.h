// The Lyrics3 field identifiers, the one place they are kept.
#pragma once

// The identifiers of the fields whose text becomes an item of the type, in upper case.
#define QUAVERO_LYRICS3_TEXT_FIELDS(X) \
    X("INF", Comment) \
    X("AUT", Lyricist) \
    X("EAL", Album) \
    X("EAR", Artist) \
    X("ETT", Title)

// The identifiers of the fields with a rule of their own.
#define QUAVERO_LYRICS3_OTHER_FIELDS(X) \
    X("IND") \
    X("LYR") \
    X("IMG")

// The item types the writer stores, in their fixed order.
#define QUAVERO_LYRICS3_SUPPORTED_TYPES(X) \
    X(Album) \
    X(Artist) \
    X(Artwork) \
    X(Comment) \
    X(Lyricist) \
    X(SynchronizedLyrics) \
    X(Title) \
    X(UnknownLyrics3String) \
    X(Lyrics)
