#pragma once

#include <QString>

// One phrase of timed lyrics: its text and its time stamp (milliseconds where the program computes it;
// as stored where a frame gives MPEG frames).
struct SynchronizedLyricsTextPhrase
{
    QString text;
    int time = 0;

    bool operator==(const SynchronizedLyricsTextPhrase &other) const
    {
        return text == other.text && time == other.time;
    }
    bool operator!=(const SynchronizedLyricsTextPhrase &other) const { return !(*this == other); }
};
