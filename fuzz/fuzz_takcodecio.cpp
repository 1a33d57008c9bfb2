// The TAK probe over any bytes: the first byte places the start of the audio range, the rest is the
// stream. Every input ends in attributes or an Exception.
#include "support/CodecProbe.h"
#include "tagutil/streamio/TakCodecIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::probeCodec(TakCodecIo::instance(), data, size, FuzzSupport::AudioRange::Whole);
    return 0;
}
