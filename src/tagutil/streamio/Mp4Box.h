#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IntegerTagItem;
class IoStream;
class TagItem;

// One box of an MP4 file (ISO base media file format) in memory: a node of the working tree that
// the MP4 reader-writer reads whole at the start of an operation, edits, lays out again and writes
// back in place. A box is loaded when data holds its own bytes (the whole body of a leaf, the fixed
// fields in front of a container's children); the media data and free space are left in the stream
// and are skipped over when the tree is written, as long as they keep their place.
//
// On disk (big-endian): a 32-bit size (1: a 64-bit size follows the type; 0: to the end of the
// stream), a 4-byte type, then the body. The header is 8 bytes, or 16 with the 64-bit size.
//
// A plain value that owns its children: every operation reads a tree of some dozens of boxes
// afresh, and an object per box with bookkeeping of its own cost more than the reading.
class Mp4Box
{
public:
    // The type indicators of a "data" box that the builders write.
    enum DataType : int {
        BinaryData = 0,
        TextData = 1,
        JpegData = 13,
        PngData = 14,
        IntegerData = 21,
    };

    // A box built in memory: no offsets, no size until prepareToWrite.
    Mp4Box(const QString &type, const QByteArray &data);
    // A box read from a stream.
    Mp4Box(const QString &type, const QByteArray &data, bool loaded, qint64 streamOffset, qint64 size,
           int headerSize);
    // Deletes the children with their subtrees.
    ~Mp4Box();
    Q_DISABLE_COPY_MOVE(Mp4Box)

    qint64 streamOffset = -1; // header offset in the stream it was read from; -1 when built
    qint64 writeOffset = -1;  // where the box goes; -1 until prepareToWrite
    qint64 size = -1;         // header included; -1 for a built box until prepareToWrite
    int headerSize = -1;      // 8 or 16 when read; -1 when built
    QString type;
    QByteArray data;
    bool loaded = true;
    QList<Mp4Box *> children; // stream order; owned by this box

    // Replaces the data of a loaded box and keeps size in step; a box that is not loaded stays.
    void setData(const QByteArray &bytes);
    // The box added is owned by this box from then on.
    void appendChild(Mp4Box *box);
    Mp4Box *appendChild(std::unique_ptr<Mp4Box> box);
    void insertChild(int index, Mp4Box *box);
    // Deletes the child at index with its subtree; an index outside the list changes nothing.
    void removeChild(int index);

    // Reads the body of a box that was left in the stream, so that it can be written elsewhere.
    // Refuses bodies of 2^31 bytes or more. size and headerSize stay.
    void reLoadDataFromStream_E(IoStream *stream);
    // The layout pass: gives this box and its subtree their write offsets from offset on, advances
    // offset past them and returns the new size. A box that is not loaded keeps its size; a loaded
    // one gets an 8-byte header, or 16 bytes when it grows beyond 0xFFFFFFFF.
    qint64 prepareToWrite(qint64 &offset);
    // The write pass: writes the box and its subtree at the stream position, which must be the
    // write offset; a box that is not loaded is skipped over, its old bytes lying there already.
    void writeToStream_E(IoStream *stream) const;

