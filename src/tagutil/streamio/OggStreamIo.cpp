#include "tagutil/streamio/OggStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/FileBlockCache.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"
#include "tagutil/streamio/OggPage.h"
#include "tagutil/streamio/OpusStreamIo.h"
#include "tagutil/streamio/SpeexStreamIo.h"
#include "tagutil/streamio/VorbisStreamIo.h"
#include "tagutil/tagio/VorbisCommentTagIo.h"

#include <QFileDevice>

#include <limits>

namespace {

// The header of the handled stream as one operation reads it.
struct OggHeader
{
    OggAudioStreamId id;
    // From the Ogg data's start through the stream's last header page, other streams' pages
    // included; owned by the operation's local parent.
    QList<OggPage *> pages;
    QList<QByteArray> packets;
    // The stream's first page, and the end of its last header page.
    qint64 streamStart = 0;
    qint64 audioStart = 0;
};

qint64 pageEnd(const OggPage *page)
{
    return page->offset() + page->headerSize() + page->dataSize();
}

// Whether the last header page leaves a packet open, which then goes on in the next page.
bool endsInsidePacket(const OggPage *page)
{
    const QByteArray &lacing = page->segmentTable();
    return !lacing.isEmpty() && quint8(lacing.at(lacing.size() - 1)) == 255;
}

QList<OggPage *> pagesOfStream(const QList<OggPage *> &pages, quint32 serialNumber)
{
    QList<OggPage *> result;
    for (OggPage *page : pages) {
        if (page->serialNumber() == serialNumber)
            result.append(page);
    }
    return result;
}

bool handlesTypes(const QList<AudioTagType> &types)
{
    return types.isEmpty() || types.contains(AudioTagType::VorbisComment);
}

// Whether each small read of the device is a system call: a file, unless it is a file stream that
// reads at the position and keeps the blocks it read.
bool readsEachTimeFromFile(const QIODevice *device)
{
    return qobject_cast<const QFileDevice *>(device) && !FileStream::Device::isPositional(device);
}

// The pages of a stream from the position it stood at. A file that answers each small read of a
// page header or its data with a system call is read in a few large pieces as the walk over its
// pages needs them; a page those bytes end inside of is read from the stream itself, which reports
// it as reading always did. Other devices (memory, cached views of a file, file streams that keep
// their blocks) hold the bytes or the blocks already: their pages are read from the stream, and
// the walk keeps no window of its own.
class OggStreamIoWindow
{
public:
    explicit OggStreamIoWindow(IoStream *stream)
        : _stream(stream), _start(stream->device()->pos()), _size(stream->device()->size()),
          _readAhead(readsEachTimeFromFile(stream->device()))
    {
    }

    qint64 start() const { return _start; }
    qint64 size() const { return _size; }

    // The page header at offset; the stream's position means nothing after.
    OggPage *readPage_E(qint64 offset, QObject *parent)
    {
        if (_readAhead && offset >= _start && holds_E(offset + OggPage::minHeaderSize)) {
            holds_E(offset + OggPage::minHeaderSize + quint8(at(offset)[26]));
            if (OggPage *page = OggPage::decodePageHeader_E(_stream, _size, offset, at(offset), held(offset), parent))
                return page;
        }
        _stream->seek_E(offset);
        return OggPage::decodePageHeader_E(_stream, parent);
    }

    // The data of a page that readPage_E gave.
    void readData_E(OggPage *page)
    {
        // A page decoded from the window ends within the stream, as decoding checked.
        if (_readAhead && page->offset() >= _start && holds_E(pageEnd(page)))
            page->setData(QByteArray(at(page->offset()) + page->headerSize(), page->dataSize()));
        else
            page->readPageData_E(_stream);
    }

private:
    // The first window, the most one step adds beyond what is asked for, and the most the window
    // holds: the walk through a header holds less, but the search for a stream is not bounded by
    // its caps. Pages beyond are read from the stream. The first window is one block of the file
    // stream's cache: small headers end within it, larger ones make the window grow in steps that
    // double it.
    static constexpr qint64 firstSize = FileBlockCache::blockSize;
    static constexpr qint64 maxStep = 16777216;
    static constexpr qint64 maxSize = 2 * OggStreamIo::maxHeaderBytes;

