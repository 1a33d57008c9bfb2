// Kills saves at random moments and checks that each file is afterwards either the old one or the
// new one, byte for byte, and that the next load of its folder leaves no temporary file behind.
//
//   quavero-savekill make --dir DIR [--size-mib 30]        makes a large file of each container
//   quavero-savekill check [--rounds 200] [--seed 1] [--work DIR] FILE...
//   quavero-savekill save FILE                              one save (the child of check); prints
//                                                           its time and, on stderr, its memory
//
// make writes big.mp3, big.flac, big.ogg, big.m4a (media behind "moov") and big.wav into DIR with
// ffmpeg, each about --size-mib large. check first saves a copy of each FILE to the end (the new
// file), then runs the rounds over the files in turn: a fresh copy of the old file, a child that
// saves it with a comment that makes the tag grow, SIGKILL after a random delay between the start
// of the save and a little past its measured length, then the comparison and a load of the folder.
// It prints one line per round and per file a count of old, new and neither, and exits with 0 only
// when no file was neither and no temporary file outlived the load.

#include "coreutil/CoreUtilResources.h"
#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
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

#include <memory>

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

int save(const QString &path)
{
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
        // Lyrics too: some containers cut a comment short.
        tag->setTagValues(TagItemType::Comment, {growingComment()}, false);
        tag->setTagValues(TagItemType::Lyrics, {growingComment()}, false);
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

// Starts a save of path; with a delay of -1 lets it end, else kills it that many microseconds
// after it said it begins to save.
Child runSave(const QString &path, qint64 delay)
{
    Child child;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("save"), path});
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

QStringList temporaryFiles(const QString &folder)
{
    QStringList result;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (FileCommit::isTemporaryName(name))
            result << name;
    return result;
}

bool copyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

int check(const QStringList &files, int rounds, quint32 seed, const QString &workDir)
{
    QTemporaryDir work(QDir(workDir.isEmpty() ? QDir::tempPath() : workDir).filePath(QStringLiteral("savekill-XXXXXX")));
    if (!work.isValid() || files.isEmpty()) {
        err() << "savekill: no work folder or no files" << Qt::endl;
        return 2;
    }
    struct Subject
    {
        QString original;
        QString copy;
        QByteArray oldHash;
        QByteArray newHash;
        qint64 microseconds = 0;
        int old = 0, saved = 0, neither = 0, leftovers = 0, kept = 0;
    };
    QList<Subject> subjects;
    for (const QString &file : files) {
        Subject subject;
        subject.original = file;
        const QString folder = QDir(work.path()).filePath(QString::number(subjects.size()));
        QDir().mkpath(folder);
        subject.copy = QDir(folder).filePath(QFileInfo(file).fileName());
        subject.oldHash = fileHash(file);
        if (!copyFresh(file, subject.copy)) {
            err() << "savekill: cannot copy " << file << Qt::endl;
            return 2;
        }
        const Child child = runSave(subject.copy, -1);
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
        if (!copyFresh(subject.original, subject.copy)) {
            err() << "savekill: cannot copy " << subject.original << Qt::endl;
            return 2;
        }
        // Up to a fifth past the measured length: some saves end before the kill.
        const qint64 delay = qint64(random.bounded(double(subject.microseconds) * 1.2));
        const Child child = runSave(subject.copy, delay);
        const QByteArray hash = fileHash(subject.copy);
        const QString folder = QFileInfo(subject.copy).path();
        const int left = temporaryFiles(folder).size();
        QString verdict;
        if (hash == subject.oldHash) {
            ++subject.old;
            verdict = QStringLiteral("old");
        } else if (hash == subject.newHash) {
            ++subject.saved;
            verdict = QStringLiteral("new");
        } else {
            ++subject.neither;
            verdict = QStringLiteral("NEITHER");
        }
        subject.leftovers += left;
        // The next load of the folder removes what the kill left.
        try {
            AudioFile audio(new FileStream(subject.copy));
            audio.readTag_E(AudioTagType::All, true);
        } catch (const Exception &) {
        }
        const int kept = temporaryFiles(folder).size();
        subject.kept += kept;
        out() << "round " << round << ": " << QFileInfo(subject.copy).fileName() << " killed after "
              << delay / 1000 << " ms" << (child.finished ? " (finished first)" : "") << ": " << verdict
              << ", temporary files " << left << " -> " << kept << Qt::endl;
    }

    bool passed = true;
    for (const Subject &subject : qAsConst(subjects)) {
        out() << QFileInfo(subject.original).fileName() << ": old " << subject.old << ", new " << subject.saved
              << ", neither " << subject.neither << ", temporary files left by kills " << subject.leftovers
              << ", after the load " << subject.kept << Qt::endl;
        passed = passed && subject.neither == 0 && subject.kept == 0;
    }
    out() << (passed ? "PASS" : "FAIL") << Qt::endl;
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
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
    parser.addOptions({dirOption, sizeOption, roundsOption, seedOption, workOption});
    parser.addHelpOption();
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    if (command == QLatin1String("save") && arguments.size() == 2)
        return save(arguments.at(1));
    if (command == QLatin1String("make") && parser.isSet(dirOption))
        return make(parser.value(dirOption), parser.value(sizeOption).toDouble());
    if (command == QLatin1String("check"))
        return check(arguments.mid(1), parser.value(roundsOption).toInt(), parser.value(seedOption).toUInt(),
                     parser.value(workOption));
    parser.showHelp(2);
}
