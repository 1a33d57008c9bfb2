// The journal of a save in place as a recovery finds it: every value in it and in its folder is
// input. Saves stopped at each recorded step of their run are finished; journals that another user
// planted, that a user may not run, or whose sizes lie change nothing; a journal whose file cannot
// be reached now stays until it can; a save that fails before it changed a byte leaves the old
// file and no journal.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Crc32.h"
#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"
#include "coreutil/SaveRecovery.h"
#include "support/OpenWatch.h"
#include "support/SmallFileSystem.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace SaveJournalTests {

using namespace TestSupport;

namespace {

// The edits of a save in place, and the content they make of the original.
enum class Plan
{
    FrontLarge, // new bytes in front move a file of more than one step towards its end, in chunks
                // that overlap their sources
    FarMove,    // new bytes in front, longer than the file: the move leaves its source, which the
                // new bytes then cover
    Shrink,     // bytes in front removed: the file moves towards its start and is cut
    TwoRanges,  // two bytes changed far apart, no move
    ThreeRanges, // three bytes changed, two of them in one granule, no move
    TwoRuns,     // two runs of 20 bytes changed in one granule, no move
    CutTail,     // a byte changed and the last 1000 bytes cut away, no move
    TwoPages,    // a run of 5000 bytes over two pages and a byte three pages on, no move
    GrowTail,    // a byte changed and 10000 bytes added past the end (a tag that grows), no move
};

QByteArray numbers(int size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(size);
    return bytes;
}

QByteArray originalOf(Plan plan)
{
    switch (plan) {
    case Plan::FrontLarge:
        return numbers(int(SaveJournal::stepSize) + 5000);
    case Plan::FarMove:
        return numbers(10000);
    case Plan::Shrink:
        return numbers(20000);
    case Plan::TwoRanges:
    case Plan::ThreeRanges:
    case Plan::TwoRuns:
    case Plan::GrowTail:
        return numbers(9000);
    case Plan::CutTail:
    case Plan::TwoPages:
        return numbers(20000);
    }
    return {};
}

// Where the plan puts new bytes, in the order its run writes them.
std::vector<std::pair<int, QByteArray>> newBytesOf(Plan plan)
{
    switch (plan) {
    case Plan::TwoRanges:
        return {{10, "N"}, {8990, "N"}};
    case Plan::ThreeRanges:
        return {{10, "N"}, {300, "N"}, {8990, "N"}};
    case Plan::TwoRuns:
        return {{100, QByteArray(20, 'F')}, {300, QByteArray(20, 'S')}};
    case Plan::CutTail:
        return {{10, "N"}};
    case Plan::TwoPages:
        return {{100, QByteArray(5000, 'T')}, {16899, "N"}};
    case Plan::GrowTail:
        return {{10, "N"}, {9000, QByteArray(10000, 'G')}};
    default:
        return {};
    }
}

// Records the plan's edits and gives the content they make.
QByteArray edit(Plan plan, EditStream &edits, const QByteArray &original)
{
    switch (plan) {
    case Plan::FrontLarge:
        edits.seek_E(0);
        edits.replace_E(100, QByteArray(5000, 'N'));
        edits.seek_E(edits.size());
        edits.insert_E("end");
        return QByteArray(5000, 'N') + original.mid(100) + "end";
    case Plan::FarMove:
        edits.seek_E(0);
        edits.insert_E(QByteArray(20000, 'N'));
        edits.seek_E(edits.size());
        edits.insert_E("end");
        return QByteArray(20000, 'N') + original + "end";
    case Plan::Shrink:
        edits.seek_E(0);
        edits.replace_E(3000, QByteArray(100, 'N'));
        return QByteArray(100, 'N') + original.mid(3000);
    case Plan::TwoRanges:
    case Plan::ThreeRanges:
    case Plan::TwoRuns:
    case Plan::CutTail:
    case Plan::TwoPages:
    case Plan::GrowTail: {
        QByteArray expected = original;
        for (const auto &bytes : newBytesOf(plan)) {
            expected.replace(bytes.first, bytes.second.size(), bytes.second);
            edits.seek_E(bytes.first);
            edits.replace_E(bytes.second.size(), bytes.second);
        }
        if (plan == Plan::CutTail) {
            expected.chop(1000);
            edits.resize_E(expected.size());
        }
        return expected;
    }
    }
    return {};
}

struct Stopped
{
};

SaveJournal::Stage stopStage = SaveJournal::Stage::MidMove;

// Stops a run at its stage as a kill would: nothing of the run after it happens.
void stopAtStage(SaveJournal::Stage stage)
{
    if (stage == stopStage)
        throw Stopped();
}

// Writes the file, journals the plan's save of it into folder (beside it for an empty one) and,
// with a stage, runs the save up to that stage. The content the save makes, or empty on a failure.
QByteArray interruptedSave(const QString &file, Plan plan, const QString &folder, bool stopped,
                           SaveJournal::Stage stage, QString *journalPath)
{
    const QByteArray original = originalOf(plan);
    writeFile(file, original);
    FileStream stream(file);
    stream.open_E(QIODevice::ReadWrite);
    EditStream edits(&stream);
    const QByteArray expected = edit(plan, edits, original);
    const int handle = static_cast<QFile *>(stream.device())->handle();
    SaveJournal journal;
    if (journal.create_E(folder, file, edits, handle, !edits.keepsBaseOffsets()) != 0)
        return {};
    *journalPath = journal.path();
    if (stopped) {
        stopStage = stage;
        SaveJournal::setStageHook(stopAtStage);
        const auto unhook = qScopeGuard([] { SaveJournal::setStageHook(nullptr); });
        try {
            journal.run_E(stream, handle);
            return {}; // never reached its stage
        } catch (const Stopped &) {
        }
    }
    // The journal object goes as a killed process leaves its file: closed, not removed.
    return expected;
}

// A save of the plan into the folder (its file and its journal), stopped at its stage as a kill
// stops it. The content the save makes, or empty on a failure.
QByteArray stoppedSave(const QTemporaryDir &dir, Plan plan, SaveJournal::Stage stage, QString *file, QString *journal)
{
    if (!dir.isValid())
        return {};
    *file = dir.filePath(QStringLiteral("song.bin"));
    return interruptedSave(*file, plan, QString(), true, stage, journal);
}

// A journal as a file holds it, made up field by field (a planted one need not come from a save).
struct PlannedPiece
{
    EditStream::PieceKind kind;
    qint64 length;
    qint64 source;
};

template <typename T>
void append(QByteArray &bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), int(sizeof little));
}

QByteArray madeJournal(const struct stat &file, qint64 oldSize, qint64 newSize, const QByteArray &path,
                       const std::vector<PlannedPiece> &pieces, const QByteArray &data, qint64 dataSize)
{
    QByteArray bytes("QVJRNL01");
    append<quint64>(bytes, quint64(file.st_dev));
    append<quint64>(bytes, quint64(file.st_ino));
    append<qint64>(bytes, oldSize);
    append<qint64>(bytes, newSize);
    append<quint32>(bytes, quint32(path.size()));
    append<quint32>(bytes, quint32(pieces.size()));
    append<qint64>(bytes, dataSize);
    append<qint64>(bytes, SaveJournal::stepSize);
    bytes += path;
    for (const PlannedPiece &piece : pieces) {
        append<quint32>(bytes, quint32(piece.kind));
        append<qint64>(bytes, piece.length);
        append<qint64>(bytes, piece.source);
    }
    bytes += data;
    const auto crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    bytes += "COMPLETE";
    append<quint32>(bytes, crc);
    return bytes;
}

// A journal that writes "PLANTED" over bytes 10 to 16 of the file at path, whose status it gives.
QByteArray plantingJournal(const QString &path, const struct stat &file)
{
    const qint64 size = file.st_size;
    return madeJournal(file, size, size, QFile::encodeName(path),
                       {{EditStream::PieceKind::Base, 10, 0},
                        {EditStream::PieceKind::Added, 7, 0},
                        {EditStream::PieceKind::Base, size - 17, 17}},
                       "PLANTED", 7);
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The name a save gives the journal of fileName.
QString journalName(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".quavero-journal-Placed");
}

void writeJournal(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int eventsOf(const BufferedLogger &logger, unsigned int id)
{
    int count = 0;
    for (const LogEvent &event : logger.events())
        count += event.id() == id ? 1 : 0;
    return count;
}

qint64 modifiedOf(const QString &path)
{
    const struct stat status = statusOf(path);
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// The size of the file a run works on when its moves are done, as its stage hook saw it.
QString sizedFile;
qint64 sizeAtMovesDone = -1;

void noteSizeAtMovesDone(SaveJournal::Stage stage)
{
    if (stage == SaveJournal::Stage::MovesDone)
        sizeAtMovesDone = QFileInfo(sizedFile).size();
}

// The name of the entry of the journal index that leads to journalPath for the file of status.
QString indexEntryName(const QString &journalPath, const struct stat &file)
{
    const QByteArray path = QFile::encodeName(journalPath);
    const auto sum = quint32(::crc32(0, reinterpret_cast<const Bytef *>(path.constData()), uInt(path.size())));
    return QStringLiteral(".%1-%2-%3.quavero-index")
        .arg(quint64(file.st_dev), 0, 16)
        .arg(quint64(file.st_ino), 0, 16)
        .arg(sum, 0, 16);
}

// What a path leads to, as lstat tells it, with the bytes of a regular file.
struct Found
{
    struct stat status = {};
    bool exists = false;
    QByteArray bytes;
};

Found foundAt(const QString &path)
{
    Found found;
    found.exists = ::lstat(QFile::encodeName(path).constData(), &found.status) == 0;
    if (found.exists && S_ISREG(found.status.st_mode))
        found.bytes = readFile(path);
    return found;
}

bool isUnchanged(const Found &before, const QString &path)
{
    const Found after = foundAt(path);
    return after.exists && after.status.st_ino == before.status.st_ino && after.status.st_dev == before.status.st_dev
           && after.status.st_mode == before.status.st_mode && after.bytes == before.bytes;
}

// An ext4 file system of small inodes, which keep whole seconds, on a file mounted through a loop
// device on a folder (root alone may mount); unmounted when the object goes.
class CoarseFileSystem
{
public:
    explicit CoarseFileSystem(const QString &folder)
        : _folder(folder)
        , _image(folder + QStringLiteral(".img"))
    {
        QFile image(_image);
        if (::geteuid() != 0 || !QDir().mkpath(folder) || !image.open(QIODevice::WriteOnly) || !image.resize(16 << 20))
            return;
        image.close();
        _mounted = run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-I"), QStringLiteral("128"),
                                                     _image})
                   && run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), _image, folder});
    }
    ~CoarseFileSystem()
    {
        if (_mounted)
            run(QStringLiteral("umount"), {_folder});
    }
    CoarseFileSystem(const CoarseFileSystem &) = delete;
    CoarseFileSystem &operator=(const CoarseFileSystem &) = delete;
    bool isMounted() const { return _mounted; }

private:
    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    QString _folder;
    QString _image;
    bool _mounted = false;
};

// What a planted entry of the journal index leads to.
enum class Target
{
    UserFile,          // a file of the user in another folder
    FileItself,        // the file that is read
    OtherFilesJournal, // a whole journal of another file
    NamedLikeJournal,  // a file of the user named as a journal, holding none
    Fifo,
    Folder,
    Loop,       // a symbolic link that leads to itself
    DeviceFile, // /dev/zero
};
// Where a file of the user named as a journal lies.
enum class Named { JournalBeside, StayingBeside, JournalInStateFolder };
enum class Place { Beside, StateFolder };
enum class OtherName { HardLink, SymbolicLink };
enum class Naming { ByPath, LinkBeside, LinkedFolder };
enum class Owner { Own, Nobody, WritableByOthers, LinkToJournal };
enum class Change { RenamedAway, LinkInItsPlace, FileRemoved };
// What changed between a save through a linked folder and the next one.
enum class Since { Nothing, LinkTurned, FileMovedAfterOpen, LinkInItsPlace };
// What reaches the file of a journal that stays, by another path or by its own.
enum class Later { ReadThenSave, SaveWithoutRead, OtherProgram, OtherProgramSamePath };

// The journals in folder, by whatever name: one that stays takes a name of its own.
QStringList journalsIn(const QString &folder)
{
    QStringList journals;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal))
            journals << QDir(folder).filePath(name);
    return journals;
}

