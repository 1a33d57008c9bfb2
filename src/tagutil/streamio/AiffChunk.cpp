#include "tagutil/streamio/AiffChunk.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/TextCodec.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItem.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/ChunkContainerOptions.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/streamio/UnloadedRange.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QDateTime>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <atomic>

namespace {

// The largest chunk a reader takes into memory; the sound data is never read.
constexpr qint64 aiffChunkMaximumLoadedSize = 134217728;
// FORM chunks inside FORM chunks: the levels of chunks below the top level that a file may have.
constexpr int aiffChunkMaximumNesting = 16;
// The most chunks a file may hold, at all levels together: each costs far more memory than its
// 8 header bytes. Real files hold a few dozen.
constexpr int aiffChunkMaximumCount = 262144;
constexpr qint64 aiffChunkMaximumSizeField = 0xFFFFFFFFLL;

std::atomic<AiffChunk::Clock> aiffChunkCommentClock{nullptr};

quint16 aiffChunkUInt16At(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

void aiffChunkWriteUInt32_E(IoStream *stream, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    stream->write_E(bytes, 4);
}

void aiffChunkWriteUInt16_E(IoStream *stream, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    stream->write_E(bytes, 2);
}

// Seconds since 1904-01-01 00:00:00 local time, the epoch of AIFF time stamps, to the clock's time.
quint32 aiffChunkTimeStamp()
{
    const AiffChunk::Clock clock = aiffChunkCommentClock.load();
    // secsTo compares instants: the clock in UTC gives the same seconds as the local one without
    // its look at the time zone (a stat of its file each time, several per save).
    const QDateTime now = clock ? clock() : QDateTime::currentDateTimeUtc();
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::LocalTime);
    return quint32(epoch.secsTo(now));
}

QList<AiffChunk *> readAiffChunkLevel_E(IoStream *stream, qint64 size, QObject *parent, AiffChunkFilter filter,
                                        int level, int &chunkCount)
{
    QIODevice *device = stream->device();
    const qint64 start = device->pos();
    const qint64 streamSize = device->size();
    const qint64 end = std::min(start + std::max<qint64>(size, 0), streamSize);
    QList<AiffChunk *> chunks;
    while (device->pos() + 8 <= end) {
        const qint64 offset = device->pos();
        if (++chunkCount > aiffChunkMaximumCount)
            throw Exception(0xac7e0215_msg, {stream->identifier(), aiffChunkMaximumCount});
        const QByteArray header = stream->read_E(8);
        auto *chunk = new AiffChunk(parent);
        chunk->id = QString::fromLatin1(header.constData(), 4);
        chunk->streamOffset = offset;
        qint64 chunkSize = qFromBigEndian<quint32>(header.constData() + 4);
        const qint64 bodyStart = offset + 8;
        if (bodyStart + chunkSize > end)
            chunkSize = end - bodyStart;
        const qint64 bodyEnd = bodyStart + chunkSize;
        chunk->totalSize = chunkSize + 8;

        if (chunk->id == QLatin1String("FORM") && chunkSize >= 4) {
            if (level >= aiffChunkMaximumNesting)
                throw Exception(0x1ded96bf_msg, {stream->identifier(), aiffChunkMaximumNesting, offset});
            chunk->data = stream->read_E(4);
            chunk->dataSize = 4;
            chunk->appendChilds(readAiffChunkLevel_E(stream, chunkSize - 4, chunk, filter, level + 1, chunkCount));
            // Bytes too few for a chunk header end the body: they stay as they are.
            const qint64 position = device->pos();
            if (position < bodyEnd) {
                auto *rest = new AiffChunk(chunk);
                rest->headerless = true;
                rest->streamOffset = position;
                rest->data = stream->read_E(bodyEnd - position);
                rest->dataSize = rest->data.size();
                rest->totalSize = rest->dataSize;
                chunk->appendChild(rest);
            }
            // The last child's pad byte may lie outside a body that does not count it.
            stream->seek_E(bodyEnd);
        } else if (chunk->id == QLatin1String("SSND")) {
            chunk->dataSize = chunkSize;
            chunk->loaded = false;
            stream->seek_E(bodyEnd);
        } else {
            if (chunkSize > aiffChunkMaximumLoadedSize)
                throw Exception(0x6635bd69_msg, {stream->identifier()});
            chunk->dataSize = chunkSize;
            if (!filter || filter(chunk->id)) {
                chunk->data = stream->read_E(chunkSize);
            } else {
                chunk->loaded = false;
                stream->seek_E(bodyEnd);
            }
        }
        chunks.append(chunk);
        // A pad byte missing at the very end of the stream is no damage.
        if ((chunk->totalSize & 1) && device->pos() < streamSize)
            stream->seek_E(device->pos() + 1);
    }
    return chunks;
}

void collectAiffUnloadedChunks(const QList<AiffChunk *> &chunks, QList<AiffChunk *> &unloaded)
{
    for (AiffChunk *chunk : chunks) {
        if (!chunk->loaded && !chunk->headerless)
            unloaded.append(chunk);
        collectAiffUnloadedChunks(chunk->children, unloaded);
    }
}

// A size field holds 32 bits; a tree that outgrows it must fail before anything is written.
void checkAiffChunkSizes_E(const IoStream *stream, const QList<AiffChunk *> &chunks)
{
    for (const AiffChunk *chunk : chunks) {
        if (!chunk->headerless && chunk->totalSize - 8 > aiffChunkMaximumSizeField)
            throw Exception(0x59226eee_msg, {stream->identifier(), chunk->totalSize});
        checkAiffChunkSizes_E(stream, chunk->children);
    }
}

} // namespace

