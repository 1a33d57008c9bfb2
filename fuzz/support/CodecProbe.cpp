#include "support/CodecProbe.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/streamio/ICodecIo.h"

#include <cstdlib>

void FuzzSupport::probeCodec(const ICodecIo *probe, const uint8_t *data, size_t size, AudioRange range,
                             const QString &fileName, int startShift)
{
    if (size < 1)
        return;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const qint64 start = bytes.isEmpty() ? 0 : (data[0] >> startShift) % bytes.size();
    const qint64 length = bytes.size() - start;
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    if (!fileName.isEmpty())
        stream.setName(fileName);
    try {
        stream.seek_E(start);
        const AudioAttributes attributes = probe->readAudioAttributes_E(&stream, length);
        const bool sizeFits = range == AudioRange::Whole ? attributes.audioSize == length : attributes.audioSize <= length;
        if (!attributes.valid || !sizeFits || attributes.duration < 0 || attributes.bitrate < 0)
            std::abort(); // a result must be whole and within the range it was given
    } catch (const Exception &) {
    }
    // The walk over the blocks' sizes: a block it reports begins in the range and runs past its end.
    try {
        stream.seek_E(start);
        const ICodecIo::CutBlock cut = probe->cutBlock_E(&stream, start + length);
        if (cut.offset >= 0 && (cut.offset < start || cut.size <= 0 || cut.offset + cut.size <= start + length))
            std::abort();
    } catch (const Exception &) {
    }
}
