#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QSysInfo>
#include <QVector>

class AudioTag;
class IoStream;
struct ChunkContainerOptions;
struct UnloadedRange;

// One chunk of a RIFF or RIFX file in memory: the node of the chunk tree that the RIFF reader builds
// and the tag writer lays out again and writes back in place. "RIFF", "RIFX" and "LIST" are
// containers whose data is their 4-byte type, followed by their child chunks; "data", "JUNK" and
// "PAD " stay in the file (unloaded); every other chunk is held in memory whole.
//
// Writing takes two passes over the same tree: prepareToWrite_E lays every chunk out from a running
// offset, writeToStream_E writes the loaded chunks and the headers, skipping the bytes of unloaded
// chunks. An unloaded chunk whose place changes is moved inside the file by the caller between the
// two passes (unloadedRanges), never read into memory.
class RiffChunk : public QObject
{
public:
    explicit RiffChunk(QObject *parent = nullptr);
    // A built chunk: loaded, with the given data, not yet laid out.
    RiffChunk(const QString &id, const QByteArray &data, QObject *parent);
    ~RiffChunk() override;

    QString id;
    // Bytes without the pad byte: header, own data, the children each rounded up to even and the
    // leftover bytes. The size field + 8 after reading; -1 for a built chunk until laid out.
    qint64 totalSize = -1;
    // The chunk's own bytes: a container's 4-byte type, an unloaded chunk's (clamped) size.
    qint64 dataSize = 0;
    bool loaded = true;
    QByteArray data;
    qint64 streamOffset = -1;
    qint64 writeOffset = -1;
    QList<RiffChunk *> children;
    // 1 to 7 bytes at the end of a container that hold no chunk; written back after the last child.
    QByteArray trailingData;

    void appendChild(RiffChunk *chunk);
    void appendChilds(const QList<RiffChunk *> &chunks);
    void insertChild(int index, RiffChunk *chunk);
    // Takes the child out of the tree and deletes it.
    void removeChild(int index);

    static bool isContainerId(const QString &id);

    // A text chunk: line breaks as CR LF, CP-1252 when it holds every character, else UTF-8, and one
    // terminating zero byte.
    static RiffChunk *createTextChunk_E(const QString &id, const QString &text, QObject *parent);
    // "LIST" of type "INFO", to take text chunks as children.
    static RiffChunk *createInfoListChunk_E(QObject *parent);
    // "JUNK" occupying size bytes with its header; size must be even and at least 8.
    static RiffChunk *createJunkChunk_E(int size, QObject *parent);
    // "id3 " holding the tag as ID3v2 in the version and text encoding of options, without padding.
    // The stream names the file in messages.
    static RiffChunk *createId3Chunk_E(const IoStream *stream, const AudioTag *tag,
                                       const ChunkContainerOptions *options, QObject *parent);

    // Layout pass: places the chunk and its children at the running offset and advances it; returns
    // the bytes the chunk occupies with its pad byte. Throws when a size no longer fits the 32-bit
    // size field, before anything is written.
    qint64 prepareToWrite_E(IoStream *stream, qint64 &offset);
    // The unloaded chunks of this subtree in file order, each with the place of its data before and
    // after the layout pass.
    void unloadedRanges(QVector<UnloadedRange> &ranges) const;
    // Output pass: the stream must stand at writeOffset. Loaded chunks are written whole; an
    // unloaded chunk gets its header written, its data skipped (it is already in place) and its pad
    // byte written.
    void writeToStream_E(IoStream *stream, QSysInfo::Endian endian) const;

private:
    // The output pass on bytes that lie at the stream position: the chunk's header and loaded bytes
    // join them, and they are written (only what changed, in one pass) where an unloaded chunk's
    // data breaks the run, so that a tree of small chunks costs one comparison and not one a chunk.
    void appendToStream_E(IoStream *stream, QSysInfo::Endian endian, QByteArray &pending) const;
};
