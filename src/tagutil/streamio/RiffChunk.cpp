/*
 * Holds RIFF chunks as a tree and writes the tree back, touching only bytes that differ. Writing
 * takes three steps in fixed order: prepareToWrite_E gives each chunk its new offset and size,
 * unloadedRanges lists data still lying in the file so that the caller can move it, and
 * writeToStream_E then writes headers and loaded data around it. Changing the tree after the first
 * step makes the offsets stale. The factory functions build the usual text, INFO, JUNK and ID3
 * chunks.
 */
#include "tagutil/streamio/RiffChunk.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/ChunkContainerOptions.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/streamio/UnloadedRange.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QtEndian>

namespace {

// The largest size field a chunk header holds.
constexpr qint64 riffChunkMaximumFieldSize = 0xFFFFFFFFLL;

} // namespace

RiffChunk::RiffChunk(QObject *parent)
    : QObject(parent)
{
    // Nothing listens for chunks coming and going, and a tree read adds many.
    ThreadUtil::setReceivesChildEvents(this, false);
}

RiffChunk::RiffChunk(const QString &id, const QByteArray &data, QObject *parent)
    : QObject(parent)
    , id(id)
    , dataSize(data.size())
    , data(data)
{
    ThreadUtil::setReceivesChildEvents(this, false);
}

RiffChunk::~RiffChunk() = default;

void RiffChunk::appendChild(RiffChunk *chunk)
{
    // The QObject parent owns the chunk and the list gives its place in the file, so both have to
    // be set together.
    chunk->setParent(this);
    children.append(chunk);
}

void RiffChunk::appendChilds(const QList<RiffChunk *> &chunks)
{
    for (RiffChunk *chunk : chunks)
        appendChild(chunk);
}

void RiffChunk::insertChild(int index, RiffChunk *chunk)
{
    chunk->setParent(this);
    children.insert(index, chunk);
}

void RiffChunk::removeChild(int index)
{
    // Deletes the chunk with its whole subtree, so pointers into it become invalid.
    delete children.takeAt(index);
}

bool RiffChunk::isContainerId(const QString &id)
{
    return id == QLatin1String("RIFF") || id == QLatin1String("RIFX") || id == QLatin1String("LIST");
}

RiffChunk *RiffChunk::createTextChunk_E(const QString &id, const QString &text, QObject *parent)
{
    const QString converted = StringUtil::convertNewlines(text, LineBreakType::CrLf);
    // The encoding says whether CP-1252 held every character: one pass for the usual text.
    QByteArray bytes;
    if (!TextCodec::cp1252->appendEncoded(bytes, converted, false, true)) {
        // Drops what the failed attempt may have appended. The whole text then goes out in UTF-8,
        // never a mix: with an "Ω" in it, an "é" takes two bytes instead of one.
        bytes.clear();
        TextCodec::utf8->appendEncoded(bytes, converted, false, true);
    }
    return new RiffChunk(id, bytes, parent);
}

RiffChunk *RiffChunk::createInfoListChunk_E(QObject *parent)
{
    // The list type "INFO" is the chunk's own data, 4 bytes that are written ahead of its
    // children.
    return new RiffChunk(QStringLiteral("LIST"), QByteArrayLiteral("INFO"), parent);
}

RiffChunk *RiffChunk::createJunkChunk_E(int size, QObject *parent)
{
    // The size counts the 8-byte header: 20 gives 12 zero bytes, 8 an empty chunk. An odd size
    // cannot be met, since the pad byte would make the chunk one byte longer.
    if (size < 8 || size % 2 != 0)
        throw Exception(0xa404163a_msg, {size});
    return new RiffChunk(QStringLiteral("JUNK"), QByteArray(size - 8, '\0'), parent);
}

