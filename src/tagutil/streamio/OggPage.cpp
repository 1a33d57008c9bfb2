#include "tagutil/streamio/OggPage.h"

#include "coreutil/ByteArrayUtil.h"
#include "coreutil/Exception.h"
#include "coreutil/FileBlockCache.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"

#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

constexpr unsigned int oggCrcPolynomial = 0x04C11DB7;
constexpr int checksumOffset = 22;

qint64 streamSize(IoStream *stream)
{
    return stream->device()->size();
}

qint64 streamPosition(IoStream *stream)
{
    return stream->device()->pos();
}

quint32 pageChecksum(QByteArray bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[checksumOffset + i] = 0;
    return ByteArrayUtil::crc32(bytes, 0, oggCrcPolynomial);
}

// What the file's tail tells of its last page: the granule position of the stream's end-of-stream
// page when that is the file's last page; no granule when the last page, found by its checksum, is
// another one; nothing when no page in the tail ends with the file.
constexpr qint64 tailNoGranule = -1;
constexpr qint64 tailUnsettled = -2;

qint64 oggPageEndOfStreamGranuleAtTail(const QByteArray &tail, quint32 serialNumber)
{
    const auto *bytes = reinterpret_cast<const uchar *>(tail.constData());
    for (int i = tail.size() - OggPage::minHeaderSize; i >= 0; --i) {
        if (bytes[i] != 'O' || bytes[i + 1] != 'g' || bytes[i + 2] != 'g' || bytes[i + 3] != 'S')
            continue;
        const int segments = bytes[i + 26];
        int pageSize = OggPage::minHeaderSize + segments;
        if (i + pageSize > tail.size())
            continue;
        for (int k = 0; k < segments; ++k)
            pageSize += bytes[i + OggPage::minHeaderSize + k];
        if (i + pageSize != tail.size() || bytes[i + 4] != 0)
            continue;
        if (pageChecksum(tail.mid(i)) != qFromLittleEndian<quint32>(bytes + i + checksumOffset))
            continue;
        const qint64 granule = qFromLittleEndian<qint64>(bytes + i + 6);
        const bool endOfStream = (bytes[i + 5] & 4) != 0;
        if (qFromLittleEndian<quint32>(bytes + i + 14) == serialNumber && endOfStream && granule > 0)
            return granule;
        return tailNoGranule;
    }
    return tailUnsettled;
}

} // namespace

OggPage::OggPage(QObject *parent)
    : QObject(parent)
{
}

OggPage::~OggPage() = default;

OggPage *OggPage::fromHeader(const char *header, const char *lacing, qint64 offset)
{
    auto *page = new OggPage;
    page->_offset = offset;
    page->_headerType = quint8(header[5]);
    page->_granulePosition = qFromLittleEndian<qint64>(header + 6);
    page->_serialNumber = qFromLittleEndian<quint32>(header + 14);
    page->_sequenceNumber = qFromLittleEndian<quint32>(header + 18);
    page->_checksum = qFromLittleEndian<quint32>(header + 22);
    const int lacingCount = quint8(header[26]);
    page->_segmentTable = QByteArray(lacing, lacingCount);
    page->_headerSize = minHeaderSize + lacingCount;
    int dataSize = 0;
    for (int i = 0; i < lacingCount; ++i)
        dataSize += quint8(lacing[i]);
    page->_dataSize = dataSize;
    return page;
}

namespace {

void oggPageCheckHeader_E(const IoStream *stream, const char *header, qint64 offset)
{
    if (memcmp(header, "OggS", 4) != 0)
        throw Exception(0xc8e916bd_msg, {stream->identifier(), offset});
    const quint8 version = quint8(header[4]);
    if (version != 0)
        throw Exception(0x76c29657_msg, {stream->identifier(), version, offset});
}

} // namespace

