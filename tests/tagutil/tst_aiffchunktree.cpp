// The chunk tree of AIFF files: the header check, reading hand-built layouts (odd sizes, sizes that
// run past the file, nesting, bytes that hold no chunk) and writing them back, the chunk builders
// and the moves of the sound data inside the stream.
#include "support/TestMain.h"

#include "support/AiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/streamio/AiffChunk.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

namespace AiffChunkTreeTests {

using namespace TestSupport;

namespace {

// "id@offset:size" per chunk, "~" for bytes without a header, "-" after a chunk left in the file,
// children in brackets.
QString describe(const QList<AiffChunk *> &chunks)
{
    // One string holds order, nesting, offsets, sizes and load state, so a single comparison
    // checks the whole tree. The size includes the 8 header bytes but no pad byte: a NAME chunk of
    // 3 bytes at 12 reads "NAME@12:11".
    QStringList parts;
    for (const AiffChunk *chunk : chunks) {
        QString part = QStringLiteral("%1@%2:%3")
                           .arg(chunk->headerless ? QStringLiteral("~") : chunk->id.trimmed())
                           .arg(chunk->streamOffset)
                           .arg(chunk->totalSize);
        if (!chunk->loaded)
            part += QLatin1Char('-');
        if (!chunk->children.isEmpty())
            part += QLatin1Char('[') + describe(chunk->children) + QLatin1Char(']');
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Given to setCommentClock, it makes the stamp of new comments the constant that comments_data
// expects.
QDateTime fixedClock()
{
    return QDateTime(QDate(1904, 1, 2), QTime(0, 0, 1), Qt::LocalTime); // 86401 s after the epoch
}

// FORMs nested levels deep around one NAME chunk.
QByteArray nestedForms(int levels)
{
    // Each FORM puts 12 bytes in front (id, size and form type), so the NAME chunk ends up at 12 *
    // levels. nestingBound calculates its offsets from that.
    QByteArray bytes = aiffChunk("NAME", "x");
    for (int i = 0; i < levels; ++i)
        bytes = aiffForm(bytes);
    return bytes;
}

} // namespace

class TestAiffChunkTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }
    // Runs after every test function and row, so the fixed clock that comments sets does not reach
    // commentStampOfTheClock.
    void cleanup() { AiffChunk::setCommentClock(nullptr); }

    void header_data();
    void header();
    void readAndRewrite_data();
    void readAndRewrite();
    void nestingBound_data();
    void nestingBound();
    void largestChunk_data();
    void largestChunk();
    void builders();
    void junkSizes_data();
    void junkSizes();
    void comments_data();
    void comments();
    void commentStampOfTheClock();
    void soundDataMoves_data();
    void soundDataMoves();
    void misplacedWrite();
};

void TestAiffChunkTree::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("error"); // 0: accepted
    // One byte short of the 12 that the id, the size and the form type take.
    QTest::newRow("11 bytes") << QByteArray("FORM\0\0\0\4AIF", 11) << quint32(0x6e5e6fbc_msg);
    QTest::newRow("RIFF") << QByteArray("RIFF\0\0\0\4WAVE", 12) << quint32(0x5ea24ad5_msg);
    // A tag in front is not skipped: FORM has to stand at offset 0.
    QTest::newRow("tag in front") << QByteArray("ID3\3\0\0\0\0\0\0", 10) + aiffForm(QByteArray())
                                  << quint32(0x5ea24ad5_msg);
    // The container is right but the form type is not, which gives a different error from a file
    // that does not start with FORM.
    QTest::newRow("other form type") << aiffForm(QByteArray(), "8SVX") << quint32(0xf0ccd00c_msg);
    QTest::newRow("AIFF") << aiffForm(QByteArray()) << quint32(0);
    QTest::newRow("AIFC") << aiffForm(QByteArray(), "AIFC") << quint32(0);
}

void TestAiffChunkTree::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, error);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    stream.seek_E(bytes.size() / 2); // the check looks at 0 wherever the stream stands
    if (error) {
        QUAVERO_COMPARE_THROWN(checkAiffHeader_E(&stream), error);
        return;
    }
    checkAiffHeader_E(&stream);
    // After a good header the stream stands behind the form type, where the first child chunk
    // begins.
    QCOMPARE(stream.device()->pos(), qint64(12));
}

