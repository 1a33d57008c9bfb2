#include "tagutil/streamio/Mp4TagWriter.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/Mp4Box.h"
#include "tagutil/streamio/Mp4TagEncoding.h"
#include "tagutil/streamio/StreamPartName.h"
#include "tagutil/streamio/UnloadedRange.h"

#include <QByteArray>
#include <QIODevice>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// The body of the "hdlr" box of a created "meta" box: a metadata handler of type "mdir" by "appl".
QByteArray mp4TagWriterHandlerBody()
{
    return QByteArray(8, '\0') + QByteArrayLiteral("mdirappl") + QByteArray(10, '\0');
}

Mp4Box *mp4TagWriterFirst(const Mp4Box *root, const QString &path)
{
    const QList<Mp4Box *> boxes = findMp4Boxes(root, path);
    return boxes.isEmpty() ? nullptr : boxes.first();
}

// Creates the last box of path below parent (the root for a top-level box); created grows by the
// bytes the new boxes take.
Mp4Box *mp4TagWriterCreateBox_E(const IoStream *stream, Mp4Box *root, Mp4Box *parent, const QString &path,
                                qint64 &created)
{
    if (path.size() < 4)
        throw Exception(0x69531a0b_msg, {stream->identifier(), path});
    if (!findMp4Boxes(root, path).isEmpty())
        throw Exception(0xa8d5a718_msg, {stream->identifier(), path});
    const QString type = path.right(4);
    Mp4Box *box = nullptr;
    if (type == QLatin1String("meta")) {
        box = new Mp4Box(type, QByteArray(4, '\0'));
        parent->appendChild(box);
        box->appendChild(new Mp4Box(QStringLiteral("hdlr"), mp4TagWriterHandlerBody()));
        created += 8 + 4 + 8 + mp4TagWriterHandlerBody().size();
    } else {
        box = new Mp4Box(type, QByteArray());
        parent->appendChild(box);
        created += 8;
    }
    return box;
}

// The boxes below a top-level box that are left in the stream ("free" and "skip" boxes the writer
// keeps), depth first, each with its parent.
void mp4TagWriterNestedUnloaded(Mp4Box *box, QList<QPair<Mp4Box *, Mp4Box *>> &result)
{
    for (Mp4Box *child : qAsConst(box->children)) {
        if (!child->loaded)
            result.append(qMakePair(box, child));
        else
            mp4TagWriterNestedUnloaded(child, result);
    }
}

// Whether every read leaves the box in the stream (media data and free space), not only the read
// for writing (a sample table).
bool mp4TagWriterIsNeverRead(const Mp4Box *box)
{
    return box->type == QLatin1String("free") || box->type == QLatin1String("skip")
           || box->type == QLatin1String("mdat");
}

// Throws on a box below the top level that every read leaves in the stream and whose size field
// claims more than its parent holds (cut when it was read, or 0, "to the end of the file"): its
// header stays as it is and would swallow the boxes written behind it. Any other such box (a
// sample table) is read, so that it is written with its true size.
void mp4TagWriterCheckNestedClaims_E(IoStream *stream, Mp4Box *box)
{
    for (Mp4Box *child : qAsConst(box->children)) {
        if (child->loaded) {
            mp4TagWriterCheckNestedClaims_E(stream, child);
            continue;
        }
        if (child->streamOffset < 0 || (child->headerSize != 8 && child->headerSize != 16))
            continue;
        stream->seek_E(child->streamOffset);
        const QByteArray header = stream->read_E(child->headerSize);
        const qint64 stored = child->headerSize == 8 ? qint64(qFromBigEndian<quint32>(header.constData()))
                                                     : qFromBigEndian<qint64>(header.constData() + 8);
        if (stored == child->size)
            continue;
        if (mp4TagWriterIsNeverRead(child))
            throw Exception(0x3b9e61d4_msg, {stream->identifier(), StreamPartName::printableId(child->type), QString::number(stored),
                                             QString::number(child->streamOffset)});
        child->reLoadDataFromStream_E(stream);
    }
}

bool mp4TagWriterHolds(const Mp4Box *box, const Mp4Box *descendant)
{
    return std::any_of(box->children.cbegin(), box->children.cend(), [descendant](const Mp4Box *child) {
        return child == descendant || mp4TagWriterHolds(child, descendant);
    });
}