RiffChunk *RiffChunk::createId3Chunk_E(const IoStream *stream, const AudioTag *tag,
                                       const ChunkContainerOptions *options, QObject *parent)
{
    // Every option at its default but the chunk's own: the caller's ID3v2 padding and flags are
    // those of free streams, not of a tag inside a chunk.
    AudioTaggingOptions local;
    local.id3v2.version = options->id3Version;
    local.id3v2.textEncoding = options->id3TextEncoding;
    local.id3v2.useUnsync = false;
    local.id3v2.iTunesTags = false;
    local.id3v2.preferredPaddingSize = 0;
    local.id3v2.maximumPaddingSize = 1;
    local.id3v2.existingTagSize = 0;

    MemoryStream memory;
    memory.setName(stream->name());
    Id3v2TagIo::instance()->writeTag_E(&memory, tag, &local);
    return new RiffChunk(QStringLiteral("id3 "), memory.data_E(), parent);
}

// Walks the tree in the order in which it is written, moving offset past each chunk. The pad byte
// of an odd chunk counts in the returned size and in offset, but not in totalSize, from which the
// size field is made. With 5 data bytes at offset 100, totalSize is 13, the field says 5, offset
// becomes 114 and 14 is returned to the parent's sum.
qint64 RiffChunk::prepareToWrite_E(IoStream *stream, qint64 &offset)
{
    writeOffset = offset;
    totalSize = dataSize + 8;
    offset += totalSize;
    for (RiffChunk *child : qAsConst(children))
        totalSize += child->prepareToWrite_E(stream, offset);
    totalSize += trailingData.size();
    offset += trailingData.size();
    // A file beyond 4 GiB cannot state its size: refuse before the first byte is written.
    if (totalSize - 8 > riffChunkMaximumFieldSize)
        throw Exception(0x6f1c2a94_msg, {stream->identifier(), StreamPartName::printableId(id), totalSize - 8});
    if (totalSize & 1) {
        offset += 1;
        return totalSize + 1;
    }
    return totalSize;
}

// Needs the offsets from prepareToWrite_E. Both offsets skip the 8-byte header, which is written
// anew, so a range covers the data alone.
void RiffChunk::unloadedRanges(QVector<UnloadedRange> &ranges) const
{
    if (!loaded) {
        UnloadedRange range;
        range.offset = streamOffset + 8;
        range.size = dataSize;
        range.newOffset = writeOffset + 8;
        ranges.append(range);
    }
    for (const RiffChunk *child : children)
        child->unloadedRanges(ranges);
}

void RiffChunk::writeToStream_E(IoStream *stream, QSysInfo::Endian endian) const
{
    // Headers and loaded data gather here and go out together; only an unloaded chunk forces an
    // earlier write.
    QByteArray pending;
    appendToStream_E(stream, endian, pending);
    writeChangedBytes_E(stream, pending);
}

void RiffChunk::appendToStream_E(IoStream *stream, QSysInfo::Endian endian, QByteArray &pending) const
{
    // The pending bytes are not in the stream yet, so they are added to its position. A mismatch
    // means that the tree or the start position no longer fits the prepared offsets, and going on
    // would overwrite other data.
    const qint64 position = stream->device()->pos() + pending.size();
    if (position != writeOffset)
        throw Exception(0x39020fb9_msg, {stream->identifier(), StreamPartName::printableId(id), position, writeOffset});

    // An id shorter than four characters is filled up with zero bytes.
    char header[8] = {};
    // As QString::toLatin1 has it: '?' for a character beyond Latin-1.
    for (int i = 0; i < 4 && i < id.size(); ++i)
        header[i] = id.at(i).unicode() < 0x100 ? char(id.at(i).unicode()) : '?';
    if (endian == QSysInfo::BigEndian)
        qToBigEndian(quint32(totalSize - 8), header + 4);
    else
        qToLittleEndian(quint32(totalSize - 8), header + 4);
    pending.append(header, 8);
    if (!loaded) {
        // The pending bytes belong before the data that is skipped next, so they have to be
        // written before the seek.
        writeChangedBytes_E(stream, pending);
        pending.clear();
        // The data is in place already: the caller moved it when its offset changed.
        stream->seek_E(writeOffset + 8 + dataSize);
    } else {
        pending += data;
        for (const RiffChunk *child : children)
            child->appendToStream_E(stream, endian, pending);
        pending += trailingData;
    }
    // Chunks start at even offsets. This also holds behind unloaded data: with 5 bytes of it, the
    // seek ends at writeOffset + 13 and the pad byte lands there.
    if (totalSize & 1)
        pending += '\0';
}