void TestAiffChunkTree::readAndRewrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QByteArray>("written"); // the tree written back from 0

    // COMM takes 8 + 18 = 26 bytes and SSND 8 + 8 + 4 = 20. With the 12 bytes of the FORM header
    // that makes the 58 of the first row, SSND starting at 12 + 26 = 38.
    const QByteArray common = aiffChunk("COMM", aiffCommonData(1, 2, 16, aiffFloat80(8000)));
    const QByteArray sound = aiffChunk("SSND", aiffSoundData("abcd"));
    const QByteArray plain = aiffForm(common + sound);
    QTest::newRow("COMM and SSND") << plain << "FORM@0:58[COMM@12:26 SSND@38:20-]" << plain;

    // NAME ends at 12 + 11 = 23, an odd offset, so a pad byte follows and SSND starts at 24. The
    // pad byte counts in the size of the FORM but not in that of NAME.
    const QByteArray odd = aiffForm(aiffChunk("NAME", "abc") + sound);
    QTest::newRow("odd size") << odd << "FORM@0:44[NAME@12:11 SSND@24:20-]" << odd;
    QByteArray oddPad = odd;
    // Offset 23 is the pad byte. Its value is ignored when reading and written back as zero.
    oddPad[23] = 'z';
    QTest::newRow("pad byte not zero") << oddPad << "FORM@0:44[NAME@12:11 SSND@24:20-]" << odd;
    // The file ends on an odd chunk without its pad byte. That is accepted, and writing adds the
    // byte.
    const QByteArray noPad = aiffForm(sound) + aiffChunk("ANNO", "abc", false);
    QTest::newRow("last pad byte missing")
        << noPad << "FORM@0:32[SSND@12:20-] ANNO@32:11" << aiffForm(sound) + aiffChunk("ANNO", "abc");

    QByteArray tooLong = plain;
    // Byte 7 is the lowest of the FORM's size, which goes from 50 to 150. The reader cuts it to
    // the end of the file, and writing stores the corrected size.
    tooLong[7] = char(tooLong[7] + 100);
    QTest::newRow("FORM longer than the file") << tooLong << "FORM@0:58[COMM@12:26 SSND@38:20-]" << plain;
    QByteArray soundTooLong = plain;
    // SSND starts at 38, so the lowest byte of its size is at 45. The size goes from 12 to 19 and
    // would end at 65, beyond the FORM's end at 58, where it is cut.
    soundTooLong[45] = char(soundTooLong[45] + 7);
    QTest::newRow("SSND longer than the FORM") << soundTooLong << "FORM@0:58[COMM@12:26 SSND@38:20-]" << plain;

    // A chunk header needs 8 bytes, so these 5 cannot be one. They are kept as a chunk without
    // header, so that rewriting the file does not lose them.
    const QByteArray rest = aiffChunk("FORM", "AIFF" + common + sound + QByteArray("\1\2\3\4\5"));
    QTest::newRow("5 bytes left in FORM") << rest << "FORM@0:63[COMM@12:26 SSND@38:20- ~@58:5]" << rest;
    // Seven bytes are the longest rest that is still too short for a header.
    const QByteArray seven = aiffChunk("FORM", "AIFF" + sound + QByteArray("1234567"));
    QTest::newRow("7 bytes left in FORM") << seven << "FORM@0:39[SSND@12:20- ~@32:7]" << seven;

    const QByteArray trailing = plain + aiffChunk("JUNK", "12");
    QTest::newRow("10 bytes after FORM") << trailing << "FORM@0:58[COMM@12:26 SSND@38:20-] JUNK@58:10"
                                         << trailing;
    // Eight bytes do make a header: the id "ABCD" and "EFGH" as a size far beyond the file. The
    // size is cut to 0, and four zero bytes replace it when written.
    QTest::newRow("8 bytes after FORM") << plain + "ABCDEFGH" << "FORM@0:58[COMM@12:26 SSND@38:20-] ABCD@58:8"
                                        << plain + QByteArray("ABCD\0\0\0\0", 8);
    // Behind the FORM, a rest too short for a header is dropped, unlike inside it, and the written
    // stream ends with the last chunk.
    QTest::newRow("7 bytes after FORM") << plain + "ABCDEFG" << "FORM@0:58[COMM@12:26 SSND@38:20-]" << plain;

    // The inner FORM is 12 + 10 = 22 bytes, so its NAME stands at 38 + 12 = 50 and SSND follows at
    // 60. Offsets count from the start of the stream at any depth.
    const QByteArray nested = aiffForm(common + aiffForm(aiffChunk("NAME", "ab"), "AIFC") + sound);
    QTest::newRow("FORM inside FORM") << nested << "FORM@0:80[COMM@12:26 FORM@38:22[NAME@50:10] SSND@60:20-]"
                                      << nested;
    // Two data bytes cannot hold a form type, so this FORM is kept as an ordinary chunk without
    // children.
    const QByteArray shortForm = aiffForm(aiffChunk("FORM", "AI") + sound);
    QTest::newRow("FORM too short for a type") << shortForm << "FORM@0:42[FORM@12:10 SSND@22:20-]" << shortForm;
}

