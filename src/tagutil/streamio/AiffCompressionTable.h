// The AIFC compression types, the one place they are kept.
#pragma once

#include "tagutil/AudioAttributes.h"

namespace AiffCompressionTable {

// What a compression type says about the audio. A null name stands for the compression name
// that the COMM chunk carries after the type.
struct Kind
{
    const char *codecName;
    const char *codecFullName;
    AudioCodecType codec;
    BitrateType bitrateType;
    CompressionType compressionType;
    int frameFactor; // the stored frame count times this is the number of sample frames
};

// The kinds in table order; the last one serves every type that the type list lacks.
inline constexpr Kind kinds[] = {
    {"PCM", "Pulse Code Modulation", AudioCodecType::Pcm, BitrateType::Constant, CompressionType::Lossless, 1},
    {"PCM", "Pulse Code Modulation (floating point)", AudioCodecType::Pcm, BitrateType::Constant, CompressionType::Lossless, 1},
    {nullptr, nullptr, AudioCodecType::Unknown, BitrateType::Unknown, CompressionType::Lossy, 6},
    {nullptr, nullptr, AudioCodecType::Unknown, BitrateType::Unknown, CompressionType::Lossy, 64},
    {nullptr, nullptr, AudioCodecType::Unknown, BitrateType::Unknown, CompressionType::Lossy, 1},
};

struct Type
{
    const char *type; // upper case; empty when the chunk names none
    int kind;         // index into kinds
};

inline constexpr Type types[] = {
    {"", 0},
    {"NONE", 0},
    {"ALAW", 0},
    {"ULAW", 0},
    {"SOWT", 0},
    {"FL32", 1},
    {"FL64", 1},
    {"MAC3", 2},
    {"MAC6", 2},
    {"IMA4", 3},
};

} // namespace AiffCompressionTable
