// The MusePack probe over any bytes: the first byte places the start of the audio range, the rest
// is the stream. Every input ends in attributes or an Exception.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/streamio/MusePackCodecIo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const qint64 start = bytes.isEmpty() ? 0 : data[0] % bytes.size();
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    try {
        stream.seek_E(start);
        const AudioAttributes attributes = MusePackCodecIo::instance()->readAudioAttributes_E(&stream, bytes.size() - start);
        if (!attributes.valid || attributes.audioSize != bytes.size() - start || attributes.duration < 0
            || attributes.bitrate < 0)
            std::abort(); // a result must be whole and within the range it was given
    } catch (const Exception &) {
    }
    return 0;
}
