// Kills saves at random moments and checks that each file is afterwards either the old one or the
// new one, byte for byte, and that the next load of its folder leaves no temporary file behind.
//
//   quavero-savekill make --dir DIR [--size-mib 30]        makes a large file of each container
//   quavero-savekill check [--rounds 200] [--seed 1] [--work DIR] [SETUP] FILE...
//   quavero-savekill save [--title T] [--fields F,G] [--stop-at S] FILE
//                                                           one save (the child of check); prints
//                                                           its time and, on stderr, its memory;
//                                                           with a title or fields, sets only those
//   quavero-savekill load FILE                              reads the file's tags (the load of a
//                                                           check as the saving user)
//
// SETUP chooses what makes the save take its path in place (without it a growing save writes
// beside the file and renames it over):
//   --links 2             the file has that many hard links
//   --tmpfs-room-mib N    each file lies on a tmpfs of its own size and N MiB more, too little for
//                         a second copy (needs the right to mount: exits with 77 where refused)
//   --read-only-folder    the file's folder is not writable for the saving user (nobody, through
//                         setpriv; needs root: exits with 77 otherwise); journals go to the
//                         state folder, which the load as root finds too
//   --small               the save changes a short title instead of growing the tag: it fits in
//                         place and writes several ranges. Each file is first given an ID3v1
//                         record (MP3) and saved twice with other titles, which makes the room.
//   --fields F,G          as --small, but the save changes the fields named (title, album,
//                         artist) by a few letters each, which the preparation set before: two
//                         fields make two runs of new bytes in the tag, besides those of ID3v1.
//   --stop-at STAGE       instead of a random delay, the save kills itself at that stage of its
//                         run in place, between two writes: mid-move (a chunk of a move half
//                         written), moves-done, new-bytes (one range of new bytes written, another
//                         to come), before-cut, or event:N, the Nth (from 0) of the run's start,
//                         its writes stopped half way and done, and its flushes. A save that never
//                         reaches it ends normally.
//
//   quavero-savekill grid --change C [--small | --fields F,G] [--links 2] FILE...
// kills a save of each file at every event of its run in place in turn (event:0, event:1, ... until
// a save ends on its own), then makes one change C to the file or its folder and reads the file by
// the name that reaches it then: none, chmod, touch-atime, new-link, remove-link (needs --links 2),
// xattr, rename-file, rename-folder (a new folder with a copy of the old file made at its old
// name, which must stay as it is), other-link (read by the second hard link; needs --links 2) or
// symlink (read through a symbolic link). Each file must then be the old one or the new one.
//
// make writes big.mp3, big.flac, big.ogg, big.m4a (media behind "moov"), big.wav, big.aiff,
// big.tta, big.opus and big.wma into DIR with ffmpeg, each about --size-mib large. check first saves
// a copy of each FILE to the end (the new file), then runs the rounds over the files in turn: a
// fresh copy of the old file, a child that saves it with a comment that makes the tag grow, SIGKILL
// after a random delay between the start of the save and a little past its measured length, then
// the comparison and a load of the folder.
// It prints one line per round and per file a count of old, new and neither, and exits with 0 only
// when no file was neither and no temporary file outlived the load.

#include "KillAtEvent.h"

#include "coreutil/CoreUtilResources.h"
#include "coreutil/HeapPolicy.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/SaveJournal.h"
#include "guiutil/GuiUtilResources.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagUtilResources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <memory>

#include <csignal>

#include <sys/mount.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 where there is none.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// A comment far larger than any padding: the tag must grow and the media move.
QString growingComment()
{
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
        text += QStringLiteral("Line %1 of a comment that makes the tag grow. ").arg(i);
    return text;
}

// The uid and gid of the user that saves in a folder that is not writable.
constexpr int nobody = 65534;
// The exit code of a check that cannot run here.
constexpr int skipped = 77;

