// The block-caching view through which readers see an open file: every read and seek gives the
// bytes the file itself gives, across block borders, for reads of many blocks, at and past the end,
// and the view names the file it stands for.
#include "support/TestMain.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "support/ThrownException.h"
#include "tagutil/streamio/CachedReadStream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace CachedReadStreamTests {

namespace {

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Bytes of which every read that reaches the bad offset or beyond fails, as a bad sector would.
class BadSectorDevice : public QBuffer
{
public:
    BadSectorDevice(const QByteArray &bytes, qint64 badOffset) : _badOffset(badOffset)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (pos() + maxSize > _badOffset) {
            setErrorString(QStringLiteral("bad sector"));
            return -1;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    qint64 _badOffset;
};

} // namespace

class TestCachedReadStream : public QObject
{
    Q_OBJECT

private slots:
    void readsGiveTheFileBytes_data();
    void readsGiveTheFileBytes();
    void readsPastTheEndFail();
    void failedReadsOfTheFile_data();
    void failedReadsOfTheFile();
    void theViewNamesTheFile();
};

void TestCachedReadStream::readsGiveTheFileBytes_data()
{
    constexpr int block = int(CachedReadStream::blockSize);
    QTest::addColumn<bool>("plainFile");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("count");
    // Over a file stream the view reads through the stream's device, which keeps the blocks; over
    // a plain file it keeps them itself.
    for (const bool plain : {false, true}) {
        const char *device = plain ? "plain file" : "file stream";
        QTest::addRow("%s: head", device) << plain << qint64(0) << 10;
        QTest::addRow("%s: across a border", device) << plain << qint64(block - 3) << 7;
        QTest::addRow("%s: a whole block off its border", device) << plain << qint64(block / 2) << block;
        QTest::addRow("%s: many blocks at once", device) << plain << qint64(5) << 4 * block + 11;
        QTest::addRow("%s: more blocks than one read brings", device) << plain << qint64(5) << 10 * block + 11;
        QTest::addRow("%s: the tail", device) << plain << qint64(12 * block + 1000 - 128) << 128;
        QTest::addRow("%s: nothing", device) << plain << qint64(77) << 0;
    }
}

void TestCachedReadStream::readsGiveTheFileBytes()
{
    QFETCH(bool, plainFile);
    QFETCH(qint64, offset);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    const QByteArray bytes = patternBytes(int(12 * CachedReadStream::blockSize + 1000));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    QFile plain(path);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    CachedReadStream view(plainFile ? static_cast<QIODevice *>(&plain) : stream.device(), stream.name());
    QCOMPARE(view.device()->size(), qint64(bytes.size()));
    // A read that touches a block first and one that finds it kept give the same bytes.
    for (int pass = 0; pass < 2; ++pass) {
        view.seek_E(offset);
        QCOMPARE(view.read_E(count), bytes.mid(int(offset), count));
        QCOMPARE(view.device()->pos(), offset + count);
    }
    // Small reads one after another, as readers make them, continue where the last one ended.
    view.seek_E(offset);
    QByteArray pieces;
    while (pieces.size() < count)
        pieces += view.read_E(std::min(3, count - pieces.size()));
    QCOMPARE(pieces, bytes.mid(int(offset), count));
    // The file below is read where the view stands, never moved.
    QCOMPARE(stream.device()->pos(), qint64(0));
    QCOMPARE(plain.pos(), qint64(0));
}

void TestCachedReadStream::readsPastTheEndFail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();

    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    CachedReadStream view(stream.device(), stream.name());
    view.seek_E(6);
    QCOMPARE(view.read_E(4), QByteArray("6789"));
    QVERIFY(view.device()->atEnd());
    view.seek_E(8);
    QUAVERO_COMPARE_THROWN(view.read_E(5), 0xed254e67);
    view.seek_E(20);
    QVERIFY(view.device()->read(4).isEmpty());
}

void TestCachedReadStream::failedReadsOfTheFile_data()
{
    constexpr qint64 block = CachedReadStream::blockSize;
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("expected");
    // The second block is bad: a read gives what lies before it, and fails where nothing does.
    QTest::newRow("into the bad block") << block - 10 << 20 << qint64(10);
    QTest::newRow("within the bad block") << block + 5 << 10 << qint64(-1);
    QTest::newRow("a run of blocks over the bad one") << qint64(0) << int(2 * block) << block;
    QTest::newRow("straight from the file") << qint64(0) << int(FileBlockCache::directReadSize) << qint64(-1);
    QTest::newRow("before the bad block") << qint64(3) << 10 << qint64(10);
}

void TestCachedReadStream::failedReadsOfTheFile()
{
    QFETCH(qint64, offset);
    QFETCH(int, count);
    QFETCH(qint64, expected);
    const QByteArray bytes = patternBytes(int(FileBlockCache::directReadSize + CachedReadStream::blockSize));
    BadSectorDevice file(bytes, CachedReadStream::blockSize + 100);
    CachedReadStream view(&file, QStringLiteral("bad.bin"));
    // Twice: a block that failed fails again, one that was read gives its bytes again.
    for (int pass = 0; pass < 2; ++pass) {
        QByteArray data(count, '\0');
        QVERIFY(view.device()->seek(offset));
        QCOMPARE(view.device()->read(data.data(), count), expected);
        if (expected > 0)
            QCOMPARE(data.left(int(expected)), bytes.mid(int(offset), int(expected)));
        else
            QCOMPARE(view.device()->errorString(), QStringLiteral("bad sector"));
    }
}

void TestCachedReadStream::theViewNamesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    CachedReadStream view(stream.device(), stream.name());
    QCOMPARE(view.name(), stream.name());
    QCOMPARE(view.identifier(), stream.identifier());
}

} // namespace CachedReadStreamTests

QUAVERO_TEST_GUILESS_MAIN(CachedReadStreamTests::TestCachedReadStream)
#include "tst_cachedreadstream.moc"
