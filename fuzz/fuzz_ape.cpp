// APE tags of version 1 and 2, at the end of the input (footer) and at its start (header), read
// and written again.
#include "support/FuzzSupport.h"
#include "support/TagRoundTrip.h"
#include "tagutil/tagio/ApeTagIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    FuzzSupport::readAndRewrite(ApeTagIo::instance(), input, false);
    FuzzSupport::readAndRewrite(ApeTagIo::instance(), input, true);
    return 0;
}
