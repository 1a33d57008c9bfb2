// The OptimFROG probe over any bytes: the first byte places the start of the audio range and, by
// its lowest bit, names the stream .ofs or .ofr (the lossy variant is told by the name); the rest
// is the stream. Every input ends in attributes or an Exception.
#include "support/CodecProbe.h"
#include "tagutil/streamio/OptimFrogCodecIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = size > 0 && (data[0] & 1) ? QStringLiteral("/fuzz/input.ofs") : QStringLiteral("/fuzz/input.ofr");
    FuzzSupport::probeCodec(OptimFrogCodecIo::instance(), data, size, FuzzSupport::AudioRange::Whole, name, 1);
    return 0;
}
