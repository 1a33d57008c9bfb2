#include "app/model/AudioFileReaderThread.h"

#include "coreutil/Exception.h"
#include "coreutil/FileCommit.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/ThreadUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioStream.h"
#include "tagutil/FolderArtworkCache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Milliseconds between two progress steps of a reader: about a frame of the progress dialog.
constexpr qint64 progressInterval = 16;

} // namespace

AudioFileReaderThread::AudioFileReaderThread(const QStringList &paths, QObject *parent)
    : ProgressThread(parent), _paths(paths), _progress(new LinearProgressObject())
{
    _progress->setTargetValue(_paths.size());
    progressObject()->addChildProgress(_progress, 1.0, true);
}

AudioFileReaderThread::~AudioFileReaderThread()
{
    // The images of the files that go now may be the last users of cached image bytes.
    QTimer::singleShot(0, [] { CodedImage::purgeStaticCache(); });
}

QList<AudioFile *> AudioFileReaderThread::takeAudioFiles(QObject *newParent)
{
    if (isRunning())
        return {};
    const QList<AudioFile *> files = std::move(_audioFiles);
    _audioFiles.clear();
    for (AudioFile *file : files)
        ThreadUtil::setParent(file, newParent);
    return files;
}

void AudioFileReaderThread::readAudioFile_E(AudioFile *file, FolderArtworkCache *folderArtwork)
{
    file->readTag_E(AudioTagType::All, true, folderArtwork);
    file->attributes_E();
}

QStringList AudioFileReaderThread::lockedPaths() const
{
    if (isRunning())
        return {};
    return _lockedPaths;
}

bool AudioFileReaderThread::readFile(AudioFile *file, const QString &path, FolderArtworkCache *folderArtwork,
                                     QList<std::pair<AudioFile *, QString>> *locked)
{
    try {
        readAudioFile_E(file, folderArtwork);
        return true;
    } catch (const Exception &exception) {
        if (FileCommit::isLockRefusal(exception.id())) {
            if (locked) {
                locked->append({file, path});
                return false;
            }
            if (!_progress->isCanceled())
                _lockedPaths << path;
        }
        // The reason first (a damaged file, a refused open, a file that is gone); the
        // general advice only where the read knew none.
        const QString reason = AudioStream::failureReason(exception);
        if (reason.isEmpty())
            Logger::error(0x37d51645_msg, {QDir::toNativeSeparators(path)});
        else
            Logger::error(0x676f8732_msg, {QDir::toNativeSeparators(path), reason});
    }
    return false;
}

void AudioFileReaderThread::run()
{
    {
        const std::shared_ptr<FolderArtworkCache> folderArtwork =
            _folderArtwork ? _folderArtwork : std::make_shared<FolderArtworkCache>();
        // A line for every file read well would only queue the readers on the log's lock; the
        // handler logs how many were added. Failures are still logged.
        const Logger::QuietInfos quiet;
        // Holds the files that failed until the run ends.
        QObject local;
        // The files read stay in this thread until the run ends and then move over at once, not
        // one by one under the lock that every thread's reparenting shares.
        auto *read = new QObject;
        // Each step of the progress reaches the dialog as an event: the first file and then one
        // step a frame say as much as a step a file, without an event a file.
        int unreported = 0;
        int unread = _paths.size();
        QElapsedTimer sinceReport;
        const auto step = [&] {
            ++unreported;
            if (--unread == 0 || !sinceReport.isValid() || sinceReport.hasExpired(progressInterval)) {
                _progress->increaseCurrentValue(unreported);
                unreported = 0;
                sinceReport.start();
            }
        };
        const auto canceled = [](void *progress) {
            return static_cast<LinearProgressObject *>(progress)->isCanceled();
        };
        QList<std::pair<AudioFile *, QString>> locked;
        {
            // Every file that is free now is read first: one that another program holds locked
            // waits with the others at the end, not 30 seconds each in a row.
            const FileCommit::LockWait atOnce(0, canceled, _progress);
            for (const QString &given : qAsConst(_paths)) {
                // Opened under its cleaned absolute path ("./", "//" and "x/.." resolved), the one
                // spelling under which the program knows the file.
                const QString path = FileSystem::absolutePath(given);
                auto *file = new AudioFile(new FileStream(path), &local);
                const int lockedBefore = locked.size();
                if (readFile(file, path, folderArtwork.get(), &locked)) {
                    file->setParent(read);
                    _audioFiles.append(file);
                }
                if (_progress->isCanceled())
                    break;
                if (locked.size() == lockedBefore)
                    step();
            }
        }
        if (!locked.isEmpty() && !_progress->isCanceled()) {
            // Every other file is done: the progress says so before the wait.
            if (unreported > 0) {
                _progress->increaseCurrentValue(unreported);
                unreported = 0;
                sinceReport.start();
            }
            // One wait for all of them, which a cancel ends at once.
            const FileCommit::LockWait once(FileCommit::lockWaitSeconds(), canceled, _progress);
            for (const auto &entry : qAsConst(locked)) {
                if (_progress->isCanceled())
                    break;
                if (readFile(entry.first, entry.second, folderArtwork.get(), nullptr)) {
                    entry.first->setParent(read);
                    _audioFiles.append(entry.first);
                }
                if (_progress->isCanceled())
                    break;
                step();
            }
        }
        ThreadUtil::setParent(read, this);
    }
    // Nothing to read never reaches a target.
    if (_paths.isEmpty())
        progressObject()->finish();
}
