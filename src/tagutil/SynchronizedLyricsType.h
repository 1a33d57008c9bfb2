#pragma once

// The content type byte of an ID3v2 synchronised lyrics frame (SYLT), numbered as the frame numbers it.
// Values beyond the named ones are kept unchanged.
enum class SynchronizedLyricsType : int {
    Other = 0,
    Lyrics = 1,
    TextTranscription = 2,
    PartName = 3,
    Events = 4,
    Chords = 5,
    Trivia = 6,
    WebPageUrls = 7,
    ImageUrls = 8,
};