struct Setup
{
    int links = 1;
    int tmpfsRoomMib = 0;
    bool readOnlyFolder = false;
    bool small = false;
    QStringList fields; // the fields a small save changes, or empty for its title
    QString stopAt;     // a stage name, or empty for kills at random moments
};

// The fields that --fields changes: the value a prepared file holds and the one the save sets, of
// the same length, so that the save changes a few bytes of each in place. The values are long: the
// changes of two fields lie more than a write's gap apart (EditStream::separateWriteGap) and make
// writes of their own, as those of the fields of a tag with other frames between them do.
struct Field
{
    const char *name;
    TagItemType type;
    const char *prepared;
    const char *saved;
};

const Field changeableFields[] = {
    {"title", TagItemType::Title, "Title one", "Title two"},
    {"album", TagItemType::Album, "Album one", "Album two"},
    {"artist", TagItemType::Artist, "Artist one", "Artist two"},
};

// The value of a field: its beginning, and a few hundred letters behind it.
QString fieldValue(const char *beginning)
{
    QString value = QString::fromLatin1(beginning);
    for (int i = 0; value.size() < 400; ++i)
        value += QStringLiteral(", part %1 of a long value").arg(i);
    return value;
}

// Whether every name is one of the fields.
bool areFields(const QStringList &names)
{
    for (const QString &name : names)
        if (std::none_of(std::begin(changeableFields), std::end(changeableFields),
                         [&name](const Field &field) { return name == QLatin1String(field.name); }))
            return false;
    return !names.isEmpty();
}

const QMap<QString, SaveJournal::Stage> &stages()
{
    static const QMap<QString, SaveJournal::Stage> names{
        {QStringLiteral("mid-move"), SaveJournal::Stage::MidMove},
        {QStringLiteral("moves-done"), SaveJournal::Stage::MovesDone},
        {QStringLiteral("new-bytes"), SaveJournal::Stage::NewBytes},
        {QStringLiteral("before-cut"), SaveJournal::Stage::BeforeCut},
    };
    return names;
}

// The stage at which a save kills itself.
SaveJournal::Stage stopStage = SaveJournal::Stage::MidMove;

void killAtStopStage(SaveJournal::Stage stage)
{
    if (stage == stopStage)
        ::raise(SIGKILL);
}

// Whether a stop is a stage's name or an event's number.
bool isStop(const QString &stopAt)
{
    bool number = false;
    return stages().contains(stopAt)
           || (stopAt.startsWith(QLatin1String("event:")) && stopAt.mid(6).toInt(&number) >= 0 && number);
}

const QString firstTitle = QStringLiteral("Kill check, first");
const QString secondTitle = QStringLiteral("Kill check, saved again twenty more");