OggPage *OggPage::decodePageHeader_E(IoStream *stream, QObject *parent)
{
    const qint64 offset = streamPosition(stream);
    char bytes[minHeaderSize];
    stream->readBytes_E(bytes, minHeaderSize);
    oggPageCheckHeader_E(stream, bytes, offset);
    char lacing[maxLacingValues];
    stream->readBytes_E(lacing, quint8(bytes[26]));
    std::unique_ptr<OggPage> page(fromHeader(bytes, lacing, offset));
    if (streamSize(stream) < streamPosition(stream) + page->_dataSize)
        throw Exception(0xb53a62e5_msg, {stream->identifier(), offset});
    page->setParent(parent);
    return page.release();
}

OggPage *OggPage::decodePageHeader_E(const IoStream *stream, qint64 size, qint64 offset, const char *bytes,
                                     qint64 available, QObject *parent)
{
    if (available < minHeaderSize)
        return nullptr;
    oggPageCheckHeader_E(stream, bytes, offset);
    const int lacingCount = quint8(bytes[26]);
    if (available < minHeaderSize + lacingCount)
        return nullptr;
    std::unique_ptr<OggPage> page(fromHeader(bytes, bytes + minHeaderSize, offset));
    if (size < offset + page->_headerSize + page->_dataSize)
        throw Exception(0xb53a62e5_msg, {stream->identifier(), offset});
    page->setParent(parent);
    return page.release();
}

void OggPage::readPageData_E(IoStream *stream)
{
    stream->seek_E(_offset + _headerSize);
    _data = stream->read_E(_dataSize);
}

QByteArray OggPage::encodePage_E() const
{
    QByteArray bytes;
    bytes.reserve(encodedSize());
    appendEncodedPage(bytes);
    return bytes;
}

void OggPage::appendHeader(QByteArray &out, quint32 checksum) const
{
    char header[minHeaderSize];
    memcpy(header, "OggS", 4);
    header[4] = 0;
    header[5] = char(_headerType);
    qToLittleEndian<qint64>(_granulePosition, header + 6);
    qToLittleEndian<quint32>(_serialNumber, header + 14);
    qToLittleEndian<quint32>(_sequenceNumber, header + 18);
    qToLittleEndian<quint32>(checksum, header + 22);
    header[26] = char(quint8(_segmentTable.size()));
    out.append(header, minHeaderSize);
    out.append(_segmentTable);
}

void OggPage::appendHeaderAsRead(QByteArray &out) const
{
    appendHeader(out, _checksum);
}

void OggPage::appendEncodedPage(QByteArray &out) const
{
    const int start = out.size();
    appendHeader(out, 0);
    out.append(_data);
    const quint32 checksum = ByteArrayUtil::crc32(
        QByteArray::fromRawData(out.constData() + start, out.size() - start), 0, oggCrcPolynomial);
    char *written = out.data() + start + checksumOffset;
    for (int i = 0; i < 4; ++i)
        written[i] = char((checksum >> (8 * i)) & 0xFF);
}

void OggPage::setSegmentTable_E(const QByteArray &lacingValues)
{
    if (lacingValues.size() > maxLacingValues)
        throw Exception(0xf09f3c6c_msg, {lacingValues.size()});
    _segmentTable = lacingValues;
    _headerSize = minHeaderSize + lacingValues.size();
    if (finishPacketCount() > 0) {
        if (_granulePosition == -1)
            _granulePosition = 0;
    } else {
        _granulePosition = -1;
    }
}

void OggPage::setData(const QByteArray &data)
{
    _data = data;
    _dataSize = data.size();
}

int OggPage::finishPacketCount() const
{
    int count = 0;
    for (char value : _segmentTable) {
        if (quint8(value) < 255)
            ++count;
    }
    return count;
}

QByteArray OggPage::lacePacket(int length)
{
    QByteArray values(length / 255, char(255));
    values.append(char(length % 255));
    return values;
}

