// Writing MP4 metadata in place: the padding rule, the chunk offsets that follow moving media data,
// the layouts of hand-built files around the media data, and real files made by ffmpeg and mutagen
// that still decode to the same audio and read back in mutagen after each save; a title save that
// fits in place leaves the chunk offset tables unread.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "support/AudioFileLoading.h"
#include "support/FaultyStream.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagItemValues.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/streamio/Mp4TagWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

Q_DECLARE_METATYPE(QVector<Mp4TagWriter::MediaDataMove>)

namespace Mp4TagWritingTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;

namespace {

Mp4TagWriter::MediaDataMove move(qint64 offset, qint64 size, int headerSize, qint64 newOffset)
{
    Mp4TagWriter::MediaDataMove result;
    result.offset = offset;
    result.size = size;
    result.bodyOffset = offset + headerSize;
    result.newBodyOffset = newOffset + headerSize;
    return result;
}

// The body of a chunk offset table: version and flags, the count and the entries.
QByteArray chunkOffsetTable(const QList<quint64> &offsets, bool is64, int count = -1)
{
    QByteArray body(8, '\0');
    qToBigEndian<quint32>(quint32(count < 0 ? offsets.size() : count), body.data() + 4);
    for (quint64 offset : offsets) {
        QByteArray entry(is64 ? 8 : 4, '\0');
        if (is64)
            qToBigEndian<quint64>(offset, entry.data());
        else
            qToBigEndian<quint32>(quint32(offset), entry.data());
        body += entry;
    }
    return body;
}

// Hand-built MP4 files. A top-level layout is a list such as "ftyp moov mdat:200 free:16 mdat:100"
// (sizes are whole boxes, mdat sizes their bodies); the "meta" layout lists the children of
// moov.udta.meta after its "hdlr" ("ilst:1000 free:2000"), "-" for a "moov" without "udta". Every
// "moov" holds one track whose "stco" points before the first media data, at the start and into
// each media data body, and behind the end of the file.
QByteArray mp4Box(const QByteArray &type, const QByteArray &body)
{
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() + 8), header.data());
    return header + type + body;
}

// An item list of exactly size bytes: one lyrics item.
QByteArray mp4ItemList(int size)
{
    const QByteArray data = mp4Box("data", QByteArray::fromHex("0000000100000000") + QByteArray(size - 32, 'o'));
    return mp4Box("ilst", mp4Box("\xa9lyr", data));
}

QByteArray mp4Meta(const QString &layout)
{
    QByteArray body(4, '\0');
    body += mp4Box("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0'));
    for (const QString &entry : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString type = entry.section(QLatin1Char(':'), 0, 0);
        const int size = entry.section(QLatin1Char(':'), 1, 1).toInt();
        if (type == QLatin1String("ilst"))
            body += mp4ItemList(size);
        else
            body += mp4Box(type.toLatin1(), QByteArray(size - 8, type == QLatin1String("free") ? '\0' : 's'));
    }
    return mp4Box("meta", body);
}

QByteArray mp4Moov(const QString &meta, const QList<quint64> &chunkOffsets)
{
    const QByteArray stbl = mp4Box("stbl", mp4Box("stco", chunkOffsetTable(chunkOffsets, false)));
    const QByteArray trak = mp4Box("trak", mp4Box("mdia", mp4Box("minf", stbl)));
    return mp4Box("moov", trak + (meta == QLatin1String("-") ? QByteArray() : mp4Box("udta", mp4Meta(meta))));
}

// The media data bodies count up from a different byte each, so that a moved body shows.
QByteArray mp4MediaBody(int index, int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char(index * 64 + i);
    return body;
}

QByteArray mp4File(const QString &top, const QString &meta)
{
    QList<quint64> offsets;
    for (int pass = 0; pass < 2; ++pass) {
        QByteArray file;
        QList<quint64> found{0};
        int media = 0;
        for (const QString &entry : top.split(QLatin1Char(' '))) {
            const QString type = entry.section(QLatin1Char(':'), 0, 0);
            const int size = entry.section(QLatin1Char(':'), 1, 1).toInt();
            if (type == QLatin1String("ftyp")) {
                file += mp4Box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16));
            } else if (type == QLatin1String("moov")) {
                file += mp4Moov(meta, offsets.isEmpty() ? QList<quint64>(QVector<quint64>(2 + 2 * top.count(QLatin1String("mdat")), 0).toList())
                                                        : offsets);
            } else if (type == QLatin1String("mdat")) {
                found << quint64(file.size() + 8) << quint64(file.size() + 13);
                file += mp4Box("mdat", mp4MediaBody(media++, size));
            } else {
                file += mp4Box(type.toLatin1(), QByteArray(size - 8, type == QLatin1String("free") ? '\0' : 's'));
            }
        }
        found << quint64(file.size() + 100);
        if (pass == 1)
            return file;
        offsets = found;
    }
    return QByteArray();
}

struct Mp4Seen
{
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray body;
};

// The boxes of one level of bytes, read plainly (32-bit sizes only, as the files above have).
QList<Mp4Seen> mp4Level(const QByteArray &bytes, qint64 base)
{
    QList<Mp4Seen> result;
    for (int at = 0; at + 8 <= bytes.size();) {
        Mp4Seen box;
        box.size = qFromBigEndian<quint32>(bytes.constData() + at);
        box.type = bytes.mid(at + 4, 4);
        box.offset = base + at;
        box.body = bytes.mid(at + 8, int(box.size) - 8);
        if (box.size < 8)
            break;
        result << box;
        at += int(box.size);
    }
    return result;
}

