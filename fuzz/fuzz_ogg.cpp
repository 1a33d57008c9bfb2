// Ogg files (Opus, Vorbis, FLAC and Speex streams) over any bytes, as a file load reads them and a
// save writes them: the tags and the audio attributes end in results or an Exception; a file whose
// tags read takes a small new tag in a copy, which must then read back with it.
#include "support/FuzzSupport.h"
#include "tagutil/streamio/OggStreamIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::readAndRewriteFile(OggStreamIo::instance(), FuzzSupport::bytes(data, size), QStringLiteral("fuzz.ogg"));
    return 0;
}
