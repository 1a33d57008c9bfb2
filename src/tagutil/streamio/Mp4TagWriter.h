#pragma once

#include <QList>
#include <QVector>
#include <QtGlobal>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class Mp4Box;
class QByteArray;
class QString;
enum class AudioTagType : int;

// Writes and removes the MP4 metadata of a file in place. The box tree is read but for the media
// data, the sample tables and the old item list, the old item list, ID3v2 boxes and padding below
// "moov.udta.meta" (and the top-level "free" boxes) are dropped, a new item list is built from the
// tag and the tree is laid out again from its start. A "free" box keeps the media data where it was
// whenever the old space allows; otherwise the media data moves inside the file itself, chunk by
// chunk, and the chunk offset tables (read only then) follow it. A sample table is read only where
// it moves: a title saved into a long recording reads a few blocks, not its megabytes of tables.
//
// Every check runs before the first byte changes: a failure leaves the file as it was, except a
// failure of the stream itself while the file is rewritten.
class Mp4TagWriter
{
public:
    Mp4TagWriter() = delete;

    // One media data box that moves: its old place (offset and size, header included) and where
    // its first body byte was and will be.
    struct MediaDataMove
    {
        qint64 offset = 0;
        qint64 size = 0;
        qint64 bodyOffset = 0;
        qint64 newBodyOffset = 0;
    };

    // The padding before or around the media data: size is the "free" box to make (0 for none),
    // mediaDataShift how far the media data then moves when nothing else changes.
    struct Padding
    {
        qint64 size = 0;
        qint64 mediaDataShift = 0;
    };

    // A null tag removes the MP4 metadata. Does nothing when types names other tag types only.
    static void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                            const AudioTaggingOptions *options);

    // oldSpace: the bytes before the media data that the dropped boxes took; newSpace: the bytes
    // that the new boxes take there (counted only when the tag lies before the media data). The
    // leftover is kept as padding when it is 0 or 8 to maximumPaddingSize bytes (a box needs 8);
    // otherwise the padding is preferredPaddingSize and the media data moves.
    static Padding padding(qint64 oldSpace, qint64 newSpace, bool tagBeforeMediaData, int maximumPaddingSize,
                           int preferredPaddingSize);

    // The body of a "stco" (is64 false) or "co64" table with every chunk offset moved by the
    // media data box whose old range holds it; each offset moves once. Throws when the table is
    // shorter than its entry count says or a moved offset does not fit the table. stream and type
    // serve the messages.
    static QByteArray movedChunkOffsets_E(const IoStream *stream, const QString &type, const QByteArray &data,
                                          bool is64, const QVector<MediaDataMove> &moves);
    // The same over the data of each table box, changed in memory only.
    static void updateMp4ChunkOffsets_E(const IoStream *stream, const QList<Mp4Box *> &tables,
                                        const QVector<MediaDataMove> &moves, bool is64);
};