// One save: the title where one is given, the fields named (to their saved values, or with
// prepared to those of a prepared file), else a comment that grows the tag.
int save(const QString &path, const QString &title, const QString &stopAt = QString(),
         const QStringList &fields = QStringList(), bool prepared = false)
{
    if (!stopAt.isEmpty()) {
        if (!isStop(stopAt)) {
            err() << "savekill: no stage " << stopAt << Qt::endl;
            return 2;
        }
        if (stopAt.startsWith(QLatin1String("event:"))) {
            SaveKill::killAtEvent(stopAt.mid(6).toInt());
        } else {
            stopStage = stages().value(stopAt);
            SaveJournal::setStageHook(killAtStopStage);
        }
    }
    try {
        AudioFile audio(new FileStream(path));
        AudioTaggingOptions options;
        options.updateTaggingDate = false; // every save of the same file writes the same bytes
        audio.setTaggingOptions(options);
        audio.readTag_E(AudioTagType::All, true);
        AudioTag *tag = audio.tag(AudioTagType::All);
        if (!tag) {
            tag = new AudioTag;
            audio.setTag(tag, AudioTagType::All);
        }
        for (const Field &field : changeableFields)
            if (fields.contains(QLatin1String(field.name)))
                tag->setTagValues(field.type, {fieldValue(prepared ? field.prepared : field.saved)}, false);
        if (!title.isEmpty()) {
            tag->setTagValues(TagItemType::Title, {title}, false);
        } else if (fields.isEmpty()) {
            // Lyrics too: some containers cut a comment short.
            tag->setTagValues(TagItemType::Comment, {growingComment()}, false);
            tag->setTagValues(TagItemType::Lyrics, {growingComment()}, false);
        }
        // The peak of the resident memory starts again here, so that it tells the save's own.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
        clearRefs.close();
        const qint64 before = statusBytes("VmRSS");
        out() << "ready" << Qt::endl;
        QElapsedTimer timer;
        timer.start();
        audio.saveTag_E(AudioTagType::All);
        const qint64 elapsed = timer.nsecsElapsed() / 1000;
        err() << "savekill: resident memory " << before / 1024 << " KiB before the save, peak "
              << statusBytes("VmHWM") / 1024 << " KiB" << Qt::endl;
        out() << "saved " << elapsed << Qt::endl;
        return 0;
    } catch (const Exception &exception) {
        err() << "savekill: " << exception.message() << Qt::endl;
        return 1;
    }
}

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                         QStringLiteral("-y")} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int make(const QString &dir, double sizeMib)
{
    const qint64 bytes = qint64(sizeMib * 1024 * 1024);
    QDir().mkpath(dir);
    const QString noise = QStringLiteral("anoisesrc=sample_rate=44100:amplitude=0.3:duration=%1");
    struct Kind
    {
        const char *name;
        double bytesPerSecond;
        QStringList codec;
    };
    const Kind kinds[] = {
        {"big.mp3", 40000, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("320k")}},
        {"big.flac", 150000, {QStringLiteral("-c:a"), QStringLiteral("flac")}},
        {"big.ogg", 60000, {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("10")}},
        {"big.m4a", 40000, {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("320k")}},
        {"big.wav", 176400, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}},
        {"big.aiff", 176400, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16be")}},
        {"big.tta", 170000, {QStringLiteral("-c:a"), QStringLiteral("tta")}},
        {"big.opus", 32000, {QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("256k")}},
        {"big.wma", 24000, {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"), QStringLiteral("192k")}},
    };
    for (const Kind &kind : kinds) {
        const QString path = QDir(dir).filePath(QString::fromLatin1(kind.name));
        const double seconds = double(bytes) / kind.bytesPerSecond;
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              noise.arg(seconds, 0, 'f', 1), QStringLiteral("-ac"), QStringLiteral("2")};
        arguments += kind.codec;
        arguments << QStringLiteral("-metadata") << QStringLiteral("title=Kill check") << path;
        if (!run(arguments)) {
            err() << "savekill: ffmpeg failed to make " << path << Qt::endl;
            return 1;
        }
        out() << path << " " << QFileInfo(path).size() << Qt::endl;
    }
    return 0;
}

struct Child
{
    bool ready = false;
    bool finished = false;
    qint64 microseconds = -1;
};

// Starts this tool with the arguments as the user that saves: nobody in a folder that is not
// writable. setpriv runs it in its own process, which a kill reaches.
void startAsSavingUser(QProcess &process, const QStringList &arguments, const Setup &setup)
{
    if (setup.readOnlyFolder) {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nobody),
                                  QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()}
                          + arguments);
    } else {
        process.start(QCoreApplication::applicationFilePath(), arguments);
    }
}

// Reads the tags of the file as the user that saves: only that user's journals are run.
void load(const QString &path, const Setup &setup)
{
    if (setup.readOnlyFolder) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        startAsSavingUser(process, {QStringLiteral("load"), path}, setup);
        process.waitForFinished(-1);
        return;
    }
    try {
        AudioFile audio(new FileStream(path));
        audio.readTag_E(AudioTagType::All, true);
    } catch (const Exception &) {
    }
}