// The boxes at a dotted path ("moov.udta.meta"), "meta" entered after its 4 bytes.
QList<Mp4Seen> mp4At(const QByteArray &file, const QByteArray &path)
{
    QList<Mp4Seen> level = mp4Level(file, 0);
    const QList<QByteArray> parts = path.split('.');
    for (int i = 0; i < parts.size(); ++i) {
        QList<Mp4Seen> matches;
        for (const Mp4Seen &box : qAsConst(level)) {
            if (box.type == parts.at(i))
                matches << box;
        }
        if (i + 1 == parts.size())
            return matches;
        level.clear();
        for (const Mp4Seen &box : qAsConst(matches)) {
            const int skip = box.type == "meta" ? 4 : 0;
            level += mp4Level(box.body.mid(skip), box.offset + 8 + skip);
        }
    }
    return level;
}

// "type:size" of each box; the sizes of "moov" and "ftyp" left out, since they only follow.
QString mp4Describe(const QList<Mp4Seen> &boxes)
{
    QStringList result;
    for (const Mp4Seen &box : boxes) {
        const QString type = QString::fromLatin1(box.type);
        result << (box.type == "moov" || box.type == "ftyp" ? type : type + QLatin1Char(':') + QString::number(box.size));
    }
    return result.join(QLatin1Char(' '));
}

QList<quint64> mp4ChunkOffsets(const QByteArray &file)
{
    QList<quint64> result;
    for (const Mp4Seen &table : mp4At(file, "moov.trak.mdia.minf.stbl.stco")) {
        const quint32 count = qFromBigEndian<quint32>(table.body.constData() + 4);
        for (quint32 i = 0; i < count; ++i)
            result << qFromBigEndian<quint32>(table.body.constData() + 8 + 4 * i);
    }
    return result;
}

// Writes a tag of one lyrics item that makes an item list of ilstSize bytes; -1 deletes the tag.
void mp4WriteLyrics_E(IoStream *stream, int ilstSize)
{
    stream->seek_E(0);
    if (ilstSize < 0) {
        Mp4StreamIo::instance()->deleteTags_E(stream, {AudioTagType::Mp4}, nullptr);
        return;
    }
    AudioTag tag;
    tag.appendTagItem(new LyricsTagItem(QString(ilstSize - 32, QLatin1Char('o')), QString(), QLocale::English));
    Mp4TagWriter::writeTags_E(stream, &tag, {AudioTagType::Mp4}, nullptr);
}

} // namespace

class TestMp4TagWriting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    void paddingRule_data();
    void paddingRule();
    void chunkOffsetsFollowTheirMediaData_data();
    void chunkOffsetsFollowTheirMediaData();
    void chunkOffsetTablesThatCannotBeUpdated_data();
    void chunkOffsetTablesThatCannotBeUpdated();
    void layoutAroundTheMediaData_data();
    void layoutAroundTheMediaData();
    void sampleTablesMovingWithTheirTrack_data();
    void sampleTablesMovingWithTheirTrack();
    void failedChecksLeaveTheFileAlone_data();
    void failedChecksLeaveTheFileAlone();
    void realFiles_data();
    void realFiles();
    void fragmentedFileWithoutPadding();
    void savedThroughAudioFile();
    void mediaDataToTheEndOfTheFile_data();
    void mediaDataToTheEndOfTheFile();
    void unchangedSaveKeepsEveryValue_data();
    void unchangedSaveKeepsEveryValue();
    void streamFailingHalfway_data();
    void streamFailingHalfway();
    void titleSaveReadsNoChunkOffsets_data();
    void titleSaveReadsNoChunkOffsets();
};

void TestMp4TagWriting::paddingRule_data()
{
    QTest::addColumn<qint64>("oldSpace");
    QTest::addColumn<qint64>("newSpace");
    QTest::addColumn<bool>("tagBefore");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<qint64>("shift");
    // An item list of 1000 bytes and a "free" box of 2000 bytes before the media data.
    QTest::newRow("fits, leftover kept") << qint64(3000) << qint64(1500) << true << 8192 << 2048 << qint64(1500)
                                         << qint64(0);
    QTest::newRow("too large, media data moves")
        << qint64(3000) << qint64(3500) << true << 8192 << 2048 << qint64(2048) << qint64(2548);
    QTest::newRow("exact fit") << qint64(3000) << qint64(3000) << true << 8192 << 2048 << qint64(0) << qint64(0);
    QTest::newRow("leftover of 4 cannot be a box")
        << qint64(3000) << qint64(2996) << true << 8192 << 2048 << qint64(2048) << qint64(2044);
    QTest::newRow("leftover of 8 is the smallest box")
        << qint64(3000) << qint64(2992) << true << 8192 << 2048 << qint64(8) << qint64(0);
    QTest::newRow("leftover at the maximum") << qint64(10000) << qint64(1808) << true << 8192 << 2048
                                             << qint64(8192) << qint64(0);
    QTest::newRow("leftover above the maximum shrinks the file")
        << qint64(10000) << qint64(1807) << true << 8192 << 2048 << qint64(2048) << qint64(-6145);
    QTest::newRow("no preferred padding") << qint64(100) << qint64(200) << true << 8192 << 0 << qint64(0)
                                          << qint64(100);
    // With the tag after the media data, or no tag, only the old space before it counts.
    QTest::newRow("tag after the media data, old space reused")
        << qint64(3000) << qint64(5000) << false << 8192 << 2048 << qint64(3000) << qint64(0);
    QTest::newRow("tag after the media data, nothing before it")
        << qint64(0) << qint64(5000) << false << 8192 << 2048 << qint64(0) << qint64(0);
    QTest::newRow("tag after the media data, old space too large")
        << qint64(9000) << qint64(100) << false << 8192 << 2048 << qint64(2048) << qint64(-6952);
    QTest::newRow("tag after the media data, old space of 4")
        << qint64(4) << qint64(100) << false << 8192 << 2048 << qint64(2048) << qint64(2044);
}

