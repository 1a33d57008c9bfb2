// The AIFF reader-writer over any bytes: tags and audio attributes are read, then a small tag is
// written into a copy and read back. Every input ends in results or an Exception; a write that
// succeeds must leave a file whose tags read again and hold what was written.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/streamio/AiffStreamIo.h"

#include <QObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const AiffStreamIo *io = AiffStreamIo::instance();
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject parent;
        try {
            io->readTags_E(&stream, {}, nullptr, &parent);
        } catch (const Exception &) {
        }
        try {
            stream.seek_E(0);
            io->readAudioAttributes_E(&stream, nullptr);
        } catch (const Exception &) {
        }
    }

    AudioTag tag;
    tag.appendTagItem(new TitleTagItem(QStringLiteral("Fuzz title")));
    tag.appendTagItem(new CommentTagItem(QStringLiteral("Fuzz comment"), QString(), QLocale::English));
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    try {
        io->writeTags_E(&stream, &tag, {}, nullptr);
    } catch (const Exception &) {
        return 0;
    }
    try {
        stream.seek_E(0);
        QObject parent;
        const QList<AudioTag *> tags = io->readTags_E(&stream, {AudioTagType::Aiff}, nullptr, &parent);
        if (tags.isEmpty() || !tags.first()->tagStrings(TagItemType::Title).contains(QStringLiteral("Fuzz title")))
            std::abort(); // the tag just written must be found
    } catch (const Exception &) {
        std::abort(); // what the writer made must read again
    }
    return 0;
}