void TestAiffChunkTree::readAndRewrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QFETCH(QByteArray, written);

    // Reading and writing share the stream because SSND is not loaded: its bytes have to come from
    // the stream that is being rewritten.
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    QObject owner;
    const QList<AiffChunk *> chunks = readAiffChunkTree_E(&stream, bytes.size(), &owner);
    QCOMPARE(describe(chunks), tree);
    // The chunks at the top level belong to the owner passed in, which deletes them with itself.
    for (const AiffChunk *chunk : chunks)
        QCOMPARE(chunk->parent(), &owner);

    writeAiffChunks_E(&stream, chunks, 0);
    QCOMPARE(stream.data_E().toHex(' '), written.toHex(' '));
}

void TestAiffChunkTree::nestingBound_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("16 levels") << 15 << true; // FORMs around the NAME chunk, which makes the 16th level
    QTest::newRow("17 levels") << 16 << false;
    // Refused at the same chunk as 17 levels, at offset 180, so the reader's depth does not grow
    // with the file.
    QTest::newRow("1000 levels") << 1000 << false;
}

void TestAiffChunkTree::nestingBound()
{
    QFETCH(int, levels);
    QFETCH(bool, accepted);
    const QByteArray bytes = nestedForms(levels);
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    QObject owner;
    if (accepted) {
        QList<AiffChunk *> chunks = readAiffChunkTree_E(&stream, bytes.size(), &owner);
        // Goes down levels - 1 times to the innermost FORM. For 15 FORMs that is 14 steps, and the
        // NAME chunk inside stands at 12 * 15 = 180.
        for (int level = 1; level < levels; ++level)
            chunks = chunks.first()->children;
        QCOMPARE(describe(chunks.first()->children), QStringLiteral("NAME@%1:9").arg(12 * levels));
        return;
    }
    const std::optional<Exception> thrown =
        thrownBy([&] { readAiffChunkTree_E(&stream, bytes.size(), &owner); });
    QVERIFY(thrown);
    QCOMPARE(thrown->id(), 0x1ded96bf_msg);
    // The message names the limit and then the offset of the chunk that exceeds it.
    QCOMPARE(thrown->arguments().value(1).toInt(), 16);
    QCOMPARE(thrown->arguments().value(2).toLongLong(), qint64(12 * 15)); // the FORM of the 16th level
    // The chunks made before the error must be gone, not left with the owner.
    QVERIFY(owner.children().isEmpty());
}

void TestAiffChunkTree::largestChunk_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // 134217728 is 128 * 1024 * 1024, the last size accepted for a chunk that is loaded into
    // memory. SSND stays in the file, so the limit does not apply to it.
    QTest::newRow("text of 128 MiB") << QByteArray("ANNO") << qint64(134217728) << true;
    QTest::newRow("text of 128 MiB and 1 byte") << QByteArray("ANNO") << qint64(134217729) << false;
    QTest::newRow("SSND of 128 MiB and 1 byte") << QByteArray("SSND") << qint64(134217729) << true;
}

