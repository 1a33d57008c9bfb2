// Lyrics3 tags of version 1 and 2 at the end of the input, read (timed lyrics included) and
// written again.
#include "support/FuzzSupport.h"
#include "support/TagRoundTrip.h"
#include "tagutil/tagio/Lyrics3TagIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::readAndRewrite(Lyrics3TagIo::instance(), FuzzSupport::bytes(data, size), false);
    return 0;
}