void mp4TagWriterLayOut(Mp4Box *root, qint64 start)
{
    qint64 offset = start;
    for (Mp4Box *box : qAsConst(root->children))
        box->prepareToWrite(offset);
}

} // namespace

Mp4TagWriter::Padding Mp4TagWriter::padding(qint64 oldSpace, qint64 newSpace, bool tagBeforeMediaData,
                                             int maximumPaddingSize, int preferredPaddingSize)
{
    const qint64 used = tagBeforeMediaData ? newSpace : 0;
    const qint64 leftover = oldSpace - used;
    Padding result;
    result.size = leftover == 0 || (leftover >= 8 && leftover <= maximumPaddingSize) ? leftover
                                                                                      : qint64(preferredPaddingSize);
    result.mediaDataShift = used + result.size - oldSpace;
    return result;
}

QByteArray Mp4TagWriter::movedChunkOffsets_E(const IoStream *stream, const QString &type, const QByteArray &data,
                                             bool is64, const QVector<MediaDataMove> &moves)
{
    const int width = is64 ? 8 : 4;
    if (data.size() < 8)
        throw Exception(0x41f3b493_msg, {stream->identifier(), StreamPartName::printableId(type)});
    const quint32 count = qFromBigEndian<quint32>(data.constData() + 4);
    const qint64 end = qint64(count) * width + 8;
    if (data.size() < end)
        throw Exception(0x41f3b493_msg, {stream->identifier(), StreamPartName::printableId(type)});

    QByteArray result = data;
    char *entry = result.data() + 8;
    for (quint32 i = 0; i < count; ++i, entry += width) {
        const quint64 stored = is64 ? qFromBigEndian<quint64>(entry) : qFromBigEndian<quint32>(entry);
        for (const MediaDataMove &move : moves) {
            // Compared unsigned: an offset beyond 2^63 belongs to no box.
            if (stored < quint64(move.offset) || stored >= quint64(move.offset + move.size))
                continue;
            const qint64 moved = qint64(stored) - move.bodyOffset + move.newBodyOffset;
            if (moved < 0 || (!is64 && moved > 0xFFFFFFFFLL))
                throw Exception(0x2447156d_msg, {stream->identifier(), StreamPartName::printableId(type), QString::number(moved)});
            if (is64)
                qToBigEndian<quint64>(quint64(moved), entry);
            else
                qToBigEndian<quint32>(quint32(moved), entry);
            break;
        }
    }
    return result;
}

void Mp4TagWriter::updateMp4ChunkOffsets_E(const IoStream *stream, const QList<Mp4Box *> &tables,
                                           const QVector<MediaDataMove> &moves, bool is64)
{
    for (Mp4Box *table : tables)
        table->setData(movedChunkOffsets_E(stream, table->type, table->data, is64, moves));
}

