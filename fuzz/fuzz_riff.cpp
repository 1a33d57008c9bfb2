// The RIFF reader-writer over any bytes: the tags and the audio attributes are read; then a small
// tag is written into a copy, which must read back with that tag. Every input ends in results or
// an Exception.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/RiffStreamIo.h"

#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const RiffStreamIo *io = RiffStreamIo::instance();
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(bytes, QStringLiteral("fuzz.wav")));
        QObject parent;
        try {
            io->readTags_E(stream.get(), {}, nullptr, &parent);
        } catch (const Exception &) {
        }
        try {
            io->readAudioAttributes_E(stream.get(), nullptr);
        } catch (const Exception &) {
        }
    }

    std::unique_ptr<MemoryStream> copy(
        FuzzSupport::memoryStream(bytes, QStringLiteral("fuzz.wav"), QIODevice::ReadWrite));
    AudioTag tag;
    tag.setTagValue(TagItemType::Title, QStringLiteral("Fuzz title"), 0);
    tag.setTagValue(TagItemType::Artist, QStringLiteral("Fuzz artist"), 0);
    try {
        io->writeTags_E(copy.get(), &tag, {AudioTagType::Riff}, nullptr);
    } catch (const Exception &) {
        return 0;
    }
    // What the writer made must read again, with the tag it wrote.
    const QByteArray written = copy->data_E();
    std::unique_ptr<MemoryStream> again(FuzzSupport::memoryStream(written, QStringLiteral("fuzz.wav")));
    QObject parent;
    QList<AudioTag *> tags;
    try {
        tags = io->readTags_E(again.get(), {AudioTagType::Riff}, nullptr, &parent);
    } catch (const Exception &) {
        fprintf(stderr, "the written file does not read again\n");
        std::abort();
    }
    if (tags.isEmpty() || !tags.first()->tagStrings(TagItemType::Title).contains(QStringLiteral("Fuzz title")))
        std::abort();
    return 0;
}