void TestAiffChunkTree::largestChunk()
{
    QFETCH(QByteArray, id);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.aiff"));
    {
        // A sparse file: the chunk's bytes read as zeros without taking disk space.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(aiffUInt32(0)); // no FORM: the chunk is read as a top-level chunk
        file.write(id + aiffUInt32(quint32(size)));
        // 4 bytes in front, 8 of chunk header, then the data.
        QVERIFY(file.resize(12 + size));
    }
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    // The tree is read from where the stream stands, here behind the 4 leading bytes, for the
    // length given.
    stream.seek_E(4);
    QObject owner;
    if (!accepted) {
        QUAVERO_COMPARE_THROWN(readAiffChunkTree_E(&stream, size + 8, &owner), 0x6635bd69_msg);
        return;
    }
    const QList<AiffChunk *> chunks = readAiffChunkTree_E(&stream, size + 8, &owner);
    QCOMPARE(chunks.size(), 1);
    QCOMPARE(chunks.first()->dataSize, size);
    // SSND keeps its size in dataSize while data stays empty, so code that needs its bytes cannot
    // take them from data.
    QCOMPARE(chunks.first()->loaded, id != "SSND");
    QCOMPARE(chunks.first()->data.size(), id != "SSND" ? int(size) : 0);
}

void TestAiffChunkTree::builders()
{
    QObject owner;
    const AiffChunk *text = AiffChunk::createTextChunk_E(QStringLiteral("NAME"), QStringLiteral("Zwei\nZeilen ü"), &owner);
    QCOMPARE(text->id, QStringLiteral("NAME"));
    // The line feed becomes a carriage return, and the text is stored as UTF-8, with two bytes for
    // the umlaut.
    QCOMPARE(text->data, QByteArray("Zwei\rZeilen \xc3\xbc"));
    QCOMPARE(text->dataSize, qint64(text->data.size()));
    // The total size and the offset stay at -1 until prepareToWrite_E gives the chunk its place.
    QCOMPARE(text->totalSize, qint64(-1));
    QCOMPARE(text->streamOffset, qint64(-1));
    QCOMPARE(text->parent(), &owner);

    // An id longer or shorter than four characters is cut or filled with zeros.
    MemoryStream stream;
    qint64 offset = 0;
    AiffChunk *odd = AiffChunk::createTextChunk_E(QStringLiteral("(c)"), QStringLiteral("abc"), &owner);
    AiffChunk *longId = AiffChunk::createTextChunk_E(QStringLiteral("NAMES"), QString(), &owner);
    // The return value is the space taken with the pad byte, 8 + 3 + 1, while totalSize leaves the
    // pad byte out.
    QCOMPARE(odd->prepareToWrite_E(&stream, offset), qint64(12));
    QCOMPARE(odd->totalSize, qint64(11));
    QCOMPARE(longId->prepareToWrite_E(&stream, offset), qint64(8));
    // prepareToWrite_E advances the offset by what it returns, 12 + 8, so the next chunk can be
    // prepared directly behind.
    QCOMPARE(offset, qint64(20));
    // Written in the order they were prepared, since a chunk has to be written at its prepared
    // offset; misplacedWrite covers the other case.
    odd->writeToStream_E(&stream);
    longId->writeToStream_E(&stream);
    // The first zero fills up the id "(c)"; the next three and the \3 are its size. The zero after
    // "abc" is the pad byte.
    QCOMPARE(stream.data_E(), QByteArray("(c)\0\0\0\0\3abc\0NAME\0\0\0\0", 20));
}

// The size is that of the whole chunk with its header, so it cannot be under 8. It must also be
// even, as an odd one would need a pad byte and take more room than asked for.
void TestAiffChunkTree::junkSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("8") << 8 << true;
    QTest::newRow("18") << 18 << true;
    QTest::newRow("7") << 7 << false;
    QTest::newRow("9") << 9 << false;
    QTest::newRow("0") << 0 << false;
}

void TestAiffChunkTree::junkSizes()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    MemoryStream stream;
    QObject owner;
    if (!accepted) {
        QUAVERO_COMPARE_THROWN(AiffChunk::createJunkChunk_E(&stream, size, &owner), 0x59226eee_msg);
        return;
    }
    AiffChunk *junk = AiffChunk::createJunkChunk_E(&stream, size, &owner);
    QCOMPARE(junk->id, QStringLiteral("JUNK"));
    QCOMPARE(junk->data, QByteArray(size - 8, '\0'));
    qint64 offset = 0;
    QCOMPARE(junk->prepareToWrite_E(&stream, offset), qint64(size));
}

