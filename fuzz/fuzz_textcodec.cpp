// The text codecs on bytes of unknown encoding: decoding with every codec, error handling, byte
// limit and terminator rule the first input bytes choose, encoding the result again (in place too),
// the codec guess, and strings read from a stream behind a length field.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/SizeFieldType.h"
#include "coreutil/TextCodec.h"
#include "support/FuzzSupport.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TextCodec *const codecs[] = {TextCodec::ascii,   TextCodec::latin1,  TextCodec::cp1252,
                                              TextCodec::utf8,    TextCodec::utf16,   TextCodec::utf16Be,
                                              TextCodec::utf16Le, TextCodec::utf32Be, TextCodec::utf32Le};
    QByteArray input = FuzzSupport::bytes(data, size);
    const TextCodec *codec = codecs[FuzzSupport::choose(input, 9)];
    const auto handling = static_cast<TextCodec::ErrorHandling>(FuzzSupport::choose(input, 4));
    const int flags = FuzzSupport::choose(input, 256);
    const int limit = FuzzSupport::choose(input, 256) - 1; // -1: no limit
    const bool stopAtZero = flags & 1;

    TextCodec::likelyCodecOfData(input);
    codec->canDecodeString(input);
    QString text;
    try {
        text = codec->decode_E(input, limit, stopAtZero, handling);
    } catch (const Exception &) {
    }
    codec->canEncodeString(text);
    try {
        codec->encode_E(text, (flags >> 1) & 7, limit, flags & 16, flags & 32, handling);
    } catch (const Exception &) {
    }

    // Encoding in place gives what encode_E gives without limits.
    QByteArray appended;
    codec->appendEncoded(appended, text, flags & 16, flags & 32);
    if (appended != codec->encode_E(text, -1, -1, flags & 16, flags & 32, TextCodec::Drop))
        abort();

    std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input));
    try {
        stream->readString_E((flags & 64) ? nullptr : codec, static_cast<SizeFieldType>((flags >> 1) & 7),
                             (flags >> 4) & 3, limit, stopAtZero, flags & 128);
    } catch (const Exception &) {
    }
    return 0;
}
