#pragma once

#include <QHashFunctions>
#include <QString>

// The kind of an audio stream. Every kind but Matroska has an entry in the stream type table
// (AudioStream::streamDescriptions). The numbers are stored in the settings ("writtenTagTypes").
enum class AudioStreamType : int {
    Other = 0,
    Mpeg = 1,
    Ogg = 2,
    Flac = 3,
    Speex = 4,
    Asf = 5,
    Mp4 = 6,
    MonkeysAudio = 7,
    MusePack = 8,
    WavPack = 9,
    OptimFrog = 10,
    Tak = 11,
    TrueAudio = 12,
    Riff = 13,
    Aiff = 14,
    Matroska = 15,
    RawAac = 16,
};

inline uint qHash(AudioStreamType type, uint seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// The display name; an empty text for a value outside the enumeration.
QString toUiString(AudioStreamType type);