    // Builders of the metadata boxes.
    // A "data" box: version 0, the type indicator in three bytes, locale 0, then the payload.
    static std::unique_ptr<Mp4Box> createDataBox_E(const QByteArray &payload, int typeIndicator);
    // A "free" box of size bytes in all, its body zeros. Refuses sizes below 8 and bodies that
    // cannot be held in memory.
    static std::unique_ptr<Mp4Box> createFreeBox_E(qint64 size);
    // An item box with a binary number pair: size payload bytes, the number's value at offset 2 and
    // the count's at offset 4 (16 bits each). Refuses when both are null.
    static std::unique_ptr<Mp4Box> createNumberBox_E(const QString &type, const IntegerTagItem *number,
                                                     const IntegerTagItem *count, int size);
    static std::unique_ptr<Mp4Box> createUInt16Box_E(const QString &type, quint16 value);
    static std::unique_ptr<Mp4Box> createByteBox_E(const QString &type, char value);
    // One "data" box per album cover among items that has image bytes (JPEG or PNG by its format);
    // picture type and description are not stored. Refuses when there is none.
    static std::unique_ptr<Mp4Box> createArtworkBox_E(const QString &type, const QList<TagItem *> &items);
    // A UTF-8 text item box, line breaks as LF, cut to maxBytes (-1: no limit) without splitting a
    // character. A text UTF-8 cannot encode throws.
    static std::unique_ptr<Mp4Box> createTextBox_E(const QString &type, const QString &text, int maxBytes);
    // One text item box holding every text whole, each in a "data" box of its own: the form in
    // which other readers take all values of one item (one of several boxes of a name is lost).
    static std::unique_ptr<Mp4Box> createTextBox_E(const QString &type, const QStringList &texts);
    // A freeform item box "----" with the children "mean" (here "com.apple.iTunes"), "name" and one
    // "data" per text.
    static std::unique_ptr<Mp4Box> createReverseDnsBox_E(const QString &name, const QString &text);
    static std::unique_ptr<Mp4Box> createReverseDnsBox_E(const QString &mean, const QString &name,
                                                         const QString &text);
    static std::unique_ptr<Mp4Box> createReverseDnsBox_E(const QString &mean, const QString &name,
                                                         const QStringList &texts);

    // The deepest nesting of boxes a tree may have; real files use fewer than ten levels.
    static constexpr int maxNestingDepth = 32;
    // The most boxes one tree may hold: each costs far more memory than its 8 header bytes.
    static constexpr int maxBoxCount = 262144;

private:
    // The write pass on bytes that lie at the stream position: the box's header and loaded bytes
    // join them, and they are written (only what changed, in one pass) where a box left in the
    // stream breaks the run, so that a tree of small boxes costs one comparison and not one a box.
    void appendToStream_E(IoStream *stream, QByteArray &pending) const;
};

// What a tree read leaves in the stream besides media data and free space.
enum class Mp4ReadScope {
    // Every box body is held: the tree can be written back.
    Whole,
    // For reading tags and audio properties only: the sample tables (but for the time-to-sample
    // table), the "data" boxes of covers, the top-level boxes other than "ftyp" and the
    // containers, and the leaves of "moov", "trak", "mdia" (but for "mdhd"), "minf", "udta" and
    // "meta" (but for ID3v2 boxes) stay unread.
    TagsAndAttributes,
    // For writing the tag: the sample tables (but for the sample descriptions), the boxes of the
    // old item list and the ID3v2 boxes stay unread. The writer replaces the item list and the ID3v2
    // boxes whole, and reads a table only where it must be written: when it moves, or, for the chunk
    // offsets, when the media data moves.
    TagWriting,
};

// Appends to parent the boxes of one level from the stream position over size bytes (bounded by the
// end of the stream), in stream order; the type of parent decides how item boxes are read. Throws,
// leaving parent as it was, on a box smaller than its header, on nesting deeper than
// maxNestingDepth and on more than maxBoxCount boxes.
void readMp4BoxTree_E(IoStream *stream, qint64 size, Mp4Box *parent, Mp4ReadScope scope = Mp4ReadScope::Whole);
// The boxes below box along a dotted path of types ("moov.udta.meta.ilst"), every branch in tree
// order.
QList<Mp4Box *> findMp4Boxes(const Mp4Box *box, const QString &path);
// Deletes each listed box wherever it stands below box.
void removeMp4Boxes(Mp4Box *box, const QList<Mp4Box *> &boxes);
// Throws unless the first top-level "ftyp" box names an accepted major brand.
void checkMp4FileType_E(IoStream *stream, const Mp4Box *root);
// The tree of the file from the stream position to the end of the stream, under an empty root
// box, after the file type check. In the scopes of a tree to be written back it throws on what a
// write would lose: media data below the top level, a loaded box below it that reaches past its
// container (other reads cut it there), a top-level box but media data that runs to the end of the
// file or past it, and bytes at the end of the file that no box holds.
std::unique_ptr<Mp4Box> readMp4File_E(IoStream *stream, Mp4ReadScope scope = Mp4ReadScope::Whole);
