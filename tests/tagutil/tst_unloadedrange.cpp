// Media data moved inside the file itself: each range lands at its new offset with its bytes, the
// bytes behind the last range move with it, moves of several chunks work, and a layout out of order
// is refused before any byte changes.
#include "support/TestMain.h"

#include "coreutil/MemoryStream.h"
#include "support/ThrownException.h"
#include "tagutil/streamio/UnloadedRange.h"

// QVector<UnloadedRange> is used as a test data column, and Qt Test can store and fetch a column
// only if its type is known to the meta-type system.
Q_DECLARE_METATYPE(QVector<UnloadedRange>)

namespace UnloadedRangeTests {

namespace {

// Upper-case letters are unloaded ranges, lower-case ones the bytes a writer rewrites around them.
const QByteArray content("hhhhhhAAAAAAAAmmmmBBBBBBtttt");
// Offsets count from the start of content: A fills bytes 6 to 13, B fills 18 to 23. Changing the
// string means changing these numbers too.
constexpr qint64 aOffset = 6, aSize = 8, bOffset = 18, bSize = 6;

UnloadedRange range(qint64 offset, qint64 size, qint64 newOffset)
{
    UnloadedRange result;
    result.offset = offset;
    result.size = size;
    result.newOffset = newOffset;
    return result;
}

} // namespace

// Qt Test pairs each test slot with the slot of the same name ending in _data and runs the test
// once per row.
class TestUnloadedRange : public QObject
{
    Q_OBJECT

private slots:
    void rangesLandAtTheirNewOffsets_data();
    void rangesLandAtTheirNewOffsets();
    void aLayoutOutOfOrderChangesNothing_data();
    void aLayoutOutOfOrderChangesNothing();
};

void TestUnloadedRange::rangesLandAtTheirNewOffsets_data()
{
    QTest::addColumn<QVector<UnloadedRange>>("ranges");
    QTest::addColumn<qint64>("chunkSize");
    QTest::newRow("none") << QVector<UnloadedRange>{} << qint64(64);
    QTest::newRow("in place") << QVector<UnloadedRange>{range(aOffset, aSize, aOffset)} << qint64(64);
    // A's new place, bytes 11 to 18, overlaps the old bytes from 14 on, which must move as well,
    // so writing A first without saving them would destroy them.
    QTest::newRow("towards the end") << QVector<UnloadedRange>{range(aOffset, aSize, 11)} << qint64(64);
    // With chunks of 3 the 8 bytes of A cannot be copied in one go, and the new offset 40 lies
    // beyond the 28 bytes of content.
    QTest::newRow("towards the end, several chunks")
        << QVector<UnloadedRange>{range(aOffset, aSize, 40)} << qint64(3);
    QTest::newRow("towards the start") << QVector<UnloadedRange>{range(aOffset, aSize, 1)} << qint64(64);
    QTest::newRow("to the very start") << QVector<UnloadedRange>{range(aOffset, aSize, 0)} << qint64(2);
    QTest::newRow("both towards the end, the second further")
        << QVector<UnloadedRange>{range(aOffset, aSize, 9), range(bOffset, bSize, 30)} << qint64(64);
    QTest::newRow("first towards the end, second towards the start")
        << QVector<UnloadedRange>{range(aOffset, aSize, 8), range(bOffset, bSize, 16)} << qint64(64);
    QTest::newRow("first towards the start, second towards the end")
        << QVector<UnloadedRange>{range(aOffset, aSize, 2), range(bOffset, bSize, 25)} << qint64(64);
    // B starts at 8, exactly where A ends, so ranges without a gap are a valid layout.
    QTest::newRow("touching in the new layout")
        << QVector<UnloadedRange>{range(aOffset, aSize, 0), range(bOffset, bSize, aSize)} << qint64(64);
}

void TestUnloadedRange::rangesLandAtTheirNewOffsets()
{
    QFETCH(QVector<UnloadedRange>, ranges);
    QFETCH(qint64, chunkSize);
    MemoryStream stream(content);
    stream.setChunkSize(chunkSize);
    moveUnloadedRangesInPlace_E(stream, ranges);

    const QByteArray moved = stream.data_E();
    // Only the ranges are compared here. Bytes in the gaps between them are left unchecked, since
    // a writer rewrites those.
    for (const UnloadedRange &r : ranges)
        QCOMPARE(moved.mid(int(r.newOffset), int(r.size)), content.mid(int(r.offset), int(r.size)));
    // The last range's shift decides the new file size: B going from 18 to 30 gives 12, so 28
    // bytes become 40.
    const qint64 shift = ranges.isEmpty() ? 0 : ranges.last().newOffset - ranges.last().offset;
    QCOMPARE(moved.size(), int(content.size() + shift));
    // The tail starts at the old end of the last range. If only A is listed that is 14, so the B
    // letters count as tail; with no ranges it is 0 and the whole content must stay unchanged.
    const int tail = ranges.isEmpty() ? 0 : int(ranges.last().offset + ranges.last().size);
    QCOMPARE(moved.mid(int(tail + shift)), content.mid(tail));
}

void TestUnloadedRange::aLayoutOutOfOrderChangesNothing_data()
{
    QTest::addColumn<QVector<UnloadedRange>>("ranges");
    // The new places, 20 to 27 and 0 to 5, do not overlap; only their order is reversed.
    QTest::newRow("new offsets swapped") << QVector<UnloadedRange>{range(aOffset, aSize, 20), range(bOffset, bSize, 0)};
    // B would start at 7 while A still occupies bytes 0 to 7, an overlap of a single byte.
    QTest::newRow("overlapping in the new layout")
        << QVector<UnloadedRange>{range(aOffset, aSize, 0), range(bOffset, bSize, aSize - 1)};
    QTest::newRow("old offsets out of order") << QVector<UnloadedRange>{range(bOffset, bSize, 0), range(aOffset, aSize, 30)};
    QTest::newRow("negative size") << QVector<UnloadedRange>{range(aOffset, -1, 0)};
    QTest::newRow("negative new offset") << QVector<UnloadedRange>{range(aOffset, aSize, -1)};
}

void TestUnloadedRange::aLayoutOutOfOrderChangesNothing()
{
    QFETCH(QVector<UnloadedRange>, ranges);
    MemoryStream stream(content);
    QUAVERO_COMPARE_THROWN(moveUnloadedRangesInPlace_E(stream, ranges), 0xb239f845);
    // Comparing the full content after the throw shows that the layout was refused before anything
    // was written.
    QCOMPARE(stream.data_E(), content);
}

} // namespace UnloadedRangeTests

QUAVERO_TEST_GUILESS_MAIN(UnloadedRangeTests::TestUnloadedRange)

#include "tst_unloadedrange.moc"
