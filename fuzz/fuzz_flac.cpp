// Native FLAC files over any bytes, as a file load reads them and a save writes them: the tag (the
// comment and picture blocks) and the audio attributes from STREAMINFO end in results or an
// Exception; a file whose tag reads takes a small new tag in a copy, which must then read back
// with it. The block list alone has its own target; this one runs the reader-writer around it.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/streamio/FlacStreamIo.h"

#include <QObject>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const FlacStreamIo *io = FlacStreamIo::instance();
    bool tagsRead = false;
    {
        // Read-only, as files are read: a writable buffer grows when a reader seeks past its end.
        std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.flac")));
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
        FuzzSupport::memoryStream(input, QStringLiteral("fuzz.flac"), QIODevice::ReadWrite));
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