void TestMp4TagWriting::paddingRule()
{
    QFETCH(qint64, oldSpace);
    QFETCH(qint64, newSpace);
    QFETCH(bool, tagBefore);
    QFETCH(int, maximum);
    QFETCH(int, preferred);
    QFETCH(qint64, padding);
    QFETCH(qint64, shift);
    const Mp4TagWriter::Padding result = Mp4TagWriter::padding(oldSpace, newSpace, tagBefore, maximum, preferred);
    QCOMPARE(result.size, padding);
    QCOMPARE(result.mediaDataShift, shift);
}

void TestMp4TagWriting::chunkOffsetsFollowTheirMediaData_data()
{
    QTest::addColumn<bool>("is64");
    QTest::addColumn<QVector<Mp4TagWriter::MediaDataMove>>("moves");
    QTest::addColumn<QList<quint64>>("offsets");
    QTest::addColumn<QList<quint64>>("expected");
    // One "mdat" box at 1000, 500 bytes with an 8-byte header, moving to 3548.
    const QVector<Mp4TagWriter::MediaDataMove> one{move(1000, 500, 8, 3548)};
    const QList<quint64> around{999, 1000, 1008, 1499, 1500};
    QTest::newRow("stco, before, inside and after") << false << one << around
                                                    << QList<quint64>{999, 3548, 3556, 4047, 1500};
    QTest::newRow("co64, before, inside and after") << true << one << around
                                                    << QList<quint64>{999, 3548, 3556, 4047, 1500};
    QTest::newRow("towards the start") << false << QVector<Mp4TagWriter::MediaDataMove>{move(1000, 500, 8, 100)}
                                       << QList<quint64>{1008, 1200} << QList<quint64>{108, 300};
    // A 16-byte header that stays as it is: the body moves by the box's own shift.
    QTest::newRow("16-byte header") << false << QVector<Mp4TagWriter::MediaDataMove>{move(1000, 500, 16, 1100)}
                                    << QList<quint64>{1016} << QList<quint64>{1116};
    // Two boxes moving by different amounts: each offset moves once, by the box that held it,
    // although the first box's new range covers offsets of the second.
    QTest::newRow("two moving boxes")
        << false << QVector<Mp4TagWriter::MediaDataMove>{move(1000, 100, 8, 1150), move(1100, 100, 8, 1300)}
        << QList<quint64>{1010, 1110, 1250} << QList<quint64>{1160, 1310, 1250};
    QTest::newRow("co64 beyond 32 bits") << true
                                         << QVector<Mp4TagWriter::MediaDataMove>{move(0x100000000LL, 0x1000, 8,
                                                                                      0x100000800LL)}
                                         << QList<quint64>{0x100000010ULL, 0x10ULL}
                                         << QList<quint64>{0x100000810ULL, 0x10ULL};
    QTest::newRow("empty table") << false << one << QList<quint64>{} << QList<quint64>{};
}

void TestMp4TagWriting::chunkOffsetsFollowTheirMediaData()
{
    QFETCH(bool, is64);
    QFETCH(QVector<Mp4TagWriter::MediaDataMove>, moves);
    QFETCH(QList<quint64>, offsets);
    QFETCH(QList<quint64>, expected);
    MemoryStream stream(QByteArray(), QIODevice::ReadOnly);
    const QByteArray moved = Mp4TagWriter::movedChunkOffsets_E(&stream, is64 ? "co64" : "stco",
                                                               chunkOffsetTable(offsets, is64), is64, moves);
    QCOMPARE(moved, chunkOffsetTable(expected, is64));
}

void TestMp4TagWriting::chunkOffsetTablesThatCannotBeUpdated_data()
{
    QTest::addColumn<bool>("is64");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QVector<Mp4TagWriter::MediaDataMove>>("moves");
    QTest::addColumn<quint32>("id");
    const QVector<Mp4TagWriter::MediaDataMove> forward{move(0xFFFFF000LL, 0x800, 8, 0xFFFFFFF0LL)};
    QTest::newRow("stco beyond 32 bits") << false << chunkOffsetTable({0xFFFFF010ULL}, false) << forward
                                         << quint32(0x2447156d);
    QTest::newRow("negative offset") << true << chunkOffsetTable({4}, true)
                                     << QVector<Mp4TagWriter::MediaDataMove>{move(0, 100, 8, -8)}
                                     << quint32(0x2447156d);
    QTest::newRow("fewer entries than counted") << false << chunkOffsetTable({1, 2}, false, 3) << forward
                                                << quint32(0x41f3b493);
    QTest::newRow("co64 with 32-bit entries") << true << chunkOffsetTable({1, 2}, false) << forward
                                              << quint32(0x41f3b493);
    QTest::newRow("no entry count") << false << QByteArray(6, '\0') << forward << quint32(0x41f3b493);
}

void TestMp4TagWriting::chunkOffsetTablesThatCannotBeUpdated()
{
    QFETCH(bool, is64);
    QFETCH(QByteArray, table);
    QFETCH(QVector<Mp4TagWriter::MediaDataMove>, moves);
    QFETCH(quint32, id);
    MemoryStream stream(QByteArray(), QIODevice::ReadOnly);
    QUAVERO_COMPARE_THROWN(Mp4TagWriter::movedChunkOffsets_E(&stream, QStringLiteral("stco"), table, is64, moves),
                           id);
}