void TestAiffChunkTree::comments_data()
{
    QTest::addColumn<QByteArray>("oldData");
    QTest::addColumn<bool>("withTag");
    QTest::addColumn<QStringList>("comments"); // of the tag
    QTest::addColumn<QByteArray>("data");

    // A comment with a marker other than 0 belongs to that marker and is kept with its old stamp.
    // One with marker 0 is replaced by the comments of the tag.
    const QByteArray marker3 = aiffComment(0x01020304, 3, "cue");
    const QByteArray plain = aiffComment(5, 0, "old");
    // The seconds that fixedClock gives: one day of 86400 and 1.
    const quint32 stamp = 86401;
    // The chunk is never empty: without comments it still holds the two bytes of a count of 0.
    QTest::newRow("no tag") << QByteArray() << false << QStringList() << QByteArray(2, '\0');
    QTest::newRow("empty tag") << QByteArray() << true << QStringList{} << QByteArray(2, '\0');
    QTest::newRow("marker comment kept, plain one dropped")
        << aiffCommentsData({plain, marker3}) << true << QStringList() << aiffCommentsData({marker3});
    // The kept comments come first whatever their old order, and the new ones follow with the
    // clock's stamp, marker 0 and carriage returns for line feeds.
    QTest::newRow("tag comments after the marker comments")
        << aiffCommentsData({marker3, plain}) << true << QStringList{"new", "Zeile\nzwei"}
        << aiffCommentsData({marker3, aiffComment(stamp, 0, "new"), aiffComment(stamp, 0, "Zeile\rzwei")});
    QTest::newRow("only plain comments") << aiffCommentsData({plain, plain}) << true << QStringList() << QByteArray(2, '\0');
    // The count says 3, but the second comment ends after its 8 header bytes and 4 of its 9 text
    // bytes. It is dropped for being cut, as its marker 4 would have kept it, and the new count is
    // 2.
    QTest::newRow("count beyond the data")
        << aiffUInt16(3) + marker3 + aiffComment(1, 4, "long text").left(12) << true << QStringList{"new"}
        << aiffCommentsData({marker3, aiffComment(stamp, 0, "new")});
    // Five bytes are too few for the 8 of a comment's stamp, marker and length, so reading stops
    // after the first comment.
    QTest::newRow("header cut short") << aiffUInt16(2) + marker3 + QByteArray(5, '\7') << true << QStringList()
                                      << aiffCommentsData({marker3});
    // The text "cue" is complete and just its pad byte is missing, so the comment is kept and the
    // byte is added.
    QTest::newRow("last pad byte missing") << aiffUInt16(1) + marker3.left(marker3.size() - 1) << true << QStringList()
                                           << aiffCommentsData({marker3});
    // Too short even for the count, so it is treated as holding no comments.
    QTest::newRow("one byte") << QByteArray(1, '\1') << true << QStringList() << QByteArray(2, '\0');
}

void TestAiffChunkTree::comments()
{
    QFETCH(QByteArray, oldData);
    QFETCH(bool, withTag);
    QFETCH(QStringList, comments);
    QFETCH(QByteArray, data);
    AiffChunk::setCommentClock(&fixedClock);
    QObject owner;
    AudioTag tag;
    // An item of another type, which must not turn up among the comments.
    tag.appendTagItem(new TitleTagItem(QStringLiteral("not a comment")));
    // The expected bytes hold the text alone: the description and the language have no place in
    // this chunk.
    for (const QString &text : comments)
        tag.appendTagItem(new CommentTagItem(text, QStringLiteral("description"), QLocale::German));
    const AiffChunk *chunk =
        AiffChunk::createCommentsChunk_E(oldData, withTag ? &tag : nullptr, &owner);
    QCOMPARE(chunk->id, QStringLiteral("COMT"));
    QCOMPARE(chunk->data.toHex(' '), data.toHex(' '));
}

// Without a clock of the test's, the stamp counts the seconds of local wall time since 1904, in a
// zone whose offset is not zero.
void TestAiffChunkTree::commentStampOfTheClock()
{
    const QByteArray zone = qgetenv("TZ");
    // Runs on every way out of the slot, including a failed check, so later tests get their zone
    // back. A null value means that TZ was not set, which differs from set but empty.
    const auto restore = qScopeGuard([&zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
    });
    // Local time is hours behind UTC here, so a stamp counted from midnight UTC would fall outside
    // the range between before and after.
    qputenv("TZ", "EST5EDT,M3.2.0,M11.1.0");
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::LocalTime);
    // Taking the time before and after the call allows for a second that ends in between.
    const qint64 before = epoch.secsTo(QDateTime::currentDateTime());
    QObject owner;
    AudioTag tag;
    tag.appendTagItem(new CommentTagItem(QStringLiteral("now"), QString(), QLocale::English));
    const AiffChunk *chunk = AiffChunk::createCommentsChunk_E(QByteArray(), &tag, &owner);
    const qint64 after = epoch.secsTo(QDateTime::currentDateTime());
    // The count, then the one comment: stamp, marker, length, "now" and its pad byte.
    QCOMPARE(chunk->data.size(), 2 + 4 + 2 + 2 + 4);
    // The stamp is the first field of the comment, behind the two bytes of the count.
    const qint64 stamp = qFromBigEndian<quint32>(chunk->data.constData() + 2);
    QVERIFY2(before <= stamp && stamp <= after, qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(stamp).arg(after)));
}

