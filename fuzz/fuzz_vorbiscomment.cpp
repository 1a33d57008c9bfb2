// Vorbis comment blocks at the start of the input: located, measured with and without the framing
// byte, read (the covers of METADATA_BLOCK_PICTURE fields included) and written again.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "support/TagRoundTrip.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const VorbisCommentTagIo *io = VorbisCommentTagIo::instance();
    std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.ogg")));
    for (const bool framing : {false, true}) {
        VorbisCommentTagIo::Options options;
        options.framingBit = framing;
        try {
            stream->seek_E(0);
            io->vorbisCommentSize_E(stream.get(), &options);
        } catch (const Exception &) {
        }
    }
    try {
        stream->seek_E(0);
        io->readVendorString_E(stream.get());
    } catch (const Exception &) {
    }
    FuzzSupport::readAndRewrite(io, input, true);
    return 0;
}
