// The MP4 reader over any bytes: the tags and the audio properties as a file load reads them, and
// the whole box tree as a tag write reads it, lays it out and writes it into a copy with a small
// tag. Every input ends in results or an Exception, within the caps on nesting and box count; a
// tag that was written must read back.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/streamio/Mp4StreamIo.h"

#include <QObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.setName(QStringLiteral("fuzz.m4a"));
        QObject parent;
        try {
            Mp4StreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent);
        } catch (const Exception &) {
        }
        try {
            stream.seek_E(0);
            Mp4StreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
        } catch (const Exception &) {
        }
    }
    MemoryStream copy(bytes, QIODevice::ReadWrite);
    copy.setName(QStringLiteral("fuzz.m4a"));
    AudioTag tag;
    tag.setTagValue(TagItemType::Title, QStringLiteral("fuzz"), 0);
    try {
        Mp4StreamIo::instance()->writeTags_E(&copy, &tag, {AudioTagType::Mp4}, nullptr);
    } catch (const Exception &) {
        return 0;
    }
    FuzzSupport::requireTitleReadsBack(Mp4StreamIo::instance(), &copy, QStringLiteral("fuzz"), {AudioTagType::Mp4});
    return 0;
}