void OggPage::setFlag(quint8 bit, bool value)
{
    if (value)
        _headerType |= bit;
    else
        _headerType &= quint8(~bit);
}

qint64 OggPage::readFirstGranulePos_E(IoStream *stream, qint64 offset, OggAudioStreamId id)
{
    stream->seek_E(offset);
    const qint64 size = streamSize(stream);
    while (streamPosition(stream) < size) {
        ScopeOwner owner;
        const OggPage *page = decodePageHeader_E(stream, &owner);
        if (page->serialNumber() == id.serialNumber && page->granulePosition() != -1)
            return page->granulePosition();
        stream->seek_E(streamPosition(stream) + page->dataSize());
    }
    return 0;
}

qint64 OggPage::readLastGranulePos_E(IoStream *stream, OggAudioStreamId id)
{
    const qint64 size = streamSize(stream);
    // Mostly the last page is the stream's end-of-stream page and lies in the last few kilobytes:
    // read only those first. Before them the bytes of the file's last block alone, which the look
    // for tags at the end of the file has read already: short last pages lie there. The scan goes
    // from the end, so that a page the shorter tail settles on is the one the longer tail would
    // settle on too; only a tail that ends in no page is read longer.
    constexpr qint64 tailSize = 8192;
    if (size > tailSize) {
        const qint64 lastBlockBytes = size - (size - 1) / FileBlockCache::blockSize * FileBlockCache::blockSize;
        for (const qint64 tail : {lastBlockBytes, tailSize}) {
            if (tail < minHeaderSize)
                continue;
            stream->seek_E(size - tail);
            const qint64 granule = oggPageEndOfStreamGranuleAtTail(stream->read_E(tail), id.serialNumber);
            if (granule > 0)
                return granule;
            if (granule == tailNoGranule)
                break;
        }
    }
    const qint64 windowSize = qMin<qint64>(size, maxPageSize);
    stream->seek_E(size - windowSize);
    const QByteArray window = stream->read_E(windowSize);
    if (window.size() < minHeaderSize)
        return 0;

    MemoryStream windowStream(window, QIODevice::ReadOnly);
    ScopeOwner owner;
    // The first page in the window whose checksum matches: "OggS" inside page data is no page.
    int syncPoint = -1;
    for (int i = 0; i + minHeaderSize <= window.size() && syncPoint < 0; ++i) {
        if (window.at(i) != 'O' || window.at(i + 1) != 'g' || window.at(i + 2) != 'g' || window.at(i + 3) != 'S')
            continue;
        try {
            windowStream.seek_E(i);
            const OggPage *page = decodePageHeader_E(&windowStream, &owner);
            const QByteArray bytes = window.mid(i, page->headerSize() + page->dataSize());
            if (bytes.size() == page->headerSize() + page->dataSize() && pageChecksum(bytes) == page->checksum())
                syncPoint = i;
        } catch (const Exception &) {
            // Not a page: go on with the next candidate.
        }
    }
    if (syncPoint < 0)
        return 0;

    // The end-of-stream page of the stream gives the result. Without one (a cut file, or a last
    // page without the flag), or when it says 0, the last page of the stream that has a granule
    // position serves; a damaged page at the very end of a cut file ends the walk instead of
    // failing the read.
    qint64 lastGranule = 0;
    windowStream.seek_E(syncPoint);
    while (streamPosition(&windowStream) < window.size()) {
        ScopeOwner pageOwner;
        const OggPage *page = nullptr;
        try {
            page = decodePageHeader_E(&windowStream, &pageOwner);
        } catch (const Exception &) {
            break;
        }
        if (page->serialNumber() == id.serialNumber && page->granulePosition() > 0) {
            if (page->isEndOfStreamPage())
                return page->granulePosition();
            lastGranule = page->granulePosition();
        }
        windowStream.seek_E(streamPosition(&windowStream) + page->dataSize());
    }
    return lastGranule;
}