// Starts a save of path; with a delay of -1 lets it end (or kill itself at its stop stage), else
// kills it that many microseconds after it said it begins to save.
Child runSave(const QString &path, qint64 delay, const Setup &setup)
{
    Child child;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("save")};
    if (!setup.fields.isEmpty())
        arguments << QStringLiteral("--fields") << setup.fields.join(QLatin1Char(','));
    else if (setup.small)
        arguments << QStringLiteral("--title") << secondTitle;
    if (!setup.stopAt.isEmpty())
        arguments << QStringLiteral("--stop-at") << setup.stopAt;
    arguments << path;
    startAsSavingUser(process, arguments, setup);
    QByteArray output;
    while (!output.contains("ready\n") && process.waitForReadyRead(60000))
        output += process.readAllStandardOutput();
    child.ready = output.contains("ready\n");
    if (child.ready && delay >= 0) {
        QThread::usleep(static_cast<unsigned long>(delay));
        process.kill();
    }
    process.waitForFinished(-1);
    output += process.readAllStandardOutput();
    child.finished = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const int at = output.indexOf("saved ");
    if (at >= 0)
        child.microseconds = output.mid(at + 6).trimmed().toLongLong();
    return child;
}

// The copies and journals of saves in folder and in the folder of journals.
QStringList temporaryFiles(const QString &folder)
{
    QStringList result;
    for (const QString &dir : {folder, SaveJournal::stateFolder()}) {
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            if (FileCommit::isTemporaryName(name) || FileCommit::isTemporaryName(name, FileCommit::TemporaryKind::Journal))
                result << name;
    }
    return result;
}

QString linkName(const QString &path)
{
    return path + QStringLiteral(".link");
}

// A fresh copy of the old file, with its setup: its other hard links, or its owner.
bool copyFresh(const QString &from, const QString &to, const Setup &setup)
{
    QFile::remove(to);
    for (int i = 1; i < setup.links; ++i)
        QFile::remove(linkName(to) + QString::number(i));
    if (!QFile::copy(from, to))
        return false;
    const QByteArray encoded = QFile::encodeName(to);
    for (int i = 1; i < setup.links; ++i)
        if (::link(encoded.constData(), QFile::encodeName(linkName(to) + QString::number(i)).constData()) != 0)
            return false;
    if (setup.readOnlyFolder && ::chown(encoded.constData(), nobody, nobody) != 0)
        return false;
    return true;
}

// Whether every other hard link of the copy is still the same file.
bool linksKept(const QString &copy, const Setup &setup)
{
    const QFileInfo info(copy);
    for (int i = 1; i < setup.links; ++i) {
        struct stat own, other;
        if (::stat(QFile::encodeName(copy).constData(), &own) != 0
            || ::stat(QFile::encodeName(linkName(copy) + QString::number(i)).constData(), &other) != 0
            || own.st_ino != other.st_ino)
            return false;
    }
    return true;
}

// Makes a file that a short title fits: a copy with an ID3v1 record at the end (MP3), saved once.
bool prepare(const QString &from, const QString &to, const QStringList &fields)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    if (to.endsWith(QLatin1String(".mp3"))) {
        QFile file(to);
        QByteArray record("TAG");
        record += QByteArray("Kill check").leftJustified(30, '\0');
        record += QByteArray(30 + 30 + 4 + 30, '\0');
        record += char(255);
        if (!file.open(QIODevice::Append) || file.write(record) != 128)
            return false;
    }
    // The second save grows the tag, which gives it room; with fields, a third one sets them all to
    // their prepared values in that room.
    const QStringList all{QStringLiteral("title"), QStringLiteral("album"), QStringLiteral("artist")};
    if (save(to, firstTitle) != 0 || save(to, firstTitle + QStringLiteral(", with the room for more")) != 0
        || (!fields.isEmpty() && save(to, QString(), QString(), all, true) != 0)) {
        err() << "savekill: cannot prepare " << to << Qt::endl;
        return false;
    }
    return true;
}

