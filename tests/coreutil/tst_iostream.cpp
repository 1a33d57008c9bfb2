#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/EditStream.h"
#include "coreutil/FileCommit.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "support/FaultyStream.h"
#include "support/SmallFileSystem.h"
#include "support/ThrownException.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#endif

namespace IoStreamTests {

namespace {

using TestSupport::thrownBy;

QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('A' + (i + seed) % 26);
    return bytes;
}

// Streams of each kind over the same content: a file stream on a file of the temporary folder,
// opened for reading and writing, a memory stream, or a record of edits over such a file stream
// ("edited"; "edited, linked" when the file has a second hard link, so that its commit goes in
// place).
std::unique_ptr<IoStream> makeStream(const QString &kind, const QByteArray &content, const QTemporaryDir &dir)
{
    if (kind == QLatin1String("memory"))
        return std::make_unique<MemoryStream>(content, QIODevice::ReadWrite);
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("stream%1.bin").arg(++counter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    file.close();
    auto stream = std::make_unique<FileStream>(path);
    stream->open_E(QIODevice::ReadWrite);
    if (!kind.startsWith(QLatin1String("edited")))
        return stream;
    if (kind.endsWith(QLatin1String("linked"))
        && ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + QStringLiteral(".hard")).constData()) != 0)
        return nullptr;
    auto edits = std::make_unique<EditStream>(stream.get());
    stream.release()->setParent(edits.get());
    return edits;
}