// Whether the journal made at journalPath is still there, by that name or as one that stays.
bool journalStays(const QString &journalPath)
{
    return QFile::exists(journalPath) || !journalsIn(QFileInfo(journalPath).path()).isEmpty();
}

// Reads the file as a load does: its folder looked at, the file opened, and the journals that stayed
// and name it finished first.
void readAsLoad(const QString &path)
{
    FileCommit::removeLeftoversOnChange(QFileInfo(path).path());
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    FileCommit::finishStayingJournals(stream);
}

// Saves other bytes at the two places the TwoRanges plan changes, through a commit in place: the
// content the file has then.
QByteArray saveOtherBytes(const QString &path)
{
    QByteArray expected = readFile(path);
    FileStream stream(path);
    stream.open_E(QIODevice::ReadWrite);
    EditStream edits(&stream);
    for (const int at : {10, 8990}) {
        expected[at] = 'L';
        edits.seek_E(at);
        edits.replace_E(1, "L");
    }
    FileCommit::commit_E(edits, stream);
    return expected;
}

// Writes other bytes at the two places as another program would, without a journal.
QByteArray writeOtherBytes(const QString &path)
{
    QByteArray expected = readFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    for (const int at : {10, 8990}) {
        expected[at] = 'P';
        file.seek(at);
        file.write("P", 1);
    }
    return expected;
}

// The file as a run of the plan leaves it that wrote the first count bytes of the plan's new
// bytes, in its order, and nothing else: stopped at any byte.
QByteArray partlyWritten(Plan plan, int count)
{
    QByteArray bytes = originalOf(plan);
    for (const auto &piece : newBytesOf(plan)) {
        const int n = std::min(count, piece.second.size());
        bytes.replace(piece.first, n, piece.second.left(n));
        count -= n;
    }
    return bytes;
}

// Gives the file that content as another program would: in place, the same file.
bool rewrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(content) == content.size() && file.resize(content.size());
}

// Where the parts of a journal of the fourth version lie: behind the fixed header, the path and
// the pieces, the file's handle and birth time and the granules (checks); the checksum past the
// cut (cutAndMoves); the counted lists of the checks of the chunks' sources and of their targets'
// granules; the data.
struct JournalLayout
{
    int checks;
    int cutAndMoves;
    int sourceChecks;
    int targetChecks;
    int data;
};

JournalLayout layoutOf(const QByteArray &bytes)
{
    const auto word = [&bytes](int at) { return int(qFromLittleEndian<quint32>(bytes.constData() + at)); };
    JournalLayout layout;
    layout.checks = 64 + word(40) + word(44) * 20;
    const int granules = layout.checks + 4 + word(layout.checks) + 8;
    layout.cutAndMoves = granules + 4 + word(granules) * 20;
    layout.sourceChecks = layout.cutAndMoves + 4;
    layout.targetChecks = layout.sourceChecks + 4 + word(layout.sourceChecks) * 4;
    layout.data = layout.targetChecks + 4 + word(layout.targetChecks) * 4;
    return layout;
}

// The trailer of a journal whose plan and data are the bytes: it counts as a whole one.
QByteArray trailerOf(const QByteArray &planAndData)
{
    QByteArray trailer("COMPLETE");
    append<quint32>(trailer,
                    quint32(::crc32(0, reinterpret_cast<const Bytef *>(planAndData.constData()), uInt(planAndData.size()))));
    return trailer;
}

// A journal of the fourth version, of a plan that moves nothing, as a save of the second or the
// third version wrote it: without the checks of the cut and the moves and the new pieces' old
// bytes (the third), without any check but with a stamp of the file's change time behind the plan
// (the second; inFlight: whether a write may have been under way, and the change time stamped).
QByteArray olderJournal(const QByteArray &bytes, int version, bool inFlight, qint64 stampedTime)
{
    const JournalLayout layout = layoutOf(bytes);
    const int dataSize = int(qFromLittleEndian<qint64>(bytes.constData() + 48));
    QByteArray older = bytes.left(version == 3 ? layout.cutAndMoves : layout.checks) + bytes.mid(layout.data, dataSize);
    older.replace(0, 8, "QVJRNL0" + QByteArray::number(version));
    older += trailerOf(older);
    if (version == 2) {
        QByteArray fields;
        append<qint64>(fields, inFlight ? 1 : 0);
        append<qint64>(fields, stampedTime);
        older += "STMP";
        append<quint32>(older, quint32(::crc32(0, reinterpret_cast<const Bytef *>(fields.constData()), 16)));
        older += fields;
    }
    return older;
}

// Looks at the file's folder as a read does: whether the file then holds content, its journal is
// gone, and the look told message.
bool recoveredAs(const QString &file, const QString &journal, const QByteArray &content, quint32 message)
{
    BufferedLogger logger;
    FileCommit::removeLeftovers(QFileInfo(file).path());
    return readFile(file) == content && !journalStays(journal) && logger.containsId(message);
}

// Takes or lets go of a lock of the whole open file as a save holds it (an OFD lock).
bool lockWhole(int handle, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(handle, F_OFD_SETLK, &lock) == 0;
}

// The pipe into which a child's run tells that it started.
int startedPipe = -1;

void tellStarted(SaveJournal::Stage stage)
{
    if (stage == SaveJournal::Stage::Started)
        (void)!::write(startedPipe, "s", 1);
}

// Whether the pipe has something to read within milliseconds.
bool readableWithin(int handle, int milliseconds)
{
    struct pollfd poll = {handle, POLLIN, 0};
    return ::poll(&poll, 1, milliseconds) > 0;
}

