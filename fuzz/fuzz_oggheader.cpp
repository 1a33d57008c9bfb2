// The rewrite of the header packets of an Ogg stream, as every Ogg codec's tag writer does it. The
// first input byte says how much the second header packet (the comment packet of every Ogg codec)
// grows or shrinks; the rest is the file. After a rewrite the stream must hold the new packets.
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "support/FuzzSupport.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OggStreamIo.h"

#include <QList>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The header packets of the first stream and the pages from the start of the file up to the last
// page that carries them; at most this many header packets are looked for.
constexpr int headerPacketCount = 3;
constexpr int maxPages = 64;

struct Header
{
    QList<OggPage *> pages;
    QList<QByteArray> packets;
    quint32 serialNumber = 0;
};

Header readHeader(IoStream *stream, QObject *owner)
{
    Header header;
    QList<OggPage *> ofStream;
    try {
        stream->seek_E(0);
        while (stream->device()->pos() < stream->device()->size() && header.pages.size() < maxPages) {
            OggPage *page = OggPage::decodePageHeader_E(stream, owner);
            page->readPageData_E(stream);
            if (header.pages.isEmpty())
                header.serialNumber = page->serialNumber();
            header.pages.append(page);
            if (page->serialNumber() != header.serialNumber)
                continue;
            ofStream.append(page);
            header.packets = OggStreamIo::joinOggPackets(ofStream);
            if (header.packets.size() >= headerPacketCount)
                break;
        }
    } catch (const Exception &) {
    }
    while (!header.pages.isEmpty() && header.pages.last()->serialNumber() != header.serialNumber)
        header.pages.removeLast();
    header.packets = header.packets.mid(0, headerPacketCount);
    return header;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = FuzzSupport::bytes(data, size);
    const int change = FuzzSupport::choose(input, 256) - 128;
    std::unique_ptr<MemoryStream> stream(
        FuzzSupport::memoryStream(input, QStringLiteral("fuzz.ogg"), QIODevice::ReadWrite));
    stream->setChunkSize(4096); // the chunked move runs on small files too
    QObject owner;
    const Header old = readHeader(stream.get(), &owner);
    if (old.packets.size() < 2)
        return 0;
    QList<QByteArray> packets = old.packets;
    // Steps of 509 bytes cross page and lacing boundaries in every way.
    if (change >= 0)
        packets[1].append(QByteArray(change * 509, 'x'));
    else
        packets[1].chop(qMin(packets[1].size(), -change * 509));
    try {
        OggStreamIo::writeOggHeaderPackets_E(stream.get(), old.pages, packets, old.serialNumber);
    } catch (const Exception &) {
        return 0;
    }
    const Header rewritten = readHeader(stream.get(), &owner);
    if (rewritten.packets.mid(0, packets.size()) != packets) {
        fprintf(stderr, "the rewritten stream does not hold the new header packets\n");
        std::abort();
    }
    return 0;
}
