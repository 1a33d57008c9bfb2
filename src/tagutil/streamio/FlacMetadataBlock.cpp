#include "tagutil/streamio/FlacMetadataBlock.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/ChangedBytes.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The bytes of padding made by the writer, and of padding that a reader does not read.
const char *flacPaddingZeros()
{
    static const char zeros[FlacMetadataBlock::maxUnreadPaddingSize] = {};
    return zeros;
}

// The bytes read first of a picture, in which its fields before the image bytes usually lie.
constexpr qint64 flacPictureHeadRead = 4096;
// Pictures longer than their first read are read with the image bytes apart: a cover then takes
// them without a copy (a copy into fresh memory costs a load more than the read more does).
constexpr qint64 flacSplitPictureSize = flacPictureHeadRead + 1;

// Reads a picture body of the given length, which lies within the stream. When the fields before the
// image bytes lie in its first bytes and the image bytes fill the rest, the image bytes are read
// straight into an array of their own (tail), which a cover then takes without a copy; otherwise
// the body is read whole and tail stays empty.
void readFlacPictureBody_E(IoStream *stream, qint64 length, QByteArray *body, QByteArray *tail)
{
    QByteArray head = stream->read_E(std::min(length, flacPictureHeadRead));
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const qint64 headSize = head.size();
    qint64 position = 0;
    // A 32-bit number, then (skip) that many bytes; false past the bytes read.
    const auto sized = [&](bool skip) -> qint64 {
        if (headSize - position < 4)
            return -1;
        const qint64 value = qFromBigEndian<quint32>(bytes + position);
        position += 4;
        if (skip) {
            if (headSize - position < value)
                return -1;
            position += value;
        }
        return value;
    };
    qint64 dataLength = -1;
    if (sized(false) >= 0 && sized(true) >= 0 && sized(true) >= 0 && headSize - position >= 16) {
        position += 16;
        dataLength = sized(false);
    }
    if (dataLength >= 0 && position + dataLength == length) {
        const qint64 inHead = headSize - position;
        *tail = QByteArray(int(dataLength), Qt::Uninitialized);
        std::memcpy(tail->data(), head.constData() + position, std::size_t(inHead));
        stream->readBytes_E(tail->data() + inHead, dataLength - inHead);
        head.truncate(int(position));
        *body = head;
        return;
    }
    const int read = head.size();
    head.resize(int(length));
    stream->readBytes_E(head.data() + read, length - read);
    *body = head;
}

} // namespace

FlacMetadataBlock::FlacMetadataBlock(int type, const QByteArray &body, qint64 offset)
    : offset(offset)
    , type(type)
    , body(body)
{
}

void FlacMetadataBlock::checkFlacHeader_E(IoStream *stream)
{
    char marker[4];
    stream->readBytes_E(marker, 4);
    if (std::memcmp(marker, "fLaC", 4) != 0)
        throw Exception(0x6a6067ba_msg, {stream->identifier()});
}

FlacMetadataBlockList FlacMetadataBlock::readFlacMetadataBlocks_E(IoStream *stream, PaddingBodies padding)
{
    FlacMetadataBlockList blocks;
    // Room for the usual handful of blocks at once.
    blocks.reserve(8);
    const qint64 size = stream->device()->size();
    qint64 totalBodySize = 0;
    bool last = false;
    while (!last) {
        if (blocks.size() >= std::size_t(maxBlockCount))
            throw Exception(0x2b94d6e1_msg, {stream->identifier(), maxBlockCount});
        const qint64 offset = stream->device()->pos();
        uchar header[headerSize];
        stream->readBytes_E(reinterpret_cast<char *>(header), headerSize);
        const quint8 first = header[0];
        last = (first & 0x80) != 0;
        qint64 length = (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | quint32(header[3]);
        length = qMin(length, size - (offset + headerSize));
        totalBodySize += qMax<qint64>(length, 0);
        if (totalBodySize > maxTotalBodySize)
            throw Exception(0xf6c0853b_msg, {stream->identifier(), maxTotalBodySize});
        const int type = first & 0x7f;
        QByteArray body;
        QByteArray tail;
        if (padding == PaddingBodies::SizeOnly && type == Padding && length >= 0 && length <= maxUnreadPaddingSize) {
            // Within the stream: the length was cut to it.
            stream->seek_E(offset + headerSize + length);
            body = QByteArray::fromRawData(flacPaddingZeros(), int(length));
        } else if (padding == PaddingBodies::StreamInfoOnly && type != StreamInfo && length >= 0) {
            // Within the stream: the length was cut to it.
            stream->seek_E(offset + headerSize + length);
        } else if (type == Picture && length >= flacSplitPictureSize) {
            readFlacPictureBody_E(stream, length, &body, &tail);
        } else {
            body = stream->read_E(length);
        }
        blocks.push_back(std::make_unique<FlacMetadataBlock>(type, body, offset));
        blocks.back()->tail = tail;
    }
    if (blocks.empty() || blocks.front()->type != StreamInfo)
        throw Exception(0x868bdc6e_msg, {stream->identifier()});
    return blocks;
}

namespace {

// What encoding refuses before any byte is made: too many blocks, too many body bytes in all, or
// then the first block too long for its header.
void checkFlacBlockList_E(IoStream *stream, const FlacMetadataBlockList &blocks)
{
    if (blocks.size() > std::size_t(FlacMetadataBlock::maxBlockCount))
        throw Exception(0x2c71e05a_msg, {stream->identifier(), FlacMetadataBlock::maxBlockCount});
    qint64 totalBodySize = 0;
    const FlacMetadataBlock *tooLong = nullptr;
    for (const auto &block : blocks) {
        totalBodySize += block->size();
        if (!tooLong && block->size() > FlacMetadataBlock::maxBodySize)
            tooLong = block.get();
    }
    if (totalBodySize > FlacMetadataBlock::maxTotalBodySize)
        throw Exception(0x9d3f48b6_msg, {stream->identifier(), FlacMetadataBlock::maxTotalBodySize});
    if (tooLong)
        throw Exception(0xc5a24dfd_msg, {stream->identifier(), tooLong->size()});
}

// Appends the header and (withBody) the body of the index-th block of a list that
// checkFlacBlockList_E has passed.
void appendFlacBlock(const FlacMetadataBlockList &blocks, std::size_t i, QByteArray &bytes, bool withBody = true)
{
    const FlacMetadataBlock &block = *blocks[i];
    const int length = block.size();
    bytes.append(char((block.type & 0x7f) | (i + 1 == blocks.size() ? 0x80 : 0)));
    bytes.append(char((length >> 16) & 0xff));
    bytes.append(char((length >> 8) & 0xff));
    bytes.append(char(length & 0xff));
    if (withBody)
        bytes.append(block.body).append(block.tail);
}

} // namespace

QList<QByteArray> FlacMetadataBlock::writeFlacMetadataBlocks_E(IoStream *stream, const FlacMetadataBlockList &blocks)
{
    checkFlacBlockList_E(stream, blocks);
    QList<QByteArray> encoded;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        QByteArray bytes;
        bytes.reserve(headerSize + blocks[i]->size());
        appendFlacBlock(blocks, i, bytes);
        encoded.append(bytes);
    }
    return encoded;
}

