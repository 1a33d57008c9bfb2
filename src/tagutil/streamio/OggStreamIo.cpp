#include "tagutil/streamio/OggStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/OggPage.h"

namespace {

struct PageExtent
{
    qint64 offset;
    qint64 size;
    bool ofStream;
};

} // namespace

QList<QByteArray> OggStreamIo::joinOggPackets(const QList<OggPage *> &pages)
{
    QList<QByteArray> packets;
    if (pages.isEmpty())
        return packets;
    QByteArray lacing;
    QByteArray data;
    for (const OggPage *page : pages) {
        lacing.append(page->segmentTable());
        data.append(page->data());
    }
    bool skipping = pages.first()->containsContinuedPacket();
    int packetStart = 0;
    int length = 0;
    for (char value : qAsConst(lacing)) {
        length += quint8(value);
        if (quint8(value) < 255) {
            if (!skipping)
                packets.append(data.mid(packetStart, length));
            skipping = false;
            packetStart += length;
            length = 0;
        }
    }
    return packets;
}

QList<OggPage *> OggStreamIo::paginateOggPackets_E(const QList<QByteArray> &packets, quint32 serialNumber,
                                                   quint32 firstSequenceNumber, int availablePages, QObject *parent)
{
    QByteArray lacing;
    bool onePerPage = packets.size() <= availablePages;
    for (const QByteArray &packet : packets) {
        lacing.append(OggPage::lacePacket(packet.size()));
        if (packet.size() > maxSinglePagePacketSize)
            onePerPage = false;
    }

    QList<OggPage *> pages;
    int packetIndex = 0;
    int packetOffset = 0;
    int position = 0;
    bool continued = false;
    quint32 sequence = firstSequenceNumber;
    while (position < lacing.size()) {
        int count = 0;
        if (onePerPage) {
            while (quint8(lacing.at(position + count)) == 255)
                ++count;
            ++count;
        } else {
            count = qMin(OggPage::maxLacingValues, lacing.size() - position);
        }
        const QByteArray table = lacing.mid(position, count);
        auto *page = new OggPage(parent);
        page->setSequenceNumber(sequence);
        page->setSerialNumber(serialNumber);
        page->setContainsContinuedPacket(continued);
        page->setIsBeginOfStreamPage(sequence == 0);
        page->setSegmentTable_E(table);
        QByteArray data;
        for (char value : table) {
            const int length = quint8(value);
            data.append(packets.at(packetIndex).mid(packetOffset, length));
            packetOffset += length;
            if (length < 255) {
                ++packetIndex;
                packetOffset = 0;
            }
        }
        page->setData(data);
        pages.append(page);
        continued = quint8(table.at(table.size() - 1)) == 255;
        position += count;
        ++sequence;
    }
    return pages;
}

void OggStreamIo::writeOggHeaderPackets_E(IoStream *stream, const QList<OggPage *> &oldPages,
                                          const QList<QByteArray> &packets, quint32 serialNumber)
{
    QObject owner;
    int oldHeaderPages = 0;
    for (const OggPage *page : oldPages) {
        if (page->serialNumber() == serialNumber)
            ++oldHeaderPages;
    }
    QList<OggPage *> newPages = paginateOggPackets_E(packets.mid(0, 1), serialNumber, 0, 1, &owner);
    newPages += paginateOggPackets_E(packets.mid(1), serialNumber, 1, oldHeaderPages - 1, &owner);

    QList<OggPage *> finalPages;
    int next = 0;
    for (OggPage *page : oldPages) {
        if (page->serialNumber() != serialNumber) {
            finalPages.append(page);
        } else if (next < newPages.size()) {
            finalPages.append(newPages.at(next++));
        } else {
            // A header that shrank keeps its page count through empty pages, so no later page
            // needs a new number.
            auto *filler = new OggPage(&owner);
            filler->setSerialNumber(serialNumber);
            filler->setSequenceNumber(page->sequenceNumber());
            finalPages.append(filler);
        }
    }
    while (next < newPages.size())
        finalPages.append(newPages.at(next++));

    for (int i = 0; i < oldPages.size(); ++i) {
        if (finalPages.at(i)->sequenceNumber() != oldPages.at(i)->sequenceNumber()) {
            throw Exception(0xf0bca94b_msg, {stream->identifier(), finalPages.at(i)->sequenceNumber(),
                                             oldPages.at(i)->sequenceNumber()});
        }
    }

    QByteArray encoded;
    for (const OggPage *page : qAsConst(finalPages))
        encoded.append(page->encodePage_E());
    const OggPage *lastOld = oldPages.isEmpty() ? nullptr : oldPages.last();
    const qint64 headerEnd = lastOld ? lastOld->offset() + lastOld->headerSize() + lastOld->dataSize() : 0;

    if (finalPages.size() == oldPages.size()) {
        stream->seek_E(0);
        stream->replace_E(headerEnd, encoded);
        return;
    }

    // The header grew by pages: every later page of the stream gets a new number. All page headers
    // behind the header are decoded first, so a damaged or cut page refuses the file untouched
    // instead of leaving it half rewritten.
    const qint64 size = stream->device()->size();
    QList<PageExtent> extents;
    stream->seek_E(headerEnd);
    while (stream->device()->pos() < size) {
        QObject pageOwner;
        const OggPage *page = OggPage::decodePageHeader_E(stream, &pageOwner);
        extents.append({page->offset(), page->headerSize() + qint64(page->dataSize()),
                        page->serialNumber() == serialNumber});
        stream->seek_E(page->offset() + page->headerSize() + page->dataSize());
    }

    quint32 nextSequence = 0;
    for (const OggPage *page : qAsConst(finalPages)) {
        if (page->serialNumber() == serialNumber)
            nextSequence = page->sequenceNumber() + 1;
    }
    const qint64 chunk = qMin(rewriteChunkSize, stream->chunkSize());
    QByteArray pending = encoded;
    qint64 writePosition = 0;
    for (const PageExtent &extent : qAsConst(extents)) {
        if (extent.ofStream) {
            QObject pageOwner;
            stream->seek_E(extent.offset);
            OggPage *page = OggPage::decodePageHeader_E(stream, &pageOwner);
            page->readPageData_E(stream);
            page->setSequenceNumber(nextSequence++);
            pending.append(page->encodePage_E());
        } else {
            stream->seek_E(extent.offset);
            pending.append(stream->read_E(extent.size));
        }
        const qint64 readPosition = extent.offset + extent.size;
        while (pending.size() >= chunk && readPosition >= writePosition + chunk) {
            stream->seek_E(writePosition);
            stream->write_E(pending.constData(), chunk);
            pending.remove(0, int(chunk));
            writePosition += chunk;
        }
    }
    stream->seek_E(writePosition);
    stream->write_E(pending);
    stream->resize_E(writePosition + pending.size());
}
