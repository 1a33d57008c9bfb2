// The MPEG audio probe over any bytes: the first byte places the start of the audio range, the rest is the
// stream. Every input ends in attributes or an Exception (it may stop at the last whole frame).
#include "support/CodecProbe.h"
#include "tagutil/streamio/MpegCodecIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::probeCodec(MpegCodecIo::instance(), data, size, FuzzSupport::AudioRange::Within);
    return 0;
}
