#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class IoStream;
class OggPage;
class QObject;

// Ogg files: the header packets of one logical stream are joined from its pages, handed to the
// codec and laid out into pages again after a rewrite. Pages after the header are touched only when
// the new header needs more pages; then every later page of the stream is renumbered.
class OggStreamIo
{
public:
    // A packet of at most this many bytes fits on one page.
    static constexpr int maxSinglePagePacketSize = 255 * 255 - 1;
    // The renumbering rewrite moves the file in chunks of this size (or the stream's smaller chunk
    // size).
    static constexpr qint64 rewriteChunkSize = 33554432;

    OggStreamIo() = delete;

    // The complete packets of the pages in order: a packet continued from before the first page and
    // one left unfinished on the last page are dropped.
    static QList<QByteArray> joinOggPackets(const QList<OggPage *> &pages);
    // The packets laid out into new pages owned by parent: one packet per page when they fit into
    // availablePages pages and none is too long for a page, filled pages otherwise.
    static QList<OggPage *> paginateOggPackets_E(const QList<QByteArray> &packets, quint32 serialNumber,
                                                 quint32 firstSequenceNumber, int availablePages, QObject *parent);
    // Replaces the header pages of the stream serialNumber among oldPages (the decoded pages from
    // the start of the file up to the stream's last header page, in file order) with the packets.
    // Every check, and a scan of every later page header, comes before the first write: a damaged
    // file is refused untouched.
    static void writeOggHeaderPackets_E(IoStream *stream, const QList<OggPage *> &oldPages,
                                        const QList<QByteArray> &packets, quint32 serialNumber);
};