// The folders of the copies: plain ones, tmpfs mounts or folders only their owner (root) may write.
class Folders
{
public:
    ~Folders()
    {
        for (const QString &mounted : qAsConst(_mounted))
            ::umount(QFile::encodeName(mounted).constData());
    }

    // Makes the folder for a file of size bytes; 0, 2 on a failure, or skipped.
    int make(const QString &folder, qint64 size, const Setup &setup)
    {
        QDir().mkpath(folder);
        if (setup.tmpfsRoomMib > 0) {
            const qint64 bytes = size + qint64(setup.tmpfsRoomMib) * 1024 * 1024;
            const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
                err() << "savekill: cannot mount a tmpfs: " << qt_error_string(errno) << Qt::endl;
                return skipped;
            }
            _mounted << folder;
        }
        if (setup.readOnlyFolder) {
            if (::geteuid() != 0) {
                err() << "savekill: a folder that is not writable for the saving user needs root" << Qt::endl;
                return skipped;
            }
            // Readable and searchable for the saving user up from the work folder, writable only for root.
            if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther))
                return 2;
        }
        return 0;
    }

private:
    QStringList _mounted;
};

int check(const QStringList &files, int rounds, quint32 seed, const QString &workDir, const Setup &setup)
{
    QTemporaryDir work(QDir(workDir.isEmpty() ? QDir::tempPath() : workDir).filePath(QStringLiteral("savekill-XXXXXX")));
    if (!work.isValid() || files.isEmpty()) {
        err() << "savekill: no work folder or no files" << Qt::endl;
        return 2;
    }
    if (setup.readOnlyFolder) {
        // The saving user reaches the files, and writes its journals into a state folder of its
        // own, which the children inherit and the loads of this process look at too.
        QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString state = QDir(work.path()).filePath(QStringLiteral("state"));
        QDir().mkpath(state);
        QFile::setPermissions(state, QFileDevice::Permissions(0x7777));
        qputenv("XDG_DATA_HOME", QFile::encodeName(state));
    }
    Folders folders;
    struct Subject
    {
        QString original;
        QString copy;
        QByteArray oldHash;
        QByteArray newHash;
        qint64 microseconds = 0;
        int old = 0, saved = 0, neither = 0, leftovers = 0, kept = 0, unlinked = 0;
    };
    QList<Subject> subjects;
    for (const QString &file : files) {
        Subject subject;
        subject.original = file;
        const QString folder = QDir(work.path()).filePath(QString::number(subjects.size()));
        if (const int failed = folders.make(folder, QFileInfo(file).size(), setup))
            return failed;
        subject.copy = QDir(folder).filePath(QFileInfo(file).fileName());
        if (setup.small) {
            subject.original = QDir(work.path()).filePath(QStringLiteral("prepared-%1-").arg(subjects.size())
                                                          + QFileInfo(file).fileName());
            if (!prepare(file, subject.original, setup.fields))
                return 2;
        }
        subject.oldHash = fileHash(subject.original);
        if (!copyFresh(subject.original, subject.copy, setup)) {
            err() << "savekill: cannot copy " << file << Qt::endl;
            return 2;
        }
        Setup whole = setup;
        whole.stopAt.clear();
        const Child child = runSave(subject.copy, -1, whole);
        subject.newHash = fileHash(subject.copy);
        subject.microseconds = child.microseconds;
        if (!child.finished || subject.newHash == subject.oldHash || subject.microseconds < 0) {
            err() << "savekill: the complete save of " << file << " failed or changed nothing" << Qt::endl;
            return 2;
        }
        out() << file << ": " << QFileInfo(file).size() << " bytes, a whole save takes "
              << subject.microseconds / 1000 << " ms" << Qt::endl;
        subjects << subject;
    }

    QRandomGenerator random(seed);
    for (int round = 0; round < rounds; ++round) {
        Subject &subject = subjects[round % subjects.size()];
        if (!copyFresh(subject.original, subject.copy, setup)) {
            err() << "savekill: cannot copy " << subject.original << Qt::endl;
            return 2;
        }
        // Up to a fifth past the measured length: some saves end before the kill. A save with a
        // stop stage kills itself.
        const qint64 delay =
            setup.stopAt.isEmpty() ? qint64(random.bounded(double(subject.microseconds) * 1.2)) : -1;
        const Child child = runSave(subject.copy, delay, setup);
        const QByteArray hash = fileHash(subject.copy);
        const QString folder = QFileInfo(subject.copy).path();
        const int left = temporaryFiles(folder).size();
        QString verdict;
        // The journal of a save killed in place is finished by the next load: that is what
        // counts, and the file is compared after it.
        load(subject.copy, setup);
        const QByteArray loadedHash = fileHash(subject.copy);
        if (!linksKept(subject.copy, setup))
            ++subject.unlinked;
        if (loadedHash != hash)
            verdict = QStringLiteral("finished by the load: ");
        if (loadedHash == subject.oldHash) {
            ++subject.old;
            verdict += QStringLiteral("old");
        } else if (loadedHash == subject.newHash) {
            ++subject.saved;
            verdict += QStringLiteral("new");
        } else {
            ++subject.neither;
            verdict += QStringLiteral("NEITHER");
        }
        subject.leftovers += left;
        const int kept = temporaryFiles(folder).size();
        subject.kept += kept;
        const QString when = setup.stopAt.isEmpty() ? QStringLiteral("after %1 ms").arg(delay / 1000)
                                                     : QStringLiteral("at ") + setup.stopAt;
        out() << "round " << round << ": " << QFileInfo(subject.copy).fileName() << " killed " << when
              << (child.finished ? " (finished first)" : "") << ": " << verdict
              << ", temporary files " << left << " -> " << kept << Qt::endl;
    }

    bool passed = true;
    for (const Subject &subject : qAsConst(subjects)) {
        out() << QFileInfo(subject.original).fileName() << ": old " << subject.old << ", new " << subject.saved
              << ", neither " << subject.neither << ", temporary files left by kills " << subject.leftovers
              << ", after the load " << subject.kept << ", hard links lost " << subject.unlinked << Qt::endl;
        passed = passed && subject.neither == 0 && subject.kept == 0 && subject.unlinked == 0;
    }
    out() << (passed ? "PASS" : "FAIL") << Qt::endl;
    return passed ? 0 : 1;
}

