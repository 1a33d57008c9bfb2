#include "app/model/AudioFileReaderThread.h"

#include "coreutil/Exception.h"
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
        for (const QString &given : qAsConst(_paths)) {
            // Opened under its cleaned absolute path ("./", "//" and "x/.." resolved), the one
            // spelling under which the program knows the file.
            const QString path = FileSystem::absolutePath(given);
            auto *file = new AudioFile(new FileStream(path), &local);
            try {
                readAudioFile_E(file, folderArtwork.get());
                file->setParent(read);
                _audioFiles.append(file);
            } catch (const Exception &exception) {
                // The reason first (a damaged file, a refused open, a file that is gone); the
                // general advice only where the read knew none.
                const QString reason = AudioStream::failureReason(exception);
                if (reason.isEmpty())
                    Logger::error(0x37d51645_msg, {QDir::toNativeSeparators(path)});
                else
                    Logger::error(0x676f8732_msg, {QDir::toNativeSeparators(path), reason});
            }
            if (_progress->isCanceled())
                break;
            ++unreported;
            if (--unread == 0 || !sinceReport.isValid() || sinceReport.hasExpired(progressInterval)) {
                _progress->increaseCurrentValue(unreported);
                unreported = 0;
                sinceReport.start();
            }
        }
        ThreadUtil::setParent(read, this);
    }
    // Nothing to read never reaches a target.
    if (_paths.isEmpty())
        progressObject()->finish();
}
