// The MP4 reader over any bytes: the tags and the audio properties as a file load reads them (both
// from one box tree), and the whole box tree as a tag write reads it, lays it out and writes it into
// a copy with a small tag. Every input ends in results or an Exception, within the caps on nesting and box count; a
// tag that was written must read back.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4StreamIo.h"

#include <QObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes stay libFuzzer's (which the sanitizer guards to the byte); the write's copy
    // below takes its own when it first changes them.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const Mp4StreamIo *io = Mp4StreamIo::instance();
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        stream.setName(QStringLiteral("fuzz.m4a"));
        // The tags and the audio properties from one tree read, which each of the two otherwise
        // makes for itself.
        std::unique_ptr<Mp4Box> tree;
        try {
            tree = readMp4File_E(&stream, Mp4ReadScope::TagsAndAttributes);
        } catch (const Exception &) {
        }
        if (tree) {
            QObject parent;
            try {
                io->readTreeTags_E(&stream, tree.get(), {}, nullptr, &parent);
            } catch (const Exception &) {
            }
            try {
                io->readTreeAudioAttributes_E(&stream, tree.get());
            } catch (const Exception &) {
            }
        }
    }
    MemoryStream copy(bytes, QIODevice::ReadWrite);
    copy.setName(QStringLiteral("fuzz.m4a"));
    AudioTag tag;
    tag.setTagValue(TagItemType::Title, QStringLiteral("fuzz"), 0);
    try {
        io->writeTags_E(&copy, &tag, {AudioTagType::Mp4}, nullptr);
    } catch (const Exception &) {
        return 0;
    }
    FuzzSupport::requireTitleReadsBack(io, &copy, QStringLiteral("fuzz"), {AudioTagType::Mp4});
    return 0;
}
