#pragma once

#include <QString>
#include <QtGlobal>

// The container that holds the audio data; None for raw audio read through a codec probe.
enum class AudioContainerType : int {
    None = 0,
    Ogg = 1,
    Mp4 = 2,
    Asf = 3,
    Riff = 4,
    Aiff = 5,
    Matroska = 6,
    Unknown = 7,
};

// The codec of the audio data. Not shown to users: the codec names of AudioAttributes are.
enum class AudioCodecType : int {
    MpegAudio = 0,
    Opus = 1,
    Vorbis = 2,
    Flac = 3,
    Speex = 4,
    Mpeg4Audio = 5,
    Alac = 6,
    WindowsMediaAudio = 7,
    MonkeysAudio = 8,
    MusePack = 9,
    WavPack = 10,
    OptimFrog = 11,
    Tak = 12,
    TrueAudio = 13,
    Pcm = 14,
    Unknown = 15,
};

enum class BitrateType : int {
    Constant = 0,
    Variable = 1,
    Unknown = 2,
};

enum class CompressionType : int {
    Lossy = 0,
    Lossless = 1,
    Unknown = 2,
};

// The audio properties of a stream as the containers and codec probes measure them. A value:
// every read returns a copy.
struct AudioAttributes
{
    bool valid = false;
    int channels = 0;
    int bitrate = 0;       // bits per second
    int sampleRate = 0;    // Hz
    int bitsPerSample = 0;
    int duration = 0;      // milliseconds
    qint64 streamSize = 0; // the whole stream in bytes
    qint64 audioSize = 0;  // the audio data alone; the rest is tags and container metadata
    AudioContainerType containerType = AudioContainerType::Unknown;
    AudioCodecType codec = AudioCodecType::Unknown;
    QString codecName;     // short, such as "MP3" or "FLAC"
    QString codecFullName; // such as "Free Lossless Audio Codec"
    BitrateType bitrateType = BitrateType::Unknown;
    CompressionType compressionType = CompressionType::Unknown;

    // The one conversion of a computed duration, bitrate or rate into an int field: values derived
    // from sizes in a damaged file can be far out of range or not a number, and truncating such a
    // double is undefined behaviour. NaN gives 0; values beyond int give its limits.
    static int clampedInt(double value);
};

// Display names; an empty text for a value outside the enumeration.
QString toUiString(AudioContainerType type);
QString toUiString(BitrateType type);
QString toUiString(CompressionType type);