void TestMp4TagWriting::layoutAroundTheMediaData_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<int>("ilstSize"); // -1: the tag is deleted
    QTest::addColumn<QString>("topAfter");
    QTest::addColumn<QString>("metaAfter");
    QTest::addColumn<QList<int>>("shifts"); // of each media data box
    QTest::addColumn<QByteArray>("nestedSkip"); // the body of moov.udta.meta.skip after the save
    const QString plain = QStringLiteral("ftyp moov mdat:200");
    QTest::newRow("fits into the old space")
        << plain << "ilst:1000 free:2000" << 1500 << "ftyp moov mdat:208" << "hdlr:33 ilst:1500 free:1500"
        << QList<int>{0} << QByteArray();
    QTest::newRow("grows past the old space")
        << plain << "ilst:1000 free:2000" << 3500 << "ftyp moov mdat:208" << "hdlr:33 ilst:3500 free:2048"
        << QList<int>{2548} << QByteArray();
    QTest::newRow("leftover of 4") << plain << "ilst:1000 free:2000" << 2996 << "ftyp moov mdat:208"
                                   << "hdlr:33 ilst:2996 free:2048" << QList<int>{2044} << QByteArray();
    // "udta", "meta" with its "hdlr" and "ilst" are made: 54 bytes besides the item list.
    QTest::newRow("no udta") << plain << "-" << 100 << "ftyp moov mdat:208" << "hdlr:34 ilst:100 free:2048"
                             << QList<int>{100 + 54 + 2048} << QByteArray();
    QTest::newRow("moov after mdat, free space before it reused")
        << "ftyp free:100 mdat:200 moov" << "ilst:1000" << 1500 << "ftyp free:100 mdat:208 moov"
        << "hdlr:33 ilst:1500" << QList<int>{0} << QByteArray();
    QTest::newRow("moov after mdat, nothing before it") << "ftyp mdat:200 moov" << "ilst:1000" << 500
                                                        << "ftyp mdat:208 moov" << "hdlr:33 ilst:500"
                                                        << QList<int>{0} << QByteArray();
    QTest::newRow("moov after mdat, more old space than the maximum")
        << "ftyp free:9000 mdat:200 moov" << "ilst:1000" << 1000 << "ftyp free:2048 mdat:208 moov"
        << "hdlr:33 ilst:1000" << QList<int>{-6952} << QByteArray();
    QTest::newRow("deleted, old space kept before mdat")
        << plain << "ilst:1000 free:2000" << -1 << "ftyp moov free:3000 mdat:208" << "hdlr:33" << QList<int>{0}
        << QByteArray();
    QTest::newRow("deleted, more old space than the maximum")
        << plain << "ilst:1000 free:9000" << -1 << "ftyp moov free:2048 mdat:208" << "hdlr:33"
        << QList<int>{-7952} << QByteArray();
    QTest::newRow("ID3v2 boxes go, other children stay")
        << plain << "xtra:20 ID32:50 ilst:1000 free:2000" << 1000 << "ftyp moov mdat:208"
        << "hdlr:33 xtra:20 ilst:1000 free:2050" << QList<int>{0} << QByteArray();
    QTest::newRow("top-level free boxes go") << "ftyp free:16 moov free:24 mdat:200 free:32" << "ilst:1000" << 1000
                                             << "ftyp moov mdat:208" << "hdlr:33 ilst:1000 free:40"
                                             << QList<int>{0} << QByteArray();
    QTest::newRow("two media data boxes moving apart")
        << "ftyp moov mdat:100 free:16 mdat:50" << "ilst:1000" << 1500 << "ftyp moov mdat:108 mdat:58"
        << "hdlr:33 ilst:1500 free:2048" << QList<int>{2548, 2532} << QByteArray();
    QTest::newRow("a top-level skip box moves with its bytes")
        << "ftyp moov skip:24 mdat:200" << "ilst:1000" << 1500 << "ftyp moov skip:24 mdat:208"
        << "hdlr:33 ilst:1500 free:2048" << QList<int>{2548} << QByteArray();
    QTest::newRow("a nested skip box that moves is zero-filled")
        << plain << "ilst:1000 skip:24" << 1500 << "ftyp moov mdat:208" << "hdlr:33 skip:24 ilst:1500 free:2048"
        << QList<int>{2548} << QByteArray(16, '\0');
    QTest::newRow("a nested skip box in place keeps its bytes")
        << plain << "skip:24 ilst:1000 free:2000" << 1500 << "ftyp moov mdat:208"
        << "hdlr:33 skip:24 ilst:1500 free:1500" << QList<int>{0} << QByteArray(16, 's');
    QTest::newRow("fragmented, within the padding")
        << "ftyp moov moof:16 mdat:200" << "ilst:1000 free:2000" << 1500 << "ftyp moov moof:16 mdat:208"
        << "hdlr:33 ilst:1500 free:1500" << QList<int>{0} << QByteArray();
}

