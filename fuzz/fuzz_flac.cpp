// Native FLAC files over any bytes, as a file load reads them and a save writes them: the tag (the
// comment and picture blocks) and the audio attributes from STREAMINFO end in results or an
// Exception; a file whose tag reads takes a small new tag in a copy, which must then read back
// with it. The block list alone has its own target; this one runs the reader-writer around it.
#include "support/FuzzSupport.h"
#include "tagutil/streamio/FlacStreamIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::readAndRewriteFile(FlacStreamIo::instance(), FuzzSupport::bytes(data, size), QStringLiteral("fuzz.flac"));
    return 0;
}
