// Ogg pages: the page walk from the start of the input (header, data, encoding again), the
// packets joined from the pages of the first stream, and the granule position searches from the
// start and from the end.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/streamio/OggAudioStreamId.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QList>
#include <QObject>

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(input, QStringLiteral("fuzz.ogg")));
    QObject owner;
    QList<OggPage *> pages;
    try {
        while (stream->device()->pos() < input.size()) {
            OggPage *page = OggPage::decodePageHeader_E(stream.get(), &owner);
            page->readPageData_E(stream.get());
            const QByteArray encoded = page->encodePage_E();
            // The encoding holds the page's own bytes but for the checksum.
            if (encoded.size() != page->headerSize() + page->dataSize())
                std::abort();
            if (pages.isEmpty() || page->serialNumber() == pages.first()->serialNumber())
                pages.append(page);
        }
    } catch (const Exception &) {
    }
    OggStreamIo::joinOggPackets(pages);
    OggAudioStreamId id;
    id.serialNumber = pages.isEmpty() ? 0 : pages.first()->serialNumber();
    try {
        OggPage::readFirstGranulePos_E(stream.get(), 0, id);
    } catch (const Exception &) {
    }
    try {
        OggPage::readLastGranulePos_E(stream.get(), id);
    } catch (const Exception &) {
    }
    return 0;
}
