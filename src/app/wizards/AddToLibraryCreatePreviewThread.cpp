#include "app/wizards/AddToLibraryCreatePreviewThread.h"

#include "app/library/MusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioFile.h"

namespace {

// The entries in first-seen order, each once.
void appendOnce(QStringList &list, const QString &entry)
{
    if (!list.contains(entry, FileSystem::caseSensitivity()))
        list.append(entry);
}

} // namespace

AddToLibraryCreatePreviewThread::AddToLibraryCreatePreviewThread(const MusicLibrary *library,
                                                                 const QList<const AudioFile *> &audioFiles,
                                                                 QObject *parent)
    : ProgressThread(parent), _library(library), _audioFiles(audioFiles)
{
}

MusicLibraryProcessingData *AddToLibraryCreatePreviewThread::takeProcessingDataResult(QObject *parent)
{
    MusicLibraryProcessingData *plan = _processingDataResult;
    _processingDataResult = nullptr;
    if (plan)
        ThreadUtil::setParent(plan, parent);
    return plan;
}

AddToLibraryPreviewData AddToLibraryCreatePreviewThread::takePreviewDataResult()
{
    AddToLibraryPreviewData result = std::move(_previewDataResult);
    _previewDataResult = AddToLibraryPreviewData();
    return result;
}

QStringList AddToLibraryCreatePreviewThread::relativePaths(const QStringList &paths, const QString &rootPath)
{
    if (rootPath.isEmpty())
        return paths;
    const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    QStringList result;
    for (const QString &path : paths) {
        if (path.startsWith(prefix, FileSystem::caseSensitivity()) && path.size() > prefix.size())
            result.append(path.mid(prefix.size()));
    }
    return result;
}

void AddToLibraryCreatePreviewThread::run()
{
    QObject owner;
    _processingDataResult = nullptr;
    _previewDataResult = AddToLibraryPreviewData();
    CombinedProgressObject *progress = progressObject();
    if (!_library) {
        progress->finish();
        return;
    }
    auto *planning = new CombinedProgressObject();
    auto *scanning = new LinearProgressObject();
    progress->addChildProgress(planning, 35, true);
    progress->addChildProgress(scanning, 10, true);

    auto *plan = new MusicLibraryProcessingData(_audioFiles, &owner);
    plan->createProcessingData(_library, planning);
    if (progress->isCanceled())
        return;

    const QMap<const AudioFile *, QString> planned = plan->newAudioFilePathsWithoutDuplicates();
    QStringList audioPaths;
    QStringList folders;
    for (const QString &path : planned) {
        audioPaths.append(path);
        appendOnce(folders, FileSystem::parentPath(path));
    }
    scanning->setTargetValue(folders.size());
    for (const QString &folder : qAsConst(folders)) {
        // A cancelled preview is not used: it need not read any further.
        if (progress->isCanceled())
            return;
        if (FileSystem::exists(folder)) {
            try {
                const QStringList entries =
                    FileSystem::entryList_E(folder, AudioFile::supportedFileNameFilters(),
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, false, true,
                                            nullptr);
                for (const QString &entry : entries) {
                    if (!plan->isDuplicateAudioFilePath(entry))
                        appendOnce(audioPaths, entry);
                }
            } catch (const Exception &) {
                // An unreadable folder shows without its present files.
            }
        }
        scanning->increaseCurrentValue(1);
    }

    const QString root = _library->rootPath();
    _previewDataResult.audioFilePaths = relativePaths(audioPaths, root);
    const QStringList related = plan->relatedFilePaths().values();
    _previewDataResult.relatedFilePaths = relativePaths(related, root);
    QStringList changed = planned.values() + related;
    QStringList missing;
    for (const QString &path : qAsConst(changed)) {
        for (QString folder = FileSystem::parentPath(path); !folder.isEmpty();) {
            if (!FileSystem::exists(folder))
                appendOnce(missing, folder);
            const QString above = FileSystem::parentPath(folder);
            if (above == folder)
                break;
            folder = above;
        }
    }
    _previewDataResult.changedPaths = relativePaths(changed + missing, root);

    _processingDataResult = plan;
    ThreadUtil::setParent(plan, this);
    progress->finish();
}
