// The FLAC PICTURE block body, as the FLAC container and the METADATA_BLOCK_PICTURE field of
// Vorbis comments hold it. A cover that reads is written again and must read again.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/streamio/FlacStreamIo.h"

#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FlacStreamIo *io = FlacStreamIo::instance();
    std::unique_ptr<MemoryStream> stream(
        FuzzSupport::memoryStream(FuzzSupport::bytes(data, size), QStringLiteral("fuzz.flac")));
    QObject owner;
    ArtworkTagItem *item = nullptr;
    try {
        item = io->readPictureBlock_E(stream.get(), &owner);
    } catch (const Exception &) {
        return 0;
    }
    std::unique_ptr<MemoryStream> written(
        FuzzSupport::memoryStream(QByteArray(), QStringLiteral("fuzz.flac"), QIODevice::ReadWrite));
    try {
        io->writePictureBlock_E(written.get(), item);
    } catch (const Exception &) {
        return 0;
    }
    try {
        written->seek_E(0);
        io->readPictureBlock_E(written.get(), &owner);
    } catch (const Exception &) {
        fprintf(stderr, "a written picture block does not read again\n");
        std::abort();
    }
    return 0;
}
