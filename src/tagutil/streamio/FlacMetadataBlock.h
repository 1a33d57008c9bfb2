#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

class IoStream;
class FlacMetadataBlock;

// The metadata blocks of a native FLAC stream in stream order; the list owns its records.
using FlacMetadataBlockList = std::vector<std::unique_ptr<FlacMetadataBlock>>;

// One metadata block of a FLAC stream, with the helpers that read the block list behind the
// "fLaC" marker and encode it again. Bodies are kept byte for byte: blocks the tag writer does not
// own go back into the file unchanged.
class FlacMetadataBlock
{
public:
    enum Type {
        StreamInfo = 0,
        Padding = 1,
        Application = 2,
        SeekTable = 3,
        VorbisComment = 4,
        CueSheet = 5,
        Picture = 6,
    };

    // The largest body a 24-bit length field can describe.
    static constexpr int maxBodySize = 16777215;
    static constexpr int headerSize = 4;
    // The most blocks, and the most body bytes in all of them, that a block list may hold: the
    // list is held in memory whole, and a stream of empty block headers would otherwise take many
    // times its size. Reading refuses more, and so does encoding, so that nothing is written that
    // would not read again.
    static constexpr int maxBlockCount = 4096;
    static constexpr qint64 maxTotalBodySize = 268435456;

    FlacMetadataBlock(int type, const QByteArray &body, qint64 offset = -1);

    qint64 offset = -1; // stream offset of the header; -1 for a block made by the writer
    int type = 0;       // 0-127, without the last-block flag
    QByteArray body;    // without the 4-byte header
    // Bytes that follow body in the block, kept apart so that a cover's image bytes are not copied
    // into it: the image bytes of a picture block, both made by the writer and read (a large
    // picture is read into body up to its image bytes and the image bytes into tail).
    QByteArray tail;

    // The length of the block without its header: body and tail.
    int size() const { return body.size() + tail.size(); }

    // What the reader of a block list takes of the padding blocks' bytes.
    enum class PaddingBodies {
        Read,
        // Zeros of the padding's length, without reading it, for readers that drop padding or only
        // count its size. Padding longer than maxUnreadPaddingSize is read.
        SizeOnly,
        // The STREAMINFO body alone, for readers of the audio properties: every other block is
        // skipped and comes with an empty body (a cover of megabytes is not read for them).
        StreamInfoOnly,
    };
    static constexpr int maxUnreadPaddingSize = 65536;

    // Reads 4 bytes at the position and refuses anything but "fLaC".
    static void checkFlacHeader_E(IoStream *stream);
    // The blocks from the position up to the one with the last-block flag; the stream ends after
    // its body. A length past the end of the stream is cut to the bytes that remain.
    static FlacMetadataBlockList readFlacMetadataBlocks_E(IoStream *stream,
                                                          PaddingBodies padding = PaddingBodies::Read);
    // One encoded block (header and body) per record, the last-block flag on the last one.
    static QList<QByteArray> writeFlacMetadataBlocks_E(IoStream *stream, const FlacMetadataBlockList &blocks);
    // The same blocks joined, as they lie in the stream.
    static QByteArray encodeFlacMetadataBlocks_E(IoStream *stream, const FlacMetadataBlockList &blocks);
    // Puts the bytes of encodeFlacMetadataBlocks_E at the position, without joining them first:
    // large bodies (covers, padding) go out from where they lie. Only the runs that differ from
    // what the stream holds are written, and a block read from this stream (offset set) that goes
    // back to its own offset is not looked at: a save of one changed title writes a few bytes,
    // not the whole list. Refuses what encoding refuses before it writes anything.
    static void writeFlacMetadataBlocksTo_E(IoStream *stream, const FlacMetadataBlockList &blocks);
    // The sum of size() + 4 over the list.
    static int totalSize(const FlacMetadataBlockList &blocks);
    // The size of the padding block (its header included) that follows blocks of newTotal bytes in
    // the space oldTotal bytes took: 0 when they fill it exactly, the leftover when it lies between
    // 4 and maximumPaddingSize (the audio stays), else preferredPaddingSize. Sizes 1-3 and
    // negative ones are refused.
    static int paddingSize_E(IoStream *stream, int oldTotal, int newTotal, int preferredPaddingSize,
                             int maximumPaddingSize);
    // Appends the padding block of paddingSize_E for the list as it stands, if any.
    static void appendPadding_E(IoStream *stream, FlacMetadataBlockList &blocks, int oldTotal,
                                int preferredPaddingSize, int maximumPaddingSize);
};
