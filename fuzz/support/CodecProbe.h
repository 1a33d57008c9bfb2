#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class ICodecIo;

namespace FuzzSupport {

// How much of the range given a probe's result may claim as audio.
enum class AudioRange {
    Within, // at most the range (a probe that stops at the last whole frame)
    Whole,  // exactly the range
};

// Runs a codec probe over any bytes: the first byte, shifted right by startShift bits, places the
// start of the audio range within the rest, which is the stream (named fileName when given, for
// probes that tell variants by the suffix). Every input ends in attributes or an Exception; a
// result that is not whole, claims audio beyond what range allows or has a negative duration or
// bitrate aborts. The probe's walk for a block cut short runs over the same range: a block it
// reports that does not begin in the range and run past its end aborts.
void probeCodec(const ICodecIo *probe, const uint8_t *data, size_t size, AudioRange range,
                const QString &fileName = QString(), int startShift = 0);

} // namespace FuzzSupport