AiffChunk::AiffChunk(QObject *parent) : QObject(parent) {}

// The children are QObject children: the base deletes them.
AiffChunk::~AiffChunk() = default;

void AiffChunk::appendChild(AiffChunk *chunk)
{
    children.append(chunk);
    chunk->setParent(this);
}

void AiffChunk::appendChilds(const QList<AiffChunk *> &chunks)
{
    for (AiffChunk *chunk : chunks)
        appendChild(chunk);
}

void AiffChunk::insertChild(int index, AiffChunk *chunk)
{
    children.insert(index, chunk);
    chunk->setParent(this);
}

void AiffChunk::setCommentClock(Clock clock)
{
    aiffChunkCommentClock.store(clock);
}

AiffChunk *AiffChunk::createTextChunk_E(const QString &id, const QString &text, QObject *parent)
{
    auto *chunk = new AiffChunk(parent);
    chunk->id = id;
    chunk->data = TextCodec::utf8->encode_E(StringUtil::convertNewlines(text, LineBreakType::Cr), -1, -1, false,
                                            false, TextCodec::Drop);
    chunk->dataSize = chunk->data.size();
    return chunk;
}

AiffChunk *AiffChunk::createId3Chunk_E(const IoStream *stream, const AudioTag *tag,
                                       const ChunkContainerOptions *options, QObject *parent)
{
    const ChunkContainerOptions chunkOptions = options ? *options : ChunkContainerOptions();
    // Only the version and encoding are the caller's: every other ID3v2 option keeps its default,
    // and the chunk holds no padding.
    AudioTaggingOptions id3Options;
    id3Options.id3v2.version = chunkOptions.id3Version;
    id3Options.id3v2.textEncoding = chunkOptions.id3TextEncoding;
    id3Options.id3v2.preferredPaddingSize = 0;
    id3Options.id3v2.maximumPaddingSize = 1;
    id3Options.id3v2.existingTagSize = 0;

    MemoryStream memory(QByteArray(), QIODevice::ReadWrite);
    memory.setName(stream->name());
    Id3v2TagIo::instance()->writeTag_E(&memory, tag, &id3Options);
    auto *chunk = new AiffChunk(parent);
    chunk->id = QStringLiteral("ID3 ");
    chunk->data = memory.data_E();
    chunk->dataSize = chunk->data.size();
    return chunk;
}

AiffChunk *AiffChunk::createCommentsChunk_E(const QByteArray &oldData, const AudioTag *tag, QObject *parent)
{
    MemoryStream memory(QByteArray(), QIODevice::ReadWrite);
    memory.setWriteLineBreakType(LineBreakType::Cr);
    aiffChunkWriteUInt16_E(&memory, 0);
    quint32 count = 0;

    // The comments attached to markers belong to the markers, not to the tag: they are kept byte
    // for byte. A comment that runs past the data ends the walk; it and the ones after it are lost
    // already, the ones before stay.
    const int oldSize = oldData.size();
    const int oldCount = oldSize >= 2 ? aiffChunkUInt16At(oldData, 0) : 0;
    int position = 2;
    for (int i = 0; i < oldCount && position + 8 <= oldSize; ++i) {
        const quint16 marker = aiffChunkUInt16At(oldData, position + 4);
        const int length = aiffChunkUInt16At(oldData, position + 6);
        if (position + 8 + length > oldSize)
            break;
        if (marker != 0) {
            memory.write_E(oldData.mid(position, 8 + length));
            if (length & 1)
                memory.writeByte_E(position + 8 + length < oldSize ? oldData.at(position + 8 + length) : '\0');
            ++count;
        }
        position += 8 + length + (length & 1);
    }

    if (tag) {
        for (const TagItem *item : tag->tagItems(TagItemType::Comment)) {
            aiffChunkWriteUInt32_E(&memory, aiffChunkTimeStamp());
            aiffChunkWriteUInt16_E(&memory, 0);
            memory.writeString_E(item->toString(QString()), TextCodec::utf8, SizeFieldType::UInt16Be, -1, -1, false,
                                 false);
            if (memory.device()->pos() & 1)
                memory.writeByte_E('\0');
            ++count;
        }
    }
    memory.seek_E(0);
    aiffChunkWriteUInt16_E(&memory, quint16(count));

    auto *chunk = new AiffChunk(parent);
    chunk->id = QStringLiteral("COMT");
    chunk->data = memory.data_E();
    chunk->dataSize = chunk->data.size();
    return chunk;
}