// In a process of its own (as nobody where it runs as root): a title save killed between its
// writes, its file renamed in its folder, then the journal tried: it stays; a read of the file by
// its new name finishes it. Whether all that held.
bool renamedFileKeepsItsJournal(const QString &root)
{
    const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
    const QString renamed = QDir(root).filePath(QStringLiteral("renamed.bin"));
    QString journal;
    const QByteArray expected =
        interruptedSave(file, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &journal);
    if (expected.isEmpty() || !QFile::rename(file, renamed))
        return false;
    if (SaveRecovery::recover(journal) != SaveRecovery::Outcome::Stays || !journalStays(journal))
        return false;
    readAsLoad(renamed);
    return readFile(renamed) == expected && !journalStays(journal);
}

} // namespace

} // namespace SaveJournalTests
Q_DECLARE_METATYPE(SaveJournalTests::Plan)
Q_DECLARE_METATYPE(SaveJournalTests::Place)
Q_DECLARE_METATYPE(SaveJournalTests::Target)
Q_DECLARE_METATYPE(SaveJournalTests::Named)
Q_DECLARE_METATYPE(SaveJournalTests::Naming)
Q_DECLARE_METATYPE(SaveJournalTests::Owner)
Q_DECLARE_METATYPE(SaveJournalTests::Change)
Q_DECLARE_METATYPE(SaveJournalTests::Later)
Q_DECLARE_METATYPE(SaveJournalTests::Since)
Q_DECLARE_METATYPE(SaveJournalTests::OtherName)
Q_DECLARE_METATYPE(SaveJournal::Stage)
Q_DECLARE_METATYPE(std::vector<SaveJournalTests::PlannedPiece>)
namespace SaveJournalTests {

class TestSaveJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadCatalogue(QStringLiteral(":/translations/coreutil.xml")); }

    // A save stopped at each step its journal records is finished by the next look at the folder:
    // after a chunk of a move recorded and half written, after the record that the moves are done,
    // after new bytes that cover a source of a move, before the cut, between two ranges in place.
    void recoveryFromEveryStage_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<SaveJournal::Stage>("stage");
        QTest::newRow("mid-move, a chunk over its own source") << Plan::FrontLarge << SaveJournal::Stage::MidMove;
        QTest::newRow("after the moves record") << Plan::FrontLarge << SaveJournal::Stage::MovesDone;
        QTest::newRow("after new bytes over the source of a move") << Plan::FarMove << SaveJournal::Stage::NewBytes;
        QTest::newRow("before the cut") << Plan::Shrink << SaveJournal::Stage::BeforeCut;
        QTest::newRow("between two ranges in place") << Plan::TwoRanges << SaveJournal::Stage::NewBytes;
        QTest::newRow("grown, before the new bytes at the end") << Plan::GrowTail << SaveJournal::Stage::NewBytes;
    }

    void recoveryFromEveryStage()
    {
        QFETCH(Plan, plan);
        QFETCH(SaveJournal::Stage, stage);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journalPath;
        const QByteArray expected = interruptedSave(file, plan, QString(), true, stage, &journalPath);
        QVERIFY(!expected.isEmpty());
        // Stopped half way: neither the old file nor the new one.
        QVERIFY(readFile(file) != expected);
        QVERIFY(readFile(file) != originalOf(plan));

        BufferedLogger logger;
        QVERIFY(FileCommit::removeLeftovers(dir.path()));
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journalPath));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A journal that names a file of the user and writes into it: planted by another user (its
    // owner), writable by others, a link named as a journal, or the user's own that names a file
    // it may not name (in another folder, through a link beside it or a linked folder). None
    // changes the file, and none is removed: each is told about once.
    void plantedJournalChangesNothing_data()
    {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<Place>("place");
        QTest::addColumn<Naming>("naming");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<quint32>("message");
        const quint32 notUsed = 0x01b02634_msg;
        QTest::newRow("another user's, by path") << Owner::Nobody << Place::Beside << Naming::ByPath << false << notUsed;
        QTest::newRow("another user's, by path, in the state folder")
            << Owner::Nobody << Place::StateFolder << Naming::ByPath << false << notUsed;
        QTest::newRow("another user's, through a link beside it")
            << Owner::Nobody << Place::Beside << Naming::LinkBeside << false << notUsed;
        QTest::newRow("another user's, through a linked folder")
            << Owner::Nobody << Place::Beside << Naming::LinkedFolder << false << notUsed;
        QTest::newRow("writable by others, in the state folder")
            << Owner::WritableByOthers << Place::StateFolder << Naming::ByPath << false << notUsed;
        QTest::newRow("a link named as a journal, in the state folder")
            << Owner::LinkToJournal << Place::StateFolder << Naming::ByPath << false << notUsed;
        QTest::newRow("own, naming a file of another folder")
            << Owner::Own << Place::Beside << Naming::ByPath << false << notUsed;
        // A path that leads to another file (a link) tells nothing of where the journal's file went:
        // the journal stays for a read of that file, by its own name or by another.
        QTest::newRow("own, through a link beside it")
            << Owner::Own << Place::Beside << Naming::LinkBeside << false << quint32(0x718d80f1_msg);
        QTest::newRow("own, through a linked folder")
            << Owner::Own << Place::Beside << Naming::LinkedFolder << false << quint32(0x718d80f1_msg);
        QTest::newRow("own, in the state folder, through a link")
            << Owner::Own << Place::StateFolder << Naming::LinkBeside << false << quint32(0x718d80f1_msg);
        QTest::newRow("own, in the state folder, through a linked folder")
            << Owner::Own << Place::StateFolder << Naming::LinkedFolder << false << quint32(0x718d80f1_msg);
    }

    void plantedJournalChangesNothing()
    {
        QFETCH(Owner, owner);
        QFETCH(Place, place);
        QFETCH(Naming, naming);
        QFETCH(bool, removed);
        QFETCH(quint32, message);
        if (owner == Owner::Nobody && ::geteuid() != 0)
            QSKIP("a journal of another user needs root to make");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        // The user's file, and a folder that others write into (the journal's, unless it is the
        // state folder).
        const QString victimFolder = QDir(root).filePath(QStringLiteral("mine"));
        const QString victim = QDir(victimFolder).filePath(QStringLiteral("victim.bin"));
        const QByteArray original = numbers(9000);
        writeFile(victim, original);
        const QString shared = QDir(root).filePath(QStringLiteral("shared"));
        writeFile(QDir(shared).filePath(QStringLiteral("song.bin")), numbers(100));
        QString named = victim;
        if (naming == Naming::LinkBeside) {
            named = QDir(shared).filePath(QStringLiteral("link.bin"));
            QVERIFY(QFile::link(victim, named));
        } else if (naming == Naming::LinkedFolder) {
            QVERIFY(QFile::link(victimFolder, QDir(shared).filePath(QStringLiteral("linked"))));
            named = QDir(shared).filePath(QStringLiteral("linked/victim.bin"));
        }
        const QString folder = place == Place::StateFolder ? SaveJournal::stateFolder() : shared;
        const QString journal = QDir(folder).filePath(journalName(QFileInfo(named).fileName()));
        const QByteArray bytes = plantingJournal(named, statusOf(victim));
        if (owner == Owner::LinkToJournal) {
            const QString elsewhere = QDir(shared).filePath(QStringLiteral("journal.bin"));
            writeJournal(elsewhere, bytes);
            QVERIFY(QFile::link(elsewhere, journal));
        } else {
            writeJournal(journal, bytes);
        }
        if (owner == Owner::Nobody)
            QCOMPARE(::chown(QFile::encodeName(journal).constData(), 65534, 65534), 0);
        if (owner == Owner::WritableByOthers)
            QVERIFY(QFile::setPermissions(journal, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadOther | QFileDevice::WriteOther));

        BufferedLogger logger;
        for (int look = 0; look < 2; ++look)
            FileCommit::removeLeftovers(folder);
        QVERIFY(readFile(victim) == original);
        QCOMPARE(!journalStays(journal) && !QFileInfo(journal).isSymLink(), removed);
        QVERIFY(!logger.containsId(0x713806c7_msg));
        QCOMPARE(eventsOf(logger, message), 1);
    }

    // Journals of the user's own whose sizes lie: pieces that wrap around 2^64 or add up to more
    // than the new size, data that reaches past the end of the journal, a base range past the old
    // size, an old size that the file never had. None writes a byte or grows the file; each is
    // removed.
    void lyingSizesChangeNothing_data()
    {
        QTest::addColumn<qint64>("oldSize");
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<std::vector<PlannedPiece>>("pieces");
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<quint32>("message");
        constexpr qint64 size = 9000;
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        using Kind = EditStream::PieceKind;
        QTest::newRow("piece lengths wrap around to a new size of 1")
            << size << qint64(1)
            << std::vector<PlannedPiece>{{Kind::Zero, largest, 0}, {Kind::Zero, largest, 0}, {Kind::Added, 3, 0}}
            << qint64(3) << quint32(0x391e3760_msg);
        QTest::newRow("data past the end of the journal, wrapping its sum")
            << size << largest - 10 << std::vector<PlannedPiece>{{Kind::Added, largest - 10, 0}} << largest - 10
            << quint32(0x391e3760_msg);
        QTest::newRow("pieces that add up to more than the new size")
            << size << size << std::vector<PlannedPiece>{{Kind::Base, size, 0}, {Kind::Zero, qint64(1) << 40, 0}}
            << qint64(0) << quint32(0x391e3760_msg);
        QTest::newRow("a base range past the old size")
            << size << size + 1000 << std::vector<PlannedPiece>{{Kind::Base, size + 1000, 0}} << qint64(0)
            << quint32(0x391e3760_msg);
        QTest::newRow("a base range that wraps around")
            << size << size << std::vector<PlannedPiece>{{Kind::Base, 10, largest - 5}, {Kind::Zero, size - 10, 0}}
            << qint64(0) << quint32(0x391e3760_msg);
        QTest::newRow("base ranges out of order")
            << size << size
            << std::vector<PlannedPiece>{{Kind::Base, 10, 100}, {Kind::Base, 10, 0}, {Kind::Zero, size - 20, 0}}
            << qint64(0) << quint32(0x391e3760_msg);
        QTest::newRow("an old size of a terabyte")
            << (qint64(1) << 40) << (qint64(1) << 40) << std::vector<PlannedPiece>{{Kind::Base, qint64(1) << 40, 0}}
            << qint64(0) << quint32(0x3d7afd49_msg);
        QTest::newRow("a base range past the file's end")
            << size + 1000 << size + 1000 << std::vector<PlannedPiece>{{Kind::Base, size + 1000, 0}} << qint64(0)
            << quint32(0x3d7afd49_msg);
    }

    void lyingSizesChangeNothing()
    {
        QFETCH(qint64, oldSize);
        QFETCH(qint64, newSize);
        QFETCH(std::vector<PlannedPiece>, pieces);
        QFETCH(qint64, dataSize);
        QFETCH(quint32, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        const QByteArray data = dataSize <= 3 ? QByteArray("abc").left(int(dataSize)) : QByteArray();
        const QString journal = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, madeJournal(statusOf(file), oldSize, newSize, QFile::encodeName(file), pieces, data,
                                          dataSize));

        BufferedLogger logger;
        {
            // A plan that a broken check let run stops at the limit instead of filling the disk.
            const FileSizeLimit limit(16 * 1024 * 1024);
            QVERIFY(limit.isSet());
            QVERIFY(FileCommit::removeLeftovers(root));
        }
        QVERIFY(readFile(file) == original);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(message));
    }

    // Journals of the user's own whose plan the file's size cannot be at: a shrinking plan that
    // reaches its new size only at its last step, found at that size with its move not done, and
    // an old size of 2^63-1 with a base piece moved from far away. Nothing is written, not even a
    // growth, and the journal goes as one whose file another program has written since.
    void unfittingPlanWritesNothing_data()
    {
        QTest::addColumn<qint64>("oldSize");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<std::vector<PlannedPiece>>("pieces");
        using Kind = EditStream::PieceKind;
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("a shrinking plan at its new size, its move not done")
            << qint64(20000) << 17100 << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 17000, 3000}};
        QTest::newRow("old size 2^63-1, the file at its new size, a base piece moved from far away")
            << largest << 9000 << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 8900, largest - 9000}};
    }

    void unfittingPlanWritesNothing()
    {
        QFETCH(qint64, oldSize);
        QFETCH(int, fileSize);
        QFETCH(std::vector<PlannedPiece>, pieces);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(fileSize);
        writeFile(file, original);
        const QString journal = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, madeJournal(statusOf(file), oldSize, fileSize, QFile::encodeName(file), pieces,
                                          QByteArray(100, 'N'), 100));
        QVERIFY(backdate(file));
        const qint64 modified = modifiedOf(file);

        BufferedLogger logger;
        {
            const FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.isSet());
            QVERIFY(FileCommit::removeLeftovers(root));
        }
        QCOMPARE(modifiedOf(file), modified);
        QVERIFY(readFile(file) == original);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x3d7afd49_msg));
    }

    // The run itself, whatever let it start, takes every byte it moves from the file as it is and
    // grows the file to its new size at most: a move from past the file's end, or a growth past
    // the file size limit, stops it before anything is written, to the file or to the journal; a
    // shrinking plan whose moves lie within a file shorter than the old size runs without growing
    // it.
    void runStaysWithinItsPlan_data()
    {
        QTest::addColumn<qint64>("oldSize");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<std::vector<PlannedPiece>>("pieces");
        QTest::addColumn<quint32>("refusal"); // 0 for a run that goes through
        using Kind = EditStream::PieceKind;
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("a move from past the end")
            << qint64(20000) << 17100 << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 17000, 3000}}
            << quint32(0xd5291ef8_msg);
        QTest::newRow("old size 2^63-1, a move from far away")
            << largest << 9000 << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 8900, largest - 9000}}
            << quint32(0xd5291ef8_msg);
        QTest::newRow("a growth past the file size limit")
            << qint64(9000) << 9000
            << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 8900, 100}, {Kind::Zero, 32 << 20, 0}}
            << quint32(0x3e0005a7_msg);
        QTest::newRow("a shrinking plan within a shorter file")
            << qint64(20000) << 10000
            << std::vector<PlannedPiece>{{Kind::Added, 100, 0}, {Kind::Base, 1000, 100}, {Kind::Base, 2000, 3000}}
            << quint32(0);
    }

    void runStaysWithinItsPlan()
    {
        QFETCH(qint64, oldSize);
        QFETCH(int, fileSize);
        QFETCH(std::vector<PlannedPiece>, pieces);
        QFETCH(quint32, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(fileSize);
        writeFile(file, original);
        qint64 newSize = 0;
        QByteArray expected;
        for (const PlannedPiece &piece : pieces) {
            newSize += piece.length;
            if (piece.kind != EditStream::PieceKind::Zero)
                expected += piece.kind == EditStream::PieceKind::Base
                                ? original.mid(int(piece.source), int(piece.length))
                                : QByteArray(int(piece.length), 'N');
        }
        const QString journalPath = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journalPath, madeJournal(statusOf(file), oldSize, newSize, QFile::encodeName(file), pieces,
                                              QByteArray(100, 'N'), 100));
        QVERIFY(backdate(file));
        QVERIFY(backdate(journalPath));
        const qint64 fileModified = modifiedOf(file);
        const qint64 journalModified = modifiedOf(journalPath);

        const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
        SaveJournal journal;
        QCOMPARE(journal.open(folder, journalPath), SaveJournal::Found::Journal);
        QVERIFY(journal.isComplete());
        std::optional<Exception> thrown;
        {
            FileStream stream(file);
            stream.open_E(QIODevice::ReadWrite);
            const FileSizeLimit limit(16 * 1024 * 1024);
            QVERIFY(limit.isSet());
            sizedFile = file;
            sizeAtMovesDone = -1;
            SaveJournal::setStageHook(noteSizeAtMovesDone);
            const auto unhook = qScopeGuard([] { SaveJournal::setStageHook(nullptr); });
            thrown = thrownBy([&] { journal.run_E(stream, static_cast<QFile *>(stream.device())->handle()); });
        }
        if (refusal == 0) {
            QVERIFY(!thrown.has_value());
            QCOMPARE(sizeAtMovesDone, qint64(fileSize));
            QVERIFY(readFile(file) == expected);
            return;
        }
        QVERIFY(thrown.has_value());
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(refusal, 16));
        QCOMPARE(modifiedOf(file), fileModified);
        QCOMPARE(modifiedOf(journalPath), journalModified);
        QVERIFY(readFile(file) == original);
    }

    // A save killed half way whose file cannot be reached at the next read (its folder renamed
    // away, or a link in its place) keeps its journal and is finished by the first read of the file
    // once it is back; one whose file was removed loses it where the file system proves the file
    // gone (it opens files by their handles for root alone), and else keeps it.
    void unreachableFileStays_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("folder renamed away") << Change::RenamedAway;
        QTest::newRow("folder renamed away, a link in its place") << Change::LinkInItsPlace;
        QTest::newRow("file removed") << Change::FileRemoved;
    }

    void unreachableFileStays()
    {
        QFETCH(Change, change);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString state = SaveJournal::stateFolder();
        const QString music = dir.filePath(QStringLiteral("music"));
        const QString away = dir.filePath(QStringLiteral("away"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::FrontLarge, state, true, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());
        const QByteArray half = readFile(file);

        if (change == Change::FileRemoved) {
            QVERIFY(QFile::remove(file));
        } else {
            QVERIFY(QDir().rename(music, away));
            if (change == Change::LinkInItsPlace)
                QVERIFY(QFile::link(away, music));
        }
        BufferedLogger logger;
        const bool provable = change == Change::FileRemoved && ::geteuid() == 0;
        QCOMPARE(FileCommit::removeLeftovers(state), provable);
        if (change == Change::FileRemoved) {
            QCOMPARE(!journalStays(journal), provable);
            QCOMPARE(logger.containsId(0x3d7afd49_msg), provable);
            return;
        }
        QVERIFY(journalStays(journal));
        QVERIFY(logger.containsId(0x718d80f1_msg));
        QVERIFY(readFile(QDir(away).filePath(QStringLiteral("song.bin"))) == half);

        if (change == Change::LinkInItsPlace)
            QVERIFY(QFile::remove(music));
        QVERIFY(QDir().rename(away, music));
        readAsLoad(file);
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // At start-up the journals of the state folder are finished, and the folder becomes the
    // user's alone where an older one was readable for others.
    void stateFolderFinishedAtStart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString state = SaveJournal::stateFolder();
        QVERIFY(QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString file = dir.filePath(QStringLiteral("music/song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, state, false, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());

        SaveRecovery::finishStateFolder();
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journal));
        QCOMPARE(statusOf(state).st_mode & 07777, mode_t(0700));
    }

    // Journals whose files cannot be reached (their folder renamed away) stay, each told once. A
    // later read of their folder, or of any file while they stay in the state folder, opens none of
    // them, nor the folder; once the folder is back, the first read of each file finishes it.
    void stayingJournalsWaitUnopened_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("in the state folder") << Place::StateFolder;
        QTest::newRow("beside their files") << Place::Beside;
    }

    void stayingJournalsWaitUnopened()
    {
        QFETCH(Place, place);
        constexpr int count = 300;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString named = QDir(root).filePath(QStringLiteral("music"));
        const QString away = QDir(root).filePath(QStringLiteral("away"));
        const QString journalFolder = place == Place::StateFolder ? SaveJournal::stateFolder() : QString();
        QStringList files;
        QByteArray expected;
        for (int i = 0; i < count; ++i) {
            files += QDir(named).filePath(QStringLiteral("song-%1.bin").arg(i));
            QString journal;
            expected = interruptedSave(files.last(), Plan::TwoRanges, journalFolder, false,
                                       SaveJournal::Stage::MidMove, &journal);
            QVERIFY(!expected.isEmpty());
        }
        QVERIFY(QDir().rename(named, away));
        // The folder that a read looks at: the journals' own, or any for the state folder's.
        const QString readFolder = place == Place::StateFolder ? root : away;
        const QString watched = place == Place::StateFolder ? SaveJournal::stateFolder() : away;
        for (const QString &folder : {root, watched})
            QVERIFY(backdate(folder));

        BufferedLogger logger;
        FileCommit::removeLeftoversOnChange(readFolder);
        QCOMPARE(eventsOf(logger, 0x718d80f1_msg), count);
        // Each journal took a name that tells its file: a listing knows it unopened. The names
        // changed the folder, which the next read lists once more (past the present tick).
        QCOMPARE(journalsIn(watched).size(), count);
        QVERIFY(backdate(watched));
        {
            OpenWatch watch(journalsIn(watched));
            QVERIFY(watch.isWatching());
            FileCommit::removeLeftoversOnChange(readFolder);
            QVERIFY(!watch.anythingOpened());
        }
        {
            OpenWatch watch({watched});
            QVERIFY(watch.isWatching());
            FileCommit::removeLeftoversOnChange(readFolder);
            QVERIFY(!watch.anythingOpened());
        }
        QCOMPARE(eventsOf(logger, 0x718d80f1_msg), count);

        QVERIFY(QDir().rename(away, named));
        for (const QString &file : qAsConst(files))
            readAsLoad(file);
        for (const QString &file : qAsConst(files))
            QVERIFY(readFile(file) == expected);
        QCOMPARE(eventsOf(logger, 0x713806c7_msg), count);
        const QStringList left = QDir(place == Place::StateFolder ? SaveJournal::stateFolder() : named)
                                     .entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : left)
            QVERIFY2(!FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal), qPrintable(name));
    }

    // A journal of the user's own beside a file, but naming another device than its folder's, or
    // one in the state folder whose named folder lies on another device than the one it names,
    // cannot reach its file now: it stays, for a read of the file on its own disk, and is told once.
    void journalOfAnotherDevice_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<quint32>("message");
        QTest::newRow("beside the file") << Place::Beside << false << quint32(0x718d80f1_msg);
        QTest::newRow("in the state folder") << Place::StateFolder << false << quint32(0x718d80f1_msg);
    }

    void journalOfAnotherDevice()
    {
        QFETCH(Place, place);
        QFETCH(bool, removed);
        QFETCH(quint32, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString file = QDir(root).filePath(QStringLiteral("music/song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        struct stat elsewhere = statusOf(file);
        elsewhere.st_dev += 1;
        const QString folder = place == Place::StateFolder ? SaveJournal::stateFolder() : QFileInfo(file).path();
        const QString journal = QDir(folder).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, plantingJournal(file, elsewhere));

        BufferedLogger logger;
        for (int look = 0; look < 2; ++look)
            QCOMPARE(FileCommit::removeLeftovers(folder), removed);
        QVERIFY(readFile(file) == original);
        QCOMPARE(!journalStays(journal), removed);
        QCOMPARE(eventsOf(logger, message), 1);
    }

    // A recovery whose run fails (here: the growth it needs lies past the file size limit) leaves
    // the file as it was and is told once; a later look at its folder does not open the journal
    // again while it is the same file. A read of the file tries again: failing as before it tells
    // nothing new, and once it can, it finishes the file.
    void failedRecoveryTriedAtRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        using Kind = EditStream::PieceKind;
        const QString journal = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, madeJournal(statusOf(file), 9000, 9003, QFile::encodeName(file),
                                          {{Kind::Base, 9000, 0}, {Kind::Added, 3, 0}}, "abc", 3));

        BufferedLogger logger;
        {
            const FileSizeLimit limit(9000);
            QVERIFY(limit.isSet());
            QVERIFY(!FileCommit::removeLeftovers(root));
            {
                OpenWatch watch(journalsIn(root));
                QVERIFY(watch.isWatching());
                QVERIFY(!FileCommit::removeLeftovers(root));
                QVERIFY(!watch.anythingOpened());
            }
            readAsLoad(file);
        }
        QVERIFY(readFile(file) == original);
        QCOMPARE(eventsOf(logger, 0x3e0005a7_msg), 2);
        QCOMPARE(eventsOf(logger, 0xe9609a00_msg), 1);
        // The messages name the file, not the handle the recovery opened it through.
        for (const LogEvent &event : logger.events())
            if (event.id() == 0x3e0005a7_msg || event.id() == 0xe9609a00_msg) {
                QVERIFY2(event.message().contains(QDir::toNativeSeparators(file)), qPrintable(event.message()));
                QVERIFY2(!event.message().contains(QLatin1String("/proc/")), qPrintable(event.message()));
            }

        readAsLoad(file);
        QVERIFY(readFile(file) == original + "abc");
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A save in place whose run fails before it changed a byte (the growth finds no room) leaves
    // the old file and no journal, and the next look changes nothing; one that fails after a write
    // says that the file is finished at the next read, which finishes it.
    void failedSave_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<bool>("changed");
        QTest::newRow("the growth fails") << true << qint64(9000) << false;
        QTest::newRow("the second write fails") << false << qint64(8000) << true;
    }

    void failedSave()
    {
        QFETCH(bool, grows);
        QFETCH(qint64, sizeLimit);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        const QByteArray original = originalOf(Plan::TwoRanges);
        writeFile(file, original);
        QByteArray expected;
        std::optional<Exception> thrown;
        {
            FileStream stream(file);
            stream.open_E(QIODevice::ReadWrite);
            EditStream edits(&stream);
            expected = edit(Plan::TwoRanges, edits, original);
            if (grows) {
                edits.seek_E(edits.size());
                edits.insert_E(QByteArray(3000, 'G'));
                expected += QByteArray(3000, 'G');
            }
            const FileSizeLimit limit(sizeLimit);
            QVERIFY(limit.isSet());
            thrown = thrownBy([&] { FileCommit::commit_E(edits, stream); });
        }
        QVERIFY(thrown.has_value());
        QCOMPARE(thrown->id() == 0x156a14ac_msg, changed);
        QCOMPARE(readFile(file) == original, !changed);

        BufferedLogger logger;
        FileCommit::removeLeftovers(SaveJournal::stateFolder());
        QVERIFY(readFile(file) == (changed ? expected : original));
        QCOMPARE(logger.containsId(0x713806c7_msg), changed);
    }

    // A journal of the user's own of an older version, without the checks of its bytes, with a
    // second name (a hard link made in another folder, which could carry it out of its folder) is
    // never run, in the file's own folder or in the state folder, and is told about once; a save
    // of its file is refused.
    void hardLinkedJournalNeverRuns_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("beside the file") << Place::Beside;
        QTest::newRow("in the state folder") << Place::StateFolder;
    }

    void hardLinkedJournalNeverRuns()
    {
        QFETCH(Place, place);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString music = QDir(root).filePath(QStringLiteral("music"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        const QString folder = place == Place::StateFolder ? SaveJournal::stateFolder() : music;
        const QString journal = QDir(folder).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, plantingJournal(file, statusOf(file)));
        const QString elsewhere = QDir(root).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString secondName = QDir(elsewhere).filePath(QStringLiteral("journal.bin"));
        QCOMPARE(::link(QFile::encodeName(journal).constData(), QFile::encodeName(secondName).constData()), 0);

        BufferedLogger logger;
        {
            const FileSizeLimit limit(64 * 1024 * 1024);
            QVERIFY(limit.isSet());
            for (int look = 0; look < 2; ++look)
                FileCommit::removeLeftovers(folder);
        }
        QVERIFY(readFile(file) == original);
        QVERIFY(journalStays(journal));
        QCOMPARE(statusOf(journal).st_nlink, nlink_t(2));
        QVERIFY(!logger.containsId(0x713806c7_msg));
        QCOMPARE(eventsOf(logger, 0x01b02634_msg), 1);
        // Nothing tells that the file is as the journal's save left it: no save goes over it, and
        // the refusal names the journal and says what to do.
        FileStream stream(file);
        stream.open_E(QIODevice::ReadWrite);
        EditStream edits(&stream);
        edits.seek_E(0);
        edits.replace_E(1, "x");
        QUAVERO_COMPARE_THROWN(FileCommit::commit_E(edits, stream), 0x19370ee5_msg);
        QVERIFY(readFile(file) == original);
    }

    // A backup by hard links (cp -al) of the folder of a growing save killed half way: the journal
    // has two links. Read by either name first, the file ends new, a later save goes over the new
    // file, and no journal is left in either folder.
    void hardLinkBackupOfKilledSave_data()
    {
        QTest::addColumn<bool>("backupFirst");
        QTest::newRow("the folder read first") << false;
        QTest::newRow("the backup read first") << true;
    }

    void hardLinkBackupOfKilledSave()
    {
        QFETCH(bool, backupFirst);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        const QString music = QDir(root).filePath(QStringLiteral("music"));
        const QString backup = QDir(root).filePath(QStringLiteral("backup"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::FarMove, QString(), true, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());
        QVERIFY(readFile(file) != expected && readFile(file) != originalOf(Plan::FarMove));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), music, backup}), 0);
        QCOMPARE(statusOf(journal).st_nlink, nlink_t(2));

        BufferedLogger logger;
        const QString copy = QDir(backup).filePath(QStringLiteral("song.bin"));
        readAsLoad(backupFirst ? copy : file);
        QVERIFY(readFile(file) == expected);
        readAsLoad(backupFirst ? file : copy);
        QVERIFY(readFile(file) == expected);
        QVERIFY(logger.containsId(0x713806c7_msg));
        const QByteArray last = saveOtherBytes(copy);
        QVERIFY(readFile(file) == last);
        QVERIFY(journalsIn(music).isEmpty());
        QVERIFY(journalsIn(backup).isEmpty());
    }

    // Entries of the journal index planted to lead elsewhere than to a journal of the file they
    // name: the target is left byte for byte where it is after start-up and reads of that file,
    // the entry goes, and the finding is told once.
    void indexEntriesLeadOnlyToJournals_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<quint32>("told");
        QTest::newRow("a file of the user in another folder") << Target::UserFile << quint32(0xd2eabee5_msg);
        QTest::newRow("the file read itself") << Target::FileItself << quint32(0xd2eabee5_msg);
        QTest::newRow("a journal of another file") << Target::OtherFilesJournal << quint32(0xd2eabee5_msg);
        QTest::newRow("a file named as a journal") << Target::NamedLikeJournal << quint32(0xd2eabee5_msg);
        QTest::newRow("a FIFO") << Target::Fifo << quint32(0xd2eabee5_msg);
        QTest::newRow("a folder") << Target::Folder << quint32(0xd2eabee5_msg);
        QTest::newRow("a loop") << Target::Loop << quint32(0xd2eabee5_msg);
        QTest::newRow("/dev/zero") << Target::DeviceFile << quint32(0xd2eabee5_msg);
    }

    void indexEntriesLeadOnlyToJournals()
    {
        QFETCH(Target, target);
        QFETCH(quint32, told);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString file = QDir(root).filePath(QStringLiteral("music/song.bin"));
        const QString docs = QDir(root).filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(docs));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        QString targetPath;
        switch (target) {
        case Target::UserFile:
            targetPath = QDir(docs).filePath(QStringLiteral("thesis.txt"));
            writeJournal(targetPath, "my thesis");
            break;
        case Target::FileItself:
            targetPath = file;
            break;
        case Target::OtherFilesJournal: {
            const QString other = QDir(root).filePath(QStringLiteral("other/other.bin"));
            QVERIFY(!interruptedSave(other, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &targetPath)
                         .isEmpty());
            break;
        }
        case Target::NamedLikeJournal:
            targetPath = QDir(docs).filePath(journalName(QStringLiteral("thesis.txt")));
            writeJournal(targetPath, "my thesis");
            break;
        case Target::Fifo:
            targetPath = QDir(docs).filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(targetPath).constData(), 0600), 0);
            break;
        case Target::Folder:
            targetPath = QDir(docs).filePath(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(targetPath));
            break;
        case Target::Loop:
            targetPath = QDir(docs).filePath(QStringLiteral("loop"));
            QVERIFY(QFile::link(targetPath, targetPath));
            break;
        case Target::DeviceFile:
            targetPath = QStringLiteral("/dev/zero");
            break;
        }
        const Found before = foundAt(targetPath);
        QVERIFY(before.exists);
        const QString entry = QDir(SaveJournal::stateFolder()).filePath(indexEntryName(targetPath, statusOf(file)));
        QVERIFY(QFile::link(targetPath, entry));

        BufferedLogger logger;
        for (int round = 0; round < 2; ++round) {
            SaveRecovery::finishStateFolder();
            readAsLoad(file);
            QVERIFY(isUnchanged(before, targetPath));
            QVERIFY(readFile(file) == original);
        }
        QVERIFY(!QFileInfo(entry).isSymLink());
        QCOMPARE(eventsOf(logger, told), 1);
        QVERIFY(!logger.containsId(0x713806c7_msg));
    }

    // A journal beside its file has an entry in the state folder: the recovery that finishes the
    // journal takes the entry with it, and one after which the journal stays under a name of its
    // own leads the entry to that name.
    void indexEntryFollowsItsJournal_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("finished") << false;
        QTest::newRow("staying, its file renamed") << true;
    }

    void indexEntryFollowsItsJournal()
    {
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString music = QDir(root).filePath(QStringLiteral("music"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journalPath;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &journalPath);
        QVERIFY(!expected.isEmpty());
        const struct stat status = statusOf(file);
        const QString entry = QDir(SaveJournal::stateFolder()).filePath(indexEntryName(journalPath, status));
        QVERIFY(QFileInfo(entry).isSymLink());
        if (renamed)
            QVERIFY(QFile::rename(file, QDir(music).filePath(QStringLiteral("renamed.bin"))));

        BufferedLogger logger;
        FileCommit::removeLeftovers(music);
        QVERIFY(!QFileInfo(entry).isSymLink());
        const QStringList left = journalsIn(music);
        if (!renamed) {
            QVERIFY(left.isEmpty());
            QVERIFY(readFile(file) == expected);
            return;
        }
        QCOMPARE(left.size(), 1);
        const QString moved = QDir(SaveJournal::stateFolder()).filePath(indexEntryName(left.first(), status));
        QCOMPARE(QFileInfo(moved).symLinkTarget(), left.first());
    }

    // Files of the user named as journals (or as journals that stay, for the file read), which hold
    // none: neither a read of the file nor start-up takes them for journals or removes them.
    void namedLikeJournalsLeftAlone_data()
    {
        QTest::addColumn<Named>("named");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("journal's name beside the file") << Named::JournalBeside << QByteArray("my notes");
        QTest::newRow("one byte") << Named::JournalBeside << QByteArray("x");
        QTest::newRow("name of one that stays") << Named::StayingBeside << QByteArray("my notes");
        QTest::newRow("cleared mark in the name of one that stays") << Named::StayingBeside << QByteArray(64, '\0');
        QTest::newRow("journal's name in the state folder") << Named::JournalInStateFolder << QByteArray("my notes");
    }

    void namedLikeJournalsLeftAlone()
    {
        QFETCH(Named, named);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString music = QDir(root).filePath(QStringLiteral("music"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        const struct stat status = statusOf(file);
        QString path;
        switch (named) {
        case Named::JournalBeside:
            path = QDir(music).filePath(journalName(QStringLiteral("song.bin")));
            break;
        case Named::StayingBeside:
            path = QDir(music).filePath(QStringLiteral(".%1-%2.quavero-staying-Placed")
                                            .arg(quint64(status.st_dev), 0, 16)
                                            .arg(quint64(status.st_ino), 0, 16));
            break;
        case Named::JournalInStateFolder:
            path = QDir(SaveJournal::stateFolder()).filePath(journalName(QStringLiteral("song.bin")));
            break;
        }
        writeJournal(path, content);
        const Found before = foundAt(path);

        BufferedLogger logger;
        for (int round = 0; round < 2; ++round) {
            SaveRecovery::finishStateFolder();
            readAsLoad(file);
            QVERIFY(isUnchanged(before, path));
            QVERIFY(readFile(file) == original);
        }
        QCOMPARE(eventsOf(logger, 0xdfe1cd59_msg), 1);
    }

    // A file system whose handles start again at each mount (FUSE's; here a stand-in): a growing
    // title save killed half way, the volume mounted again. The file renamed: a read by its new
    // name finishes it, the journal having stayed. The file removed and a new one made with the
    // old bytes: the new file is never written.
    void restartingHandles_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("renamed, then mounted again") << true;
        QTest::newRow("removed, mounted again, a new file") << false;
    }

    void restartingHandles()
    {
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        const QString file = QDir(root).filePath(QStringLiteral("music/song.bin"));
        const QString newName = QDir(root).filePath(QStringLiteral("music/renamed.bin"));
        const auto unmount = qScopeGuard([] { SaveJournal::setRestartingMount(0); });
        SaveJournal::setRestartingMount(1);
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &journal);
        QVERIFY(!expected.isEmpty());
        const QByteArray original = originalOf(Plan::TwoRanges);
        QVERIFY(readFile(file) != expected && readFile(file) != original);

        BufferedLogger logger;
        if (renamed) {
            QVERIFY(QFile::rename(file, newName));
            SaveJournal::setRestartingMount(2);
            readAsLoad(newName);
            QVERIFY(readFile(newName) == expected);
            QVERIFY(!journalStays(journal));
            QVERIFY(!logger.containsId(0x3d7afd49_msg));
        } else {
            QVERIFY(QFile::remove(file));
            SaveJournal::setRestartingMount(2);
            writeFile(file, original);
            for (int read = 0; read < 2; ++read) {
                readAsLoad(file);
                QVERIFY(readFile(file) == original);
            }
            QVERIFY(!logger.containsId(0x713806c7_msg));
        }
    }

    // A recorded step whose number lies beyond the plan's moves (with a checksum that holds) is no
    // record of this plan: the recovery runs every move, and does not take the moves for done.
    void stepBeyondThePlanCountsAsNone_data()
    {
        QTest::addColumn<qint64>("step");
        // The plan has one move: step 1 is the record that the moves are done.
        QTest::newRow("the step after the moves record") << qint64(2);
        QTest::newRow("the step after that, in the other slot") << qint64(3);
        QTest::newRow("far beyond the plan") << (qint64(1) << 40);
    }

    void stepBeyondThePlanCountsAsNone()
    {
        QFETCH(qint64, step);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journalPath;
        // A whole journal whose save stopped before its first move.
        const QByteArray expected =
            interruptedSave(file, Plan::FarMove, QString(), false, SaveJournal::Stage::MidMove, &journalPath);
        QVERIFY(!expected.isEmpty());
        QVERIFY(readFile(file) == originalOf(Plan::FarMove));

        // A step record, as a run writes it, in the step's slot behind the trailer of the plan.
        QByteArray fields;
        append<qint64>(fields, step);
        append<qint64>(fields, 0);
        QByteArray record("STEP");
        append<quint32>(record, quint32(::crc32(0, reinterpret_cast<const Bytef *>(fields.constData()), 16)));
        record += fields;
        QFile journal(journalPath);
        QVERIFY(journal.open(QIODevice::ReadWrite));
        const QByteArray bytes = journal.readAll();
        const qint64 planSize = bytes.lastIndexOf("COMPLETE") + 12;
        QVERIFY(planSize > 12);
        // Behind the plan: the two slots of equal size that end the journal.
        const qint64 firstSlot = planSize;
        const qint64 slotSize = (bytes.size() - firstSlot) / 2;
        QVERIFY(slotSize >= 24);
        QVERIFY(journal.seek(firstSlot + (step % 2) * slotSize));
        QCOMPARE(journal.write(record), qint64(record.size()));
        journal.close();

        BufferedLogger logger;
        {
            const FileSizeLimit limit(64 * 1024 * 1024);
            QVERIFY(limit.isSet());
            QVERIFY(FileCommit::removeLeftovers(dir.path()));
        }
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journalPath));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A journal in the state folder that names a file on another device than the folder its path
    // leads to now (a disk not mounted: its mount point, empty or holding a file of the same name,
    // on the disk below it) cannot reach its file: it stays, changes nothing and is told about once.
    void fileOnAnotherDeviceStays_data()
    {
        QTest::addColumn<bool>("fileAtMountPoint");
        QTest::newRow("an empty mount point") << false;
        QTest::newRow("a file of that name at the mount point") << true;
    }

    void fileOnAnotherDeviceStays()
    {
        QFETCH(bool, fileAtMountPoint);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString mountPoint = QDir(root).filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(mountPoint));
        const QString named = QDir(mountPoint).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        if (fileAtMountPoint)
            writeFile(named, original);
        // The file the journal names, on a file system of its own (a memory one), where there is
        // one; else a device number that no folder here has.
        QTemporaryDir disk(QStringLiteral("/dev/shm/quavero-disk-XXXXXX"));
        const QString onDisk = disk.isValid() ? disk.filePath(QStringLiteral("song.bin")) : QString();
        if (!onDisk.isEmpty())
            writeFile(onDisk, original);
        struct stat status = statusOf(onDisk);
        if (onDisk.isEmpty() || status.st_dev == statusOf(root).st_dev) {
            status = statusOf(root);
            status.st_dev += 1;
            status.st_size = original.size();
        }
        QVERIFY(status.st_dev != statusOf(mountPoint).st_dev);
        const QString journal = QDir(SaveJournal::stateFolder()).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, plantingJournal(named, status));

        BufferedLogger logger;
        {
            const FileSizeLimit limit(64 * 1024 * 1024);
            QVERIFY(limit.isSet());
            for (int look = 0; look < 2; ++look)
                FileCommit::removeLeftovers(SaveJournal::stateFolder());
        }
        QVERIFY(journalStays(journal));
        QCOMPARE(readFile(named), fileAtMountPoint ? original : QByteArray());
        if (!onDisk.isEmpty())
            QVERIFY(readFile(onDisk) == original);
        QVERIFY(!logger.containsId(0x713806c7_msg));
        QVERIFY(!logger.containsId(0x3d7afd49_msg));
        QCOMPARE(eventsOf(logger, 0x718d80f1_msg), 1);
    }

    // A title save killed half way whose journal stays in the state folder (the file's folder
    // renamed away, as a disk mounted elsewhere the next time), and the file reached by the other
    // path: a read there finishes the journal on the file it opened, and a later save survives the
    // old path's return; a save without that read is refused with a message that names the
    // journal; a change by another program (by the other path, or by the journal's own) is never
    // undone by the journal, which goes.
    void laterChangeSurvivesOldPath_data()
    {
        QTest::addColumn<Later>("later");
        QTest::newRow("read there, then saved") << Later::ReadThenSave;
        QTest::newRow("saved there without a read") << Later::SaveWithoutRead;
        QTest::newRow("changed there by another program") << Later::OtherProgram;
        QTest::newRow("changed by another program at its own path") << Later::OtherProgramSamePath;
    }

    void laterChangeSurvivesOldPath()
    {
        QFETCH(Later, later);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString state = SaveJournal::stateFolder();
        const QString music = dir.filePath(QStringLiteral("music"));
        const QString away = dir.filePath(QStringLiteral("away"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, state, true, SaveJournal::Stage::NewBytes, &journal);
        QVERIFY(!expected.isEmpty());
        const QByteArray half = readFile(file);
        QVERIFY(half != expected);

        BufferedLogger logger;
        QString reached = file;
        if (later != Later::OtherProgramSamePath) {
            QVERIFY(QDir().rename(music, away));
            reached = QDir(away).filePath(QStringLiteral("song.bin"));
            QVERIFY(!FileCommit::removeLeftovers(state));
            QVERIFY(journalStays(journal));
        }
        QByteArray last;
        switch (later) {
        case Later::ReadThenSave: {
            {
                FileStream stream(reached);
                stream.open_E(QIODevice::ReadOnly);
                QVERIFY(FileCommit::finishStayingJournals(stream));
            }
            QVERIFY(readFile(reached) == expected);
            QVERIFY(!journalStays(journal));
            last = saveOtherBytes(reached);
            break;
        }
        case Later::SaveWithoutRead: {
            const std::optional<Exception> thrown = thrownBy([&] { saveOtherBytes(reached); });
            QVERIFY(thrown.has_value());
            QCOMPARE(thrown->id(), 0xf5810e6b_msg);
            QVERIFY(thrown->message().contains(QDir::toNativeSeparators(journalsIn(state).value(0))));
            QVERIFY(readFile(reached) == half);
            // The journal finishes the file once its path is back.
            last = expected;
            break;
        }
        case Later::OtherProgram:
        case Later::OtherProgramSamePath:
            last = writeOtherBytes(reached);
            QVERIFY(!last.isEmpty());
            break;
        }
        if (later != Later::OtherProgramSamePath)
            QVERIFY(QDir().rename(away, music));
        readAsLoad(file);
        QVERIFY(readFile(file) == last);
        QVERIFY(!journalStays(journal));
        QCOMPARE(logger.containsId(0x114e7b9a_msg), later == Later::OtherProgram || later == Later::OtherProgramSamePath);
    }

    // A journal names its file through no symbolic link as the file is reached at its save, whatever
    // an earlier save of the same folder saw: the folder's link turned to another folder, the file
    // moved away between its open and its save, a link put where the file was opened.
    void journalNamesTheFileAsItIsNow_data()
    {
        QTest::addColumn<Since>("since");
        QTest::newRow("nothing") << Since::Nothing;
        QTest::newRow("the folder's link turned elsewhere") << Since::LinkTurned;
        QTest::newRow("the file moved after its open") << Since::FileMovedAfterOpen;
        QTest::newRow("a link opened in the file's place") << Since::LinkInItsPlace;
    }

    void journalNamesTheFileAsItIsNow()
    {
        QFETCH(Since, since);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folders as a journal names them, through no link.
        const QDir root(QFileInfo(dir.path()).canonicalFilePath());
        const QString first = root.filePath(QStringLiteral("first"));
        const QString second = root.filePath(QStringLiteral("second"));
        const QString link = root.filePath(QStringLiteral("link"));
        QVERIFY(QDir().mkpath(first));
        QVERIFY(QDir().mkpath(second));
        QVERIFY(QFile::link(first, link));
        for (const QString &folder : {first, second})
            writeFile(QDir(folder).filePath(QStringLiteral("song.bin")), originalOf(Plan::TwoRanges));
        // The path of the file that a journal of a save of it (opened at opened) names.
        auto journaled = [&](const QString &opened, const std::function<void()> &afterOpen) {
            FileStream stream(opened);
            stream.open_E(QIODevice::ReadWrite);
            afterOpen();
            EditStream edits(&stream);
            edit(Plan::TwoRanges, edits, originalOf(Plan::TwoRanges));
            SaveJournal journal;
            if (journal.create_E(dir.path(), opened, edits, static_cast<QFile *>(stream.device())->handle(), false) != 0)
                return QString();
            journal.remove();
            return journal.targetPath();
        };
        const QString song = QStringLiteral("song.bin");
        const QString linked = QDir(link).filePath(song);
        QCOMPARE(journaled(linked, [] {}), QDir(first).filePath(song));
        QString opened = linked;
        QString expected;
        std::function<void()> afterOpen = [] {};
        switch (since) {
        case Since::Nothing:
            expected = QDir(first).filePath(song);
            break;
        case Since::LinkTurned:
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(second, link));
            expected = QDir(second).filePath(song);
            break;
        case Since::FileMovedAfterOpen:
            // Another file takes its name in its folder.
            expected = QDir(second).filePath(QStringLiteral("moved.bin"));
            afterOpen = [&] {
                QVERIFY(QFile::rename(QDir(first).filePath(song), expected));
                writeFile(QDir(first).filePath(song), "another file");
            };
            break;
        case Since::LinkInItsPlace:
            opened = QDir(link).filePath(QStringLiteral("alias.bin"));
            QVERIFY(QFile::link(QDir(second).filePath(song), QDir(first).filePath(QStringLiteral("alias.bin"))));
            expected = QDir(second).filePath(song);
            break;
        }
        QCOMPARE(journaled(opened, afterOpen), expected);
    }

    // The journal's checksum is zlib's CRC-32, which the journals on disk hold: over any length,
    // from any alignment, going on from the checksum of the bytes before.
    void checksumIsZlibsCrc_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("split");
        for (const int length : {0, 1, 15, 16, 17, 63, 64, 65, 80, 127, 128, 129, 511, 512, 513, 4096, 4113, (1 << 20) + 7})
            for (const int offset : {0, 3})
                for (const int split : {0, length / 2 + 1, length})
                    if (split <= length)
                        QTest::addRow("%d bytes at +%d, split at %d", length, offset, split) << length << offset << split;
    }

    void checksumIsZlibsCrc()
    {
        QFETCH(int, length);
        QFETCH(int, offset);
        QFETCH(int, split);
        QByteArray bytes(offset + length, Qt::Uninitialized);
        quint32 state = 12345;
        for (char &byte : bytes) {
            state = state * 1103515245 + 12345;
            byte = char(state >> 24);
        }
        const char *data = bytes.constData() + offset;
        const auto expected = quint32(::crc32(0, reinterpret_cast<const Bytef *>(data), uInt(length)));
        QCOMPARE(Crc32::update(Crc32::update(0, data, split), data + split, length - split), expected);
    }

    // A journal of the first version (without the stamp of the file's change time) that the user's
    // own save left beside its file is still run.
    void firstVersionJournalStillRuns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        QByteArray expected = numbers(9000);
        writeFile(file, expected);
        const QString journal = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, plantingJournal(file, statusOf(file)));

        BufferedLogger logger;
        QVERIFY(FileCommit::removeLeftovers(root));
        expected.replace(10, 7, "PLANTED");
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // Journals of the second and third versions that a save of two ranges in place left, killed
    // between them, are still read and decided as they were: the third one's granules, each as it
    // was or as it will be, run it and tell another program's byte beside the new ones; the second
    // one runs where all its new bytes are in the file, else by its stamp of the file's change time.
    void olderVersionsDecidedAsBefore_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<SaveJournal::Stage>("stage");
        QTest::addColumn<bool>("foreign"); // another program wrote beside the new bytes after the kill
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<bool>("runs");
        const auto between = SaveJournal::Stage::NewBytes;
        const auto written = SaveJournal::Stage::BeforeCut;
        QTest::newRow("third, between the ranges") << 3 << between << false << false << true;
        QTest::newRow("third, a byte beside the new ones") << 3 << between << true << false << false;
        QTest::newRow("second, a write under way") << 2 << between << false << true << true;
        QTest::newRow("second, changed after its stamp") << 2 << between << true << false << false;
        QTest::newRow("second, every new byte there") << 2 << written << true << false << true;
    }

    void olderVersionsDecidedAsBefore()
    {
        QFETCH(int, version);
        QFETCH(SaveJournal::Stage, stage);
        QFETCH(bool, foreign);
        QFETCH(bool, inFlight);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        QString file, journal;
        QByteArray expected = stoppedSave(dir, Plan::TwoRanges, stage, &file, &journal);
        QVERIFY(!expected.isEmpty());
        QVERIFY(rewrite(journal, olderJournal(readFile(journal), version, inFlight, 1)));
        QByteArray stopped = readFile(file);
        if (foreign) {
            stopped[20] = 'X';
            expected[20] = 'X';
            QVERIFY(rewrite(file, stopped));
        }
        QVERIFY(recoveredAs(file, journal, runs ? expected : stopped, runs ? 0x713806c7_msg : 0x114e7b9a_msg));
    }

    // A growing save in place of a small file (hard-linked: no copy beside it) reserves for its
    // journal the records its moves make, not two steps of the largest size: with files limited to
    // 1 MiB it succeeds.
    void growingSaveReservesWhatItMoves()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(65000);
        writeFile(file, original);
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("link.bin"))).constData()),
                 0);
        std::optional<Exception> thrown;
        FileCommit::Path path = FileCommit::Path::Unchanged;
        {
            FileStream stream(file);
            stream.open_E(QIODevice::ReadWrite);
            EditStream edits(&stream);
            edits.seek_E(0);
            edits.insert_E(QByteArray(3000, 'N'));
            const FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.isSet());
            thrown = thrownBy([&] { path = FileCommit::commit_E(edits, stream); });
        }
        QVERIFY2(!thrown.has_value(), thrown ? qPrintable(thrown->message()) : "");
        QVERIFY(path == FileCommit::Path::InPlaceFallback);
        QVERIFY(readFile(file) == QByteArray(3000, 'N') + original);
    }

    // A symbolic link that the user made in the place of the state folder counts as the folder it
    // leads to at start-up as at a read: the journals there are finished either way.
    void linkedStateFolderIsFinished_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at start-up") << true;
        QTest::newRow("at a read") << false;
    }

    void linkedStateFolderIsFinished()
    {
        QFETCH(bool, atStart);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const HomeFolder home(dir.filePath(QStringLiteral("home")));
        const QString state = SaveJournal::stateFolder();
        const QString real = dir.filePath(QStringLiteral("disk/journals"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(QDir().mkpath(QFileInfo(state).path()));
        QVERIFY(QFile::link(real, state));
        const QString music = dir.filePath(QStringLiteral("music"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, state, false, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());

        if (atStart)
            SaveRecovery::finishStateFolder();
        else
            FileCommit::removeLeftoversOnChange(music);
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journal));
        QVERIFY(QFileInfo(state).isSymLink());
    }

    // A journal that a recovery opened is removed through the folder it was found in, and only
    // while its name there still leads to it: a folder put in that one's place meanwhile keeps its
    // file of the same name, and so does another file that took the journal's name in its folder.
    void removeTakesOnlyTheJournalItOpened_data()
    {
        QTest::addColumn<bool>("folderSwapped"); // else the journal's name taken in its own folder
        QTest::newRow("the folder swapped") << true;
        QTest::newRow("the name taken in the same folder") << false;
    }

    void removeTakesOnlyTheJournalItOpened()
    {
        QFETCH(bool, folderSwapped);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("music"));
        const QString name = journalName(QStringLiteral("song.bin"));
        const QString journalPath = QDir(folder).filePath(name);
        // A journal whose save never got to write its mark.
        writeJournal(journalPath, QByteArray(64, '\0'));
        SaveJournal journal;
        {
            const int folderHandle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(folderHandle >= 0);
            const auto closeFolder = qScopeGuard([folderHandle] { ::close(folderHandle); });
            QCOMPARE(journal.open(folderHandle, journalPath), SaveJournal::Found::Journal);
        }
        const QString moved = folderSwapped ? dir.filePath(QStringLiteral("moved"))
                                            : QDir(folder).filePath(journalName(QStringLiteral("other.bin")));
        QVERIFY(QDir().rename(folderSwapped ? folder : journalPath, moved));
        writeFile(journalPath, "another file");

        journal.remove();
        QVERIFY(readFile(journalPath) == "another file");
        // Through the folder it was found in, the journal itself goes; by another name it stays.
        QCOMPARE(QFile::exists(folderSwapped ? QDir(moved).filePath(name) : moved), !folderSwapped);
    }

    // A save of a file with a second hard link in another folder, stopped in the middle of a move:
    // a read by the other hard link, or through a symbolic link in another folder, finishes the
    // journal beside the first name before it reads, and a save by that name survives a later read
    // by the first name.
    void hardLinkedSaveFoundByEveryName_data()
    {
        QTest::addColumn<OtherName>("otherName");
        QTest::newRow("the other hard link") << OtherName::HardLink;
        QTest::newRow("a symbolic link") << OtherName::SymbolicLink;
    }

    void hardLinkedSaveFoundByEveryName()
    {
        QFETCH(OtherName, otherName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        const QString file = QDir(root).filePath(QStringLiteral("a/k.flac"));
        const QString other = QDir(root).filePath(QStringLiteral("b/k.flac"));
        QVERIFY(QDir().mkpath(QFileInfo(other).path()));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::FrontLarge, QString(), true, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());
        if (otherName == OtherName::HardLink)
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        else
            QVERIFY(QFile::link(file, other));

        BufferedLogger logger;
        readAsLoad(other);
        QVERIFY(readFile(other) == expected);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x713806c7_msg));
        const QByteArray last = saveOtherBytes(other);
        readAsLoad(file);
        QVERIFY(readFile(file) == last);
    }

    // A title save killed half way whose file is then removed (its folder renamed away first), and
    // a new file with the same bytes that gets the removed file's inode: a read of the new file
    // never runs the journal over it (its handle tells it apart), and the journal goes.
    void reusedInodeNeverWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        QVERIFY(SaveJournal::makeStateFolder());
        const QString music = QDir(root).filePath(QStringLiteral("music"));
        const QString away = QDir(root).filePath(QStringLiteral("away"));
        const QString file = QDir(music).filePath(QStringLiteral("song.bin"));
        QString journal;
        QVERIFY(!interruptedSave(file, Plan::TwoRanges, SaveJournal::stateFolder(), true, SaveJournal::Stage::NewBytes,
                                 &journal)
                     .isEmpty());
        const struct stat saved = statusOf(file);
        QVERIFY(QDir().rename(music, away));
        BufferedLogger logger;
        QVERIFY(!FileCommit::removeLeftovers(SaveJournal::stateFolder()));
        QVERIFY(QFile::remove(QDir(away).filePath(QStringLiteral("song.bin"))));

        // New files with the old content until one gets the freed inode (the file system gives the
        // inodes of a folder's group first).
        const QString fresh = away;
        QString reused;
        for (int i = 0; i < 2000 && reused.isEmpty(); ++i) {
            const QString candidate = QDir(fresh).filePath(QStringLiteral("new-%1.bin").arg(i));
            writeFile(candidate, originalOf(Plan::TwoRanges));
            const struct stat status = statusOf(candidate);
            if (status.st_ino == saved.st_ino && status.st_dev == saved.st_dev)
                reused = candidate;
        }
        if (reused.isEmpty())
            QSKIP("the file system gave the freed inode to none of the new files");
        readAsLoad(reused);
        QVERIFY(readFile(reused) == originalOf(Plan::TwoRanges));
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x3d7afd49_msg));
        QVERIFY(!logger.containsId(0x713806c7_msg));
    }

    // On a file system that keeps whole seconds, a folder looked at and a save killed in it
    // within the same second: the next look finds the journal all the same, since the fineness
    // of times is measured, not taken from the type of the file system.
    void coarseTimesAreMeasured()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("coarse"));
        const CoarseFileSystem disk(folder);
        if (!disk.isMounted())
            QSKIP("mounting an ext4 image needs root");
        QVERIFY(!FileStream::Device::stampsChangesFinely(-1, QFile::encodeName(folder)));
        const QString file = QDir(folder).filePath(QStringLiteral("song.bin"));
        writeFile(file, originalOf(Plan::TwoRanges));
        // The look and the kill in one second of the file system's clock: tried again where the
        // second turned over between them.
        bool sameSecond = false;
        QByteArray expected;
        for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
            writeFile(file, originalOf(Plan::TwoRanges));
            const std::time_t start = std::time(nullptr);
            FileCommit::removeLeftoversOnChange(folder);
            QString journal;
            expected = interruptedSave(file, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &journal);
            QVERIFY(!expected.isEmpty());
            sameSecond = std::time(nullptr) == start;
            if (!sameSecond)
                QVERIFY(FileCommit::removeLeftovers(folder));
        }
        QVERIFY(sameSecond);
        readAsLoad(file);
        QVERIFY(readFile(file) == expected);
    }

    // A shrinking save stopped in the middle of its move, whose file another program then cut to
    // the save's new size: a size the save cannot have left while bytes still move. The journal
    // goes without a write.
    void cutWithMovesLeftIsNotRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::Shrink, QString(), true, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());
        QVERIFY(QFile::resize(file, expected.size()));
        const QByteArray cut = readFile(file);

        BufferedLogger logger;
        QVERIFY(FileCommit::removeLeftovers(dir.path()));
        QVERIFY(readFile(file) == cut);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x3d7afd49_msg));
    }

    // A journal that this object made is removed by its path only while that path still names
    // it: another file put in its place stays.
    void removeByPathTakesOnlyItsJournal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        writeFile(file, originalOf(Plan::TwoRanges));
        FileStream stream(file);
        stream.open_E(QIODevice::ReadWrite);
        EditStream edits(&stream);
        edit(Plan::TwoRanges, edits, originalOf(Plan::TwoRanges));
        SaveJournal journal;
        QCOMPARE(journal.create_E(QString(), file, edits, static_cast<QFile *>(stream.device())->handle(), false), 0);
        const QString journalPath = journal.path();
        QVERIFY(QFile::remove(journalPath));
        writeFile(journalPath, "another file");
        journal.remove();
        QVERIFY(readFile(journalPath) == "another file");
    }

    // A growth that the disk has no room for is refused before the file changes at all: not even
    // its time moves.
    void growthWithoutRoomWritesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("disk"));
        SmallFileSystem disk(folder, 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString file = QDir(folder).filePath(QStringLiteral("song.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        FileStream stream(file);
        stream.open_E(QIODevice::ReadWrite);
        EditStream edits(&stream);
        edits.seek_E(edits.size());
        edits.insert_E(QByteArray(600 * 1024, 'G'));
        const int handle = static_cast<QFile *>(stream.device())->handle();
        // The journal lies elsewhere; the disk keeps less room than the growth needs.
        SaveJournal journal;
        QCOMPARE(journal.create_E(dir.path(), file, edits, handle, false), 0);
        QVERIFY(disk.fill());
        QVERIFY(disk.release(300 * 1024));
        QVERIFY(backdate(file));
        const qint64 modified = modifiedOf(file);
        const std::optional<Exception> thrown = thrownBy([&] { journal.run_E(stream, handle); });
        QVERIFY(thrown.has_value());
        QVERIFY(!journal.changedFile());
        journal.remove();
        QCOMPARE(modifiedOf(file), modified);
        QVERIFY(readFile(file) == original);
    }

    // A save in place killed anywhere in its writes of new bytes leaves what its journal finishes:
    // several pieces in one granule written one after the other, a piece written up to any byte
    // (a short write that the stream continued), none of them, all of them.
    void everyTearOfNewBytesEndsNew_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<int>("written");
        QTest::newRow("three ranges, after the first") << Plan::ThreeRanges << 1;
        QTest::newRow("three ranges, the second in the first's granule") << Plan::ThreeRanges << 2;
        QTest::newRow("two runs, none") << Plan::TwoRuns << 0;
        QTest::newRow("two runs, the first torn after a byte") << Plan::TwoRuns << 1;
        QTest::newRow("two runs, the first torn in its middle") << Plan::TwoRuns << 13;
        QTest::newRow("two runs, the first whole") << Plan::TwoRuns << 20;
        QTest::newRow("two runs, the second torn") << Plan::TwoRuns << 27;
        QTest::newRow("two runs, the second torn before its last byte") << Plan::TwoRuns << 39;
        QTest::newRow("two runs, both") << Plan::TwoRuns << 40;
    }

    void everyTearOfNewBytesEndsNew()
    {
        QFETCH(Plan, plan);
        QFETCH(int, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected = interruptedSave(file, plan, QString(), true, SaveJournal::Stage::Started, &journal);
        QVERIFY(!expected.isEmpty());
        QVERIFY(rewrite(file, partlyWritten(plan, written)));

        BufferedLogger logger;
        QVERIFY(FileCommit::removeLeftovers(dir.path()));
        QVERIFY(readFile(file) == expected);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A run writes its new bytes before one flush, and a power cut leaves any of their pages
    // written, in any order: with moves done before them (a tag and the end of the file) or without
    // (a run over two pages and a byte further on), every subset of the pages that landed ends
    // new. A byte that is neither old nor new in any of those pages, landed or not, makes the
    // journal go unrun.
    void everyOrderOfPagesEndsNew_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<SaveJournal::Stage>("stage");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("moves done") << Plan::FrontLarge << SaveJournal::Stage::MovesDone << false;
        QTest::newRow("moves done, a foreign byte") << Plan::FrontLarge << SaveJournal::Stage::MovesDone << true;
        QTest::newRow("no move") << Plan::TwoPages << SaveJournal::Stage::Started << false;
        QTest::newRow("no move, a foreign byte") << Plan::TwoPages << SaveJournal::Stage::Started << true;
    }

    void everyOrderOfPagesEndsNew()
    {
        QFETCH(Plan, plan);
        QFETCH(SaveJournal::Stage, stage);
        QFETCH(bool, foreign);
        constexpr int page = 4096;
        for (int subset = 0;; ++subset) {
            QTemporaryDir dir;
            QString file, journal;
            const QByteArray expected = stoppedSave(dir, plan, stage, &file, &journal);
            QVERIFY(!expected.isEmpty());
            const QByteArray stopped = readFile(file);
            QCOMPARE(stopped.size(), expected.size());
            // The pages the new bytes change, and the first byte each changes.
            std::vector<int> pages;
            for (int at = 0; at < expected.size(); ++at)
                if (stopped.at(at) != expected.at(at) && (pages.empty() || pages.back() / page != at / page))
                    pages.push_back(at);
            QCOMPARE(int(pages.size()), 3);
            if (subset == 1 << pages.size())
                break;
            QByteArray landed = stopped;
            for (size_t i = 0; i < pages.size(); ++i)
                if (subset & (1 << i)) {
                    const int from = pages[i] / page * page;
                    landed.replace(from, page, expected.mid(from, page));
                }
            if (foreign)
                landed[pages[size_t(subset) % pages.size()]] = '#';
            QVERIFY(rewrite(file, landed));
            QVERIFY2(recoveredAs(file, journal, foreign ? landed : expected, foreign ? 0x114e7b9a_msg : 0x713806c7_msg),
                     qPrintable(QStringLiteral("pages landed: %1").arg(subset)));
        }
    }

    // After a kill another program writes where the journal's run would write or cut: into the
    // destination of a move still to come, into the chunk the kill stopped (its moved half and the
    // rest), past a cut (bytes appended after it that begin as the cut ones did), beside new bytes
    // in their granule, just before a cut; and bytes equal to the new ones where the run writes them
    // only once its moves are done. The recovery never runs over them: the journal goes, and says
    // why.
    void foreignBytesNeverRunOver_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<SaveJournal::Stage>("stage");
        // Whether the kill came after the cut (the test cuts), and where the other program writes:
        // after as many bytes as the file had there, bytes of its own up to the old size (past a
        // cut) or 16 of them; which byte.
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("equal");
        QTest::addColumn<char>("byte");
        const auto midMove = SaveJournal::Stage::MidMove;
        const auto large = Plan::FrontLarge;
        QTest::newRow("a later move's destination") << large << midMove << false << 6000 << 0 << 'X';
        QTest::newRow("the stopped chunk, moved half") << large << midMove << false << 2000000 << 0 << 'X';
        QTest::newRow("the stopped chunk, other half") << large << midMove << false << 3000000 << 0 << 'X';
        QTest::newRow("the new bytes before the moves are done") << large << midMove << false << 0 << 0 << 'N';
        QTest::newRow("a done move's destination")
            << large << SaveJournal::Stage::MovesDone << false << 2000000 << 0 << 'X';
        QTest::newRow("past a cut in place") << Plan::CutTail << SaveJournal::Stage::BeforeCut << true << 19000 << 968
                                        << 'X';
        QTest::newRow("past a cut after moves") << Plan::Shrink << SaveJournal::Stage::BeforeCut << true << 17100
                                                << 2868 << 'X';
        QTest::newRow("beside new bytes in their granule")
            << Plan::TwoRanges << SaveJournal::Stage::NewBytes << false << 20 << 0 << 'X';
        QTest::newRow("just before a cut") << Plan::CutTail << SaveJournal::Stage::BeforeCut << false << 18980 << 0
                                       << 'X';
        QTest::newRow("inside a piece not written yet")
            << Plan::TwoPages << SaveJournal::Stage::Started << false << 2000 << 0 << 'X';
        QTest::newRow("inside the piece a kill stopped, past its tear")
            << Plan::TwoPages << SaveJournal::Stage::MidWrite << false << 4000 << 0 << 'X';
    }

    void foreignBytesNeverRunOver()
    {
        QFETCH(Plan, plan);
        QFETCH(SaveJournal::Stage, stage);
        QFETCH(bool, cut);
        QFETCH(int, at);
        QFETCH(int, equal);
        QFETCH(char, byte);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected = interruptedSave(file, plan, QString(), true, stage, &journal);
        QVERIFY(!expected.isEmpty());
        const QByteArray stopped = readFile(file);
        QByteArray changed = stopped;
        if (cut) {
            QCOMPARE(at, expected.size());
            changed = stopped.left(at + equal) + QByteArray(stopped.size() - at - equal, byte);
        } else {
            changed.replace(at, 16, QByteArray(16, byte));
        }
        QVERIFY(changed != stopped);
        QVERIFY(rewrite(file, changed));

        BufferedLogger logger;
        FileCommit::removeLeftovers(dir.path());
        QVERIFY(readFile(file) == changed);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x114e7b9a_msg));
    }

    // A power cut in the middle of a chunk of a move leaves any of its sectors written, in any
    // order: each one as it was or as moved is the save's own, and the journal finishes it.
    void tornChunkEndsNew()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::FrontLarge, QString(), true, SaveJournal::Stage::MidMove, &journal);
        QVERIFY(!expected.isEmpty());
        // The first chunk moves the last step of the old bytes 4900 bytes on, into the growth.
        const QByteArray old = originalOf(Plan::FrontLarge).leftJustified(expected.size(), '\0');
        const int from = 9900;
        const int to = from + int(SaveJournal::stepSize);
        constexpr int sector = 512;
        QByteArray torn = readFile(file);
        for (int at = (from + sector - 1) / sector * sector; at + sector <= to; at += sector)
            torn.replace(at, sector, ((at / sector) % 3 == 1 ? expected : old).mid(at, sector));
        QVERIFY(rewrite(file, torn));

        BufferedLogger logger;
        QVERIFY(FileCommit::removeLeftovers(dir.path()));
        QVERIFY(readFile(file) == expected);
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A file grown by a byte or cut short (within the sizes its growth passed through) while its
    // bytes moved has a size that no run of its journal passes through: the journal goes without
    // a run, and the file stays as it is.
    void sizeOutsideThePlanNeverRun_data()
    {
        QTest::addColumn<int>("change"); // bytes added at the end, or cut away
        QTest::newRow("a byte more") << 1;
        QTest::newRow("900 bytes less") << -900;
    }

    void sizeOutsideThePlanNeverRun()
    {
        QFETCH(int, change);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        QVERIFY(!interruptedSave(file, Plan::FrontLarge, QString(), true, SaveJournal::Stage::MidMove, &journal)
                     .isEmpty());
        QByteArray changed = readFile(file);
        if (change > 0)
            changed += QByteArray(change, 'X');
        else
            changed.chop(-change);
        QVERIFY(rewrite(file, changed));

        BufferedLogger logger;
        FileCommit::removeLeftovers(dir.path());
        QVERIFY(readFile(file) == changed);
        QVERIFY(!journalStays(journal));
        QVERIFY(logger.containsId(0x3d7afd49_msg));
    }

    // A journal of a save killed in the middle of a move whose counts of the moves' checks do not
    // match the chunks and granules of its plan (each one whole, its checksum right): no save made
    // it, and it is refused before anything reads its checks; the file stays as it is.
    void checksOutsideThePlanRefused_data()
    {
        QTest::addColumn<int>("list");   // 0: the checks of the chunks' sources, 1: of their targets' granules
        QTest::addColumn<int>("change"); // checks added to the list (or taken away)
        QTest::newRow("a chunk's check missing") << 0 << -1;
        QTest::newRow("a check for a chunk too many") << 0 << 1;
        QTest::newRow("a granule's check missing") << 1 << -1;
    }

    void checksOutsideThePlanRefused()
    {
        QFETCH(int, list);
        QFETCH(int, change);
        QTemporaryDir dir;
        QString file, journal;
        QVERIFY(!stoppedSave(dir, Plan::FrontLarge, SaveJournal::Stage::MidMove, &file, &journal).isEmpty());
        QByteArray bytes = readFile(journal);
        const JournalLayout layout = layoutOf(bytes);
        const int at = list == 0 ? layout.sourceChecks : layout.targetChecks;
        const int count = int(qFromLittleEndian<quint32>(bytes.constData() + at));
        QVERIFY(count > 1);
        QByteArray changed;
        append<quint32>(changed, quint32(count + change));
        bytes.replace(at, 4, changed);
        if (change < 0)
            bytes.remove(at + 4, 4 * -change);
        else
            bytes.insert(at + 4, QByteArray(4 * change, '\x5a'));
        // The trailer's checksum made to match again: the journal counts as a whole one.
        const int trailer = bytes.indexOf("COMPLETE");
        QVERIFY(trailer > at);
        bytes.replace(trailer, 12, trailerOf(bytes.left(trailer)));
        QVERIFY(rewrite(journal, bytes));
        QVERIFY(recoveredAs(file, journal, readFile(file), 0x391e3760_msg));
    }

    // A journal whose bytes changed after its checksums were made: the bytes of a step record (a
    // chunk recorded, its second half not yet moved) or the plan's new bytes. Neither is ever
    // written into the file.
    void damagedJournalNeverWritten_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<SaveJournal::Stage>("stage");
        QTest::newRow("a step record's bytes") << Plan::FrontLarge << SaveJournal::Stage::MidMove;
        QTest::newRow("the plan's new bytes") << Plan::TwoRuns << SaveJournal::Stage::NewBytes;
    }

    void damagedJournalNeverWritten()
    {
        QFETCH(Plan, plan);
        QFETCH(SaveJournal::Stage, stage);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        QVERIFY(!interruptedSave(file, plan, QString(), true, stage, &journal).isEmpty());
        QByteArray bytes = readFile(journal);
        // The first chunk's record lies in the first of the two slots at the journal's end, each a
        // record head of 24 bytes and room for a step; the second run of new bytes is the plan's.
        const int flipped = plan == Plan::FrontLarge
                                ? bytes.size() - 2 * (24 + int(SaveJournal::stepSize)) + 24
                                      + int(SaveJournal::stepSize) - 100
                                : bytes.indexOf(QByteArray(20, 'S')) + 5;
        QVERIFY(flipped > 0);
        bytes[flipped] = char(bytes.at(flipped) ^ 0x20);
        QVERIFY(rewrite(journal, bytes));
        const QByteArray stopped = readFile(file);

        FileCommit::removeLeftovers(dir.path());
        QVERIFY(readFile(file) == stopped);
        QVERIFY(!journalStays(journal));
    }

    // A journal without checks of the file's bytes and identity (the first version) whose file went
    // from its path: a read of the file by its new name never runs it there (it cannot tell its
    // file from another), and it stays for its own path.
    void journalWithoutChecksRunsOnlyByItsPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const HomeFolder home(QDir(root).filePath(QStringLiteral("home")));
        const QString file = QDir(root).filePath(QStringLiteral("song.bin"));
        const QString renamed = QDir(root).filePath(QStringLiteral("renamed.bin"));
        const QByteArray original = numbers(9000);
        writeFile(file, original);
        const QString journal = QDir(root).filePath(journalName(QStringLiteral("song.bin")));
        writeJournal(journal, plantingJournal(file, statusOf(file)));
        QVERIFY(QFile::rename(file, renamed));

        BufferedLogger logger;
        QVERIFY(!FileCommit::removeLeftovers(root));
        readAsLoad(renamed);
        QVERIFY(readFile(renamed) == original);
        QVERIFY(journalStays(journal));
        QVERIFY(!logger.containsId(0x713806c7_msg));
    }

    // A user without the right to open files by their handles (any user but root) learns nothing
    // from the file system about a file that went from its journal's path: the journal stays, and
    // a read of the file by its new name finishes it. Run as nobody where the test runs as root.
    void renamedFileKeepsItsJournalWithoutTheRight()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(root).constData(), nobody, nobody), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            bool dropped = ::geteuid() != 0
                           || (::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0
                               && ::setresuid(nobody, nobody, nobody) == 0);
            qputenv("HOME", QFile::encodeName(QDir(root).filePath(QStringLiteral("home"))));
            ::_exit(dropped && renamedFileKeepsItsJournal(root) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // While another process holds the lock of a running save on the file, a save waits for it
    // and a read too; once it is let go of, the save ends whole and the read reads.
    void runningSaveExcludesOthers_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("a save") << true;
        QTest::newRow("a read") << false;
    }

    void runningSaveExcludesOthers()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        writeFile(file, originalOf(Plan::TwoRanges));
        const int held = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QVERIFY(lockWhole(held, F_WRLCK));
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(held);
            ::close(pipe[0]);
            startedPipe = pipe[1];
            SaveJournal::setStageHook(tellStarted);
            try {
                if (save)
                    saveOtherBytes(file);
                else
                    readAsLoad(file);
            } catch (const Exception &) {
                ::_exit(1);
            }
            (void)!::write(pipe[1], "d", 1);
            ::_exit(0);
        }
        ::close(pipe[1]);
        const auto closePipe = qScopeGuard([&pipe] { ::close(pipe[0]); });
        // Nothing while the lock is held (a wrong run would have told at once).
        QVERIFY(!readableWithin(pipe[0], 500));
        QVERIFY(lockWhole(held, F_UNLCK));
        QByteArray told;
        char byte = 0;
        while (::read(pipe[0], &byte, 1) == 1)
            told += byte;
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(told, save ? QByteArray("sd") : QByteArray("d"));
        QByteArray expected = originalOf(Plan::TwoRanges);
        if (save)
            expected[10] = expected[8990] = 'L';
        QVERIFY(readFile(file) == expected);
    }

    // A save whose file another program wrote after it was read (that program's save ended while
    // this one waited for the lock, or before this one took it): the edits were made from bytes
    // that are no longer there, and the bytes this save keeps would mix the two saves; a save
    // beside of the other program put a new file in its place, and this save would go into a file
    // that no name leads to any more. It is refused, and the other save stays whole.
    void saveOfAChangedFileRefused_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced by a rename") << true;
    }

    void saveOfAChangedFileRefused()
    {
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        writeFile(file, originalOf(Plan::TwoRanges));
        FileStream stream(file);
        stream.open_E(QIODevice::ReadWrite);
        // The read that the edits are made from.
        stream.seek_E(0);
        QCOMPARE(stream.read_E(64), originalOf(Plan::TwoRanges).left(64));
        QByteArray other;
        if (replaced) {
            const QString beside = dir.filePath(QStringLiteral("song.bin.new"));
            writeFile(beside, originalOf(Plan::TwoRanges));
            other = writeOtherBytes(beside);
            QVERIFY(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(file).constData()) == 0);
        } else {
            other = writeOtherBytes(file);
        }
        EditStream edits(&stream);
        for (const int at : {300, 8000}) {
            edits.seek_E(at);
            edits.replace_E(1, "L");
        }
        const std::optional<Exception> thrown = thrownBy([&] { FileCommit::commit_E(edits, stream); });
        QVERIFY(thrown.has_value());
        QCOMPARE(thrown->id(), 0xd6f61398_msg);
        QVERIFY(readFile(file) == other);
    }

    // A journal whose file a save holds (in another process, or another thread) is not run
    // until that save has ended.
    void recoveryWaitsForARunningSave()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QString journal;
        const QByteArray expected =
            interruptedSave(file, Plan::TwoRanges, QString(), true, SaveJournal::Stage::NewBytes, &journal);
        QVERIFY(!expected.isEmpty());
        const QByteArray stopped = readFile(file);
        const int held = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QVERIFY(lockWhole(held, F_WRLCK));
        QCOMPARE(SaveRecovery::recover(journal), SaveRecovery::Outcome::Held);
        QVERIFY(readFile(file) == stopped);
        QVERIFY(lockWhole(held, F_UNLCK));
        QCOMPARE(SaveRecovery::recover(journal), SaveRecovery::Outcome::Settled);
        QVERIFY(readFile(file) == expected);
    }

    // read() takes the handle over: the journal closes it when it goes (the fuzz target leaves it
    // to the journal).
    void readTakesTheHandleOver()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("journal.bin"));
        writeFile(path, "QVJRNL02 cut short");
        const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(handle >= 0);
        {
            SaveJournal journal;
            journal.read(handle, 18);
            QVERIFY(journal.isRefused());
        }
        errno = 0;
        QCOMPARE(::fcntl(handle, F_GETFD), -1);
        QCOMPARE(errno, EBADF);
    }
};

} // namespace SaveJournalTests

QUAVERO_TEST_GUILESS_MAIN(SaveJournalTests::TestSaveJournal)
#include "tst_savejournal.moc"