void TestMp4TagWriting::layoutAroundTheMediaData()
{
    QFETCH(QString, top);
    QFETCH(QString, meta);
    QFETCH(int, ilstSize);
    QFETCH(QString, topAfter);
    QFETCH(QString, metaAfter);
    QFETCH(QList<int>, shifts);
    QFETCH(QByteArray, nestedSkip);

    const QByteArray before = mp4File(top, meta);
    MemoryStream stream(before);
    mp4WriteLyrics_E(&stream, ilstSize);
    const QByteArray after = stream.data_E();

    QCOMPARE(mp4Describe(mp4Level(after, 0)), topAfter);
    const QList<Mp4Seen> metas = mp4At(after, "moov.udta.meta");
    QCOMPARE(metas.size(), 1);
    QCOMPARE(mp4Describe(mp4Level(metas.first().body.mid(4), 0)), metaAfter);
    const QList<Mp4Seen> skips = mp4At(after, "moov.udta.meta.skip");
    QCOMPARE(skips.isEmpty() ? QByteArray() : skips.first().body, nestedSkip);
    const QList<Mp4Seen> topSkipsBefore = mp4At(before, "skip");
    const QList<Mp4Seen> topSkipsAfter = mp4At(after, "skip");
    QCOMPARE(topSkipsAfter.size(), topSkipsBefore.size());
    for (int i = 0; i < topSkipsBefore.size(); ++i)
        QCOMPARE(topSkipsAfter.at(i).body, topSkipsBefore.at(i).body);

    // The media data moved by the expected amounts, intact, and every chunk offset into it with it.
    const QList<Mp4Seen> oldMedia = mp4At(before, "mdat");
    const QList<Mp4Seen> newMedia = mp4At(after, "mdat");
    QCOMPARE(newMedia.size(), shifts.size());
    QList<quint64> expected = mp4ChunkOffsets(before);
    for (int i = 0; i < shifts.size(); ++i) {
        QCOMPARE(newMedia.at(i).offset - oldMedia.at(i).offset, qint64(shifts.at(i)));
        QCOMPARE(newMedia.at(i).body, oldMedia.at(i).body);
    }
    for (quint64 &offset : expected) {
        for (int i = 0; i < shifts.size(); ++i) {
            if (qint64(offset) >= oldMedia.at(i).offset && qint64(offset) < oldMedia.at(i).offset + oldMedia.at(i).size)
                offset += shifts.at(i);
        }
    }
    QCOMPARE(mp4ChunkOffsets(after), expected);

    // The file holds what was written, and the same save again changes nothing.
    QObject scope;
    stream.seek_E(0);
    const QList<AudioTag *> tags = Mp4StreamIo::instance()->readTags_E(&stream, {}, nullptr, &scope);
    if (ilstSize < 0) {
        QVERIFY(tags.isEmpty());
    } else {
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first()->tagString(TagItemType::Lyrics, 0), QString(ilstSize - 32, QLatin1Char('o')));
    }
    mp4WriteLyrics_E(&stream, ilstSize);
    QCOMPARE(stream.data_E(), after);
}

// The sample tables are read only where they must be written: behind a "udta" that comes first
// in "moov", they move with their track when the item list grows, whole and in their order, and
// the chunk offsets follow the media data; one whose size field claims more than its parent
// holds is written with its true size.
void TestMp4TagWriting::sampleTablesMovingWithTheirTrack_data()
{
    QTest::addColumn<int>("ilstSize");
    QTest::addColumn<bool>("cutTable");
    QTest::addColumn<int>("shift"); // of the track and of the media data
    QTest::newRow("grows: everything behind the tag moves") << 3500 << false << 2548;
    QTest::newRow("fits: nothing moves") << 1500 << false << 0;
    QTest::newRow("a table claiming more than its parent holds, refused") << 1500 << true << 0;
}

void TestMp4TagWriting::sampleTablesMovingWithTheirTrack()
{
    QFETCH(int, ilstSize);
    QFETCH(bool, cutTable);
    QFETCH(int, shift);

    QByteArray sizes(8 + 4 * 300, '\0');
    for (int i = 8; i < sizes.size(); ++i)
        sizes[i] = char(i * 7);
    const QByteArray ftyp = mp4Box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16));
    const auto build = [&](const QList<quint64> &offsets) {
        const QByteArray stbl = mp4Box("stbl", mp4Box("stsz", sizes) + mp4Box("stco", chunkOffsetTable(offsets, false))
                                                   + mp4Box("sbgp", QByteArray(20, 'g')));
        const QByteArray moov =
            mp4Box("moov", mp4Box("udta", mp4Meta(QStringLiteral("ilst:1000 free:2000")))
                               + mp4Box("trak", mp4Box("mdia", mp4Box("minf", stbl))));
        return ftyp + moov + mp4Box("mdat", mp4MediaBody(0, 200));
    };
    const qint64 mediaBody = build({0, 0}).size() - 200;
    QByteArray before = build({quint64(mediaBody), quint64(mediaBody + 100)});
    // The last table of "stbl" claims bytes of the boxes behind it: where the track ends is not
    // known, so the save is refused and the file stays as it was.
    if (cutTable)
        qToBigEndian<quint32>(5000, before.data() + before.indexOf("sbgp") - 4);
    MemoryStream stream(before);
    if (cutTable) {
        try {
            mp4WriteLyrics_E(&stream, ilstSize);
            QFAIL("the save was not refused");
        } catch (const Exception &exception) {
            QCOMPARE(QString::number(exception.id(), 16), QStringLiteral("4caf34e2"));
        }
        QCOMPARE(stream.data_E(), before);
        return;
    }
    mp4WriteLyrics_E(&stream, ilstSize);
    const QByteArray after = stream.data_E();

    QCOMPARE(mp4Describe(mp4Level(after, 0)), QStringLiteral("ftyp moov mdat:208"));
    QCOMPARE(mp4At(after, "moov.trak.mdia.minf.stbl.stsz").first().body, sizes);
    const QList<Mp4Seen> groups = mp4At(after, "moov.trak.mdia.minf.stbl.sbgp");
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().size, qint64(28));
    QCOMPARE(groups.first().body, QByteArray(20, 'g'));
    QCOMPARE(mp4At(after, "moov.trak").first().offset - mp4At(before, "moov.trak").first().offset, qint64(shift));
    QCOMPARE(mp4At(after, "mdat").first().body, mp4MediaBody(0, 200));
    QCOMPARE(mp4ChunkOffsets(after), (QList<quint64>{quint64(mediaBody + shift), quint64(mediaBody + 100 + shift)}));
    mp4WriteLyrics_E(&stream, ilstSize);
    QCOMPARE(stream.data_E(), after);
}

