// Saves that move media data write the new file beside the old one and rename it over; where that
// is not possible or not right they write in place after taking the room, and say why. The table
// of cases tells the path by the file's inode (a rename gives the name a new one) and by the log.
// Saves killed at random moments (by the kill-check tool) leave the old file or the new one.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveBesideTests {

using namespace TestSupport;

namespace {

QString growingComment()
{
    QString text;
    for (int i = 0; text.size() < 20000; ++i)
        text += QStringLiteral("Line %1 of a comment. ").arg(i);
    return text;
}

// Reads the file, adds a comment larger than any padding and saves it.
void saveWithGrowingTag(const QString &path)
{
    AudioFile audio(new FileStream(path));
    AudioTaggingOptions options;
    options.updateTaggingDate = false;
    audio.setTaggingOptions(options);
    audio.readTag_E(AudioTagType::All, true);
    AudioTag *tag = audio.tag(AudioTagType::All);
    if (!tag) {
        tag = new AudioTag;
        audio.setTag(tag, AudioTagType::All);
    }
    tag->setTagValues(TagItemType::Comment, {growingComment()}, false);
    audio.saveTag_E(AudioTagType::All);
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

QStringList temporaryFiles(const QString &folder)
{
    QStringList result;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (FileCommit::isTemporaryName(name))
            result << name;
    return result;
}

QString savekillTool()
{
    return QStringLiteral(QUAVERO_BINARY_DIR "/tools/savekill/quavero-savekill");
}

enum class Setup { OneLink, HardLinks, SymbolicLink, ReadOnlyFolder, NoRoomForCopy };

} // namespace

} // namespace SaveBesideTests
Q_DECLARE_METATYPE(SaveBesideTests::Setup)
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
            // 2 MiB: room for the file of 1.2 MB and its growth, not for a second copy.
            disk = std::make_unique<SmallFileSystem>(folder, 2 * 1024 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->errorString()));
        }
        const QString file = QDir(folder).filePath(QStringLiteral("song.wav"));
        const QByteArray original = makeWav(44100, setup == Setup::NoRoomForCopy ? 600000 : 20000);
        writeFile(file, original);
        QString savedName = file;
        QString otherName;
        if (setup == Setup::HardLinks) {
            otherName = QDir(folder).filePath(QStringLiteral("other name.wav"));
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherName).constData()), 0);
        } else if (setup == Setup::SymbolicLink) {
            savedName = dir.filePath(QStringLiteral("link.wav"));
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
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path());
        QVERIFY2(!first.isEmpty(), qPrintable(Fixtures::lastError()));
        const QString second = dir.filePath(QStringLiteral("second.mp3"));
        QVERIFY(QFile::copy(first, second));
        const QString early = dir.filePath(QStringLiteral(".cbr128.mp3.quavero-save-Ab12Cd"));
        const QString late = dir.filePath(QStringLiteral(".second.mp3.quavero-save-Ef34Gh"));
        writeFile(early, "half a file");

        auto batch = std::make_unique<FolderArtworkCache>();
        AudioFile(new FileStream(first)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(!QFile::exists(early));
        writeFile(late, "half a file");
        AudioFile(new FileStream(second)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(QFile::exists(late));

        // The folder's time as a change in a later clock tick leaves it (ticks are coarse).
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0), 0);
        batch = std::make_unique<FolderArtworkCache>();
        AudioFile(new FileStream(second)).readTag_E(AudioTagType::All, true, batch.get());
        QVERIFY(!QFile::exists(late));
    }

    // Real saves of large files of each container, killed at random moments by the kill-check
    // tool: each file is the old or the new one, and no temporary file outlives the next load.
    void killedSaves_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << quint32(1);
        QTest::newRow("seed 2") << quint32(2);
    }

    void killedSaves()
    {
        QFETCH(quint32, seed);
        static QTemporaryDir filesDir;
        static QStringList files;
        QVERIFY(QFile::exists(savekillTool()));
        if (files.isEmpty()) {
            QProcess make;
            make.start(savekillTool(), {QStringLiteral("make"), QStringLiteral("--dir"), filesDir.path(),
                                        QStringLiteral("--size-mib"), QStringLiteral("4")});
            QVERIFY(make.waitForFinished(300000));
            QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
            for (const QByteArray &line : make.readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    files << QString::fromUtf8(line.left(line.lastIndexOf(' ')));
            QCOMPARE(files.size(), 5);
        }
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(savekillTool(), QStringList{QStringLiteral("check"), QStringLiteral("--rounds"), QStringLiteral("10"),
                                                QStringLiteral("--seed"), QString::number(seed),
                                                QStringLiteral("--work"), work.path()}
                                        + files);
        QVERIFY(check.waitForFinished(600000));
        const QByteArray output = check.readAll();
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, output.constData());
        QVERIFY(output.contains("PASS"));
    }
};

} // namespace SaveBesideTests

QUAVERO_TEST_GUILESS_MAIN(SaveBesideTests::TestSaveBeside)
#include "tst_savebeside.moc"