AiffChunk *AiffChunk::createJunkChunk_E(const IoStream *stream, int size, QObject *parent)
{
    if (size < 8 || (size & 1))
        throw Exception(0x59226eee_msg, {stream->identifier(), size});
    auto *chunk = new AiffChunk(parent);
    chunk->id = QStringLiteral("JUNK");
    chunk->data = QByteArray(size - 8, '\0');
    chunk->dataSize = chunk->data.size();
    return chunk;
}

qint64 AiffChunk::prepareToWrite_E(IoStream *stream, qint64 &offset)
{
    writeOffset = offset;
    if (headerless) {
        totalSize = dataSize;
        offset += dataSize;
        return totalSize;
    }
    totalSize = dataSize + 8;
    offset += dataSize + 8;
    for (AiffChunk *child : qAsConst(children))
        totalSize += child->prepareToWrite_E(stream, offset);
    if (totalSize & 1) {
        offset += 1;
        return totalSize + 1;
    }
    return totalSize;
}

void AiffChunk::writeToStream_E(IoStream *stream) const
{
    QByteArray pending;
    appendToStream_E(stream, pending);
    writeChangedBytes_E(stream, pending);
}

void AiffChunk::appendToStream_E(IoStream *stream, QByteArray &pending) const
{
    const qint64 position = stream->device()->pos() + pending.size();
    if (position != writeOffset)
        throw Exception(0xc956f1ee_msg, {stream->identifier(), StreamPartName::printableId(id), position, writeOffset});
    if (headerless) {
        pending += data;
        return;
    }
    // Data left in the file must have been moved to its place before.
    if (!loaded && streamOffset != writeOffset)
        throw Exception(0xc956f1ee_msg, {stream->identifier(), StreamPartName::printableId(id), streamOffset, writeOffset});

    char header[8] = {};
    // As QString::toLatin1 has it: '?' for a character beyond Latin-1.
    for (int i = 0; i < 4 && i < id.size(); ++i)
        header[i] = id.at(i).unicode() < 0x100 ? char(id.at(i).unicode()) : '?';
    qToBigEndian(quint32(totalSize - 8), header + 4);
    pending.append(header, 8);
    if (loaded) {
        pending += data;
    } else {
        writeChangedBytes_E(stream, pending);
        pending.clear();
        stream->seek_E(writeOffset + 8 + dataSize);
    }
    for (const AiffChunk *child : children)
        child->appendToStream_E(stream, pending);
    if (totalSize & 1)
        pending += '\0';
}

void checkAiffHeader_E(IoStream *stream)
{
    if (stream->device()->size() < 12)
        throw Exception(0x6e5e6fbc_msg, {stream->identifier()});
    stream->seek_E(0);
    const QByteArray header = stream->read_E(12);
    if (header.left(4) != QByteArrayLiteral("FORM"))
        throw Exception(0x5ea24ad5_msg, {stream->identifier()});
    const QByteArray formType = header.mid(8, 4);
    if (formType != QByteArrayLiteral("AIFF") && formType != QByteArrayLiteral("AIFC"))
        throw Exception(0xf0ccd00c_msg, {stream->identifier()});
}

QList<AiffChunk *> readAiffChunkTree_E(IoStream *stream, qint64 size, QObject *parent, AiffChunkFilter filter)
{
    // Chunks made before a failure die with the owner; only a whole tree goes to the parent.
    ScopeOwner owner;
    int chunkCount = 0;
    const QList<AiffChunk *> chunks = readAiffChunkLevel_E(stream, size, &owner, filter, 1, chunkCount);
    for (AiffChunk *chunk : chunks)
        chunk->setParent(parent);
    return chunks;
}

void writeAiffChunks_E(IoStream *stream, const QList<AiffChunk *> &chunks, qint64 start)
{
    qint64 end = start;
    for (AiffChunk *chunk : chunks)
        chunk->prepareToWrite_E(stream, end);
    checkAiffChunkSizes_E(stream, chunks);

    // The sound data moves inside the file, so its size never limits memory; the loaded parts
    // are written around it afterwards.
    QList<AiffChunk *> unloaded;
    collectAiffUnloadedChunks(chunks, unloaded);
    QVector<UnloadedRange> ranges;
    ranges.reserve(unloaded.size());
    for (const AiffChunk *chunk : qAsConst(unloaded))
        ranges.append({chunk->streamOffset + 8, chunk->dataSize, chunk->writeOffset + 8});
    moveUnloadedRangesInPlace_E(*stream, ranges);
    for (AiffChunk *chunk : qAsConst(unloaded))
        chunk->streamOffset = chunk->writeOffset;

    stream->seek_E(start);
    for (const AiffChunk *chunk : chunks)
        chunk->writeToStream_E(stream);
    stream->resize_E(end);
}