void TestMp4TagWriting::failedChecksLeaveTheFileAlone_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("ilstSize");
    QTest::addColumn<quint32>("id");
    QByteArray shortTable = mp4File(QStringLiteral("ftyp moov mdat:200"), QStringLiteral("ilst:1000"));
    qToBigEndian<quint32>(7, shortTable.data() + shortTable.indexOf("stco") + 8);
    QTest::newRow("chunk offset table shorter than its count") << shortTable << 1500 << quint32(0x41f3b493);
    QTest::newRow("fragmented, media data would move")
        << mp4File(QStringLiteral("ftyp moov moof:16 mdat:200"), QStringLiteral("ilst:1000")) << 1500
        << quint32(0x763884cd);
    QTest::newRow("fragment index after the media data, deleted")
        << mp4File(QStringLiteral("ftyp moov mdat:200 mfra:16"), QStringLiteral("ilst:1000 free:9000")) << -1
        << quint32(0x763884cd);
    QByteArray noBrand = mp4File(QStringLiteral("ftyp moov mdat:200"), QStringLiteral("ilst:1000"));
    noBrand.replace(noBrand.indexOf("M4A "), 4, "xyz ");
    QTest::newRow("unsupported brand") << noBrand << 1500 << quint32(0xb97a0c5f);
    // A "meta" box shorter than its version and flags is kept as raw bytes: no item list goes behind them.
    const QByteArray stbl = mp4Box("stbl", mp4Box("stco", chunkOffsetTable({}, false)));
    const QByteArray cutMeta = mp4Box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16))
        + mp4Box("moov", mp4Box("trak", mp4Box("mdia", mp4Box("minf", stbl))) + mp4Box("udta", mp4Box("meta", "\1\1")))
        + mp4Box("mdat", mp4MediaBody(0, 200));
    QTest::newRow("meta cut before its flags") << cutMeta << 1500 << quint32(0x69531a0b);
    // Media data inside "moov" (here claiming more than "moov" holds, which would swallow the item
    // list written behind it) keeps chunk offsets that a write cannot keep right.
    const QByteArray cutNested = QByteArray::fromHex("0000001c6674797069736f6d0000020069736f6d69730100"
                                                     "60f000010cea06d46d6f6f760000006c6d646174");
    QTest::newRow("media data in moov claims more than moov holds") << cutNested << 1500 << quint32(0x4caf34e2);
    QByteArray cutSkip = mp4File(QStringLiteral("ftyp moov mdat:200"), QStringLiteral("ilst:1000 skip:64"));
    qToBigEndian<quint32>(5000, cutSkip.data() + cutSkip.indexOf("skip") - 4);
    QTest::newRow("skipped box in meta claims more than meta holds") << cutSkip << 1500 << quint32(0x3b9e61d4);
}

void TestMp4TagWriting::failedChecksLeaveTheFileAlone()
{
    QFETCH(QByteArray, file);
    QFETCH(int, ilstSize);
    QFETCH(quint32, id);
    MemoryStream stream(file);
    QUAVERO_COMPARE_THROWN(mp4WriteLyrics_E(&stream, ilstSize), id);
    QCOMPARE(stream.data_E(), file);
}

void TestMp4TagWriting::realFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("lyrics"); // characters of a lyrics item added to the tag
    QTest::addColumn<int>("maximumPadding");
    QTest::addColumn<bool>("mediaDataMoves");
    QTest::newRow("ffmpeg AAC with cover, moov last") << "mp4/aac.m4a" << 5000 << 8192 << false;
    // No leftover may stay as padding: the 8-byte "free" box before the media data goes.
    QTest::newRow("ffmpeg ALAC, moov last, media data moves") << "mp4/alac.m4a" << 0 << 0 << true;
    QTest::newRow("video and audio, moov first") << "mp4/video-audio.mp4" << 5000 << 8192 << true;
    QTest::newRow("co64 tables") << "mp4/co64.mp4" << 5000 << 8192 << true;
    QTest::newRow("mutagen padding reused") << "mp4/mutagen.m4a" << 0 << 8192 << false;
    QTest::newRow("mutagen padding outgrown") << "mp4/mutagen.m4a" << 5000 << 8192 << true;
    QTest::newRow("fragmented, within mutagen's padding") << "mp4/fragmented-mutagen.m4a" << 0 << 8192 << false;
}