    const char *at(qint64 offset) const { return _bytes.constData() + (offset - _start); }
    qint64 held(qint64 offset) const { return _start + _bytes.size() - offset; }

    // Whether the bytes up to end are held, after reading what is missing; false when the stream
    // ends before or the window would grow too large.
    bool holds_E(qint64 end)
    {
        const qint64 heldEnd = _start + _bytes.size();
        if (end <= heldEnd)
            return true;
        if (end > _size || end - _start > maxSize)
            return false;
        const qint64 step = qMin(qMax<qint64>(firstSize, _bytes.size()), maxStep);
        const qint64 readEnd = qMin(qMin(qMax(end, heldEnd + step), _size), _start + maxSize);
        _stream->seek_E(heldEnd);
        _bytes.resize(int(readEnd - _start));
        _stream->read_E(_bytes.data() + (heldEnd - _start), readEnd - heldEnd);
        return true;
    }

    IoStream *const _stream;
    const qint64 _start;
    const qint64 _size;
    const bool _readAhead;
    QByteArray _bytes;
};

// Puts encoded, as long as the old pages (read whole, one right behind the other), over them as
// replaceChangedBytes_E does: only the runs that differ are written, and the stream is left behind
// them. The old bytes are the pages as the walk through the header read them, not read from the
// stream a second time. False, with nothing written, where the pages do not make one run of the
// stream's bytes as long as encoded.
bool writeChangedPages_E(IoStream *stream, const QList<OggPage *> &oldPages, const QByteArray &encoded)
{
    const qint64 start = oldPages.first()->offset();
    qint64 end = start;
    for (const OggPage *page : oldPages) {
        if (page->offset() != end || page->data().size() != page->dataSize())
            return false;
        end = pageEnd(page);
    }
    if (end - start != encoded.size())
        return false;
    QByteArray old;
    old.reserve(encoded.size());
    for (const OggPage *page : oldPages) {
        page->appendHeaderAsRead(old);
        old += page->data();
    }
    stream->seek_E(start);
    writeChangedBytes_E(stream, encoded, old);
    return true;
}

// The codec of the first stream among the beginning-of-stream pages from the window's start, as
// OggStreamIo::findOggAudioStream_E finds it; *end is the end of the matching page.
OggAudioStreamId findStreamInWindow_E(const OggStreamIo *io, OggStreamIoWindow &window, const IoStream *stream,
                                      qint64 *end)
{
    qint64 position = window.start();
    while (position < window.size()) {
        ScopeOwner local;
        OggPage *page = window.readPage_E(position, &local);
        if (!page->isBeginOfStreamPage())
            break;
        window.readData_E(page);
        position = pageEnd(page);
        if (const IOggAudioStreamIo *codec = io->codecOfFirstPacket(page->data())) {
            *end = position;
            return {codec, page->serialNumber()};
        }
    }
    throw Exception(0x066b80be_msg, {stream->identifier()});
}

// The pages of readOggPackets_E from the window's start; *atStreamEnd tells whether the walk met
// the end of the stream before the codec declared a page to be audio, *end is where the walk
// stopped.
QList<OggPage *> readPagesThroughHeader_E(OggStreamIoWindow &window, const IoStream *stream, OggAudioStreamId id,
                                          QObject *parent, bool *atStreamEnd, qint64 *end)
{
    ScopeOwner local;
    QList<OggPage *> pages;
    int completedPackets = 0;
    qint64 heldBytes = 0;
    *atStreamEnd = true;
    qint64 position = window.start();
    const bool testReadsData = id.streamIo->headerPageTestReadsData();
    while (position < window.size()) {
        OggPage *page = window.readPage_E(position, &local);
        const bool ofStream = page->serialNumber() == id.serialNumber;
        if (!ofStream || testReadsData)
            window.readData_E(page);
        position = pageEnd(page);
        if (ofStream && !id.streamIo->isOggHeaderPage(completedPackets, page)) {
            *atStreamEnd = false;
            break;
        }
        // One page's data at most is read beyond the caps.
        if (pages.size() >= OggStreamIo::maxHeaderPages)
            throw Exception(0x5d2be7c4_msg, {stream->identifier(), OggStreamIo::maxHeaderPages});
        heldBytes += page->dataSize();
        if (heldBytes > OggStreamIo::maxHeaderBytes)
            throw Exception(0xa71e39d0_msg, {stream->identifier(), OggStreamIo::maxHeaderBytes});
        if (ofStream && !testReadsData)
            window.readData_E(page);
        pages.append(page);
        if (ofStream)
            completedPackets += page->finishPacketCount();
    }
    *end = position;
    while (!pages.isEmpty() && pages.last()->serialNumber() != id.serialNumber)
        pages.removeLast();
    if (!pages.isEmpty())
        *end = pageEnd(pages.last());
    for (OggPage *page : qAsConst(pages))
        page->setParent(parent);
    return pages;
}

// Finds the stream from the stream position and reads the stream's header. A header that yields no
// packet, or that the file ends inside of, is refused: a codec must never reach for a header packet
// that the file was cut before. So is one whose first packet is not the one the codec was found by
// (a first page marked as continuing a packet, or an earlier first page of the same serial number):
// the codec would read the wrong packets, and a rewrite would put them first and lose the stream.
// The stream's position means nothing after.
OggHeader readHeader_E(const OggStreamIo *io, IoStream *stream, QObject *parent)
{
    OggHeader header;
    OggStreamIoWindow window(stream);
    qint64 end = 0;
    header.id = findStreamInWindow_E(io, window, stream, &end);
    bool atStreamEnd = false;
    header.pages = readPagesThroughHeader_E(window, stream, header.id, parent, &atStreamEnd, &end);
    const QList<OggPage *> ownPages = pagesOfStream(header.pages, header.id.serialNumber);
    header.packets = OggStreamIo::joinOggPackets(ownPages);
    if (header.packets.isEmpty() || (atStreamEnd && endsInsidePacket(ownPages.last()))
        || io->codecOfFirstPacket(header.packets.first()) != header.id.streamIo)
        throw Exception(0x4f213c01_msg, {stream->identifier()});
    header.streamStart = ownPages.first()->offset();
    header.audioStart = pageEnd(ownPages.last());
    return header;
}

// A computed figure as a 32-bit number: the largest one for what does not fit.
int toInt(double value)
{
    if (!(value < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return value > 0 ? int(value) : 0;
}

// The packets of pages read as one run of bytes, where the lacing values decide alone which bytes a
// packet gets (also when a page holds fewer or more bytes than its values say).
QList<QByteArray> joinOggPacketsOfRun(const QList<OggPage *> &pages)
{
    QList<QByteArray> packets;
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

// The tags of the stream whose header was read, owned by parent.
QList<AudioTag *> headerTags_E(IoStream *stream, const OggHeader &header, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options, QObject *parent)
{
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    ScopeOwner local;
    stream->seek_E(header.audioStart);
    const QList<AudioTag *> tags = header.id.streamIo->readOggTags_E(stream, header.packets, types, options, &local);
    for (AudioTag *tag : tags)
        tag->setParent(parent);
    return tags;
}

// The attributes of the stream whose header was read: the codec's, with the duration from the
// granule positions and the bit rate from the audio size where it leaves them 0.
AudioAttributes headerAttributes_E(IoStream *stream, const OggHeader &header)
{
    stream->seek_E(header.audioStart);
    const qint64 streamSize = stream->device()->size();
    const qint64 audioSize = streamSize - header.audioStart;
    AudioAttributes attributes = header.id.streamIo->readOggAudioAttributes_E(header.packets, streamSize, audioSize);
    if (attributes.duration == 0) {
        // Opus counts granules at 48 kHz whatever rate the input had.
        const int granuleRate = attributes.codec == AudioCodecType::Opus ? 48000 : attributes.sampleRate;
        if (granuleRate > 0) {
            // The audio begins at the position the stream starts with (0 as encoders write it). The
            // first audio page's position would be the end of that page, up to seconds into the
            // audio.
            const qint64 last = OggPage::readLastGranulePos_E(stream, header.id);
            const qint64 first = OggPage::readFirstGranulePos_E(stream, header.streamStart, header.id);
            attributes.duration = OggStreamIo::granuleDuration(first, last, granuleRate);
        }
    }
    if (attributes.bitrate == 0 && attributes.duration != 0)
        attributes.bitrate = toInt(double(audioSize) * 8.0 / (attributes.duration / 1000.0));
    return attributes;
}

} // namespace

OggStreamIo::OggStreamIo(const QList<const IOggAudioStreamIo *> &codecs)
    : _codecs(codecs)
{
}

OggStreamIo *OggStreamIo::instance()
{
    static OggStreamIo *const io = new OggStreamIo(knownCodecs());
    return io;
}

const QList<const IOggAudioStreamIo *> &OggStreamIo::knownCodecs()
{
    static const QList<const IOggAudioStreamIo *> codecs = [] {
        QList<const IOggAudioStreamIo *> result;
        // A first page is matched against the codecs in this order.
        result.append(OpusStreamIo::instance());
        result.append(VorbisStreamIo::instance());
        result.append(FlacStreamIo::instance());
        result.append(SpeexStreamIo::instance());
        return result;
    }();
    return codecs;
}

QList<AudioTag *> OggStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                          const AudioTaggingOptions *options, QObject *parent) const
{
    if (!handlesTypes(types))
        return {};
    ScopeOwner local;
    return headerTags_E(stream, readHeader_E(this, stream, &local), types, options, parent);
}

IAudioStreamIo::TagsAndAttributes OggStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                            const QList<AudioTagType> &types,
                                                                            const AudioTaggingOptions *options,
                                                                            QObject *parent, const ICodecIo *codec) const
{
    if (!handlesTypes(types))
        return IAudioStreamIo::readTagsAndAudioAttributes_E(stream, types, options, parent, codec);
    // One walk through the header pages serves both.
    ScopeOwner local;
    const OggHeader header = readHeader_E(this, stream, &local);
    return withMeasuredAttributes(stream, headerTags_E(stream, header, types, options, parent),
                                  [&] { return headerAttributes_E(stream, header); });
}

void OggStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                              const AudioTaggingOptions *options) const
{
    if (!handlesTypes(types))
        return;
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();
    ScopeOwner local;
    OggHeader header = readHeader_E(this, stream, &local);
    // A header page whose last packet goes on into the audio would lose that packet's start when
    // the header is laid out anew.
    if (endsInsidePacket(header.pages.last()))
        throw Exception(0x2668712e_msg, {stream->identifier()});
    header.id.streamIo->writeOggTags_E(stream, header.packets, tag, types, options);
    writeOggHeaderPackets_E(stream, header.pages, header.packets, header.id.serialNumber);
}

void OggStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes OggStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    ScopeOwner local;
    return headerAttributes_E(stream, readHeader_E(this, stream, &local));
}


QList<TagItemType> OggStreamIo::supportedTags() const
{
    return VorbisCommentTagIo::instance()->supportedTags();
}

OggAudioStreamId OggStreamIo::findOggAudioStream_E(IoStream *stream) const
{
    OggStreamIoWindow window(stream);
    qint64 end = 0;
    const OggAudioStreamId id = findStreamInWindow_E(this, window, stream, &end);
    stream->seek_E(end);
    return id;
}

const IOggAudioStreamIo *OggStreamIo::codecOfFirstPacket(const QByteArray &data) const
{
    for (const IOggAudioStreamIo *codec : _codecs) {
        if (data.startsWith(codec->oggStreamIdentifier()))
            return codec;
    }
    return nullptr;
}

QList<OggPage *> OggStreamIo::readOggPackets_E(IoStream *stream, OggAudioStreamId id, QObject *parent)
{
    OggStreamIoWindow window(stream);
    bool atStreamEnd = false;
    qint64 end = 0;
    const QList<OggPage *> pages = readPagesThroughHeader_E(window, stream, id, parent, &atStreamEnd, &end);
    stream->seek_E(end);
    return pages;
}

