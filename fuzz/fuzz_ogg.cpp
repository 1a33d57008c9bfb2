// Ogg files (Opus, Vorbis, FLAC and Speex streams) over any bytes, as a file load reads them and a
// save writes them: the tags and the audio attributes end in results or an Exception; a file whose
// tags read takes a small new tag in a copy, which must then read back with it.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const OggStreamIo *io = OggStreamIo::instance();
    bool tagsRead = false;
    {
        std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.ogg")));
        QObject parent;
        try {
            io->readTags_E(stream.get(), {}, nullptr, &parent);
            tagsRead = true;
        } catch (const Exception &) {
        }
        try {
            stream->seek_E(0);
            io->readAudioAttributes_E(stream.get(), nullptr);
        } catch (const Exception &) {
        }
    }
    if (!tagsRead)
        return 0;

    std::unique_ptr<MemoryStream> copy(
        FuzzSupport::memoryStream(input, QStringLiteral("fuzz.ogg"), QIODevice::ReadWrite));
    AudioTag tag;
    tag.appendTagItem(new TitleTagItem(QStringLiteral("fuzz title")));
    try {
        io->writeTags_E(copy.get(), &tag, {}, nullptr);
    } catch (const Exception &) {
        return 0;
    }
    FuzzSupport::requireTitleReadsBack(io, copy.get(), QStringLiteral("fuzz title"), {});
    return 0;
}