// Makes the change to the file at path (in its own folder, of the subject's copy) after a kill:
// the path that reaches the file then, or empty on a failure. Skipped changes say so.
QString changeAfterKill(const QString &change, const QString &path, const QString &original, bool *skippedChange)
{
    const QByteArray encoded = QFile::encodeName(path);
    const QFileInfo info(path);
    *skippedChange = false;
    if (change == QLatin1String("none"))
        return path;
    if (change == QLatin1String("chmod"))
        return ::chmod(encoded.constData(), 0600) == 0 ? path : QString();
    if (change == QLatin1String("touch-atime")) {
        const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
        return ::utimensat(AT_FDCWD, encoded.constData(), times, 0) == 0 ? path : QString();
    }
    if (change == QLatin1String("new-link"))
        return ::link(encoded.constData(), QFile::encodeName(path + QStringLiteral(".new")).constData()) == 0 ? path
                                                                                                             : QString();
    if (change == QLatin1String("remove-link"))
        return ::unlink(QFile::encodeName(linkName(path) + QStringLiteral("1")).constData()) == 0 ? path : QString();
    if (change == QLatin1String("other-link"))
        return linkName(path) + QStringLiteral("1");
    if (change == QLatin1String("xattr")) {
        if (::setxattr(encoded.constData(), "user.quavero-check", "1", 1, 0) == 0)
            return path;
        *skippedChange = errno == ENOTSUP;
        return {};
    }
    if (change == QLatin1String("rename-file")) {
        const QString renamed = info.dir().filePath(QStringLiteral("renamed-") + info.fileName());
        return QFile::rename(path, renamed) ? renamed : QString();
    }
    if (change == QLatin1String("rename-folder")) {
        const QString folder = info.path();
        const QString moved = folder + QStringLiteral("-moved");
        if (!QDir().rename(folder, moved) || !QDir().mkpath(folder) || !QFile::copy(original, path))
            return {};
        return QDir(moved).filePath(info.fileName());
    }
    if (change == QLatin1String("symlink")) {
        const QString link = info.dir().filePath(QStringLiteral("symlink-") + info.fileName());
        return QFile::link(path, link) ? link : QString();
    }
    return {};
}