// Commits an edited stream into its file and gives the file's bytes; other streams' files as they are.
QByteArray committed(IoStream *stream, FileCommit::Path *path = nullptr)
{
    if (auto *edits = qobject_cast<EditStream *>(stream)) {
        const FileCommit::Path taken = FileCommit::commit_E(*edits, *static_cast<FileStream *>(edits->base()));
        if (path)
            *path = taken;
        edits->base()->device()->close();
    }
    QFile file(stream->name());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef Q_OS_LINUX
// Holds all the pipe room the system lets this user have, so that no new pipe of the user can be
// made larger than the default: what a save meets when the user's other programs hold that room.
// The limit does not bind a process with the right to exceed resource limits (root): the calling
// thread gives those rights up while the room is held and takes them back after.
class PipeRoomTaken
{
public:
    PipeRoomTaken()
    {
        QFile limitFile(QStringLiteral("/proc/sys/fs/pipe-user-pages-soft"));
        const qint64 limitPages = limitFile.open(QIODevice::ReadOnly) ? limitFile.readAll().trimmed().toLongLong() : 0;
        if (limitPages <= 0)
            return; // no limit to meet
        dropRights();
        constexpr int pipeSize = 1 << 20;
        const qint64 pipes = limitPages / (pipeSize / 4096) + 8;
        rlimit files = {};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < rlim_t(2 * pipes + 256)) {
            files.rlim_cur = std::min(files.rlim_max, rlim_t(2 * pipes + 256));
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        for (qint64 i = 0; i < pipes; ++i) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                break;
            _ends.push_back(ends[0]);
            _ends.push_back(ends[1]);
            if (::fcntl(ends[1], F_SETPIPE_SZ, pipeSize) < 0)
                break;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            _taken = ::fcntl(ends[1], F_SETPIPE_SZ, pipeSize) < 0;
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
    ~PipeRoomTaken()
    {
        for (const int end : _ends)
            ::close(end);
        if (_rightsDropped)
            ::syscall(SYS_capset, &_header, _rights);
    }
    PipeRoomTaken(const PipeRoomTaken &) = delete;
    PipeRoomTaken &operator=(const PipeRoomTaken &) = delete;

    // Whether a new pipe can no longer be made larger.
    bool taken() const { return _taken; }

private:
    void dropRights()
    {
        if (::syscall(SYS_capget, &_header, _rights) != 0)
            return;
        constexpr quint32 exceeding = (1u << CAP_SYS_RESOURCE) | (1u << CAP_SYS_ADMIN);
        if (!(_rights[0].effective & exceeding))
            return;
        __user_cap_data_struct fewer[2] = {_rights[0], _rights[1]};
        fewer[0].effective &= ~exceeding;
        _rightsDropped = ::syscall(SYS_capset, &_header, fewer) == 0;
    }

    std::vector<int> _ends;
    bool _taken = false;
    __user_cap_header_struct _header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _rights[2] = {};
    bool _rightsDropped = false;
};
#endif

// An IoStream that keeps the base operations, resizing included.
class PlainStream : public IoStream
{
public:
    PlainStream() : _buffer(new QBuffer(this)) { _buffer->open(QIODevice::ReadWrite); }
    QIODevice *device() const override { return _buffer; }

private:
    QBuffer *_buffer;
};

} // namespace

class TestIoStream : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;

private slots:
    void initTestCase() { QVERIFY(_dir.isValid()); }

    void edits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("expectedPosition");

        const QByteArray twenty = pattern(20);
        const QByteArray ten("0123456789");
        struct Row {
            const char *name;
            QByteArray initial;
            qint64 position;
            const char *operation;
            qint64 count;
            QByteArray bytes;
            QByteArray expected;
            qint64 expectedPosition;
        };
        const Row rows[] = {
            {"insert at end", twenty, 20, "insert", 0, ten, twenty + ten, 30},
            {"insert into empty", {}, 0, "insert", 0, ten, ten, 10},
            {"insert 10 at 5 of 20", twenty, 5, "insert", 0, ten, twenty.left(5) + ten + twenty.mid(5), 15},
            {"insert at start", twenty, 0, "insert", 0, ten, ten + twenty, 10},
            {"insert nothing", twenty, 7, "insert", 0, {}, twenty, 7},
            {"remove 100 at 5 of 20", twenty, 5, "remove", 100, {}, twenty.left(5), 5},
            {"remove 3 at 5", twenty, 5, "remove", 3, {}, twenty.left(5) + twenty.mid(8), 5},
            {"remove the rest exactly", twenty, 5, "remove", 15, {}, twenty.left(5), 5},
            {"remove 0", twenty, 5, "remove", 0, {}, twenty, 5},
            {"remove at start", twenty, 0, "remove", 19, {}, twenty.right(1), 0},
            {"replace 4 by 4", twenty, 3, "replace", 4, "abcd", twenty.left(3) + "abcd" + twenty.mid(7), 7},
            {"replace 4 by 6", twenty, 3, "replace", 4, "abcdef", twenty.left(3) + "abcdef" + twenty.mid(7), 9},
            {"replace 4 by 1", twenty, 3, "replace", 4, "a", twenty.left(3) + "a" + twenty.mid(7), 4},
            {"replace 4 by 0", twenty, 3, "replace", 4, {}, twenty.left(3) + twenty.mid(7), 3},
            {"replace 0 by 3", twenty, 3, "replace", 0, "abc", twenty.left(3) + "abc" + twenty.mid(3), 6},
            {"replace past the end", twenty, 18, "replace", 10, "abcd", twenty.left(18) + "abcd", 22},
            {"replace at end", twenty, 20, "replace", 0, "ab", twenty + "ab", 22},
            {"resize below position", twenty, 15, "resize", 10, {}, twenty.left(10), 10},
            {"resize above position", twenty, 5, "resize", 10, {}, twenty.left(10), 5},
            {"resize larger", twenty, 5, "resize", 25, {}, twenty + QByteArray(5, '\0'), 5},
            {"resize to 0", twenty, 20, "resize", 0, {}, {}, 0},
        };
        for (const char *kind : {"memory", "file", "edited", "edited, linked"}) {
            for (const qint64 chunk : {qint64(1), qint64(4), IoStream::maxChunkSize}) {
                for (const Row &row : rows) {
                    QTest::addRow("%s, chunk %lld: %s", kind, chunk, row.name)
                        << QString::fromLatin1(kind) << chunk << row.initial << row.position
                        << QString::fromLatin1(row.operation) << row.count << row.bytes << row.expected
                        << row.expectedPosition;
                }
            }
        }
    }

    void edits()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, chunk);
        QFETCH(QByteArray, initial);
        QFETCH(qint64, position);
        QFETCH(QString, operation);
        QFETCH(qint64, count);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, expectedPosition);

        const std::unique_ptr<IoStream> stream = makeStream(kind, initial, _dir);
        QVERIFY(stream);
        stream->setChunkSize(chunk);
        stream->seek_E(position);
        if (operation == QLatin1String("insert"))
            stream->insert_E(bytes);
        else if (operation == QLatin1String("remove"))
            stream->remove_E(count);
        else if (operation == QLatin1String("replace"))
            stream->replace_E(count, bytes);
        else
            stream->resize_E(count);
        QCOMPARE(stream->device()->pos(), expectedPosition);
        QCOMPARE(stream->data_E(), expected);
        QCOMPARE(stream->device()->pos(), expectedPosition);
        QCOMPARE(stream->device()->size(), qint64(expected.size()));
        if (kind != QLatin1String("memory"))
            QCOMPARE(committed(stream.get()), expected);
    }

    // Many random edits, each compared with the same edit on a plain byte array. Reads are mixed
    // in, so that bytes a device keeps read ahead must stay true to the content after each edit.
    void randomEditsMatchModel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("initialSize");
        for (const qint64 chunk : {1, 3, 16, 1000}) {
            QTest::addRow("memory, chunk %lld", chunk) << QStringLiteral("memory") << chunk << 3000 << 300;
            QTest::addRow("file, chunk %lld", chunk) << QStringLiteral("file") << chunk << 1500 << 300;
        }
        // A record of edits makes the file the content at its commit: beside it, or in place.
        for (const char *kind : {"edited", "edited, linked"})
            for (const int size : {300, 40000})
                QTest::addRow("%s, %d bytes", kind, size) << QString::fromLatin1(kind) << qint64(1000) << 600 << size;
        // A file device keeps the blocks of the file it read (4 KiB each, read in runs of up to 8,
        // at most 16 besides the runs of the head and the tail) and the size: edits across block
        // and run borders, past the blocks it may keep, and moves read through the blocks or in one
        // piece must each leave them true to the file.
        QTest::addRow("file of 10 blocks, chunk 1000") << QStringLiteral("file") << qint64(1000) << 600 << 40000;
        QTest::addRow("file of 10 blocks, chunk 20000") << QStringLiteral("file") << qint64(20000) << 600 << 40000;
        QTest::addRow("file of 80 blocks, chunk 70000") << QStringLiteral("file") << qint64(70000) << 300 << 330000;
    }

    void randomEditsMatchModel()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, chunk);
        QFETCH(int, edits);
        QFETCH(int, initialSize);

        const quint32 seed = quint32(chunk * 7919 + kind.size());
        QRandomGenerator random(seed);
        QByteArray model = pattern(initialSize);
        const std::unique_ptr<IoStream> stream = makeStream(kind, model, _dir);
        QVERIFY(stream);
        stream->setChunkSize(chunk);
        const QString path = stream->name();
        int fresh = 0;
        const auto freshBytes = [&](int n) { return pattern(n, ++fresh).toLower(); };

        for (int step = 0; step < edits; ++step) {
            const int size = model.size();
            const int position = random.bounded(size + 1);
            const int count = random.bounded(size > 2000 ? 200 : 40);
            const int length = random.bounded(size > 2000 ? 5 : 40);
            const int operation = random.bounded(7);
            const QString what = QStringLiteral("seed %1 step %2 operation %3 at %4, count %5, length %6")
                                     .arg(seed).arg(step).arg(operation).arg(position).arg(count).arg(length);
            stream->seek_E(position);
            qint64 expectedPosition = position;
            switch (operation) {
            case 0: {
                const QByteArray bytes = freshBytes(length);
                stream->insert_E(bytes);
                model.insert(position, bytes);
                expectedPosition = position + length;
                break;
            }
            case 1:
                stream->remove_E(count);
                model.remove(position, count);
                break;
            case 2: {
                const QByteArray bytes = freshBytes(length);
                stream->replace_E(count, bytes);
                model.replace(position, count, bytes);
                expectedPosition = position + length;
                break;
            }
            case 3: {
                const int newSize = random.bounded(size + 40);
                stream->resize_E(newSize);
                model = model.left(newSize) + QByteArray(std::max(0, newSize - size), '\0');
                expectedPosition = std::min(position, newSize);
                break;
            }
            case 4: {
                const QByteArray bytes = freshBytes(length);
                stream->write_E(bytes);
                model.replace(position, std::min(length, size - position), bytes);
                expectedPosition = position + length;
                break;
            }
            case 5: {
                const int n = std::min(count, size - position);
                QCOMPARE(stream->read_E(n), model.mid(position, n));
                expectedPosition = position + n;
                break;
            }
            default: {
                const char value = char('0' + length % 10);
                stream->write_E(value, length);
                model.replace(position, std::min(length, size - position), QByteArray(length, value));
                expectedPosition = position + length;
                break;
            }
            }
            QVERIFY2(stream->device()->pos() == expectedPosition, qPrintable(what));
            QVERIFY2(stream->device()->size() == model.size(), qPrintable(what));
            QVERIFY2(stream->data_E() == model, qPrintable(what));
            if (!path.isEmpty() && step % 100 == 0 && !qobject_cast<EditStream *>(stream.get())) {
                QFile other(path);
                QVERIFY(other.open(QIODevice::ReadOnly));
                QVERIFY2(other.readAll() == model, qPrintable(what));
            }
        }
        if (kind == QLatin1String("memory"))
            return;
        // Edits that keep every old byte at its offset go in place; others beside, or with a
        // second hard link in place with moves.
        bool keepsOffsets = true;
        if (auto *edits = qobject_cast<EditStream *>(stream.get())) {
            qint64 start = 0;
            for (const EditStream::Piece &piece : edits->pieces()) {
                keepsOffsets = keepsOffsets && (piece.kind != EditStream::PieceKind::Base || piece.source == start);
                start += piece.length;
            }
        }
        FileCommit::Path taken = FileCommit::Path::Unchanged;
        QVERIFY(committed(stream.get(), &taken) == model);
        if (kind == QLatin1String("edited"))
            QCOMPARE(taken, keepsOffsets ? FileCommit::Path::InPlace : FileCommit::Path::Beside);
        else if (kind == QLatin1String("edited, linked"))
            QCOMPARE(taken, keepsOffsets ? FileCommit::Path::InPlace : FileCommit::Path::InPlaceFallback);
    }

    // Several edits of a larger file, committed beside it or, with a second hard link, in place:
    // ranges that move towards the end and the start lie next to each other, so that moving one
    // in the wrong order overwrites bytes another still has to move.
    void commitMovesEveryRange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<qint64>>("script"); // triples: operation (0 insert, 1 remove), offset, count
        const QList<QList<qint64>> scripts = {
            {0, 1000, 3000, 0, 13500, 500, 0, 30000, 7000},
            {1, 1000, 3000, 1, 7000, 500, 1, 20000, 7000},
            {0, 1000, 3000, 1, 9000, 2000, 0, 20000, 100, 1, 30000, 5000, 0, 35000, 9000},
            {1, 0, 10, 0, 39000, 20000},
            // The size stays, and the only new bytes lie within the first page: all the rest moves.
            {0, 0, 5, 1, 40000, 5},
        };
        for (const char *kind : {"edited", "edited, linked"})
            for (int i = 0; i < scripts.size(); ++i)
                QTest::addRow("%s, script %d", kind, i) << QString::fromLatin1(kind) << scripts.at(i);
    }

    void commitMovesEveryRange()
    {
        QFETCH(QString, kind);
        QFETCH(QList<qint64>, script);
        QByteArray model = pattern(40000);
        for (int i = 0; i < model.size(); i += 7)
            model[i] = char('a' + (i / 7) % 26); // no two ranges alike
        const std::unique_ptr<IoStream> stream = makeStream(kind, model, _dir);
        QVERIFY(stream);
        for (int i = 0; i + 2 < script.size(); i += 3) {
            stream->seek_E(script.at(i + 1));
            if (script.at(i) == 0) {
                const QByteArray bytes = pattern(int(script.at(i + 2)), i).toLower();
                stream->insert_E(bytes);
                model.insert(int(script.at(i + 1)), bytes);
            } else {
                stream->remove_E(script.at(i + 2));
                model.remove(int(script.at(i + 1)), int(script.at(i + 2)));
            }
        }
        QVERIFY(stream->data_E() == model);
        FileCommit::Path taken = FileCommit::Path::Unchanged;
        QVERIFY(committed(stream.get(), &taken) == model);
        QCOMPARE(taken, kind.endsWith(QLatin1String("linked")) ? FileCommit::Path::InPlaceFallback
                                                               : FileCommit::Path::Beside);
    }

    // Files around the size of one step of a commit, edited near the start (the tail moves across
    // step boundaries) or given new bytes longer than a step, committed beside the file and, with a
    // second hard link, in place: every byte lands where it belongs.
    void commitAcrossChunkBoundaries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("operation"); // 0 insert, 1 remove
        QTest::addColumn<qint64>("count");
        const qint64 step = FileCommit::chunkSize;
        for (const char *kind : {"edited", "edited, linked"}) {
            for (const qint64 size : {step - 1, step + 1, 2 * step + 1}) {
                QTest::addRow("%s, %lld bytes, 5 inserted", kind, size) << QString::fromLatin1(kind) << size << 0
                                                                       << qint64(5);
                QTest::addRow("%s, %lld bytes, 7 removed", kind, size) << QString::fromLatin1(kind) << size << 1
                                                                      << qint64(7);
            }
            QTest::addRow("%s, %lld bytes, a step and 1 inserted", kind, step + 1)
                << QString::fromLatin1(kind) << step + 1 << 0 << step + 1;
            // The bytes keep their places within the pages: the kernel's copy, not the pipe's.
            QTest::addRow("%s, %lld bytes, a page inserted", kind, step + 1)
                << QString::fromLatin1(kind) << step + 1 << 0 << FileCommit::pageSize;
        }