void TestAiffChunkTree::soundDataMoves_data()
{
    QTest::addColumn<int>("removed"); // bytes of the chunk in front of the sound data that goes
    QTest::addColumn<int>("added");   // bytes of a chunk put in front of it
    // The removed chunk takes 8 + 1000 bytes, so the sound data moves 1008 towards the start. The
    // next row moves it as far the other way.
    QTest::newRow("towards the start") << 1000 << 0;
    QTest::newRow("towards the end") << 0 << 1000;
    // The chunk in front is replaced by one of equal size, so the sound data keeps its offset.
    QTest::newRow("in place") << 100 << 100;
}

void TestAiffChunkTree::soundDataMoves()
{
    QFETCH(int, removed);
    QFETCH(int, added);
    QByteArray samples;
    // The step of 7 makes neighbouring blocks of 64 bytes differ, so a block copied to the wrong
    // place shows in the comparison.
    for (int i = 0; i < 4000; ++i)
        samples.append(char(i * 7));
    const QByteArray before = removed ? aiffChunk("APPL", QByteArray(removed, 'r')) : QByteArray();
    const QByteArray after = aiffChunk("ANNO", "tail");
    const QByteArray bytes = aiffFile(before, samples, after);

    MemoryStream stream(bytes, QIODevice::ReadWrite);
    // The old and new places of the 4000 samples overlap. With small blocks, a move that copies in
    // the wrong direction would overwrite samples it has not read yet.
    stream.setChunkSize(64); // many small moves
    QObject owner;
    const QList<AiffChunk *> chunks = readAiffChunkTree_E(&stream, bytes.size(), &owner);
    AiffChunk *form = chunks.first();
    // Child 1 is the chunk in front of the sound data. It is taken off the list before it is
    // deleted, so the list keeps no dangling pointer.
    if (removed)
        delete form->children.takeAt(1);
    // Position 1 puts the new chunk behind the first child and in front of the sound data.
    if (added)
        form->insertChild(1, AiffChunk::createTextChunk_E(QStringLiteral("NAME"), QString(added, 'n'), form));
    writeAiffChunks_E(&stream, chunks, 0);

    const QByteArray expected =
        aiffFile(added ? aiffChunk("NAME", QByteArray(added, 'n')) : QByteArray(), samples, after);
    QCOMPARE(stream.data_E().size(), expected.size());
    QVERIFY(stream.data_E() == expected);
}

void TestAiffChunkTree::misplacedWrite()
{
    MemoryStream stream;
    QObject owner;
    AiffChunk *chunk = AiffChunk::createTextChunk_E(QStringLiteral("NAME"), QStringLiteral("x"), &owner);
    // The chunk is prepared for offset 4 while the stream still stands at 0. Writing has to refuse
    // that, or the chunk would land at a place other than the one worked out for it.
    qint64 offset = 4;
    chunk->prepareToWrite_E(&stream, offset);
    const std::optional<Exception> thrown = thrownBy([&] { chunk->writeToStream_E(&stream); });
    QVERIFY(thrown);
    QCOMPARE(thrown->id(), 0xc956f1ee_msg);
    QCOMPARE(thrown->arguments().value(1).toString(), QStringLiteral("NAME"));
    // The position of the stream comes first, then the offset the chunk was prepared for.
    QCOMPARE(thrown->arguments().value(2).toLongLong(), qint64(0));
    QCOMPARE(thrown->arguments().value(3).toLongLong(), qint64(4));
}

} // namespace AiffChunkTreeTests

QUAVERO_TEST_GUILESS_MAIN(AiffChunkTreeTests::TestAiffChunkTree)
#include "tst_aiffchunktree.moc"
