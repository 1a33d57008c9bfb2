#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class AudioTag;
class IoStream;
class QDateTime;
struct ChunkContainerOptions;

// One chunk of an AIFF or AIFC file (big-endian: a 4-byte id, a 32-bit size, the body and a pad
// byte after an odd size). "FORM" is the only container: its own data is the form type and the
// rest of its body are its children. The writer of the AIFF tags reads the whole structure into
// such a tree, edits it and writes it back over the file; only the sound data ("SSND") stays in
// the file, and moves there in place when its offset changes.
//
// A FORM whose body ends in 1 to 7 bytes that cannot hold a chunk header keeps them as a last,
// headerless child, so that a rewrite leaves them as they were instead of taking them for a chunk.
class AiffChunk : public QObject
{
public:
    explicit AiffChunk(QObject *parent = nullptr);
    ~AiffChunk() override;

    QString id;
    // Header, own data and the padded sizes of the children; the pad byte of the chunk itself is
    // not counted. -1 in a built chunk until prepareToWrite_E.
    qint64 totalSize = -1;
    qint64 dataSize = 0;
    // Whether data holds the chunk's own bytes; false for the sound data, which stays in the file.
    bool loaded = true;
    QByteArray data;
    qint64 streamOffset = -1;
    qint64 writeOffset = -1;
    QList<AiffChunk *> children;
    // The left-over bytes at the end of a FORM body: data without id, size or pad byte.
    bool headerless = false;

    void appendChild(AiffChunk *chunk);
    void appendChilds(const QList<AiffChunk *> &chunks);
    void insertChild(int index, AiffChunk *chunk);

    // The padded size in the file: totalSize plus the pad byte of an odd size.
    qint64 paddedSize() const { return totalSize + (totalSize & 1); }

    // A chunk whose data is the UTF-8 text, line breaks as CR, without terminator.
    static AiffChunk *createTextChunk_E(const QString &id, const QString &text, QObject *parent);
    // An "ID3 " chunk holding the tag as an ID3v2 tag of the version and text encoding of the
    // options, without padding. The stream names the file in messages.
    static AiffChunk *createId3Chunk_E(const IoStream *stream, const AudioTag *tag,
                                       const ChunkContainerOptions *options, QObject *parent);
    // A "COMT" chunk: the comments of oldData that are attached to a marker, byte for byte, then one
    // comment per Comment item of the tag (null: none), stamped with the comment clock. Old data
    // whose count promises more than it holds keeps the whole marker comments before the damage.
    static AiffChunk *createCommentsChunk_E(const QByteArray &oldData, const AudioTag *tag, QObject *parent);
    // A "JUNK" chunk of zeros that takes exactly size bytes in the file, header included; size must
    // be even and at least 8.
    static AiffChunk *createJunkChunk_E(const IoStream *stream, int size, QObject *parent);

    // Sets the write offsets of the chunk and its subtree from offset on, advances offset past the
    // chunk and its pad byte and returns the padded size. Reads nothing: the sound data is moved in
    // place by writeAiffChunks_E.
    qint64 prepareToWrite_E(IoStream *stream, qint64 &offset);
    // Writes the chunk and its subtree at the stream position, which must be its write offset. Of a
    // chunk that is not loaded only the header is written; its data must already lie at the write
    // offset.
    void writeToStream_E(IoStream *stream) const;

    // The clock that stamps new comments: seconds since 1904-01-01 00:00 local time are taken from
    // what it returns. Null (the default) reads the current local time; tests set a fixed one.
    using Clock = QDateTime (*)();
    static void setCommentClock(Clock clock);

private:
    // The output pass on bytes that lie at the stream position: the chunk's header and loaded bytes
    // join them, and they are written (only what changed, in one pass) where the sound data breaks
    // the run, so that a tree of small chunks costs one comparison and not one a chunk.
    void appendToStream_E(IoStream *stream, QByteArray &pending) const;
};

// Which chunks a reader needs the data of; the others are left in the stream like the sound data.
using AiffChunkFilter = bool (*)(const QString &id);

// Validates the start of an AIFF or AIFC file ("FORM", a size, "AIFF" or "AIFC") at offset 0,
// whatever the position; leaves the stream at offset 12.
void checkAiffHeader_E(IoStream *stream);
// The chunks from the stream position over the next size bytes (at most to the end of the stream),
// each with the given parent. Sizes that run past their range are cut to it; fewer than 8 bytes at
// the end of the range are no chunk. Nesting is bounded, and so is the size of a loaded chunk. With
// a filter only the chunks it accepts are loaded (such a tree is for reading only).
QList<AiffChunk *> readAiffChunkTree_E(IoStream *stream, qint64 size, QObject *parent,
                                       AiffChunkFilter filter = nullptr);
// Writes the top-level chunks from offset start on: offsets first, then the unloaded data moved
// in place inside the stream, then every loaded part, and the stream cut to the end of the last
// chunk. Everything must be built before: nothing can fail for lack of data once bytes change.
void writeAiffChunks_E(IoStream *stream, const QList<AiffChunk *> &chunks, qint64 start);