#ifdef Q_OS_LINUX
        // The save's own pipe cannot get its size: the kernel's copy moves the shifted bytes.
        for (const qint64 size : {step + 1, 2 * step + 1}) {
            QTest::addRow("edited, no large pipe, %lld bytes, 5 inserted", size)
                << QStringLiteral("edited, no large pipe") << size << 0 << qint64(5);
            QTest::addRow("edited, no large pipe, %lld bytes, 7 removed", size)
                << QStringLiteral("edited, no large pipe") << size << 1 << qint64(7);
        }
#endif
    }

    void commitAcrossChunkBoundaries()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(int, operation);
        QFETCH(qint64, count);
        // No period that a shift by a few bytes or a whole step could hide.
        const auto numbered = [](qint64 length, int seed) {
            QByteArray bytes(int(length), Qt::Uninitialized);
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i ^ (i >> 8) ^ (i >> 16)) + seed);
            return bytes;
        };
        QByteArray model = numbered(size, 0);
        const std::unique_ptr<IoStream> stream = makeStream(kind, model, _dir);
        QVERIFY(stream);
        constexpr int at = 100;
        stream->seek_E(at);
        if (operation == 0) {
            const QByteArray bytes = numbered(count, 77);
            stream->insert_E(bytes);
            model.insert(at, bytes);
        } else {
            stream->remove_E(count);
            model.remove(at, int(count));
        }
        FileCommit::Path taken = FileCommit::Path::Unchanged;
        QByteArray result;
        if (kind.endsWith(QLatin1String("no large pipe"))) {
#ifdef Q_OS_LINUX
            const PipeRoomTaken room;
            if (!room.taken())
                QSKIP("The system lets this user's pipes grow without a limit");
            result = committed(stream.get(), &taken);
#endif
        } else {
            result = committed(stream.get(), &taken);
        }
        QCOMPARE(taken, kind.endsWith(QLatin1String("linked")) ? FileCommit::Path::InPlaceFallback
                                                               : FileCommit::Path::Beside);
        QCOMPARE(result.size(), model.size());
        QVERIFY(result == model);
        QFile::remove(stream->name());
        QFile::remove(stream->name() + QStringLiteral(".hard"));
    }

    // Edits after a checkpoint go again with a roll back, also bytes written over new bytes that
    // were there before it.
    void editsRolledBack()
    {
        const QByteArray initial = pattern(1000);
        const std::unique_ptr<IoStream> stream = makeStream(QStringLiteral("edited"), initial, _dir);
        QVERIFY(stream);
        auto *edits = qobject_cast<EditStream *>(stream.get());
        edits->seek_E(100);
        edits->insert_E("new bytes");
        const QByteArray before = edits->data_E();
        const std::vector<EditStream::Piece> checkpoint = edits->checkpoint();
        edits->seek_E(100);
        edits->write_E(QByteArray("NEW"));
        edits->seek_E(500);
        edits->remove_E(200);
        edits->seek_E(2000);
        edits->write_E(QByteArray("past the end"));
        QVERIFY(edits->data_E() != before);
        edits->rollBack(checkpoint);
        QCOMPARE(edits->data_E(), before);
        QCOMPARE(committed(stream.get()), before);
    }

    // New bytes past the memory limit go on into a scratch file that nobody else sees; the content
    // reads and commits the same, and nothing is left in the folder.
    void newBytesBeyondMemoryLimit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray model = pattern(5000);
        const std::unique_ptr<IoStream> stream = makeStream(QStringLiteral("edited"), model, dir);
        QVERIFY(stream);
        const QByteArray first = pattern(int(EditStream::memoryLimit) - 100, 3);
        const QByteArray second = pattern(3000, 5).toLower();
        stream->seek_E(10);
        stream->insert_E(first);
        model.insert(10, first);
        stream->seek_E(20);
        stream->write_E(second); // over bytes kept in memory before the file took over
        model.replace(20, second.size(), second);
        stream->seek_E(model.size() - 10);
        stream->insert_E(second);
        model.insert(model.size() - 10, second);
        QVERIFY(stream->data_E() == model);
        QVERIFY(committed(stream.get()) == model);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A device that refuses its k-th write or read: the failing call names the bytes, the offset,
    // the stream and the device's reason, and is logged.
    void failingDevice_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("failWriteAt");
        QTest::addColumn<int>("failReadAt");
        QTest::addColumn<quint32>("expectedId");
        // The arguments before the stream's identifier and the device's reason.
        QTest::addColumn<QVariantList>("expectedArguments");
        const auto args = [](std::initializer_list<qint64> values) {
            QVariantList list;
            for (const qint64 value : values)
                list << value;
            return list;
        };
        // Chunks of 4 bytes. Inserting 6 bytes at 5 of 20 first grows the stream by 6 zero bytes
        // (4, 2), then moves the 15 tail bytes from the end backwards (4, 4, 4, 3 bytes), then
        // writes the new bytes. A failure while growing takes the growth back.
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("insert, write 1") << "insert" << 1 << 0 << quint32(0xc1c99ebc_msg) << args({4, 20}) << true;
        QTest::newRow("insert, write 2") << "insert" << 2 << 0 << quint32(0xc1c99ebc_msg) << args({2, 24}) << true;
        QTest::newRow("insert, write 3") << "insert" << 3 << 0 << quint32(0xc1c99ebc_msg) << args({4, 22}) << false;
        QTest::newRow("insert, write 6") << "insert" << 6 << 0 << quint32(0xc1c99ebc_msg) << args({3, 11}) << false;
        QTest::newRow("insert, write 7") << "insert" << 7 << 0 << quint32(0xac2118a1_msg) << args({6, 5}) << false;
        QTest::newRow("insert, read 1") << "insert" << 0 << 1 << quint32(0xcc0808e7_msg) << args({4, 16}) << false;
        QTest::newRow("insert, read 3") << "insert" << 0 << 3 << quint32(0xcc0808e7_msg) << args({4, 8}) << false;
        // Removing 3 bytes at 2 of 20 moves the 15 bytes behind them forwards.
        QTest::newRow("remove, write 1") << "remove" << 1 << 0 << quint32(0xc1c99ebc_msg) << args({4, 2}) << true;
        QTest::newRow("remove, write 4") << "remove" << 4 << 0 << quint32(0xc1c99ebc_msg) << args({3, 14}) << false;
        QTest::newRow("remove, read 2") << "remove" << 0 << 2 << quint32(0xcc0808e7_msg) << args({4, 9}) << false;
        // Replacing 2 bytes at 5 by 6 grows the stream by 4, moves the tail of 13 back by 4
        // (4, 4, 4, 1 bytes) and then writes the 6 bytes.
        QTest::newRow("replace, write 1") << "replace" << 1 << 0 << quint32(0xc1c99ebc_msg) << args({4, 20}) << true;
        QTest::newRow("replace, write 2") << "replace" << 2 << 0 << quint32(0xc1c99ebc_msg) << args({4, 20}) << false;
        QTest::newRow("replace, write 6") << "replace" << 6 << 0 << quint32(0xac2118a1_msg) << args({6, 5}) << false;
        // 10 copies of a byte at 0 of 20 in blocks of 4: 4, 4, 2.
        QTest::newRow("fill, write 3") << "fill" << 3 << 0 << quint32(0xc1c99ebc_msg) << args({2, 8}) << false;
        QTest::newRow("write, write 1") << "write" << 1 << 0 << quint32(0xac2118a1_msg) << args({6, 0}) << true;
    }

    void failingDevice()
    {
        QFETCH(QString, operation);
        QFETCH(int, failWriteAt);
        QFETCH(int, failReadAt);
        QFETCH(quint32, expectedId);
        QFETCH(QVariantList, expectedArguments);
        QFETCH(bool, unchanged);

        const QByteArray initial = pattern(20);
        FaultyStream stream(initial);
        stream.setName(_dir.filePath(QStringLiteral("faulty.bin")));
        stream.setChunkSize(4);
        stream.buffer()->failWriteAt = failWriteAt;
        stream.buffer()->failReadAt = failReadAt;
        BufferedLogger logger;

        const std::optional<Exception> thrown = thrownBy([&] {
            if (operation == QLatin1String("insert")) {
                stream.seek_E(5);
                stream.insert_E("abcdef");
            } else if (operation == QLatin1String("remove")) {
                stream.seek_E(2);
                stream.remove_E(3);
            } else if (operation == QLatin1String("replace")) {
                stream.seek_E(5);
                stream.replace_E(2, "abcdef");
            } else if (operation == QLatin1String("fill")) {
                stream.write_E('x', 10);
            } else {
                stream.write_E(QByteArray("abcdef"));
            }
        });
        QVERIFY(thrown.has_value());
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(expectedId, 16));
        const QString reason = failWriteAt ? QStringLiteral("write %1 refused").arg(failWriteAt)
                                           : QStringLiteral("read %1 refused").arg(failReadAt);
        expectedArguments << QDir::toNativeSeparators(stream.name()) << reason;
        QCOMPARE(thrown->arguments(), expectedArguments);
        QVERIFY(logger.containsId(expectedId));
        // A failure before the first write, or while the stream grows, leaves every byte where it
        // was.
        if (unchanged)
            QCOMPARE(stream.content(), initial);
    }

    // An edit that makes the stream longer takes its room before it touches an old byte: where the
    // room is missing (all of it, or half), it throws and leaves every byte as it was, and once the
    // room is there the same edit succeeds on the same open stream. On a real file the growth is
    // either held in the file device's buffer (small) or written at once (large).
    void growingTakesTheRoomFirst_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("growth");
        QTest::addColumn<bool>("halfFree");
        for (const bool onDisk : {false, true}) {
            for (const char *operation : {"insert", "insert at end", "replace", "replace to the end"}) {
                for (const int growth : {12000, 100000}) {
                    for (const bool halfFree : {false, true}) {
                        QTest::addRow("%s, %s, %d bytes, %s", onDisk ? "tmpfs" : "stream", operation, growth,
                                      halfFree ? "half free" : "nothing free")
                            << onDisk << QString::fromLatin1(operation) << growth << halfFree;
                    }
                }
            }
        }
    }

    void growingTakesTheRoomFirst()
    {
        QFETCH(bool, onDisk);
        QFETCH(QString, operation);
        QFETCH(int, growth);
        QFETCH(bool, halfFree);

        const QByteArray initial = pattern(100000);
        const QByteArray bytes = pattern(growth + 300, 7);
        const auto edit = [&](IoStream *stream) {
            if (operation == QLatin1String("insert")) {
                stream->seek_E(40000);
                stream->insert_E(bytes.left(growth));
            } else if (operation == QLatin1String("insert at end")) {
                stream->seek_E(initial.size());
                stream->insert_E(bytes.left(growth));
            } else if (operation == QLatin1String("replace")) {
                stream->seek_E(40000);
                stream->replace_E(300, bytes);
            } else {
                stream->seek_E(initial.size() - 300);
                stream->replace_E(300, bytes);
            }
        };
        QByteArray expected = initial;
        if (operation == QLatin1String("insert"))
            expected.insert(40000, bytes.left(growth));
        else if (operation == QLatin1String("insert at end"))
            expected.append(bytes.left(growth));
        else if (operation == QLatin1String("replace"))
            expected.replace(40000, 300, bytes);
        else
            expected.replace(initial.size() - 300, 300, bytes);
        const qint64 free = halfFree ? growth / 2 : 0;
        BufferedLogger logger;

        if (!onDisk) {
            FaultyStream stream(initial);
            stream.setChunkSize(4096);
            stream.setFreeSpace(free);
            QVERIFY(thrownBy([&] { edit(&stream); }).has_value());
            QVERIFY(stream.content() == initial);
            stream.setFreeSpace(-1);
            edit(&stream);
            QVERIFY(stream.content() == expected);
            return;
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TestSupport::SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), 512 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString path = QDir(disk.path()).filePath(QStringLiteral("file.bin"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(initial), qint64(initial.size()));
        }
        const auto content = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        QVERIFY(disk.fill());
        QVERIFY(disk.release(free));
        const std::optional<Exception> thrown = thrownBy([&] { edit(&stream); });
        QVERIFY(thrown.has_value());
        QCOMPARE(QString::number(thrown->id(), 16), QStringLiteral("c1c99ebc"));
        QVERIFY(content() == initial);
        QCOMPARE(stream.device()->size(), qint64(initial.size()));
        // Nothing of the refused growth lingers in the file device to be written later.
        disk.empty();
        edit(&stream);
        stream.device()->close();
        QVERIFY(content() == expected);
    }

    void sequentialDeviceRefusesEdits()
    {
        FaultyStream stream(pattern(20));
        stream.buffer()->sequential = true;
        QUAVERO_COMPARE_THROWN(stream.insert_E("ab"), 0xa0ec4be8_msg);
        QUAVERO_COMPARE_THROWN(stream.remove_E(2), 0x144642ec_msg);
        QUAVERO_COMPARE_THROWN(stream.replace_E(2, "ab"), 0xbb304548_msg);
        QUAVERO_COMPARE_THROWN(stream.data_E(), 0x03ea6ce1_msg);
        QUAVERO_COMPARE_THROWN(stream.setData_E("ab"), 0x7e51cb2b_msg);
        QCOMPARE(stream.content(), pattern(20));
    }

    void negativeCountsAreRefused()
    {
        MemoryStream stream(pattern(20));
        stream.seek_E(5);
        QUAVERO_COMPARE_THROWN(stream.remove_E(-1), 0x6d444d51_msg);
        QUAVERO_COMPARE_THROWN(stream.replace_E(-1, "ab"), 0x5b7b5c89_msg);
        QUAVERO_COMPARE_THROWN(stream.write_E('x', -1), 0x60e3e649_msg);
        QCOMPARE(stream.data_E(), pattern(20));
        stream.write_E('x', 0);
        QCOMPARE(stream.device()->pos(), qint64(5));
    }

    void repeatedByteInBlocks()
    {
        MemoryStream stream(pattern(4));
        stream.setChunkSize(3);
        stream.seek_E(2);
        stream.write_E('z', 10);
        QCOMPARE(stream.data_E(), pattern(2) + QByteArray(10, 'z'));
        QCOMPARE(stream.device()->pos(), qint64(12));
    }

    // A writer that rewrites a whole block for a few changed bytes: the commit in place writes the
    // bytes that differ (and those between two changes near each other), and the file ends up as
    // the content says.
    void commitKeepsUnchangedBytes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<qint64>("newBytes");
        QTest::newRow("nothing changed") << 1000 << 3000 << QList<int>() << qint64(0);
        QTest::newRow("one byte in the middle") << 1000 << 3000 << QList<int>{1500} << qint64(1);
        QTest::newRow("first and last byte") << 1000 << 3000 << QList<int>{0, 2999} << qint64(2);
        QTest::newRow("two bytes near each other") << 1000 << 3000 << QList<int>{1500, 1600} << qint64(101);
        QTest::newRow("two bytes apart") << 1000 << 3000 << QList<int>{100, 2900} << qint64(2);
        QTest::newRow("change near a slice's end") << 1000 << 3000 << QList<int>{63, 64, 1000} << qint64(3);
        QTest::newRow("short block") << 1000 << 100 << QList<int>{50} << qint64(100);
        QTest::newRow("growing past the end") << 19000 << 2000 << QList<int>{10} << qint64(1001);
    }

    void commitKeepsUnchangedBytes()
    {
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(QList<int>, changes);
        QFETCH(qint64, newBytes);
        const QByteArray base = pattern(20000);
        QByteArray written = base.mid(offset, length);
        written += QByteArray(length - written.size(), 'x');
        for (const int at : changes)
            written[at] = char(written.at(at) ^ 0x55);
        QByteArray model = base;
        model.replace(offset, length, written);

        std::unique_ptr<IoStream> stream = makeStream(QStringLiteral("edited"), base, _dir);
        QVERIFY(stream);
        auto *edits = qobject_cast<EditStream *>(stream.get());
        edits->seek_E(offset);
        edits->write_E(written);
        edits->keepUnchangedBase_E();
        qint64 added = 0;
        for (const EditStream::Piece &piece : edits->pieces())
            added += piece.kind == EditStream::PieceKind::Base ? 0 : piece.length;
        QCOMPARE(added, newBytes);
        QVERIFY(edits->keepsBaseOffsets());
        QCOMPARE(edits->data_E(), model);
        QCOMPARE(committed(stream.get()), model);
    }

    void wholeContent()
    {
        const QString path = _dir.filePath(QStringLiteral("whole.bin"));
        FileStream file(path);
        QUAVERO_COMPARE_THROWN(file.data_E(), 0x03ea6ce1_msg);
        QUAVERO_COMPARE_THROWN(file.setData_E("x"), 0x7e51cb2b_msg);
        file.open_E(QIODevice::WriteOnly);
        QUAVERO_COMPARE_THROWN(file.data_E(), 0x03ea6ce1_msg);
        file.setData_E(pattern(30));
        file.setData_E(pattern(10));
        QCOMPARE(file.device()->pos(), qint64(0));
        file.device()->close();
        file.open_E(QIODevice::ReadOnly);
        QUAVERO_COMPARE_THROWN(file.setData_E("x"), 0x7e51cb2b_msg);
        file.seek_E(4);
        QCOMPARE(file.data_E(), pattern(10));
        QCOMPARE(file.device()->pos(), qint64(4));

        MemoryStream closed(pattern(5), QIODevice::NotOpen);
        QVERIFY(!closed.device()->isOpen());
        QCOMPARE(closed.data_E(), pattern(5));
        closed.setData_E("xyz");
        QVERIFY(!closed.device()->isOpen());
        QCOMPARE(closed.data_E(), QByteArray("xyz"));

        MemoryStream open(pattern(5), QIODevice::ReadOnly);
        open.seek_E(3);
        open.setData_E("abcdefgh");
        QCOMPARE(open.device()->openMode() & QIODevice::ReadWrite, QIODevice::ReadOnly);
        QCOMPARE(open.device()->pos(), qint64(0));
        QCOMPARE(open.readAll_E(), QByteArray("abcdefgh"));
    }

    // A tag written whole into a memory stream lands at its position, whether the stream takes it as
    // its content (one open for writing that holds nothing) or writes it (any other).
    void writtenWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray tag = pattern(7);
        QTest::newRow("empty") << QByteArray() << int(QIODevice::ReadWrite) << qint64(0) << tag;
        QTest::newRow("empty, write only") << QByteArray() << int(QIODevice::WriteOnly) << qint64(0) << tag;
        QTest::newRow("empty, appending") << QByteArray() << int(QIODevice::Append) << qint64(0) << tag;
        QTest::newRow("holding bytes, at their start")
            << QByteArray("abcdefghij") << int(QIODevice::ReadWrite) << qint64(0) << tag + "hij";
        QTest::newRow("holding bytes, inside them")
            << QByteArray("abcdefghij") << int(QIODevice::ReadWrite) << qint64(2) << "ab" + tag + "j";
        QTest::newRow("holding bytes, appending")
            << QByteArray("abc") << int(QIODevice::Append) << qint64(3) << "abc" + tag;
    }

    void writtenWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(qint64, position);
        QFETCH(QByteArray, expected);
        MemoryStream memory(content, QIODevice::OpenMode(mode));
        memory.seek_E(position);
        MemoryStream::writeWhole_E(&memory, pattern(7));
        QCOMPARE(memory.device()->pos(), position + 7);
        QCOMPARE(memory.data_E(), expected);
    }

    void resizing()
    {
        MemoryStream memory(pattern(10));
        memory.seek_E(8);
        QUAVERO_COMPARE_THROWN(memory.resize_E(2147483648LL), 0xe8afdd55_msg);
        QUAVERO_COMPARE_THROWN(memory.resize_E(-1), 0xe8afdd55_msg);
        QCOMPARE(memory.data_E(), pattern(10));
        memory.resize_E(4);
        QCOMPARE(memory.device()->pos(), qint64(4));

        PlainStream plain;
        QUAVERO_COMPARE_THROWN(plain.resize_E(3), 0x94c3fd61_msg);

        FileStream file(_dir.filePath(QStringLiteral("resize.bin")));
        file.open_E(QIODevice::ReadWrite);
        QUAVERO_COMPARE_THROWN(file.resize_E(-1), 0x976dee66_msg);
        file.write_E(pattern(1000));
        // Bytes read ahead by the file device must not outlive a resize.
        file.seek_E(0);
        char ahead[10];
        QCOMPARE(file.device()->peek(ahead, 10), qint64(10));
        file.resize_E(0);
        QCOMPARE(file.device()->pos(), qint64(0));
        QUAVERO_COMPARE_THROWN(file.read_E(1), 0xed254e67_msg);
        file.write_E(pattern(1000));
        file.seek_E(10);
        QCOMPARE(file.read_E(1), pattern(11).right(1));
        file.resize_E(500);
        QCOMPARE(file.device()->pos(), qint64(11));
        file.resize_E(20);
        QCOMPARE(file.device()->pos(), qint64(11));
        QCOMPARE(file.read_E(9), pattern(20).mid(11));
        QUAVERO_COMPARE_THROWN(file.read_E(1), 0xed254e67_msg);
    }

    void reading()
    {
        MemoryStream stream(pattern(10));
        stream.seek_E(6);
        char buffer[8];
        const std::optional<Exception> shortRead = thrownBy([&] { stream.read_E(buffer, 8); });
        QVERIFY(shortRead);
        QCOMPARE(QString::number(shortRead->id(), 16), QStringLiteral("cc0808e7"));
        QCOMPARE(shortRead->arguments().mid(0, 3),
                 (QList<QVariant>{qint64(8), qint64(6), QStringLiteral("[QBuffer, size = 10]")}));
        stream.seek_E(6);
        const std::optional<Exception> shortArray = thrownBy([&] { stream.read_E(5); });
        QVERIFY(shortArray);
        QCOMPARE(QString::number(shortArray->id(), 16), QStringLiteral("ed254e67"));
        QCOMPARE(shortArray->arguments().mid(0, 2), (QList<QVariant>{qint64(5), qint64(6)}));
        // A size taken from a file is checked before anything is allocated for it.
        QUAVERO_COMPARE_THROWN(stream.read_E(Q_INT64_C(1) << 40), 0xed254e67_msg);
        QUAVERO_COMPARE_THROWN(stream.read_E(-1), 0xed254e67_msg);
        QUAVERO_COMPARE_THROWN(stream.read_E(buffer, -1), 0xcc0808e7_msg);
        stream.seek_E(2);
        QCOMPARE(stream.readAll_E(), pattern(10).mid(2));
        QCOMPARE(stream.readAll_E(), QByteArray());
        QUAVERO_COMPARE_THROWN(stream.seek_E(-1), 0x1bf792a2_msg);

        FaultyStream faulty(pattern(10));
        faulty.buffer()->failReadAt = 1;
        QUAVERO_COMPARE_THROWN(faulty.readAll_E(), 0xa4fbb2db_msg);
    }

    void naming()
    {
        MemoryStream unnamed(pattern(10));
        QCOMPARE(unnamed.name(), QString());
        QCOMPARE(unnamed.identifier(), QStringLiteral("[QBuffer, size = 10]"));
        unnamed.setName(QStringLiteral("~/x/../song.ogg"));
        QCOMPARE(unnamed.name(), QDir::homePath() + QStringLiteral("/song.ogg"));
        QCOMPARE(unnamed.identifier(), QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/song.ogg")));

        const QString path = _dir.filePath(QStringLiteral("a/../named.mp3"));
        FileStream file(path);
        const QString absolute = _dir.filePath(QStringLiteral("named.mp3"));
        QCOMPARE(file.name(), absolute);
        file.setName(QStringLiteral("/elsewhere"));
        QCOMPARE(file.name(), absolute);
        QCOMPARE(file.identifier(), QDir::toNativeSeparators(absolute));

        // A relative path is taken from the working folder when the stream is made: its name and
        // the file it opens stay that folder's after the working folder changes.
        QFile bytes(absolute);
        QVERIFY(bytes.open(QIODevice::WriteOnly) && bytes.write("named") == 5);
        bytes.close();
        const QString current = QDir::currentPath();
        const auto restore = qScopeGuard([&current] { QDir::setCurrent(current); });
        QVERIFY(QDir::setCurrent(_dir.path()));
        FileStream relative(QStringLiteral("./a/../named.mp3"));
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
        QCOMPARE(relative.name(), absolute);
        relative.open_E(QIODevice::ReadOnly);
        QCOMPARE(relative.readAll_E(), QByteArray("named"));
    }

    void opening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("words");
        QTest::newRow("read write") << int(QIODevice::ReadWrite) << false << "read and write access";
        QTest::newRow("none") << 0 << false << "no access";
        QTest::newRow("read") << int(QIODevice::ReadOnly) << false << "read access";
        QTest::newRow("all") << 0xff << false << "read and write access";
        QTest::newRow("write existing") << int(QIODevice::WriteOnly | QIODevice::ExistingOnly) << false
                                        << "write access";
        QTest::newRow("German write existing") << int(QIODevice::WriteOnly | QIODevice::ExistingOnly) << true
                                               << "Schreibzugriff";
        QTest::newRow("German read write") << int(QIODevice::ReadWrite) << true << "Lese- und Schreibzugriff";
    }

    void opening()
    {
        QFETCH(int, mode);
        QFETCH(bool, german);
        QFETCH(QString, words);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(german ? QLocale(QLocale::German, QLocale::Germany) : english, english);
        const QString path = _dir.filePath(QStringLiteral("missing/folder/file.bin"));
        FileStream stream(path);
        QVERIFY(!stream.canOpen(QIODevice::OpenMode(mode)));
        const std::optional<Exception> thrown = thrownBy([&] { stream.open_E(QIODevice::OpenMode(mode)); });
        UiString::_translations.clear();
        QVERIFY(thrown);
        QCOMPARE(QString::number(thrown->id(), 16), QStringLiteral("e4551ae1"));
        QCOMPARE(thrown->arguments().value(0).toString(), QDir::toNativeSeparators(path));
        QCOMPARE(thrown->arguments().value(1).toString(), words);
    }

    // What a load read is what a later save of the stream, in an open of its own, compares the
    // file with (under the save's lock): the same file, which its name still leads to, the same
    // size and the same bytes where the load read them (in blocks, or in a read larger than any
    // block). Bytes the load did not read, and a change of mode, tell nothing.
    // Until the clock that stamps changes has passed the last change of the file at encoded: a
    // load then finds stamps that any later change moves.
    static bool waitPastLastChange(const QByteArray &encoded)
    {
        struct stat written;
        if (::stat(encoded.constData(), &written) != 0)
            return false;
        for (struct timespec now {}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0
                                     && (now.tv_sec < written.st_ctim.tv_sec
                                         || (now.tv_sec == written.st_ctim.tv_sec
                                             && now.tv_nsec <= written.st_ctim.tv_nsec));)
            QThread::yieldCurrentThread();
        return true;
    }

    // settled: the file was last changed before the load's tick, so that its stamps may stand in
    // for a read of what the load read; a change after the load must still tell.
    void knownFileTellsAnotherProgramsChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("keptOpen");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("known");
        for (const bool settled : {false, true}) {
            const char *of = settled ? ", settled" : "";
            QTest::addRow("%s%s", "unchanged", of) << "" << false << settled << true;
            QTest::addRow("%s%s", "a byte of a block read", of) << "byte 5" << false << settled << false;
            QTest::addRow("%s%s", "a byte of a large read", of) << "byte 120000" << false << settled << false;
            QTest::addRow("%s%s", "a byte not read", of) << "byte 180000" << false << settled << true;
            QTest::addRow("%s%s", "mode", of) << "mode" << false << settled << true;
            QTest::addRow("%s%s", "grown", of) << "grown" << false << settled << false;
            QTest::addRow("%s%s", "replaced by a rename", of) << "replaced" << false << settled << false;
            QTest::addRow("%s%s", "replaced by a rename, a backup link keeps the open file", of)
                << "replaced" << true << settled << false;
        }
    }

    void knownFileTellsAnotherProgramsChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, keptOpen);
        QFETCH(bool, settled);
        QFETCH(bool, known);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("known.bin"));
        const QByteArray bytes = pattern(200000);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        if (settled)
            QVERIFY(waitPastLastChange(QFile::encodeName(path)));
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        QCOMPARE(stream.read_E(10), bytes.left(10));
        stream.seek_E(50000);
        QCOMPARE(stream.read_E(100000), bytes.mid(50000, 100000));
        auto *device = static_cast<FileStream::Device *>(stream.device());
        device->takeReadAsKnown();
        if (!keptOpen)
            device->close();

        const QByteArray encoded = QFile::encodeName(path);
        if (change.startsWith(QLatin1String("byte "))) {
            const int at = change.mid(5).toInt();
            const int other = ::open(encoded.constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(other >= 0);
            QCOMPARE(::pwrite(other, "X", 1, at), ssize_t(1));
            ::close(other);
        } else if (change == QLatin1String("mode")) {
            QCOMPARE(::chmod(encoded.constData(), 0600), 0);
        } else if (change == QLatin1String("grown")) {
            QCOMPARE(::truncate(encoded.constData(), 200001), 0);
        } else if (change == QLatin1String("replaced")) {
            // Another program's save beside: a new file with the same bytes renamed over the name,
            // while a backup link keeps the old one.
            QCOMPARE(::link(encoded.constData(), QFile::encodeName(path + QStringLiteral(".backup")).constData()), 0);
            QFile file(path + QStringLiteral(".new"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            QCOMPARE(::rename(QFile::encodeName(file.fileName()).constData(), encoded.constData()), 0);
        }
        if (!keptOpen)
            stream.open_E(QIODevice::ReadWrite);
        QCOMPARE(device->isAsKnown(), known);
    }

    // A file stream keeps the bytes it read over a close only for the same file, unchanged: what
    // another writer changed while it was closed is seen, also by a closed stream's size, whatever
    // the change kept of the file's size and times.
    void reopeningSeesChangesMadeWhileClosed_data()
    {
        QTest::addColumn<int>("secondSize");
        QTest::addColumn<bool>("keepTime");
        QTest::addColumn<bool>("replace");
        QTest::newRow("grown") << 30000 << false << false;
        QTest::newRow("same size, modification time put back") << 20000 << true << false;
        QTest::newRow("replaced by a file of the same size and time") << 20000 << true << true;
    }

    void reopeningSeesChangesMadeWhileClosed()
    {
        QFETCH(int, secondSize);
        QFETCH(bool, keepTime);
        QFETCH(bool, replace);
        const QString path = _dir.filePath(QStringLiteral("reopened.bin"));
        const QByteArray encoded = QFile::encodeName(path);
        const auto writeWhole = [](const QString &name, const QByteArray &bytes) {
            QFile file(name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        const QByteArray first = pattern(20000);
        QVERIFY(writeWhole(path, first));
        struct stat written;
        QVERIFY(::stat(encoded.constData(), &written) == 0);
        // A file changed within the present tick of the clock is never kept over a close: the
        // first open waits until the tick has passed, so that its blocks are.
        QVERIFY(waitPastLastChange(encoded));
        FileStream stream(path);
        stream.open_E(QIODevice::ReadWrite);
        QCOMPARE(stream.device()->size(), qint64(first.size()));
        QCOMPARE(stream.read_E(10), first.left(10));
        stream.seek_E(19990);
        QCOMPARE(stream.read_E(10), first.right(10));
        stream.device()->close();

        const QByteArray second = pattern(secondSize, 5);
        const QString writtenPath = replace ? path + QStringLiteral(".new") : path;
        QVERIFY(writeWhole(writtenPath, second));
        if (keepTime) {
            const struct timespec times[2] = {written.st_atim, written.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(writtenPath).constData(), times, 0) == 0);
        }
        if (replace)
            QVERIFY(::rename(QFile::encodeName(writtenPath).constData(), encoded.constData()) == 0);
        QCOMPARE(stream.device()->size(), qint64(second.size()));
        stream.open_E(QIODevice::ReadOnly);
        QCOMPARE(stream.device()->size(), qint64(second.size()));
        QCOMPARE(stream.read_E(10), second.left(10));
        stream.seek_E(19990);
        QCOMPARE(stream.read_E(10), second.mid(19990, 10));
        QCOMPARE(stream.data_E(), second);
    }

    void canOpen()
    {
        FileStream stream(_dir.filePath(QStringLiteral("canopen.bin")));
        QVERIFY(stream.canOpen(QIODevice::ReadWrite));
        QVERIFY(!stream.device()->isOpen());
        stream.open_E(QIODevice::ReadOnly);
        QVERIFY(!stream.canOpen(QIODevice::ReadOnly));

        MemoryStream refused(pattern(3), QIODevice::NotOpen);
        QVERIFY(!refused.device()->isOpen());
    }

    void lineBreakTypes()
    {
        MemoryStream stream;
        QCOMPARE(stream.readLineBreakType(), LineBreakType::Lf);
        QCOMPARE(stream.writeLineBreakType(), LineBreakType::Native);
        stream.setWriteLineBreakType(LineBreakType::CrLf);
        QCOMPARE(stream.writeLineBreakType(), LineBreakType::CrLf);
        QCOMPARE(stream.metaObject()->className(), "MemoryStream");
        QCOMPARE(FileStream(QString()).metaObject()->className(), "FileStream");
    }

    // A real tail longer than one full chunk, in a sparse file, with the default chunk size: the
    // edit tool inserts, replaces and removes bytes near the start and checks that every marker
    // byte behind them moved by exactly the right amount and that no edit held more than a chunk.
    void tailLongerThanOneChunk()
    {
        const QString tool = QStringLiteral(QUAVERO_BINARY_DIR "/tools/bigfileedit/quavero-bigfileedit");
        QVERIFY2(QFile::exists(tool), "build the tool quavero-bigfileedit first");
        const qint64 sizeMib = IoStream::maxChunkSize / (1024 * 1024) + 1;
        QProcess process;
        process.start(tool, {QStringLiteral("--size-mib"), QString::number(sizeMib), QStringLiteral("--at"),
                             QStringLiteral("100"), QStringLiteral("--dir"), _dir.path()});
        QVERIFY(process.waitForFinished(300000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("insert at 100")) && output.endsWith(QLatin1String("passed\n")),
                 qPrintable(output));
    }

    // A process forked after saves handed replaced files to their closing thread has none of its
    // parent's threads: what it is given to close, it closes itself, and at once (a child that
    // waited for the thread, or for its lock, waited for good).
    void forkedChildClosesReplacedFilesItself()
    {
        const QByteArray path = QFile::encodeName(_dir.filePath(QStringLiteral("replaced.bin")));
        const auto openOne = [&path] { return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); };
        // The parent's thread is running by now.
        for (int i = 0; i < 20; ++i) {
            const int handle = openOne();
            QVERIFY(handle >= 0);
            FileCommit::closeUnlinked(handle);
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const int handle = openOne();
            FileCommit::closeUnlinked(handle);
            const bool closed = handle >= 0 && ::fcntl(handle, F_GETFD) < 0 && errno == EBADF;
            ::_exit(closed ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

} // namespace IoStreamTests

QUAVERO_TEST_GUILESS_MAIN(IoStreamTests::TestIoStream)
#include "tst_iostream.moc"