void TestMp4TagWriting::realFiles()
{
    QFETCH(QString, fixture);
    QFETCH(int, lyrics);
    QFETCH(int, maximumPadding);
    QFETCH(bool, mediaDataMoves);

    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    const QByteArray before = TestSupport::readFile(path);
    const qint64 mediaBefore = mp4At(before, "mdat").first().offset;
    const QList<Mp4Seen> coversBefore = mp4At(before, "moov.udta.meta.ilst.covr");

    AudioTaggingOptions options;
    options.mp4.maximumPaddingSize = maximumPadding;
    QObject scope;
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    QList<AudioTag *> tags = Mp4StreamIo::instance()->readTags_E(&stream, {}, &options, &scope);
    AudioTag *tag = tags.isEmpty() ? new AudioTag(&scope) : tags.first();
    QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title \u00e4")}, false));
    QVERIFY(tag->setTagValues(TagItemType::Artist, {QStringLiteral("Edited Artist")}, false));
    if (lyrics > 0)
        tag->appendTagItem(new LyricsTagItem(QString(lyrics, QLatin1Char('l')), QString(), QLocale::English));
    stream.seek_E(0);
    Mp4StreamIo::instance()->writeTags_E(&stream, tag, {AudioTagType::Mp4}, &options);
    stream.device()->close();

    const QByteArray once = TestSupport::readFile(path);
    QCOMPARE(mp4At(once, "mdat").first().offset != mediaBefore, mediaDataMoves);
    QCOMPARE(Oracle::audioMd5(path), md5);
    const Oracle::Result decode =
        Oracle::run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    QVERIFY(decode.ok());
    QCOMPARE(decode.err, QByteArray());

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject seenTags = seen[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QCOMPARE(seenTags[QStringLiteral("\u00a9nam")].toArray(), QJsonArray{QStringLiteral("Edited Title \u00e4")});
    QCOMPARE(seenTags[QStringLiteral("\u00a9ART")].toArray(), QJsonArray{QStringLiteral("Edited Artist")});
    // The covers are the same bytes.
    const QJsonArray covers = seenTags[QStringLiteral("covr")].toArray();
    QCOMPARE(covers.size(), coversBefore.size());
    for (int i = 0; i < coversBefore.size(); ++i) {
        const QByteArray image = coversBefore.at(i).body.mid(16); // past the "data" header and its fields
        QCOMPARE(covers.at(i).toObject()[QStringLiteral("md5")].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));
    }
    const QJsonObject exif = Oracle::exiftool(path);
    QVERIFY2(!exif.isEmpty(), qPrintable(Oracle::lastError()));
    QCOMPARE(exif[QStringLiteral("ItemList:Title")].toString(), QStringLiteral("Edited Title \u00e4"));

    // The same save again changes nothing.
    stream.open_E(QIODevice::ReadWrite);
    tags = Mp4StreamIo::instance()->readTags_E(&stream, {}, &options, &scope);
    QCOMPARE(tags.size(), 1);
    stream.seek_E(0);
    Mp4StreamIo::instance()->writeTags_E(&stream, tags.first(), {AudioTagType::Mp4}, &options);
    stream.device()->close();
    QCOMPARE(TestSupport::readFile(path), once);
}

void TestMp4TagWriting::fragmentedFileWithoutPadding()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mp4/fragmented.m4a"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QByteArray before = TestSupport::readFile(path);
    AudioTag tag;
    tag.appendTagItem(TestSupport::tagItem(TagItemType::Title, "Title"));
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    QUAVERO_COMPARE_THROWN(Mp4StreamIo::instance()->writeTags_E(&stream, &tag, {AudioTagType::Mp4}, nullptr),
                           0x763884cd);
    stream.device()->close();
    QCOMPARE(TestSupport::readFile(path), before);
}

// The whole road of a save: the ID3v2 tag another program put in front goes, the MP4 tag holds the
// edit, and saving again changes nothing.
void TestMp4TagWriting::savedThroughAudioFile()
{
    QTemporaryDir dir;
    const QString path = Fixtures::copy(QStringLiteral("mp4/id3v2.m4a"), dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    // The tag in front shifts the file, so that the chunk offsets miss: the audio to compare with
    // is that of the file before the tag was put there.
    const QString md5 = Oracle::audioMd5(Fixtures::path(QStringLiteral("mp4/aac.m4a")));
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));
    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    AudioTag *combined = file->tag(AudioTagType::All);
    QVERIFY(combined);
    QVERIFY(combined->setTagValues(TagItemType::Title, {QStringLiteral("Edited Title")}, false));
    file->saveTag_E(AudioTagType::All);
    QCOMPARE(Oracle::audioMd5(path), md5);

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    QVERIFY(!seen.contains(QStringLiteral("id3")));
    const QJsonObject tags = seen[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QCOMPARE(tags[QStringLiteral("\u00a9nam")].toArray(), QJsonArray{QStringLiteral("Edited Title")});

    const QByteArray once = TestSupport::readFile(path);
    std::unique_ptr<AudioFile> again = loadAudioFile_E(path, false);
    QCOMPARE(again->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Edited Title"));
    again->saveTag_E(AudioTagType::All);
    QCOMPARE(TestSupport::readFile(path), once);
}

// Media data whose size field does not state its size ("to the end of the file", or more than a
// cut file holds) gets its size once a "moov" made for the tag follows it.
void TestMp4TagWriting::mediaDataToTheEndOfTheFile_data()
{
    QTest::addColumn<quint32>("storedSize");
    QTest::newRow("to the end of the file") << quint32(0);
    QTest::newRow("beyond the end of a cut file") << quint32(0x8018);
}

void TestMp4TagWriting::mediaDataToTheEndOfTheFile()
{
    QFETCH(quint32, storedSize);
    QByteArray file = mp4File(QStringLiteral("ftyp mdat:200"), QStringLiteral("-"));
    const int mediaData = file.indexOf("mdat") - 4;
    qToBigEndian<quint32>(storedSize, file.data() + mediaData);
    MemoryStream stream(file);
    mp4WriteLyrics_E(&stream, 100);
    const QByteArray after = stream.data_E();
    QCOMPARE(mp4Describe(mp4Level(after, 0)), QStringLiteral("ftyp mdat:208 moov"));
    QCOMPARE(mp4At(after, "moov.udta.meta.ilst").size(), 1);
    QCOMPARE(mp4At(after, "mdat").first().body, mp4MediaBody(0, 200));
}

void TestMp4TagWriting::unchangedSaveKeepsEveryValue_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("renamed");
    for (const char *fixture : {"mp4/aac.m4a", "mp4/faststart.m4a", "mp4/video.mp4", "mp4/alac96k.m4a", "mp4/mutagen.m4a",
                                "mp4/co64.mp4", "mp4/fragmented-mutagen.m4a"})
        QTest::newRow(fixture) << QString::fromLatin1(fixture) << QStringList();
    // The freeform "WORK" is read as the work, which is written as "\u00a9wrk" beside the one there;
    // a disc TOC is written in the layout with the disc identifier.
    QTest::newRow("mp4/items.m4a") << "mp4/items.m4a"
                                   << QStringList{"----:com.apple.iTunes:WORK", "----:com.apple.iTunes:iTunes_CDDB_1",
                                                  QStringLiteral("\u00a9wrk")};
}

