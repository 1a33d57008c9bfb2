// The free-stream tag chain over any bytes: locating and reading every tag, the audio range handed
// to the MPEG probe, and removing every tag in place. Every input ends in results or an Exception,
// and removing tags never makes the stream larger.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/streamio/FreeStreamIo.h"
#include "tagutil/streamio/MpegCodecIo.h"

#include <QObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject parent;
        FreeStreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
        try {
            FreeStreamIo::instance()->readAudioAttributes_E(&stream, MpegCodecIo::instance());
        } catch (const Exception &) {
        }
    }
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    try {
        FreeStreamIo::instance()->deleteTags_E(&stream, {}, nullptr);
        if (stream.device()->size() > bytes.size())
            std::abort(); // removing tags must never add bytes
    } catch (const Exception &) {
    }
    return 0;
}