QByteArray FlacMetadataBlock::encodeFlacMetadataBlocks_E(IoStream *stream, const FlacMetadataBlockList &blocks)
{
    checkFlacBlockList_E(stream, blocks);
    QByteArray encoded;
    encoded.reserve(totalSize(blocks));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        appendFlacBlock(blocks, i, encoded);
    return encoded;
}

void FlacMetadataBlock::writeFlacMetadataBlocksTo_E(IoStream *stream, const FlacMetadataBlockList &blocks)
{
    checkFlacBlockList_E(stream, blocks);
    // Headers and small pieces are gathered, so that a few comparisons take the whole list.
    constexpr int directPieceSize = 4096;
    // Its room is taken once and kept when it is emptied (reserved room survives a resize to 0).
    QByteArray gathered;
    gathered.reserve(2 * directPieceSize);
    const auto flush = [&] {
        if (gathered.isEmpty())
            return;
        writeChangedBytes_E(stream, gathered);
        gathered.resize(0);
    };
    const auto put = [&](const QByteArray &piece) {
        if (piece.size() < directPieceSize) {
            gathered.append(piece);
            return;
        }
        flush();
        writeChangedBytes_E(stream, piece);
    };
    // Where the next block goes.
    qint64 position = stream->device()->pos();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const FlacMetadataBlock &block = *blocks[i];
        appendFlacBlock(blocks, i, gathered, false);
        position += headerSize;
        if (block.offset >= 0 && block.offset + headerSize == position && block.type != Padding) {
            // A block read from this stream that goes back where it was read holds the stream's
            // own bytes: they stay unwritten (mostly the stream info and seek table in front of
            // the comment). Padding may have been read as zeros it does not hold.
            flush();
            position += block.size();
            stream->seek_E(position);
            continue;
        }
        put(block.body);
        put(block.tail);
        position += block.size();
    }
    flush();
}

int FlacMetadataBlock::totalSize(const FlacMetadataBlockList &blocks)
{
    int total = 0;
    for (const auto &block : blocks)
        total += block->size() + headerSize;
    return total;
}

int FlacMetadataBlock::paddingSize_E(IoStream *stream, int oldTotal, int newTotal, int preferredPaddingSize,
                                     int maximumPaddingSize)
{
    int padding;
    if (newTotal + headerSize > oldTotal) {
        padding = newTotal == oldTotal ? 0 : preferredPaddingSize;
    } else {
        const int leftover = oldTotal - newTotal;
        padding = leftover <= maximumPaddingSize ? leftover : preferredPaddingSize;
    }
    if (padding < 0 || (padding > 0 && padding < headerSize))
        throw Exception(0xef1185e1_msg, {stream->identifier(), padding});
    return padding;
}

void FlacMetadataBlock::appendPadding_E(IoStream *stream, FlacMetadataBlockList &blocks, int oldTotal,
                                        int preferredPaddingSize, int maximumPaddingSize)
{
    const int padding =
        paddingSize_E(stream, oldTotal, totalSize(blocks), preferredPaddingSize, maximumPaddingSize);
    // A huge preferred size is refused before its zero bytes are allocated.
    if (padding - headerSize > maxBodySize)
        throw Exception(0xc5a24dfd_msg, {stream->identifier(), padding - headerSize});
    if (padding <= 0)
        return;
    // The usual padding sizes take their zero bytes from one constant block instead of a new one.
    const int bodySize = padding - headerSize;
    const QByteArray body = bodySize <= maxUnreadPaddingSize ? QByteArray::fromRawData(flacPaddingZeros(), bodySize)
                                                             : QByteArray(bodySize, 0);
    blocks.push_back(std::make_unique<FlacMetadataBlock>(Padding, body));
}
