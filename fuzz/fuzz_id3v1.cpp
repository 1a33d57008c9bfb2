// ID3v1 and ID3v1.1 records at the end of a stream, read and written again.
#include "support/FuzzSupport.h"
#include "support/TagRoundTrip.h"
#include "tagutil/tagio/Id3v1TagIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::readAndRewrite(Id3v1TagIo::instance(), FuzzSupport::bytes(data, size), false);
    return 0;
}