void Mp4TagWriter::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options)
{
    if (!types.isEmpty() && !types.contains(AudioTagType::Mp4))
        return;
    if (!options)
        options = &AudioTaggingOptions::defaultOptions();

    const qint64 start = stream->device()->pos();
    const std::unique_ptr<Mp4Box> tree = readMp4File_E(stream, Mp4ReadScope::TagWriting);
    Mp4Box *root = tree.get();

    // The boxes that the new tag and padding replace.
    QList<Mp4Box *> removed;
    static const QStringList removedPaths{QStringLiteral("free"),
                                          QStringLiteral("moov.free"),
                                          QStringLiteral("moov.udta.free"),
                                          QStringLiteral("moov.udta.meta.free"),
                                          QStringLiteral("moov.udta.meta.ilst"),
                                          QStringLiteral("moov.udta.meta.ID32"),
                                          QStringLiteral("moov.udta.meta.id32")};
    for (const QString &path : removedPaths)
        removed += findMp4Boxes(root, path);
    const Mp4Box *mediaData = mp4TagWriterFirst(root, QStringLiteral("mdat"));
    qint64 oldSpace = 0;
    if (mediaData) {
        for (const Mp4Box *box : qAsConst(removed)) {
            if (box->streamOffset < mediaData->streamOffset)
                oldSpace += box->size;
        }
    }
    // Fragments keep absolute offsets into the file that no table here knows.
    const bool fragmented = mp4TagWriterFirst(root, QStringLiteral("moof")) || mp4TagWriterFirst(root, QStringLiteral("mfra"))
                            || mp4TagWriterFirst(root, QStringLiteral("moov.mvex"));
    const Mp4Box *oldMoov = mp4TagWriterFirst(root, QStringLiteral("moov"));
    const qint64 oldMoovOffset = oldMoov ? oldMoov->streamOffset : -1;
    removeMp4Boxes(root, removed);
    for (Mp4Box *top : qAsConst(root->children))
        mp4TagWriterCheckNestedClaims_E(stream, top);

    Mp4Box *ilst = nullptr;
    qint64 created = 0;
    if (tag) {
        Mp4Box *parent = root;
        static const QStringList metaPaths{QStringLiteral("moov"), QStringLiteral("moov.udta"),
                                           QStringLiteral("moov.udta.meta")};
        for (const QString &path : metaPaths) {
            Mp4Box *box = mp4TagWriterFirst(root, path);
            // A "meta" box cut shorter than its version and flags was kept as raw bytes: an item
            // list put behind them would be written out of step with its box.
            if (box && box->type == QLatin1String("meta") && box->children.isEmpty() && !box->data.isEmpty()
                && box->data.size() != 4)
                throw Exception(0x69531a0b_msg, {stream->identifier(), path});
            parent = box ? box : mp4TagWriterCreateBox_E(stream, root, parent, path, created);
        }
        ilst = mp4TagWriterCreateBox_E(stream, root, parent, QStringLiteral("moov.udta.meta.ilst"), created);
        const QMap<TagItemType, QList<TagItem *>> groups = tag->tagItemGroups();
        for (auto group = groups.cbegin(); group != groups.cend(); ++group)
            Mp4TagEncoding::createMp4TagBoxes_E(ilst, tag, options, group.key(), group.value());
        // A provisional layout gives the new item list its size.
        qint64 offset = 0;
        ilst->prepareToWrite(offset);
    }

    if (mediaData) {
        // The side of the media data is that of the top-level box holding the item list: a
        // "moov" before it may grow past its old offset and still comes first.
        const Mp4Box *top = nullptr;
        for (const Mp4Box *box : qAsConst(root->children)) {
            if (ilst && (box == ilst || mp4TagWriterHolds(box, ilst)))
                top = box;
        }
        const bool tagBefore = top && top->streamOffset >= 0 && top->streamOffset < mediaData->streamOffset;
        const qint64 newSpace = tagBefore ? ilst->size + created - 8 : 0;
        const Padding padding = Mp4TagWriter::padding(oldSpace, newSpace, tagBefore,
                                                      options->mp4.maximumPaddingSize,
                                                      options->mp4.preferredPaddingSize);
        if (padding.size != 0) {
            std::unique_ptr<Mp4Box> free = Mp4Box::createFreeBox_E(padding.size);
            if (tagBefore) {
                Mp4Box *meta = mp4TagWriterFirst(root, QStringLiteral("moov.udta.meta"));
                if (!meta)
                    throw Exception(0x525e794b_msg, {stream->identifier()});
                meta->appendChild(std::move(free));
            } else {
                root->insertChild(root->children.indexOf(const_cast<Mp4Box *>(mediaData)), free.release());
            }
        }
    }

    // The top-level boxes left in the stream move in place; the chunk offsets into moving media
    // data follow their box. A box below the top level that was left in the stream and does not
    // stay where it is is read (one that every read leaves there, free space, is written anew,
    // zero-filled, in its old size), and so are the chunk offset tables once the media data moves;
    // a box read may take another size (a 16-byte header becomes an 8-byte one), and the layout
    // is made again until nothing more needs reading.
    const QList<Mp4Box *> offsetTables32 = findMp4Boxes(root, QStringLiteral("moov.trak.mdia.minf.stbl.stco"));
    const QList<Mp4Box *> offsetTables64 = findMp4Boxes(root, QStringLiteral("moov.trak.mdia.minf.stbl.co64"));
    QVector<UnloadedRange> ranges;
    QVector<MediaDataMove> moves;
    for (bool laidOut = false; !laidOut;) {
        mp4TagWriterLayOut(root, start);
        ranges.clear();
        moves.clear();
        qint64 firstChange = -1; // the first byte the in-place moves change
        for (const Mp4Box *box : qAsConst(root->children)) {
            if (box->loaded)
                continue;
            ranges.append({box->streamOffset, box->size, box->writeOffset});
            if (box->writeOffset == box->streamOffset)
                continue;
            if (firstChange < 0)
                firstChange = qMin(box->streamOffset, box->writeOffset);
            if (box->type == QLatin1String("mdat"))
                moves.append({box->streamOffset, box->size, box->streamOffset + box->headerSize,
                              box->writeOffset + box->headerSize});
        }
        laidOut = true;
        if (!moves.isEmpty()) {
            for (Mp4Box *table : offsetTables32 + offsetTables64) {
                if (!table->loaded) {
                    table->reLoadDataFromStream_E(stream);
                    laidOut = false;
                }
            }
        }
        QList<QPair<Mp4Box *, Mp4Box *>> nested;
        for (Mp4Box *box : qAsConst(root->children)) {
            if (box->loaded)
                mp4TagWriterNestedUnloaded(box, nested);
        }
        for (const auto &[parent, box] : qAsConst(nested)) {
            const bool kept = box->writeOffset == box->streamOffset
                              && (firstChange < 0 || box->streamOffset + box->size <= firstChange);
            if (kept)
                continue;
            laidOut = false;
            if (!mp4TagWriterIsNeverRead(box)) {
                box->reLoadDataFromStream_E(stream);
                continue;
            }
            const qint64 body = box->size - 8;
            if (body < 0 || body >= 0x80000000LL)
                throw Exception(0xb4642359_msg, {stream->identifier(), QString::number(box->size),
                                                 QString::number(box->streamOffset)});
            const int index = parent->children.indexOf(box);
            auto *zeroed = new Mp4Box(box->type, QByteArray(int(body), '\0'));
            parent->removeChild(index);
            parent->insertChild(index, zeroed);
        }
    }

    // In a fragmented file no byte after "moov" may move: only reusing the space before it works.
    if (fragmented) {
        for (const Mp4Box *box : qAsConst(root->children)) {
            if (box->streamOffset > oldMoovOffset && box->streamOffset >= 0 && box->writeOffset != box->streamOffset)
                throw Exception(0x763884cd_msg, {stream->identifier()});
        }
    }
    if (!moves.isEmpty()) {
        updateMp4ChunkOffsets_E(stream, offsetTables32, moves, false);
        updateMp4ChunkOffsets_E(stream, offsetTables64, moves, true);
    }

    // A box left in the stream whose size field does not state its size (0, "to the end of the
    // file", or more than the file holds, cut when it was read) needs its size once other boxes
    // follow it: else a reader would take them for its bytes.
    QList<const Mp4Box *> sized;
    for (int i = 0; i + 1 < root->children.size(); ++i) {
        const Mp4Box *box = root->children.at(i);
        if (box->loaded || (box->headerSize != 8 && box->headerSize != 16))
            continue;
        stream->seek_E(box->streamOffset);
        const QByteArray header = stream->read_E(box->headerSize);
        const qint64 stored = box->headerSize == 8 ? qint64(qFromBigEndian<quint32>(header.constData()))
                                                   : qFromBigEndian<qint64>(header.constData() + 8);
        if (stored == box->size)
            continue;
        if (box->headerSize == 8 && box->size > 0xFFFFFFFFLL)
            throw Exception(0xb4642359_msg, {stream->identifier(), QString::number(box->size),
                                             QString::number(box->streamOffset)});
        sized.append(box);
    }

    moveUnloadedRangesInPlace_E(*stream, ranges);
    stream->seek_E(start);
    for (const Mp4Box *box : qAsConst(root->children))
        box->writeToStream_E(stream);
    const qint64 end = stream->device()->pos();
    for (const Mp4Box *box : qAsConst(sized)) {
        QByteArray size(box->headerSize == 8 ? 4 : 8, '\0');
        if (box->headerSize == 8)
            qToBigEndian<quint32>(quint32(box->size), size.data());
        else
            qToBigEndian<qint64>(box->size, size.data());
        stream->seek_E(box->writeOffset + (box->headerSize == 8 ? 0 : 8));
        stream->write_E(size);
    }
    stream->resize_E(end);
}
