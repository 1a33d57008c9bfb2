// ID3v2.2, 2.3 and 2.4 tags: the tag at the start of the input (header), and the one that ends
// the input (2.4 footer), read and written again. Frames, unsynchronisation, compression, the
// extended header and the frame decoders all run here.
#include "support/FuzzSupport.h"
#include "support/TagRoundTrip.h"
#include "tagutil/tagio/Id3v2TagIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    FuzzSupport::readAndRewrite(Id3v2TagIo::instance(), input, true);
    FuzzSupport::readAndRewrite(Id3v2TagIo::instance(), input, false);
    return 0;
}