QList<OggPage *> OggStreamIo::readOggHeaderPages_E(IoStream *stream, OggAudioStreamId id, QObject *parent)
{
    return pagesOfStream(readOggPackets_E(stream, id, parent), id.serialNumber);
}

int OggStreamIo::granuleDuration(qint64 first, qint64 last, int granuleRate)
{
    // Without an end page of the stream in the final window the last position can read 0: no
    // duration then, rather than a difference that wrapped around.
    if (last <= first || granuleRate <= 0)
        return 0;
    return toInt(double(quint64(last) - quint64(first)) / (granuleRate / 1000.0));
}

QList<QByteArray> OggStreamIo::joinOggPackets(const QList<OggPage *> &pages)
{
    QList<QByteArray> packets;
    if (pages.isEmpty())
        return packets;
    // Pages whose data does not match their lacing values are read the careful way.
    for (const OggPage *page : pages) {
        int laced = 0;
        for (char value : page->segmentTable())
            laced += quint8(value);
        if (laced != page->data().size())
            return joinOggPacketsOfRun(pages);
    }
    // A packet that is a page's whole data shares it; the others are put together from their pieces.
    bool skipping = pages.first()->containsContinuedPacket();
    QByteArray pending;
    bool open = false;
    for (const OggPage *page : pages) {
        const QByteArray &data = page->data();
        int start = 0;
        int length = 0;
        for (char value : page->segmentTable()) {
            length += quint8(value);
            if (quint8(value) == 255)
                continue;
            if (!skipping && !open) {
                packets.append(start == 0 && length == data.size() && length > 0
                                   ? data
                                   : QByteArray(data.constData() + start, length));
            } else if (!skipping) {
                pending.append(data.constData() + start, length);
                packets.append(pending);
                pending.clear();
            }
            skipping = false;
            open = false;
            start += length;
            length = 0;
        }
        if (length > 0) {
            if (!skipping)
                pending.append(data.constData() + start, length);
            open = true;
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
        int dataSize = 0;
        for (char value : table)
            dataSize += quint8(value);
        // A page whose bytes are one whole packet shares them.
        const bool wholePacket = packetOffset == 0 && packets.at(packetIndex).size() == dataSize;
        QByteArray data;
        if (wholePacket)
            data = packets.at(packetIndex);
        else
            data.reserve(dataSize);
        for (char value : table) {
            const int length = quint8(value);
            if (!wholePacket)
                data.append(packets.at(packetIndex).constData() + packetOffset, length);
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
    ScopeOwner owner;
    const int oldHeaderPages = pagesOfStream(oldPages, serialNumber).size();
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

    int encodedSize = 0;
    for (const OggPage *page : qAsConst(finalPages))
        encodedSize += page->encodedSize();
    QByteArray encoded;
    encoded.reserve(encodedSize);
    for (const OggPage *page : qAsConst(finalPages))
        page->appendEncodedPage(encoded);
    // What lies before the Ogg data is left alone.
    const qint64 headerStart = oldPages.isEmpty() ? 0 : oldPages.first()->offset();
    const qint64 headerEnd = oldPages.isEmpty() ? 0 : pageEnd(oldPages.last());

    if (finalPages.size() == oldPages.size()) {
        if (!oldPages.isEmpty() && writeChangedPages_E(stream, oldPages, encoded))
            return;
        stream->seek_E(headerStart);
        replaceChangedBytes_E(stream, headerEnd - headerStart, encoded);
        return;
    }

    // The header grew by pages: every later page of the stream gets a new number. All page headers
    // behind the header are decoded first, so a damaged or cut page refuses the file untouched
    // instead of leaving it half rewritten. The later pages keep their bytes and their sizes: they
    // move behind the longer header as they are, and only the page header of each page of the
    // stream (its number and checksum) is written again.
    const qint64 size = stream->device()->size();
    QVector<qint64> renumbered;
    stream->seek_E(headerEnd);
    while (stream->device()->pos() < size) {
        ScopeOwner pageOwner;
        const OggPage *page = OggPage::decodePageHeader_E(stream, &pageOwner);
        if (page->serialNumber() == serialNumber)
            renumbered.append(page->offset());
        stream->seek_E(pageEnd(page));
    }
    const qint64 growth = encoded.size() - (headerEnd - headerStart);
    stream->seek_E(headerStart);
    replaceChangedBytes_E(stream, headerEnd - headerStart, encoded);

    quint32 nextSequence = 0;
    for (const OggPage *page : qAsConst(finalPages)) {
        if (page->serialNumber() == serialNumber)
            nextSequence = page->sequenceNumber() + 1;
    }
    QByteArray bytes;
    for (const qint64 offset : qAsConst(renumbered)) {
        ScopeOwner pageOwner;
        stream->seek_E(offset + growth);
        OggPage *page = OggPage::decodePageHeader_E(stream, &pageOwner);
        page->readPageData_E(stream);
        page->setSequenceNumber(nextSequence++);
        bytes.clear();
        page->appendEncodedPage(bytes);
        stream->seek_E(offset + growth);
        stream->write_E(bytes.constData(), page->headerSize());
    }
}
