// The tables of the codec probes, the one place they are kept.
#pragma once

// The sample rates that MusePack and WavPack streams store as an index.
namespace ProbeSampleRateTables {

constexpr int musePack[4] = {44100, 48000, 37800, 32000};
constexpr int wavPack[15] = {6000, 8000, 9600, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 192000};

} // namespace ProbeSampleRateTables
