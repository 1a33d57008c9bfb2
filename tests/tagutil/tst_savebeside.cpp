// Saves that move media data write the new file beside the old one and rename it over; where that
// is not possible or not right they write in place under a journal after taking the room, and say
// why. The table of cases tells the path by the file's inode (a rename gives the name a new one)
// and by the log. Saves killed at random moments (by the kill-check tool) leave the old file or the
// new one, and journals left behind are finished or dropped by the next look at their folder.
#include "support/ExternalTool.h"
#include "support/KillCheckFiles.h"
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/EditStream.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/LeftoverLookBatch.h"
#include "coreutil/MessageId.h"
#include "coreutil/SaveJournal.h"
#include "support/Fixtures.h"
#include "support/SmallFileSystem.h"
#include "support/TestCatalogue.h"
#include "support/TestFiles.h"
#include "support/ThrownException.h"
#include "support/WavFixture.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/FolderArtworkCache.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveBesideTests {

using namespace TestSupport;

namespace {

// Writes a file and the complete journal of a save in place that was killed before it changed a
// byte of it: new bytes in front move the rest towards the end, past the size of one step. A small
// one only changes a byte at each end, as a title changed in both tags of an MP3 does: its journal
// fits one page and is written at once.
bool journalOfAnInterruptedSave(const QString &file, SaveJournal *journal, QByteArray *original,
                                QByteArray *expected, bool small = false)
{
    for (int i = 0; original->size() < (small ? 9000 : int(SaveJournal::stepSize) + 5000); ++i)
        *original += QByteArray::number(i) + ' ';
    writeFile(file, *original);
    FileStream stream(file);
    stream.open_E(QIODevice::ReadWrite);
    EditStream edits(&stream);
    if (small) {
        *expected = *original;
        for (const int at : {10, 8990}) {
            (*expected)[at] = 'N';
            edits.seek_E(at);
            edits.replace_E(1, "N");
        }
    } else {
        const QByteArray front(5000, 'N');
        *expected = front + original->mid(100) + "end";
        edits.seek_E(0);
        edits.replace_E(100, front);
        edits.seek_E(edits.size());
        edits.insert_E("end");
    }
    return journal->create_E(QFileInfo(file).path(), file, edits, static_cast<QFile *>(stream.device())->handle()) == 0;
}

// Stops a run of a journal where a kill could: nothing of the run after the stage happens.
struct StoppedRun
{
};

void stopMidMove(SaveJournal::Stage stage)
{
    if (stage == SaveJournal::Stage::MidMove)
        throw StoppedRun();
}

// Writes a file and a save in place of it that was killed while it moved the bytes towards the end
// (the large save of journalOfAnInterruptedSave): the file is half written, and its journal stays.
bool saveKilledMidMove(const QString &file, QByteArray *original, QByteArray *expected)
{
    for (int i = 0; original->size() < int(SaveJournal::stepSize) * 3; ++i)
        *original += QByteArray::number(i) + ' ';
    writeFile(file, *original);
    FileStream stream(file);
    stream.open_E(QIODevice::ReadWrite);
    EditStream edits(&stream);
    const QByteArray front(5000, 'N');
    *expected = front + original->mid(100);
    edits.seek_E(0);
    edits.replace_E(100, front);
    const int handle = static_cast<QFile *>(stream.device())->handle();
    SaveJournal journal;
    if (journal.create_E(QFileInfo(file).path(), file, edits, handle, true) != 0)
        return false;
    SaveJournal::setStageHook(stopMidMove);
    const auto unhook = qScopeGuard([] { SaveJournal::setStageHook(nullptr); });
    try {
        journal.run_E(stream, handle);
    } catch (const StoppedRun &) {
        // The journal object goes as a killed process leaves its file: closed, not removed.
        return true;
    }
    return false;
}

QString growingComment()
{
    QString text;
    for (int i = 0; text.size() < 20000; ++i)
        text += QStringLiteral("Line %1 of a comment. ").arg(i);
    return text;
}

// Reads the file for an edit that leaves the tagging date alone: its tag, a new one where it has none.
AudioTag *readForEdit(AudioFile &audio)
{
    AudioTaggingOptions options;
    options.updateTaggingDate = false;
    audio.setTaggingOptions(options);
    audio.readTag_E(AudioTagType::All, true);
    AudioTag *tag = audio.tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag;
        audio.setTag(tag, AudioTagType::All);
    }
    return tag;
}

// Reads the file, lets edit change its tag and saves it.
void saveEdited(const QString &path, const std::function<void(AudioTag *)> &edit)
{
    AudioFile audio(new FileStream(path));
    edit(readForEdit(audio));
    audio.saveTag_E(AudioTagType::All);
}

// Adds a comment larger than any padding.
void saveWithGrowingTag(const QString &path)
{
    saveEdited(path, [](AudioTag *tag) { tag->setTagValues(TagItemType::Comment, {growingComment()}, false); });
}

void saveTitle(const QString &path, const QString &title)
{
    saveEdited(path, [&title](AudioTag *tag) { tag->setTagValue(TagItemType::Title, title, 0); });
}

// Two copies of an MP3 file in a temporary folder, "cbr128.mp3" and "second.mp3".
struct TwoMp3Files
{
    QTemporaryDir dir;
    QString first;
    QString second;

    bool make()
    {
        first = dir.isValid() ? Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path()) : QString();
        second = dir.filePath(QStringLiteral("second.mp3"));
        return !first.isEmpty() && QFile::copy(first, second);
    }
};

// Gives the folder the time of a change in a later clock tick (ticks are coarse), so that the next
// look at it sees a change.
bool stampChangedLater(const QString &folder)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