// A load and a save without change: mutagen reads every value as before, and a second save leaves
// the file byte-identical.
void TestMp4TagWriting::unchangedSaveKeepsEveryValue()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, renamed);
    QTemporaryDir dir;
    const QString path = Fixtures::copy(fixture, dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const QJsonObject before = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    const QString md5 = Oracle::audioMd5(path);
    QVERIFY2(!md5.isEmpty(), qPrintable(Oracle::lastError()));

    auto save = [&path] {
        QObject scope;
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        const QList<AudioTag *> tags = Mp4StreamIo::instance()->readTags_E(&stream, {AudioTagType::Mp4}, nullptr, &scope);
        stream.seek_E(0);
        Mp4StreamIo::instance()->writeTags_E(&stream, tags.isEmpty() ? nullptr : tags.first(), {AudioTagType::Mp4},
                                             nullptr);
    };
    save();
    QCOMPARE(Oracle::audioMd5(path), md5);
    const QJsonObject after = Oracle::mutagen(path)[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    QStringList changed;
    for (auto value = before.begin(); value != before.end(); ++value) {
        if (after.value(value.key()) != value.value())
            changed << value.key();
    }
    QCOMPARE(changed, renamed);

    const QByteArray once = TestSupport::readFile(path);
    save();
    QCOMPARE(TestSupport::readFile(path), once);
}

void TestMp4TagWriting::streamFailingHalfway_data()
{
    QTest::addColumn<int>("failWriteAt");
    QTest::addColumn<int>("failReadAt");
    for (int call = 1; call <= 4; ++call) {
        QTest::newRow(qPrintable(QStringLiteral("write %1").arg(call))) << call << 0;
        QTest::newRow(qPrintable(QStringLiteral("read %1").arg(call))) << 0 << call;
    }
}

// A device that fails while the media data moves or the boxes are written: the write reports the
// failure, it never passes for a success.
void TestMp4TagWriting::streamFailingHalfway()
{
    QFETCH(int, failWriteAt);
    QFETCH(int, failReadAt);
    FaultyStream stream(mp4File(QStringLiteral("ftyp moov mdat:200"), QStringLiteral("ilst:1000")));
    stream.setChunkSize(64);
    stream.buffer()->failWriteAt = failWriteAt;
    stream.buffer()->failReadAt = failReadAt;
    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { mp4WriteLyrics_E(&stream, 3000); });
    QVERIFY(thrown.has_value());
}

// A title saved into a file whose tag keeps its room moves no media data: the save leaves the
// chunk offset table (4 MiB, of a long recording) unread, and reads a small part of the file.
void TestMp4TagWriting::titleSaveReadsNoChunkOffsets_data()
{
    QTest::addColumn<bool>("is64");
    QTest::newRow("stco") << false;
    QTest::newRow("co64") << true;
}

void TestMp4TagWriting::titleSaveReadsNoChunkOffsets()
{
    QFETCH(bool, is64);
    constexpr int tableSize = 4 * 1024 * 1024;
    const int entries = tableSize / (is64 ? 8 : 4);
    const auto build = [&](qint64 mediaBody) {
        QList<quint64> offsets;
        offsets.reserve(entries);
        for (int i = 0; i < entries; ++i)
            offsets << quint64(mediaBody + i % 200);
        const QByteArray table = mp4Box(is64 ? "co64" : "stco", chunkOffsetTable(offsets, is64));
        const QByteArray trak = mp4Box("trak", mp4Box("mdia", mp4Box("minf", mp4Box("stbl", table))));
        const QByteArray moov = mp4Box("moov", trak + mp4Box("udta", mp4Meta(QStringLiteral("ilst:1000 free:2000"))));
        return mp4Box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16)) + moov + mp4Box("mdat", mp4MediaBody(0, 200));
    };
    const QByteArray before = build(build(0).size() - 200);
    const QByteArray tablePath = is64 ? "moov.trak.mdia.minf.stbl.co64" : "moov.trak.mdia.minf.stbl.stco";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("long.m4a"));
    TestSupport::writeFile(path, before);

    // The bytes this process has read from files and other sources, as the kernel counts them.
    const auto bytesRead = []() -> qint64 {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    };
    if (bytesRead() < 0)
        QSKIP("the system does not count the bytes a process reads");

    std::unique_ptr<AudioFile> file = loadAudioFile_E(path, false);
    AudioTag *tag = file->tag(AudioTagType::All);
    QVERIFY(tag);
    QVERIFY(tag->setTagValues(TagItemType::Title, {QStringLiteral("A new title")}, false));
    const qint64 readBefore = bytesRead();
    file->saveTag_E(AudioTagType::All);
    const qint64 read = bytesRead() - readBefore;
    // Far below the table, with room for the boxes around it and the checks of the save.
    QVERIFY2(read < tableSize / 4, qPrintable(QStringLiteral("the save read %1 bytes").arg(read)));

    const QByteArray after = TestSupport::readFile(path);
    QCOMPARE(mp4At(after, "mdat").first().offset, mp4At(before, "mdat").first().offset);
    QVERIFY(mp4At(after, tablePath).first().body == mp4At(before, tablePath).first().body);
    QCOMPARE(loadAudioFile_E(path, false)->tag(AudioTagType::All)->tagString(TagItemType::Title, 0),
             QStringLiteral("A new title"));
}

} // namespace Mp4TagWritingTests

QUAVERO_TEST_GUILESS_MAIN(Mp4TagWritingTests::TestMp4TagWriting)
#include "tst_mp4tagwriting.moc"
