/*
 * Has a script build the audio fixtures once per program, then hands out paths, writable copies or
 * loaded files from its folder. The calls build on each other: loading copies a fixture, copying
 * looks up its path, and the lookup makes sure the folder was built. A failure at any of these
 * steps travels up as an empty result, while its reason waits in a text kept per thread.
 */
#include "support/Fixtures.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTagType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

namespace {

// Kept per thread, so it must be read on the thread whose call failed. Success does not clear it,
// so it means something only right after a failure.
thread_local QString lastFixtureError;

QString fail(const QString &message)
{
    lastFixtureError = message;
    return QString();
}

} // namespace

QString TestSupport::Fixtures::dir()
{
    // The script keeps its own cache and lock, so calling it from several test programs at once is
    // safe; within one program it runs once.
    static QMutex mutex;
    static bool made = false;
    // Held while the script runs, so other threads asking for the folder wait for the finished
    // result instead of starting it again.
    QMutexLocker locker(&mutex);
    const QString folder = QStringLiteral(QUAVERO_FIXTURE_DIR);
    if (made)
        return folder;
    QProcess process;
    // Puts the script's error output into the text that readAll() returns for the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(QUAVERO_SOURCE_DIR "/tests/fixtures/make-fixtures"), folder});
    if (!process.waitForStarted(10000))
        return fail(QStringLiteral("make-fixtures did not start: %1").arg(process.errorString()));
    process.waitForFinished(15 * 60 * 1000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("make-fixtures failed (exit %1):\n%2")
                        .arg(process.exitCode())
                        .arg(QString::fromUtf8(process.readAll())));
    // Set only after a clean exit, so a failed run is tried again at the next call.
    made = true;
    return folder;
}

QString TestSupport::Fixtures::path(const QString &name)
{
    const QString folder = dir();
    if (folder.isEmpty())
        return QString();
    const QString file = QDir(folder).filePath(name);
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("no fixture %1 in %2 (see its MANIFEST.tsv)").arg(name, folder));
    return file;
}

QString TestSupport::Fixtures::copy(const QString &name, const QString &targetDir)
{
    const QString source = path(name);
    if (source.isEmpty())
        return QString();
    const QString target = QDir(targetDir).filePath(QFileInfo(source).fileName());
    // QFile::copy does not overwrite, so an earlier copy has to go first. Only the file name is
    // kept: "mpeg/id3v1.mp3" lands as "id3v1.mp3" directly in the target folder.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return fail(QStringLiteral("cannot copy fixture %1 to %2").arg(source, target));
    // QFile::copy carries the source's permissions over, so a read-only fixture would give a copy
    // that tests cannot change.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    return target;
}

QString TestSupport::Fixtures::lastError()
{
    return lastFixtureError;
}

QList<AudioFile *> TestSupport::Fixtures::loadCopies(const QStringList &names, const QString &root, int &counter)
{
    QList<AudioFile *> files;
    for (const QString &name : names) {
        // The counter belongs to the caller and moves on for each name, even one that then fails,
        // so a folder number is not used twice.
        const QString folder = QDir(root).filePath(QString::number(counter++));
        QDir().mkpath(folder);
        const QString path = copy(name, folder);
        if (path.isEmpty()) {
            qDeleteAll(files);
            return {};
        }
        auto *file = new AudioFile(new FileStream(path));
        try {
            file->readTag_E(AudioTagType::All, true);
        } catch (const Exception &e) {
            fail(e.message());
            // This file is not in the list yet, so qDeleteAll would miss it. On success the files
            // have no parent and the caller must delete them.
            delete file;
            qDeleteAll(files);
            return {};
        }
        files.append(file);
    }
    return files;
}