// The title in the ID3v1 record at the end of the file, as it is stored.
QByteArray id3v1Title(const QString &path)
{
    const QByteArray record = readFile(path).right(128);
    return record.startsWith("TAG") ? QByteArray(record.constData() + 3, int(qstrnlen(record.constData() + 3, 30)))
                                    : QByteArray();
}

QString commentOf(const QString &path)
{
    AudioFile audio(new FileStream(path));
    audio.readTag_E(AudioTagType::All, true);
    const AudioTag *tag = audio.tag(AudioTagType::All);
    return tag ? tag->tagString(TagItemType::Comment, 0) : QString();
}

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The copies and journals of saves in folder and in the folder of journals.
QStringList temporaryFiles(const QString &folder)
{
    QStringList result;
    for (const QString &dir : {folder, SaveJournal::stateFolder()})
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (FileCommit::isTemporaryName(name) || FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal))
                result << name;
    return result;
}

// The decoded audio of a file as ffmpeg hashes it, an independent reader: empty where ffmpeg
// fails or says anything (a page whose checksum does not match, a frame it cannot decode).
QByteArray decodedAudioHash(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-f"),
                                            QStringLiteral("md5"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QByteArray();
    const QByteArray said = ffmpeg.readAllStandardError();
    if (!said.isEmpty()) {
        qWarning().noquote() << path << said;
        return QByteArray();
    }
    return ffmpeg.readAllStandardOutput().trimmed();
}

// Large files of each container that the kill-check tool makes, once per run: path by suffix.
QMap<QString, QString> bigFiles()
{
    return killCheckFiles(QStringLiteral("4"));
}

// A copy of the large file of that suffix in dir: empty where there is none.
QString copyOfBigFile(const QString &suffix, const QTemporaryDir &dir)
{
    const QString big = bigFiles().value(suffix);
    const QString file = dir.filePath(QFileInfo(big).fileName());
    return !big.isEmpty() && dir.isValid() && QFile::copy(big, file) ? file : QString();
}

// Runs a save of the kill-check tool that sets a title, under strace: the bytes it wrote to files.
qint64 bytesWrittenBySave(const QString &path, const QString &title, int *writes = nullptr)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess process;
    process.start(QStringLiteral("strace"), {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                                             QStringLiteral("trace=write,pwrite64,pwritev,pwritev2,copy_file_range"),
                                             savekillTool(), QStringLiteral("save"), QStringLiteral("--title"), title,
                                             path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "the save under strace failed:" << process.readAllStandardError();
        return -1;
    }
    // The save's own writes come after the tool says it is ready, on descriptors other than its
    // output; strace pads short thread numbers and short calls before their result, and splits a
    // call that another thread interrupts into its start and its end.
    static const QRegularExpression call(
        QStringLiteral("^\\d+\\s+(write|pwrite64|pwritev2?|copy_file_range)\\((\\d+),.*\\)\\s+=\\s+(-?\\d+)$"));
    qint64 total = 0;
    int count = 0;
    bool ready = false;
    QHash<QByteArray, QByteArray> started; // by thread
    for (const QByteArray &part : readFile(trace).split('\n')) {
        const QByteArray thread = part.left(part.indexOf(' '));
        const int unfinished = part.indexOf(" <unfinished ...>");
        if (unfinished >= 0) {
            started.insert(thread, part.left(unfinished));
            continue;
        }
        const int resumed = part.indexOf(" resumed>");
        const QByteArray line = resumed >= 0 ? started.take(thread) + part.mid(resumed + 9) : part;
        const QRegularExpressionMatch match = call.match(QString::fromLatin1(line));
        if (!match.hasMatch())
            continue;
        const int descriptor = match.captured(2).toInt();
        if (descriptor == 1 || descriptor == 2) {
            ready = ready || line.contains("\"ready\\n\"");
            continue;
        }
        if (!ready)
            continue;
        total += std::max<qint64>(0, match.captured(3).toLongLong());
        ++count;
    }
    if (writes)
        *writes = count;
    return total;
}

enum class Setup { OneLink, HardLinks, SymbolicLink, ReadOnlyFolder, NoRoomForCopy };
enum class Journal { NotStarted, Incomplete, Unmarked, FileReplaced, Held };

} // namespace

} // namespace SaveBesideTests
Q_DECLARE_METATYPE(SaveBesideTests::Setup)
Q_DECLARE_METATYPE(SaveBesideTests::Journal)
namespace SaveBesideTests {

class TestSaveBeside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
    }

    // Which path a growing save takes, and what the file and its names look like afterwards.
    void pathChoice_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<quint32>("reason");
        QTest::newRow("one link: beside") << Setup::OneLink << true << quint32(0);
        QTest::newRow("two hard links: in place") << Setup::HardLinks << false << quint32(0xa49e6a64_msg);
        QTest::newRow("symbolic link: beside its target") << Setup::SymbolicLink << true << quint32(0);
        QTest::newRow("read-only folder: in place") << Setup::ReadOnlyFolder << false << quint32(0x0f2d2289_msg);
        QTest::newRow("no room for a copy: in place") << Setup::NoRoomForCopy << false << quint32(0x25e88ef0_msg);
    }

    void pathChoice()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, beside);
        QFETCH(quint32, reason);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<SmallFileSystem> disk;
        if (setup == Setup::NoRoomForCopy) {
            // 7 MiB: room for the file of 4 MiB, its growth and its journal, not for a second copy.
            disk = std::make_unique<SmallFileSystem>(folder, 7 * 1024 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->errorString()));
        }
        // The new tag in front of the audio moves it: a save beside where it can.
        const QString file = QDir(folder).filePath(QStringLiteral("song.mp3"));
        const QByteArray original = readFile(setup == Setup::NoRoomForCopy
                                                 ? bigFiles().value(QStringLiteral("mp3"))
                                                 : QDir(Fixtures::dir()).filePath(QStringLiteral("mpeg/cbr128.mp3")));
        QVERIFY(!original.isEmpty());
        writeFile(file, original);
        QString savedName = file;
        QString otherName;
        if (setup == Setup::HardLinks) {
            otherName = QDir(folder).filePath(QStringLiteral("other name.mp3"));
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherName).constData()), 0);
        } else if (setup == Setup::SymbolicLink) {
            savedName = dir.filePath(QStringLiteral("link.mp3"));
            QVERIFY(QFile::link(file, savedName));
        }
        const ino_t inodeBefore = inodeOf(file);

        BufferedLogger logger;
        if (setup == Setup::ReadOnlyFolder) {
            // A folder the saving user may not write into, holding a file it may write: as root
            // every folder is writable, so the save runs as nobody in a child.
            if (::geteuid() != 0)
                QSKIP("changing the user of the save needs root");
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                          | QFileDevice::ExeOther));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The journal goes into the saving user's state folder.
            const QString state = dir.filePath(QStringLiteral("state"));
            QVERIFY(QDir().mkpath(state));
            QVERIFY(QFile::setPermissions(state, QFileDevice::Permissions(0x7777)));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), state);
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                    QStringLiteral("--clear-groups"), savekillTool(),
                                                    QStringLiteral("save"), file});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        } else {
            saveWithGrowingTag(savedName);
            for (const unsigned int id : {0xa49e6a64_msg, 0x0f2d2289_msg, 0x25e88ef0_msg})
                QCOMPARE(logger.containsId(id), id == reason);
        }

        QVERIFY(readFile(file) != original);
        QVERIFY(commentOf(savedName).startsWith(QStringLiteral("Line 0 of a comment")));
        QCOMPARE(inodeOf(file) != inodeBefore, beside);
        QVERIFY(temporaryFiles(folder).isEmpty());
        if (setup == Setup::HardLinks) {
            QCOMPARE(inodeOf(otherName), inodeOf(file));
            QVERIFY(readFile(otherName) == readFile(file));
        }
        if (setup == Setup::SymbolicLink) {
            QVERIFY(QFileInfo(savedName).isSymLink());
            QCOMPARE(QFileInfo(savedName).symLinkTarget(), file);
        }
    }

    // The new file keeps the old one's permission bits, owner and group, and extended attributes.
    void attributesKept()
    {
        const QString setfattr = QStandardPaths::findExecutable(QStringLiteral("setfattr"));
        const QString getfattr = QStandardPaths::findExecutable(QStringLiteral("getfattr"));
        if (setfattr.isEmpty() || getfattr.isEmpty())
            QSKIP("setfattr and getfattr are missing: scripts/setup installs Debian's attr");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!file.isEmpty(), qPrintable(Fixtures::lastError()));
        const QByteArray encoded = QFile::encodeName(file);
        QCOMPARE(::chmod(encoded.constData(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(encoded.constData(), 1234, 5678), 0);
        if (QProcess::execute(setfattr, {QStringLiteral("-n"), QStringLiteral("user.quavero.test"),
                                         QStringLiteral("-v"), QStringLiteral("kept value"), file})
            != 0)
            QSKIP("the temporary folder's file system takes no user attributes");
        const ino_t inodeBefore = inodeOf(file);

        saveWithGrowingTag(file);

        QVERIFY(inodeOf(file) != inodeBefore);
        struct stat status;
        QCOMPARE(::stat(encoded.constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(status.st_uid, uid_t(1234));
            QCOMPARE(status.st_gid, gid_t(5678));
        }
        QProcess get;
        get.start(getfattr, {QStringLiteral("--only-values"), QStringLiteral("-n"), QStringLiteral("user.quavero.test"), file});
        QVERIFY(get.waitForFinished(30000));
        QCOMPARE(get.readAllStandardOutput(), QByteArray("kept value"));
    }

    // Temporary files that a killed save left go with the next load of their folder; one that a
    // running save holds stays, as do files that only look alike.
    void leftoversRemovedByLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!file.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString leftover = dir.filePath(QStringLiteral(".cbr128.mp3.quavero-save-Ab12Cd"));
        const QString lookalike = dir.filePath(QStringLiteral("cbr128.mp3.quavero-save-Ab12Cd"));
        writeFile(leftover, "half a file");
        writeFile(lookalike, "not ours");
        QString held;
        int error = 0;
        const int handle = FileCommit::createTemporary(dir.path(), QStringLiteral("other.flac"), &held, &error);
        QVERIFY2(handle >= 0, qPrintable(qt_error_string(error)));
        QVERIFY(FileCommit::isTemporaryName(QFileInfo(held).fileName()));

        BufferedLogger logger;
        AudioFile audio(new FileStream(file));
        audio.readTag_E(AudioTagType::All, true);
        ::close(handle);

        QVERIFY(!QFile::exists(leftover));
        QVERIFY(logger.containsId(0xd60527df_msg));
        QVERIFY(QFile::exists(lookalike));
        QVERIFY(QFile::exists(held));
    }

    // A load batch looks for leftovers once per folder, at its first file there: one left after
    // that waits for the next batch (or a file loaded on its own).
    void leftoversRemovedOncePerFolderInABatch()
    {
        TwoMp3Files files;
        QVERIFY2(files.make(), qPrintable(Fixtures::lastError()));
        const QTemporaryDir &dir = files.dir;
        const QString &first = files.first;
        const QString &second = files.second;
        const QString early = dir.filePath(QStringLiteral(".cbr128.mp3.quavero-save-Ab12Cd"));
        const QString late = dir.filePath(QStringLiteral(".second.mp3.quavero-save-Ef34Gh"));
        writeFile(early, "half a file");

        auto batch = std::make_unique<FolderArtworkCache>();
        AudioFile(new FileStream(first)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(!QFile::exists(early));
        writeFile(late, "half a file");
        AudioFile(new FileStream(second)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(QFile::exists(late));

        QVERIFY(stampChangedLater(dir.path()));
        batch = std::make_unique<FolderArtworkCache>();
        AudioFile(new FileStream(second)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(!QFile::exists(late));
    }

    // A batch of saves looks for leftovers once per folder, at its first save there, and not again
    // when its own saves change the folder (a rename over the old file): one left after that look
    // waits for the next batch, or a save on its own. The files are loaded before, as a user edits
    // them before saving.
    void leftoversRemovedOncePerFolderInASaveBatch()
    {
        TwoMp3Files files;
        QVERIFY2(files.make(), qPrintable(Fixtures::lastError()));
        const QTemporaryDir &dir = files.dir;
        const QString &first = files.first;
        const QString &second = files.second;
        const auto loadGrown = [](const QString &path) {
            auto audio = std::make_unique<AudioFile>(new FileStream(path));
            audio->readTag_E(AudioTagType::All, true);
            auto *tag = new AudioTag;
            tag->setTagValues(TagItemType::Comment, {growingComment()}, false);
            audio->setTag(tag, AudioTagType::All);
            return audio;
        };
        const std::unique_ptr<AudioFile> firstFile = loadGrown(first);
        const std::unique_ptr<AudioFile> secondFile = loadGrown(second);
        const auto leftover = [&dir](const QString &name) {
            writeFile(dir.filePath(name), "half a file");
            return stampChangedLater(dir.path());
        };
        const QString early = QStringLiteral(".cbr128.mp3.quavero-save-Ab12Cd");
        const QString late = QStringLiteral(".second.mp3.quavero-save-Ef34Gh");

        LeftoverLookBatch batch;
        QVERIFY(leftover(early));
        const ino_t firstInode = inodeOf(first);
        firstFile->saveTag_E(AudioTagType::All, &batch);
        QVERIFY(!QFile::exists(dir.filePath(early)));
        QVERIFY(inodeOf(first) != firstInode); // written beside and renamed over
        QVERIFY(leftover(late));
        const ino_t secondInode = inodeOf(second);
        secondFile->saveTag_E(AudioTagType::All, &batch);
        QVERIFY(inodeOf(second) != secondInode);
        QVERIFY(QFile::exists(dir.filePath(late)));

        secondFile->saveTag_E(AudioTagType::All);
        QVERIFY(!QFile::exists(dir.filePath(late)));
    }

    // A journal that a save left is run to its end by the next look at its folder when it is
    // complete, removed when it is not (its save never changed the file) or when its file was
    // replaced, and left alone while its save holds it.
    void journalRecovery_data()
    {
        QTest::addColumn<Journal>("journal");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<quint32>("message");
        QTest::addColumn<bool>("small");
        QTest::newRow("complete, file not yet changed")
            << Journal::NotStarted << true << true << quint32(0x713806c7_msg) << false;
        QTest::newRow("complete in one page, file not yet changed")
            << Journal::NotStarted << true << true << quint32(0x713806c7_msg) << true;
        QTest::newRow("incomplete") << Journal::Incomplete << false << true << quint32(0x9a278e00_msg) << false;
        QTest::newRow("without its mark (a kept one between saves)")
            << Journal::Unmarked << false << true << quint32(0) << false;
        QTest::newRow("file replaced") << Journal::FileReplaced << false << true << quint32(0x3d7afd49_msg) << false;
        QTest::newRow("held by a running save") << Journal::Held << false << false << quint32(0) << false;
    }

    void journalRecovery()
    {
        QFETCH(Journal, journal);
        QFETCH(bool, finished);
        QFETCH(bool, removed);
        QFETCH(quint32, message);
        QFETCH(bool, small);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QByteArray original, expected;
        auto journalFile = std::make_unique<SaveJournal>();
        QVERIFY(journalOfAnInterruptedSave(file, journalFile.get(), &original, &expected, small));
        const QString journalPath = journalFile->path();
        QVERIFY(FileCommit::isTemporaryName(QFileInfo(journalPath).fileName(), FileCommit::TemporaryKind::Journal));
        if (journal != Journal::Held)
            journalFile.reset();
        // Cut within the new bytes, before the mark that ends the plan.
        if (journal == Journal::Incomplete) {
            const int newBytes = readFile(journalPath).indexOf(QByteArray(100, 'N'));
            QVERIFY(newBytes > 0);
            QVERIFY(QFile::resize(journalPath, newBytes + 100));
        }
        if (journal == Journal::Unmarked) {
            QFile cleared(journalPath);
            QVERIFY(cleared.open(QIODevice::ReadWrite));
            QCOMPARE(cleared.write(QByteArray(8, '\0')), qint64(8));
        }
        if (journal == Journal::FileReplaced) {
            const QString other = dir.filePath(QStringLiteral("other.bin"));
            writeFile(other, original);
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(other, file));
        }

        BufferedLogger logger;
        FileCommit::removeLeftovers(dir.path());

        QCOMPARE(readFile(file) == expected, finished);
        QCOMPARE(readFile(file) == original, !finished);
        QCOMPARE(!QFile::exists(journalPath), removed);
        if (message)
            QVERIFY(logger.containsId(message));
    }

    // Every read of a file through the library finishes the journal of its folder first: the
    // first look at a folder by a later reader of a batch, and the audio properties read alone.
    void journalFinishedBeforeEveryRead_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("first look at the folder") << QStringLiteral("look");
        QTest::newRow("audio properties") << QStringLiteral("attributes");
    }

    void journalFinishedBeforeEveryRead()
    {
        QFETCH(QString, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QByteArray original, expected;
        {
            SaveJournal journal;
            QVERIFY(journalOfAnInterruptedSave(file, &journal, &original, &expected));
        }
        BufferedLogger logger;
        if (read == QLatin1String("look")) {
            FileCommit::removeLeftoversOnFirstLook(dir.path());
        } else {
            // No audio in it: the properties are refused, after the file was finished.
            AudioFile audio(new FileStream(file));
            QVERIFY_EXCEPTION_THROWN(audio.attributes_E(), Exception);
        }
        QVERIFY(readFile(file) == expected);
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A save that was killed while it moved the audio left the file half written; another program
    // holds a lock that reads share on it, which the journal's run must not wait for. A read then
    // never shows the half-written file: it waits for the lock as for a save (shortened here) and,
    // where the lock stays, is refused with a message that names the journal and the holder (its
    // process where the system tells it). Once the lock is gone, the next read finishes the save.
    void readUnderAnotherProgramsLock_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<quint32>("refusal");
        QTest::newRow("a lock of another process") << int(F_SETLK) << quint32(0x1250f7f4_msg);
        QTest::newRow("a lock of an open file") << int(F_OFD_SETLK) << quint32(0xc1839428_msg);
    }

    void readUnderAnotherProgramsLock()
    {
        QFETCH(int, command);
        QFETCH(quint32, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QByteArray original, expected;
        QVERIFY(saveKilledMidMove(file, &original, &expected));
        const QByteArray halfWritten = readFile(file);
        QVERIFY(halfWritten != original && halfWritten != expected);

        // A lock of a process goes with any close of the file in that process: another one holds it.
        QProcess locker;
        const auto endLocker = qScopeGuard([&locker] {
            locker.closeWriteChannel();
            locker.waitForFinished();
        });
        const int held = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (command == F_SETLK) {
            locker.start(TestSupport::systemPython(),
                         {QStringLiteral("-I"), QStringLiteral("-c"),
                          QStringLiteral("import fcntl, sys\na = open(sys.argv[1], 'rb'); fcntl.lockf(a, fcntl.LOCK_SH)\n"
                                         "print('locked', flush=True)\nsys.stdin.read()\n"),
                          file});
            QVERIFY(locker.waitForStarted());
            while (!locker.canReadLine())
                QVERIFY2(locker.waitForReadyRead(60000), locker.readAllStandardError().constData());
            QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
        } else {
            QCOMPARE(::fcntl(held, command, &lock), 0);
        }
        FileCommit::setLockWaitSeconds(1);
        const auto restoreWait = qScopeGuard([] { FileCommit::setLockWaitSeconds(FileCommit::saveLockSeconds); });

        {
            BufferedLogger logger;
            AudioFile audio(new FileStream(file));
            const std::optional<Exception> thrown = thrownBy([&] { audio.readTag_E(AudioTagType::All, true); });
            QVERIFY(thrown.has_value());
            QCOMPARE(thrown->id(), refusal);
            QCOMPARE(thrown->arguments().value(1).toString().isEmpty(), false);
            if (refusal == 0x1250f7f4_msg)
                QCOMPARE(thrown->arguments().value(2).toString(), QString::number(locker.processId()));
            QVERIFY(readFile(file) == halfWritten);
        }

        if (command == F_SETLK) {
            locker.closeWriteChannel();
            QVERIFY(locker.waitForFinished());
        } else {
            lock.l_type = F_UNLCK;
            QCOMPARE(::fcntl(held, command, &lock), 0);
        }
        BufferedLogger logger;
        AudioFile audio(new FileStream(file));
        // No audio in it: refused as such, once the save was finished.
        const std::optional<Exception> thrown = thrownBy([&] { audio.readTag_E(AudioTagType::All, true); });
        QVERIFY(!thrown || !FileCommit::isLockRefusal(thrown->id()));
        QVERIFY(readFile(file) == expected);
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // While a read reads the file it holds a lock that other reads share: a save, which takes the
    // file's lock for itself, cannot start in the middle of it.
    void readHoldsASharedLock()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.mp3"));
        writeFile(file, readFile(QDir(Fixtures::dir()).filePath(QStringLiteral("mpeg/cbr128.mp3"))));
        const int probe = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(probe >= 0);
        const auto closeProbe = qScopeGuard([probe] { ::close(probe); });
        BufferedLogger logger;
        // Asked while the read is under way: when it says it goes on to the audio properties.
        QList<int> seen;
        connect(&logger, &BufferedLogger::changed, &logger, [&] {
            if (logger.events().isEmpty() || logger.events().last().id() != 0x849349e6_msg)
                return;
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            seen << (::fcntl(probe, F_OFD_GETLK, &lock) == 0 ? int(lock.l_type) : -1);
        }, Qt::DirectConnection);
        AudioFile audio(new FileStream(file));
        audio.readTag_E(AudioTagType::All, true);
        QCOMPARE(seen, QList<int>{F_RDLCK});
        // Let go with the read.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(probe, F_OFD_GETLK, &lock), 0);
        QCOMPARE(int(lock.l_type), int(F_UNLCK));
    }

    // Where even the journal finds no room, the save is refused before the file changes.
    void noRoomForJournal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("disk"));
        SmallFileSystem disk(folder, 2 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString file = QDir(folder).filePath(QStringLiteral("song.wav"));
        const QByteArray original = makeWav(44100, 200000);
        writeFile(file, original);
        // A second link keeps the save in place; the folder of journals lies on the full disk too.
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(QDir(folder).filePath(QStringLiteral("link.wav"))).constData()),
                 0);
        const HomeFolder homeFolder(folder);
        QVERIFY(disk.fill());

        BufferedLogger logger;
        QVERIFY(thrownBy([&] { saveWithGrowingTag(file); }).has_value());
        QVERIFY(logger.containsId(0x9d28f9e2_msg));
        disk.empty();
        QVERIFY(readFile(file) == original);
        QVERIFY(temporaryFiles(folder).isEmpty());
    }

    // A second save of a changed title that fits writes the changed ranges (and their journal),
    // not the bytes between them.
    void secondSaveWritesLittle_data()
    {
        QTest::addColumn<QString>("suffix");
        // The writes of the third save: the journal, each changed range, the journal cleared (two
        // ranges make four), or one write that needs no journal, for changes within one page (an
        // Ogg page's checksum and the title after it).
        QTest::addColumn<int>("writes");
        QTest::newRow("MP3 with ID3v1") << QStringLiteral("mp3") << 4;
        QTest::newRow("TrueAudio with ID3v1") << QStringLiteral("tta") << 4;
        QTest::newRow("FLAC") << QStringLiteral("flac") << 1;
        QTest::newRow("Ogg Vorbis") << QStringLiteral("ogg") << 1;
        QTest::newRow("Opus") << QStringLiteral("opus") << 1;
        QTest::newRow("WMA") << QStringLiteral("wma") << 1;
        // The sizes of the container and of the chunks or atoms around the tag change too; changes
        // a few hundred bytes apart or less go as one write. The file's growth at its end takes
        // its room from the file system without a write.
        QTest::newRow("WAVE") << QStringLiteral("wav") << 4;
        QTest::newRow("AIFF") << QStringLiteral("aiff") << 4;
        QTest::newRow("MP4") << QStringLiteral("m4a") << 5;
    }

    void secondSaveWritesLittle()
    {
        QFETCH(QString, suffix);
        QFETCH(int, writes);
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QSKIP("strace is missing: scripts/setup installs it");
        QTemporaryDir dir;
        const QString file = copyOfBigFile(suffix, dir);
        QVERIFY(!file.isEmpty());
        // The first save gives the tag its room (and an MP3 its ID3v1 record).
        QVERIFY(bytesWrittenBySave(file, QStringLiteral("A title")) > 0);
        QVERIFY(bytesWrittenBySave(file, QStringLiteral("A title that is longer")) > 0);
        int count = 0;
        const qint64 written = bytesWrittenBySave(file, QStringLiteral("A title that is longer by twenty more"), &count);
        QVERIFY(written > 0);
        QVERIFY2(written < 64 * 1024, qPrintable(QString::number(written)));
        QCOMPARE(count, writes);
        AudioFile audio(new FileStream(file));
        audio.readTag_E(AudioTagType::All, true);
        QCOMPARE(audio.tag(AudioTagType::All)->tagString(TagItemType::Title, 0),
                 QStringLiteral("A title that is longer by twenty more"));
    }

    // A save that grows the tag far past its padding moves the audio of every container: into a new
    // file beside, where the pieces of the new content (thousands of them where an Ogg stream's
    // pages are renumbered) gather into few writes. The audio decodes as before.
    void grownFilesKeepTheirAudio_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"mp3", "flac", "ogg", "opus", "m4a", "wav", "aiff", "tta", "wma"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }

    void grownFilesKeepTheirAudio()
    {
        QFETCH(QString, suffix);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is missing: scripts/setup installs it");
        QTemporaryDir dir;
        const QString file = copyOfBigFile(suffix, dir);
        QVERIFY(!file.isEmpty());
        const QByteArray audio = decodedAudioHash(file);
        QVERIFY(!audio.isEmpty());
        // Several pages of Vorbis comments: the pages behind them get new numbers.
        const QString comment = growingComment().repeated(5).trimmed();
        saveEdited(file, [&comment](AudioTag *tag) { tag->setTagValues(TagItemType::Comment, {comment}, false); });
        QCOMPARE(commentOf(file), comment);
        QCOMPARE(decodedAudioHash(file), audio);
        QVERIFY(temporaryFiles(dir.path()).isEmpty());
    }

    // The next save of the same file compares the file with what the save before left, whose new
    // bytes and untouched blocks it knew without reading them back: it goes ahead where nothing
    // changed since, and is refused where another program changed the new tag meanwhile. The save
    // before went beside (a tag grown past its room) or in place (a title that fits).
    void nextSaveComparesWithTheSaveBefore_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("changedMeanwhile");
        for (const char *suffix : {"mp3", "flac", "ogg"}) {
            for (const bool beside : {true, false}) {
                const char *path = beside ? "beside" : "in place";
                QTest::addRow("%s, %s, nothing changed since", suffix, path)
                    << QString::fromLatin1(suffix) << beside << false;
                QTest::addRow("%s, %s, the new tag changed since", suffix, path)
                    << QString::fromLatin1(suffix) << beside << true;
            }
        }
    }

    void nextSaveComparesWithTheSaveBefore()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, beside);
        QFETCH(bool, changedMeanwhile);
        QTemporaryDir dir;
        const QString file = copyOfBigFile(suffix, dir);
        QVERIFY(!file.isEmpty());
        // A save in place needs the room that first saves give the tag.
        if (!beside) {
            saveTitle(file, QStringLiteral("A title"));
            saveTitle(file, QStringLiteral("Room for a longer title"));
        }
        AudioFile audio(new FileStream(file));
        AudioTag *tag = readForEdit(audio);
        const QString comment = growingComment().trimmed();
        if (beside)
            tag->setTagValues(TagItemType::Comment, {comment}, false);
        tag->setTagValue(TagItemType::Title, QStringLiteral("First save"), 0);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        audio.saveTag_E(AudioTagType::All);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        QCOMPARE(after.st_ino != before.st_ino, beside);

        if (changedMeanwhile) {
            // Another program edits a word of the tag in place, as taggers do, without a lock.
            const QByteArray bytes = readFile(file);
            const QString word = beside ? QStringLiteral("Line 850 of") : QStringLiteral("First save");
            qint64 at = bytes.indexOf(word.toUtf8());
            if (at < 0)
                at = bytes.indexOf(QByteArray(reinterpret_cast<const char *>(word.utf16()), word.size() * 2));
            QVERIFY(at >= 0);
            QFile other(file);
            QVERIFY(other.open(QIODevice::ReadWrite));
            QVERIFY(other.seek(at));
            QCOMPARE(other.write("M"), qint64(1));
        }
        const QByteArray meanwhile = readFile(file);
        tag->setTagValue(TagItemType::Title, QStringLiteral("Second save"), 0);
        BufferedLogger logger;
        const std::optional<Exception> thrown = thrownBy([&] { audio.saveTag_E(AudioTagType::All); });
        if (changedMeanwhile) {
            QVERIFY(thrown.has_value());
            QVERIFY2(logger.containsId(0xd6f61398_msg), qPrintable(thrown->message()));
            QVERIFY(readFile(file) == meanwhile);
            return;
        }
        QVERIFY2(!thrown.has_value(), thrown ? qPrintable(thrown->message()) : "");
        AudioFile reloaded(new FileStream(file));
        reloaded.readTag_E(AudioTagType::All, true);
        QCOMPARE(reloaded.tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Second save"));
        if (beside)
            QCOMPARE(commentOf(file), comment);
    }

    // Saves beside one after the other on a disk with room for two copies of the file, not three:
    // each needs the blocks of the file that the save before it replaced, which are let go of
    // after that save returned.
    void replacedFileMakesRoomForTheNextSave()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(folder));
        SmallFileSystem disk(folder, 10 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.errorString()));
        const QString file = QDir(folder).filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(bigFiles().value(QStringLiteral("mp3")), file));
        BufferedLogger logger;
        for (int save = 1; save <= 3; ++save) {
            const ino_t before = inodeOf(file);
            const QString comment = growingComment().repeated(save * 2).trimmed();
            saveEdited(file, [&comment](AudioTag *tag) { tag->setTagValues(TagItemType::Comment, {comment}, false); });
            QCOMPARE(commentOf(file), comment);
            QVERIFY2(inodeOf(file) != before, qPrintable(QStringLiteral("save %1 in place").arg(save)));
        }
        QVERIFY(!logger.containsId(0x25e88ef0_msg));
    }

    // Real saves of large files of each container, killed at random moments by the kill-check
    // tool: each file is the old or the new one after the next load of its folder, and no
    // temporary file or journal outlives it. Saves beside, saves in place of files with two hard
    // links, on a disk without room for a copy, in a folder the saving user may not write, and
    // saves that fit and write several ranges.
    void killedSaves_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("suffixes");
        const QStringList all{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("ogg"),
                              QStringLiteral("m4a"), QStringLiteral("wav")};
        const QStringList mp3Flac{QStringLiteral("mp3"), QStringLiteral("flac")};
        QTest::newRow("beside, seed 1") << quint32(1) << QStringList() << all;
        QTest::newRow("beside, seed 2") << quint32(2) << QStringList() << all;
        QTest::newRow("two hard links") << quint32(3) << QStringList{QStringLiteral("--links"), QStringLiteral("2")}
                                        << mp3Flac;
        QTest::newRow("no room for a copy")
            << quint32(4) << QStringList{QStringLiteral("--tmpfs-room-mib"), QStringLiteral("3")}
            << QStringList{QStringLiteral("mp3")};
        QTest::newRow("folder not writable") << quint32(5) << QStringList{QStringLiteral("--read-only-folder")}
                                             << mp3Flac;
        QTest::newRow("several ranges in place")
            << quint32(6) << QStringList{QStringLiteral("--small")}
            << QStringList{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("aiff"),
                           QStringLiteral("tta"), QStringLiteral("m4a")};
        // Killed between two writes, where a save without its journal leaves neither file.
        QTest::newRow("several ranges in place, killed between two ranges")
            << quint32(7) << QStringList{QStringLiteral("--small"), QStringLiteral("--stop-at"), QStringLiteral("new-bytes")}
            << QStringList{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("tta")};
        QTest::newRow("two hard links, killed in the middle of a move")
            << quint32(8) << QStringList{QStringLiteral("--links"), QStringLiteral("2"), QStringLiteral("--stop-at"),
                                         QStringLiteral("mid-move")}
            << mp3Flac;
        QTest::newRow("folder not writable, killed before the cut")
            << quint32(9) << QStringList{QStringLiteral("--read-only-folder"), QStringLiteral("--stop-at"),
                                         QStringLiteral("before-cut")}
            << QStringList{QStringLiteral("mp3")};
    }

    void killedSaves()
    {
        QFETCH(quint32, seed);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, suffixes);
        QVERIFY(QFile::exists(savekillTool()));
        QStringList files;
        for (const QString &suffix : qAsConst(suffixes))
            files << bigFiles().value(suffix);
        QVERIFY(!files.contains(QString()));
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Reachable for a save as another user.
        QVERIFY(QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther));
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(savekillTool(), QStringList{QStringLiteral("check"), QStringLiteral("--rounds"), QStringLiteral("10"),
                                                QStringLiteral("--seed"), QString::number(seed),
                                                QStringLiteral("--work"), work.path()}
                                        + setup + files);
        QVERIFY(check.waitForFinished(600000));
        const QByteArray output = check.readAll();
        if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 77)
            QSKIP(output.constData());
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, output.constData());
        QVERIFY(output.contains("PASS"));
    }

    // A journal that a running save held when its folder was looked at is finished by the next
    // look once that save was killed, though the folder did not change since.
    void heldJournalLookedForAgain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.bin"));
        QByteArray original, expected;
        auto held = std::make_unique<SaveJournal>();
        QVERIFY(journalOfAnInterruptedSave(file, held.get(), &original, &expected, true));
        // Past the tick of the clock in which the journal changed the folder.
        QVERIFY(backdate(dir.path()));
        FileCommit::removeLeftoversOnChange(dir.path());
        QVERIFY(readFile(file) == original);
        held.reset();

        BufferedLogger logger;
        FileCommit::removeLeftoversOnChange(dir.path());
        QVERIFY(readFile(file) == expected);
        QVERIFY(logger.containsId(0x713806c7_msg));
    }

    // A save in place whose writes fail half way leaves the file to its journal, in the file this
    // process keeps for journals: the next look of the process finishes the file, though neither
    // folder changed. The kept file follows the folder of journals where its environment changes.
    // (Last here: this process makes journals of its own from then on.)
    void failedSaveFinishedByNextLook()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("song.mp3"));
        writeFile(file, readFile(QDir(Fixtures::dir()).filePath(QStringLiteral("mpeg/cbr128.mp3"))));
        // The first save makes the room and the ID3v1 record; the second fits and writes in place,
        // under the kept journal file.
        saveTitle(file, QStringLiteral("A title"));
        saveTitle(file, QStringLiteral("A second title"));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const HomeFolder homeFolder(home.path());
        saveTitle(file, QStringLiteral("A third title"));
        QCOMPARE(id3v1Title(file), QByteArray("A third title"));
        QVERIFY(backdate(dir.path()));
        QVERIFY(backdate(SaveJournal::stateFolder()));
        FileCommit::removeLeftoversOnChange(dir.path());

        // Writes at the ID3v1 record and beyond fail: the save ends after the title at the front.
        {
            const FileSizeLimit limit(QFileInfo(file).size() - 128);
            QVERIFY(limit.isSet());
            const BufferedLogger failure;
            const std::optional<Exception> thrown = thrownBy([&] { saveTitle(file, QStringLiteral("A fourth title")); });
            QVERIFY(thrown.has_value());
            // The title at the front was written: the message says that the next read finishes it,
            // in the message of the failed save too.
            QVERIFY(failure.containsId(0x156a14ac_msg));
            QCOMPARE(thrown->id(), 0x34f55f27_msg);
            QVERIFY2(thrown->message().contains(QStringLiteral("stopped after the file had begun to change")),
                     qPrintable(thrown->message()));
        }
        QCOMPARE(id3v1Title(file), QByteArray("A third title"));

        BufferedLogger logger;
        FileCommit::removeLeftoversOnChange(dir.path());
        QCOMPARE(id3v1Title(file), QByteArray("A fourth title"));
        QVERIFY(logger.containsId(0x713806c7_msg));
        AudioFile audio(new FileStream(file));
        audio.readTag_E(AudioTagType::All, true);
        QCOMPARE(audio.tag(AudioTagType::All)->tagStrings(TagItemType::Title),
                 QStringList{QStringLiteral("A fourth title")});
    }

    // A title save stopped half way (the ID3v2 tag written, not the ID3v1 record), then its folder
    // renamed before any read (a disk mounted elsewhere the next time): the read of the file at its
    // new path finishes the save on that file before it reads the tags, and a save there after that
    // survives the old path's return.
    void readByAnotherPathFinishesFirst()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString music = dir.filePath(QStringLiteral("music"));
        const QString file = QDir(music).filePath(QStringLiteral("song.mp3"));
        writeFile(file, readFile(QDir(Fixtures::dir()).filePath(QStringLiteral("mpeg/cbr128.mp3"))));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const HomeFolder homeFolder(home.path());
        // The first save makes the room and the ID3v1 record; the next ones fit and write in place.
        saveTitle(file, QStringLiteral("A title"));
        saveTitle(file, QStringLiteral("A second title"));
        {
            const FileSizeLimit limit(QFileInfo(file).size() - 128);
            QVERIFY(limit.isSet());
            QVERIFY(thrownBy([&] { saveTitle(file, QStringLiteral("First later title")); }).has_value());
        }
        QCOMPARE(id3v1Title(file), QByteArray("A second title"));
        const QString away = dir.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(music, away));
        const QString moved = QDir(away).filePath(QStringLiteral("song.mp3"));

        {
            AudioFile audio(new FileStream(moved));
            audio.readTag_E(AudioTagType::All, true);
            QCOMPARE(audio.tag(AudioTagType::All)->tagStrings(TagItemType::Title),
                     QStringList{QStringLiteral("First later title")});
        }
        QCOMPARE(id3v1Title(moved), QByteArray("First later title"));
        saveTitle(moved, QStringLiteral("Another later title"));

        QVERIFY(QDir().rename(away, music));
        AudioFile audio(new FileStream(file));
        audio.readTag_E(AudioTagType::All, true);
        QCOMPARE(audio.tag(AudioTagType::All)->tagStrings(TagItemType::Title),
                 QStringList{QStringLiteral("Another later title")});
        QCOMPARE(id3v1Title(file), QByteArray("Another later title"));
    }
};

} // namespace SaveBesideTests

QUAVERO_TEST_GUILESS_MAIN(SaveBesideTests::TestSaveBeside)
#include "tst_savebeside.moc"
