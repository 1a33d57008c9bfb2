// The RIFF chunk tree: the file header, the reader on well-formed and malformed chunk layouts, the
// chunk builders, and the two-pass writer, which must give back the same bytes for a tree read and
// written unchanged, whatever the byte order and whatever oddities the layout has.
#include "support/TestMain.h"

#include "support/RiffTestBytes.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/RiffChunk.h"
#include "tagutil/streamio/RiffStreamIo.h"
#include "tagutil/streamio/UnloadedRange.h"

#include <QFile>
#include <QTemporaryDir>

namespace RiffChunkTreeTests {

using namespace TestSupport;

namespace {

// id, data size ("u" when unloaded), type of containers, children in brackets, trailing bytes.
QString describe(const RiffChunk *chunk)
{
    // The "u" comes from the loaded flag alone, while the number is the chunk's own size field as
    // held in memory. A chunk of 8 audio bytes left in the stream prints as "data:8u", a loaded
    // format chunk as "fmt :16".
    QString text = chunk->id + QLatin1Char(':') + QString::number(chunk->dataSize) + (chunk->loaded ? "" : "u");
    // A parsed container keeps just its four type bytes as data and has the rest as children. A
    // container id with another data size was not opened, so it prints like a plain chunk: a
    // "LIST" of two bytes gives "LIST:2" with no brackets.
    if (RiffChunk::isContainerId(chunk->id) && chunk->dataSize == 4) {
        text += QLatin1Char('(') + QString::fromLatin1(chunk->data) + QLatin1Char(')');
        QStringList children;
        for (const RiffChunk *child : chunk->children)
            children << describe(child);
        text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // The count shows leftover bytes that the reader kept with a chunk, as "+5" behind the closing
    // bracket. Chunks without any print nothing, so the expected texts of ordinary layouts stay
    // short.
    if (!chunk->trailingData.isEmpty())
        text += QLatin1Char('+') + QString::number(chunk->trailingData.size());
    return text;
}

// Top-level chunks are joined by a space, children by a comma, so "RIFF:4(WAVE)[fmt :16] junk:4"
// shows that "junk" is a sibling of the root and not its child.
QString describe(const QList<RiffChunk *> &chunks)
{
    QStringList parts;
    for (const RiffChunk *chunk : chunks)
        parts << describe(chunk);
    return parts.join(QLatin1Char(' '));
}

// The byte order found by the header check is needed twice: for the size fields during the read,
// and by the caller, who passes it on to writeTree_E. The check leaves the stream behind the 12
// header bytes, so the seek to 0 is what lets the tree reader see the root chunk itself.
QList<RiffChunk *> readTree_E(IoStream *stream, QObject *owner, QSysInfo::Endian &endian)
{
    endian = checkRiffHeader_E(stream);
    stream->seek_E(0);
    return readRiffChunkTree_E(stream, stream->device()->size(), endian, owner);
}

// The writer's calling order: lay out, move what stays in the file, write, cut.
void writeTree_E(IoStream *stream, const QList<RiffChunk *> &chunks, QSysInfo::Endian endian)
{
    // One running offset goes through the top-level chunks by reference, and each call advances it
    // by the chunk's total size. A second top-level chunk is therefore laid out directly behind
    // the first.
    qint64 offset = 0;
    for (RiffChunk *chunk : chunks)
        chunk->prepareToWrite_E(stream, offset);
    // The ranges are collected after the layout pass because they depend on the new places of the
    // chunks. They are gathered for the whole tree before anything moves, since the move of one
    // range can run over the old place of another.
    QVector<UnloadedRange> ranges;
    for (const RiffChunk *chunk : chunks)
        chunk->unloadedRanges(ranges);
    // The move has to come before the write: headers and loaded data written first could land on
    // audio bytes that still lie at their old place.
    moveUnloadedRangesInPlace_E(*stream, ranges);
    stream->seek_E(0);
    for (const RiffChunk *chunk : chunks)
        chunk->writeToStream_E(stream, endian);
    // The cut uses the position where the last write ended, so the writer has to leave the stream
    // behind the last chunk even when that chunk's data stayed in the stream. Without the cut, a
    // tree that shrank would keep old bytes at its end.
    stream->resize_E(stream->device()->pos());
}

QByteArray wave(const QList<QByteArray> &chunks)
{
    return riffWave(chunks);
}

} // namespace

// Qt Test pairs each function with the one of the same name plus "_data": the latter adds the
// rows, and the former runs once per row and fetches the columns by name. A column name and its
// QFETCH variable must therefore match in spelling and type.
class TestRiffChunkTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/tagutil.xml")); }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("endian"); // -1: throws
        QTest::addColumn<quint32>("error");
        // The explicit length 12 is needed because the size field holds zero bytes, at which a
        // plain C string would end. The size 4 counts just the form type, written low byte first
        // here and high byte first in the RIFX row.
        QTest::newRow("RIFF WAVE") << QByteArray("RIFF\4\0\0\0WAVE", 12) << int(QSysInfo::LittleEndian) << 0u;
        QTest::newRow("RIFX WAVE") << QByteArray("RIFX\0\0\0\4WAVE", 12) << int(QSysInfo::BigEndian) << 0u;
        QTest::newRow("RIFF RMID") << QByteArray("RIFF\4\0\0\0RMID", 12) << int(QSysInfo::LittleEndian) << 0u;
        // An unknown id and an unknown form type give different errors. This row and the AIFF one
        // fail on the first four bytes; the AVI and "wave" rows pass that check and fail on the
        // type. Case matters in both places.
        QTest::newRow("lower-case id") << QByteArray("riff\4\0\0\0WAVE", 12) << -1 << quint32(0xa1ff13fd_msg);
        QTest::newRow("AIFF form") << QByteArray("FORM\4\0\0\0AIFF", 12) << -1 << quint32(0xa1ff13fd_msg);
        QTest::newRow("RIFF AVI") << QByteArray("RIFF\4\0\0\0AVI ", 12) << -1 << quint32(0x0d00d5bc_msg);
        QTest::newRow("lower-case form") << QByteArray("RIFF\4\0\0\0wave", 12) << -1 << quint32(0x0d00d5bc_msg);
        // Eight bytes hold the id and the size but no form type, which gives a third error,
        // distinct from that of a wrong type.
        QTest::newRow("cut after the size") << QByteArray("RIFF\4\0\0\0", 8) << -1 << quint32(0xed254e67_msg);
    }

    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, endian);
        QFETCH(quint32, error);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // QSysInfo::Endian has the values 0 and 1, so a negative number can mark the rows that
        // must throw.
        if (endian < 0) {
            QUAVERO_COMPARE_THROWN(checkRiffHeader_E(&stream), error);
            return;
        }
        QCOMPARE(int(checkRiffHeader_E(&stream)), endian);
        // A successful check consumes id, size and form type, 4 + 4 + 4 bytes. Callers that want
        // the root chunk as part of the tree have to seek back.
        QCOMPARE(stream.device()->pos(), qint64(12));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tree");

        const QByteArray fmt = riffPcmFormatChunk();
        // "fmt " is read into memory and "data" stays in the stream, hence the "u" behind its
        // size. That split underlies the other rows too.
        QTest::newRow("plain") << wave({fmt, riffChunk("data", riffAudio(8))})
                               << "RIFF:4(WAVE)[fmt :16,data:8u]";
        QTest::newRow("INFO list and JUNK")
            << wave({fmt, riffChunk("JUNK", QByteArray(20, 'j')),
                     riffContainer("LIST", "INFO", {riffChunk("INAM", QByteArray("Title\0", 6)), riffChunk("IART", QByteArray("Who\0", 4))}),
                     riffChunk("PAD ", QByteArray(4, 'p')), riffChunk("data", riffAudio(4))})
            << "RIFF:4(WAVE)[fmt :16,JUNK:20u,LIST:4(INFO)[INAM:6,IART:4],PAD :4u,data:4u]";
        // The pad byte after "odd" is skipped: "data" is found behind it.
        QTest::newRow("odd size and pad byte")
            << wave({fmt, riffChunk("odd ", "abc"), riffChunk("data", riffAudio(3)), riffChunk("tail", "x")})
            << "RIFF:4(WAVE)[fmt :16,odd :3,data:3u,tail:1]";
        // The size field of "data" reaches 1000 bytes beyond the file.
        QByteArray clamped = wave({fmt, riffChunk("data", riffAudio(10))});
        // The chunk ends with 10 data bytes and no pad byte, so its size field starts 10 + 4 = 14
        // bytes before the end.
        clamped.replace(clamped.size() - 14, 4, riffSize(1010));
        QTest::newRow("size clamped to the file") << clamped << "RIFF:4(WAVE)[fmt :16,data:10u]";
        // The root claims more than the file holds: its children end at the file's end.
        QByteArray longRoot = wave({fmt});
        // Offset 4 is the size field of the root, right behind its id.
        longRoot.replace(4, 4, riffSize(100000));
        QTest::newRow("root clamped to the file") << longRoot << "RIFF:4(WAVE)[fmt :16]";
        // A "LIST" of 2 bytes has no room for its type: it stays an opaque chunk.
        QTest::newRow("container below 4 bytes")
            << wave({fmt, riffChunk("LIST", "ab"), riffChunk("data", riffAudio(2))})
            << "RIFF:4(WAVE)[fmt :16,LIST:2,data:2u]";
        // Five bytes after the last child of a list hold no chunk; they stay with the list, and
        // the root goes on at the list's end.
        QTest::newRow("leftover bytes in a container")
            << wave({fmt, riffChunk("LIST", QByteArray("INFO") + riffChunk("INAM", "ab") + "12345"),
                     riffChunk("data", riffAudio(2))})
            << "RIFF:4(WAVE)[fmt :16,LIST:4(INFO)[INAM:2]+5,data:2u]";
        // A child whose size overruns its list is cut at the list's end.
        QByteArray overrun = riffChunk("LIST", QByteArray("INFO") + riffChunk("INAM", "abcd"));
        // The size field of the inner chunk starts at 16: 4 bytes of list id, 4 of list size, 4 of
        // type "INFO" and 4 of the id "INAM".
        overrun.replace(16, 4, riffSize(400));
        QTest::newRow("child overruns its container")
            << wave({fmt, overrun, riffChunk("data", riffAudio(2))})
            << "RIFF:4(WAVE)[fmt :16,LIST:4(INFO)[INAM:4],data:2u]";
        // Three bytes cannot hold the 8 bytes of a chunk header. At the top level there is no
        // container to keep them as trailing data, so they do not show up in the tree at all.
        QTest::newRow("fewer than 8 bytes at the end of the file")
            << wave({fmt, riffChunk("data", riffAudio(2))}) + QByteArray("TAG", 3)
            << "RIFF:4(WAVE)[fmt :16,data:2u]";
        // The root's size ends before this chunk, so the reader returns two top-level chunks. The
        // lower-case id also matters: "junk" is loaded like an ordinary chunk, while "JUNK" stays
        // in the stream.
        QTest::newRow("chunk after the root")
            << wave({fmt}) + riffChunk("junk", "1234") << "RIFF:4(WAVE)[fmt :16] junk:4";
        QTest::newRow("RIFX") << riffWave({riffPcmFormatChunk(true), riffChunk("data", riffAudio(6), true)}, true)
                              << "RIFX:4(WAVE)[fmt :16,data:6u]";
    }

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tree);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // The chunks are QObjects parented below this one, so the whole tree is freed with it at
        // the end of the function and no chunk is deleted by hand.
        QObject owner;
        QSysInfo::Endian endian;
        const QList<RiffChunk *> chunks = readTree_E(&stream, &owner, endian);
        QCOMPARE(describe(chunks), tree);
        for (const RiffChunk *chunk : chunks)
            QCOMPARE(chunk->parent(), &owner);
        const RiffChunk *root = chunks.first();
        QCOMPARE(root->streamOffset, qint64(0));
        // Reading must leave the write offset at -1, which cannot be taken for a real place such
        // as the root's 0.
        QCOMPARE(root->writeOffset, qint64(-1));
        for (const RiffChunk *child : root->children) {
            QCOMPARE(child->parent(), root);
            // The first child can start no earlier than 12: 8 bytes of root header and 4 of form
            // type.
            QVERIFY(child->streamOffset >= 12);
            // The stream offset points at the chunk's id and not at its data, so the four bytes
            // found there must spell the id.
            QCOMPARE(bytes.mid(int(child->streamOffset), 4), child->id.toLatin1());
        }
    }

    // A tree read and written without change gives the same bytes; only the trailing bytes at the
    // top level, which belong to no chunk, are cut, and a size field beyond the file is corrected.
    void rewriteUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray fmt = riffPcmFormatChunk();
        // Four of the chunks have sizes that test padding: 3, 7 and 9 bytes need a pad byte, the 6
        // bytes of "INAM" do not. "JUNK" and "data" stay in the stream while the others are
        // written from memory, so both ways of padding are covered.
        const QByteArray plain = wave({fmt, riffChunk("odd ", "abc"), riffChunk("JUNK", QByteArray(7, '\0')),
                                       riffContainer("LIST", "INFO", {riffChunk("INAM", QByteArray("Title\0", 6))}),
                                       riffChunk("data", riffAudio(9))});
        QTest::newRow("odd sizes, padding, list") << plain << plain;
        // The second list holds 4 + 10 + 5 = 19 bytes: type, "INAM" chunk and leftovers. The
        // writer has to put the five leftover bytes back and still pad the odd total.
        const QByteArray odd = wave({fmt, riffChunk("LIST", "ab"),
                                     riffChunk("LIST", QByteArray("INFO") + riffChunk("INAM", "ab") + "12345"),
                                     riffChunk("data", riffAudio(2))});
        QTest::newRow("malformed containers") << odd << odd;
        const QByteArray rifx = riffWave({riffPcmFormatChunk(true), riffChunk("odd ", "abc", true),
                                          riffContainer("LIST", "INFO", {riffChunk("INAM", "T\0", true)}, true),
                                          riffChunk("data", riffAudio(6), true)},
                                         true);
        QTest::newRow("RIFX") << rifx << rifx;
        const QByteArray cut = wave({fmt, riffChunk("data", riffAudio(2))});
        QTest::newRow("trailing bytes of the file") << cut + "TAG" << cut;
        QByteArray truncated = wave({fmt, riffChunk("data", riffAudio(10))});
        // The copy is taken while the sizes are still right. The replacements below detach the
        // other array, so this one keeps the sizes the writer is expected to restore.
        const QByteArray repaired = truncated;
        truncated.replace(truncated.size() - 14, 4, riffSize(1010));
        // The root's size is made wrong as well, so the writer has to work out both size fields
        // from the real layout instead of copying what it read.
        truncated.replace(4, 4, riffSize(2000));
        QTest::newRow("sizes beyond the file") << truncated << repaired;
    }

    void rewriteUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        QObject owner;
        QSysInfo::Endian endian;
        const QList<RiffChunk *> chunks = readTree_E(&stream, &owner, endian);
        writeTree_E(&stream, chunks, endian);
        // Hex text keeps the comparison readable when it fails, since the arrays hold zero bytes
        // and audio samples.
        QCOMPARE(stream.data_E().toHex(), expected.toHex());
    }

    // An unloaded chunk whose place changes is moved inside the stream; its bytes arrive whole.
    void moveUnloadedChunks_data()
    {
        QTest::addColumn<int>("change"); // bytes added (or removed) in front of "data"
        // The changes are even, so "meta" never gains or loses a pad byte and "data" moves by
        // exactly the stated number.
        QTest::newRow("towards the start") << -40;
        QTest::newRow("towards the end") << 30;
        QTest::newRow("towards the end, odd data") << 2;
    }

    // Before the change the audio lies at 112 to 612 and the "JUNK" bytes at 622 to 628. With 30
    // bytes more in front, the audio goes to 142 to 642, over the old "JUNK" bytes, so a move
    // towards the end has to take the last range first. Within the audio, too, the copy must start
    // at the end, since its old and new places overlap.
    void moveUnloadedChunks()
    {
        QFETCH(int, change);
        const QByteArray audio = riffAudio(501);
        const QByteArray junk(7, 'j'); // an unloaded chunk behind "data" must keep its bytes too
        const QByteArray bytes = wave({riffPcmFormatChunk(), riffChunk("meta", QByteArray(60, 'm')),
                                       riffChunk("data", audio), riffChunk("JUNK", junk)});
        MemoryStream stream(bytes, QIODevice::ReadWrite);
        // With 64 bytes at a time the 501 audio bytes need at least eight steps. One big buffer
        // would hide a wrong copying direction.
        stream.setChunkSize(64); // several moves through a small buffer
        QObject owner;
        QSysInfo::Endian endian;
        const QList<RiffChunk *> chunks = readTree_E(&stream, &owner, endian);
        RiffChunk *meta = chunks.first()->children.at(1);
        meta->data = QByteArray(60 + change, 'n');
        // The data size is a field of its own, which unloaded chunks need because their data array
        // is empty. Whoever replaces the data has to set both.
        meta->dataSize = meta->data.size();
        writeTree_E(&stream, chunks, endian);

        const QByteArray expected = wave({riffPcmFormatChunk(), riffChunk("meta", QByteArray(60 + change, 'n')),
                                          riffChunk("data", audio), riffChunk("JUNK", junk)});
        QCOMPARE(stream.data_E().toHex(), expected.toHex());
        // The unloaded chunks were never read into memory.
        QVERIFY(chunks.first()->children.at(2)->data.isEmpty());
    }

    void chunkSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit itself is still accepted: 0x8000000 is 134217728 bytes, and one byte more is
        // refused.
        QTest::newRow("128 MiB") << qint64(0x8000000) << true;
        QTest::newRow("128 MiB and one byte") << qint64(0x8000001) << false;
    }

    // Chunks other than audio and padding are read whole, up to 128 MiB.
    void chunkSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.wav"));
        {
            // The inner block ends the life of the QFile, which flushes and closes it before the
            // FileStream opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The root's size counts 4 bytes of form type, 8 of chunk header and the data, hence
            // size + 12.
            file.write(QByteArray("RIFF", 4) + riffSize(quint32(size + 12)) + "WAVE" + "big " + riffSize(quint32(size)));
            // Resizing extends the file without writing the data: 12 bytes of file header, 8 of
            // chunk header, the size itself and a pad byte when it is odd.
            QVERIFY(file.resize(20 + size + (size & 1)));
        }
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QObject owner;
        QSysInfo::Endian endian;
        if (!read) {
            // The exception is caught as a whole here because its arguments are checked as well as
            // its id.
            const std::optional<Exception> thrown = thrownBy([&] { readTree_E(&stream, &owner, endian); });
            QVERIFY(thrown.has_value());
            QCOMPARE(QString::number(thrown->id(), 16), QString::number(0x4bf10391_msg, 16));
            // The message reports the chunk's size with its 8 header bytes, followed by the offset
            // of the chunk, 12 for the first child of the root.
            QCOMPARE(thrown->arguments().value(1).toLongLong(), size + 8);
            QCOMPARE(thrown->arguments().value(2).toLongLong(), qint64(12));
            return;
        }
        const QList<RiffChunk *> chunks = readTree_E(&stream, &owner, endian);
        QCOMPARE(chunks.first()->children.first()->data.size(), int(size));
    }

    void unloadedChunksOfAnySize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.wav"));
        // The cast comes before the shift because 3 << 30 does not fit an int. The result,
        // 3221225472, lies above the signed 32-bit range but within the unsigned one of the size
        // field, so a reader using a signed size would fail here. It is also far above the 128 MiB
        // limit, which does not apply to audio left in the stream.
        const qint64 size = qint64(3) << 30; // 3 GiB, sparse
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("RIFF", 4) + riffSize(quint32(size + 12)) + "WAVE" + "data" + riffSize(quint32(size)));
            QVERIFY(file.resize(20 + size));
        }
        FileStream stream(path);
        stream.open_E(QIODevice::ReadOnly);
        QObject owner;
        QSysInfo::Endian endian;
        const QList<RiffChunk *> chunks = readTree_E(&stream, &owner, endian);
        QCOMPARE(describe(chunks), QStringLiteral("RIFF:4(WAVE)[data:%1u]").arg(size));
    }

    void nesting_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("read");
        QTest::newRow("16 levels") << 16 << true;
        QTest::newRow("17 levels") << 17 << false;
    }

    void nesting()
    {
        QFETCH(int, levels);
        QFETCH(bool, read);
        // The root is the first level; lists nest inside it, and a text chunk sits at the deepest level.
        QByteArray inner = riffChunk("INAM", "x");
        // The loop wraps levels - 2 lists around the text chunk, since the root and the text chunk
        // are levels themselves. For 16 levels it runs 14 times: root 1, lists 2 to 15, text chunk
        // 16.
        for (int level = 2; level < levels; ++level)
            inner = riffContainer("LIST", "deep", {inner});
        const QByteArray bytes = wave({inner});
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QObject owner;
        QSysInfo::Endian endian;
        if (!read) {
            QUAVERO_COMPARE_THROWN(readTree_E(&stream, &owner, endian), 0x5c417b2b_msg);
            return;
        }
        // The returned list is a temporary, but the chunk belongs to the owner object and outlives
        // it.
        const RiffChunk *chunk = readTree_E(&stream, &owner, endian).first();
        int depth = 1;
        // Each container here has one child, so following the first child reaches the deepest
        // chunk. Starting from 1 for the root, 15 steps give 16.
        while (!chunk->children.isEmpty()) {
            chunk = chunk->children.first();
            ++depth;
        }
        QCOMPARE(depth, levels);
        QCOMPARE(chunk->id, QStringLiteral("INAM"));
    }

    void junkChunk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        // The size is that of the whole chunk with its 8 header bytes, so 8 is the smallest valid
        // one and has no data. Odd sizes are refused as well: 9 would leave one data byte, and its
        // pad byte would make the chunk 10 bytes long. 0 is even but below the header size.
        QTest::newRow("8") << 8 << true;
        QTest::newRow("300") << 300 << true;
        QTest::newRow("7") << 7 << false;
        QTest::newRow("9") << 9 << false;
        QTest::newRow("0") << 0 << false;
    }

    void junkChunk()
    {
        QFETCH(int, size);
        QFETCH(bool, valid);
        QObject owner;
        if (!valid) {
            QUAVERO_COMPARE_THROWN(RiffChunk::createJunkChunk_E(size, &owner), 0xa404163a_msg);
            return;
        }
        RiffChunk *chunk = RiffChunk::createJunkChunk_E(size, &owner);
        QCOMPARE(chunk->id, QStringLiteral("JUNK"));
        QCOMPARE(chunk->data, QByteArray(size - 8, '\0'));
        QCOMPARE(chunk->totalSize, qint64(-1));
        qint64 offset = 0;
        MemoryStream stream;
        // The layout pass returns the chunk's total size and advances the offset by the same
        // amount. A requested 300 bytes is 292 zero bytes plus the header, so the junk chunk fills
        // exactly the gap it was made for.
        QCOMPARE(chunk->prepareToWrite_E(&stream, offset), qint64(size));
        QCOMPARE(offset, qint64(size));
    }

    void textChunk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("data");
        // Text that CP-1252 can hold takes one byte per character: nine bytes here with the
        // closing zero. The next row has characters outside it and becomes UTF-8, three bytes for
        // each of three characters plus the zero. The lengths are explicit so that this zero
        // counts as data.
        QTest::newRow("CP-1252") << QStringLiteral("Café – €") << QByteArray("Caf\xe9 \x96 \x80\0", 9);
        QTest::newRow("CJK in UTF-8") << QStringLiteral("テスト") << QByteArray("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\0", 10);
        QTest::newRow("line breaks") << QStringLiteral("a\nb") << QByteArray("a\r\nb\0", 5);
        // Even an empty text has its terminator, so the chunk has one data byte and not none.
        QTest::newRow("empty") << QString() << QByteArray(1, '\0');
    }

    void textChunk()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, data);
        QObject owner;
        const RiffChunk *chunk = RiffChunk::createTextChunk_E(QStringLiteral("ICMT"), text, &owner);
        QCOMPARE(chunk->id, QStringLiteral("ICMT"));
        QCOMPARE(chunk->data.toHex(), data.toHex());
        QCOMPARE(chunk->dataSize, qint64(data.size()));
        QCOMPARE(chunk->parent(), &owner);
    }

    // A built chunk of odd length gets a pad byte; its size field states the unpadded length. An id
    // of other than four characters is cut or filled with zero bytes.
    void writeBuiltChunks()
    {
        QObject owner;
        RiffChunk *list = RiffChunk::createInfoListChunk_E(&owner);
        // The children are made without a parent. Adding them to the list must make it their
        // parent, as the last loop checks; otherwise they would not be freed with the tree.
        list->appendChild(new RiffChunk(QStringLiteral("IART"), "abc", nullptr));
        list->appendChilds({new RiffChunk(QStringLiteral("Ix"), "12", nullptr),
                            new RiffChunk(QStringLiteral("ITOOLONG"), "z", nullptr)});
        // Inserted last but at index 0, this chunk has to come out first.
        list->insertChild(0, new RiffChunk(QStringLiteral("INAM"), "", nullptr));
        MemoryStream stream;
        qint64 offset = 0;
        // The list has 12 bytes of header and type. Its children take 8 for the empty "INAM", 8 +
        // 3 + 1 for "IART", 8 + 2 for "Ix" and 8 + 1 + 1 for "ITOO", 52 in total.
        QCOMPARE(list->prepareToWrite_E(&stream, offset), qint64(12 + 8 + 12 + 10 + 10));
        list->writeToStream_E(&stream, QSysInfo::LittleEndian);
        const QByteArray expected =
            riffContainer("LIST", "INFO", {riffChunk("INAM", ""), riffChunk("IART", "abc"),
                                           riffChunk(QByteArray("Ix\0\0", 4), "12"), riffChunk("ITOO", "z")});
        QCOMPARE(stream.data_E().toHex(), expected.toHex());
        for (const RiffChunk *child : list->children)
            QCOMPARE(child->parent(), list);
    }

    void writeAtWrongOffset()
    {
        QObject owner;
        RiffChunk *chunk = new RiffChunk(QStringLiteral("abcd"), "12", &owner);
        MemoryStream stream;
        // The chunk is laid out for offset 4 while the empty stream stands at 0. The writer
        // compares the two and throws before it puts out a single byte, so a caller who mixes up
        // the order does not get a half-written chunk.
        qint64 offset = 4;
        chunk->prepareToWrite_E(&stream, offset);
        QUAVERO_COMPARE_THROWN(chunk->writeToStream_E(&stream, QSysInfo::LittleEndian), 0x39020fb9_msg);
        QVERIFY(stream.data_E().isEmpty());
    }
};

} // namespace RiffChunkTreeTests

QUAVERO_TEST_GUILESS_MAIN(RiffChunkTreeTests::TestRiffChunkTree)
#include "tst_riffchunktree.moc"