int grid(const QStringList &files, const QString &change, const Setup &setup)
{
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("savekill-XXXXXX")));
    if (!work.isValid() || files.isEmpty()) {
        err() << "savekill: no work folder or no files" << Qt::endl;
        return 2;
    }
    bool passed = true;
    for (int index = 0; index < files.size(); ++index) {
        const QString file = files.at(index);
        QString original = file;
        if (setup.small) {
            original = QDir(work.path()).filePath(QStringLiteral("prepared-%1-").arg(index) + QFileInfo(file).fileName());
            if (!prepare(file, original, setup.fields))
                return 2;
        }
        const QByteArray oldHash = fileHash(original);
        // The new file: a whole save of a fresh copy.
        const QString wholeFolder = QDir(work.path()).filePath(QStringLiteral("%1-whole").arg(index));
        QDir().mkpath(wholeFolder);
        const QString whole = QDir(wholeFolder).filePath(QFileInfo(file).fileName());
        Setup plain = setup;
        plain.stopAt.clear();
        if (!copyFresh(original, whole, plain) || !runSave(whole, -1, plain).finished) {
            err() << "savekill: the complete save of " << file << " failed" << Qt::endl;
            return 2;
        }
        const QByteArray newHash = fileHash(whole);
        int old = 0, saved = 0, neither = 0;
        for (int event = 0;; ++event) {
            const QString folder = QDir(work.path()).filePath(QStringLiteral("%1-%2").arg(index).arg(event));
            QDir().mkpath(folder);
            const QString copy = QDir(folder).filePath(QFileInfo(file).fileName());
            if (!copyFresh(original, copy, setup))
                return 2;
            Setup stopped = setup;
            stopped.stopAt = QStringLiteral("event:%1").arg(event);
            const Child child = runSave(copy, -1, stopped);
            if (child.finished)
                break;
            bool skippedChange = false;
            const QString reached = changeAfterKill(change, copy, original, &skippedChange);
            if (skippedChange) {
                out() << "savekill: the change " << change << " cannot be made here" << Qt::endl;
                return skipped;
            }
            if (reached.isEmpty()) {
                err() << "savekill: cannot make the change " << change << Qt::endl;
                return 2;
            }
            load(reached, setup);
            const QByteArray hash = fileHash(reached);
            QString verdict;
            if (hash == oldHash) {
                ++old;
                verdict = QStringLiteral("old");
            } else if (hash == newHash) {
                ++saved;
                verdict = QStringLiteral("new");
            } else {
                ++neither;
                verdict = QStringLiteral("NEITHER");
            }
            // The file put at the old name of a renamed folder is another one: never written.
            if (change == QLatin1String("rename-folder") && fileHash(copy) != oldHash) {
                ++neither;
                verdict += QStringLiteral(", the file at the old name CHANGED");
            }
            out() << QFileInfo(file).fileName() << " killed at event " << event << ", " << change << ": " << verdict
                  << Qt::endl;
        }
        out() << QFileInfo(file).fileName() << ": kills " << old + saved + neither << ", old " << old << ", new "
              << saved << ", neither " << neither << Qt::endl;
        passed = passed && neither == 0;
    }
    out() << (passed ? "PASS" : "FAIL") << Qt::endl;
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    HeapPolicy::apply();
    CoreUtilResources::registerResources();
    GuiUtilResources::registerResources();
    TagUtilResources::registerResources();

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("make, check or save"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for make."), QStringLiteral("dir"));
    const QCommandLineOption sizeOption(QStringLiteral("size-mib"), QStringLiteral("Size of each made file."),
                                        QStringLiteral("mib"), QStringLiteral("30"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Kills."), QStringLiteral("n"),
                                          QStringLiteral("200"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the delays."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("Folder for the copies."),
                                        QStringLiteral("dir"));
    const QCommandLineOption linksOption(QStringLiteral("links"), QStringLiteral("Hard links of each copy."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption tmpfsOption(QStringLiteral("tmpfs-room-mib"),
                                         QStringLiteral("Put each copy on a tmpfs with this much room beside it."),
                                         QStringLiteral("mib"), QStringLiteral("0"));
    const QCommandLineOption readOnlyOption(QStringLiteral("read-only-folder"),
                                            QStringLiteral("Save as nobody in a folder only root may write."));
    const QCommandLineOption smallOption(QStringLiteral("small"), QStringLiteral("Change a short title only."));
    const QCommandLineOption stopOption(QStringLiteral("stop-at"),
                                        QStringLiteral("Kill the save at this stage of its run in place."),
                                        QStringLiteral("stage"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("The title a save sets."),
                                         QStringLiteral("text"));
    const QCommandLineOption fieldsOption(QStringLiteral("fields"),
                                          QStringLiteral("The fields a small save changes (title, album, artist)."),
                                          QStringLiteral("names"));
    const QCommandLineOption changeOption(QStringLiteral("change"),
                                          QStringLiteral("What grid changes after each kill."), QStringLiteral("change"));
    parser.addOptions({dirOption, sizeOption, roundsOption, seedOption, workOption, linksOption, tmpfsOption,
                       readOnlyOption, smallOption, titleOption, stopOption, fieldsOption, changeOption});
    parser.addHelpOption();
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const QStringList fields = parser.value(fieldsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parser.isSet(fieldsOption) && !areFields(fields))
        parser.showHelp(2);
    if (command == QLatin1String("save") && arguments.size() == 2)
        return save(arguments.at(1), parser.value(titleOption), parser.value(stopOption), fields);
    if (command == QLatin1String("load") && arguments.size() == 2) {
        load(arguments.at(1), Setup());
        return 0;
    }
    if (command == QLatin1String("grid") && parser.isSet(changeOption)) {
        Setup setup;
        setup.links = std::max(1, parser.value(linksOption).toInt());
        setup.fields = fields;
        setup.small = parser.isSet(smallOption) || !fields.isEmpty();
        return grid(arguments.mid(1), parser.value(changeOption), setup);
    }
    if (command == QLatin1String("make") && parser.isSet(dirOption))
        return make(parser.value(dirOption), parser.value(sizeOption).toDouble());
    if (command == QLatin1String("check"))
    {
        Setup setup;
        setup.links = std::max(1, parser.value(linksOption).toInt());
        setup.tmpfsRoomMib = parser.value(tmpfsOption).toInt();
        setup.readOnlyFolder = parser.isSet(readOnlyOption);
        setup.fields = fields;
        setup.small = parser.isSet(smallOption) || !fields.isEmpty();
        setup.stopAt = parser.value(stopOption);
        if (!setup.stopAt.isEmpty() && !isStop(setup.stopAt))
            parser.showHelp(2);
        return check(arguments.mid(1), parser.value(roundsOption).toInt(), parser.value(seedOption).toUInt(),
                     parser.value(workOption), setup);
    }
    parser.showHelp(2);
}
