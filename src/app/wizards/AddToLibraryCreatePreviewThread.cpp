#include "app/wizards/AddToLibraryCreatePreviewThread.h"

#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/DuplicateResolutionStrategy.h"
#include "app/library/FsMusicLibrary.h"
#include "app/library/MusicLibrary.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/ThreadUtil.h"
#include "tagutil/AudioFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A list of paths in first-seen order, each file once however the paths name it; a set keeps the
// lookups short for long lists.
class UniquePaths
{
public:
    void append(const QString &path)
    {
        const QString key = MusicLibraryProcessingData::fileKey(path);
        if (!_seen.contains(key)) {
            _seen.insert(key);
            _paths.append(path);
        }
    }
    const QStringList &paths() const { return _paths; }

private:
    QSet<QString> _seen;
    QStringList _paths;
};

// What the run does with the plan, as far as the plan and the disk tell before it starts: which
// planned files it puts in place, and which files it takes away from where they are now (compared
// by file identity, MusicLibraryProcessingData::fileKey). Mirrors the run's rules: a file whose
// destination is held by a file that stays is refused; under the strategy that leaves duplicates
// in place a file with duplicates in the library is not added and nothing is put aside; a losing
// duplicate leaves its place only when the run moves; the library's duplicates of a file that is
// put in place go aside; a file that moves to another name leaves its old one. Names that cross,
// in a chain or a ring, are carried out one after the other, through temporary names.
class RunForecast
{
public:
    RunForecast(const MusicLibraryProcessingData &plan, bool move, int strategy)
        : _plan(plan), _move(move), _strategy(DuplicateResolutionStrategy(strategy))
    {
        const QMap<const AudioFile *, QString> &paths = plan.newAudioFilePaths();
        for (auto it = paths.cbegin(); it != paths.cend(); ++it)
            _bySource.insert(sourceKey(it.key()), it.key());
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            const AudioFile *file = it.key();
            if (plan.isDuplicateAudioFile(file)) {
                if (losingDuplicateLeaves())
                    _gone.insert(sourceKey(file));
            } else if (placed(file)) {
                if (duplicatesLeave(_strategy)) {
                    for (const AudioFile *other : _plan.libraryDuplicatesOf(file))
                        _gone.insert(sourceKey(other));
                }
                if (_move && sourceKey(file) != MusicLibraryProcessingData::fileKey(it.value()))
                    _gone.insert(sourceKey(file));
            }
        }
    }

    // The destinations of the files the run puts in place, in the plan's order.
    QStringList placedPaths() const
    {
        QStringList result;
        const QMap<const AudioFile *, QString> &paths = _plan.newAudioFilePaths();
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            if (_placed.value(it.key(), false))
                result.append(it.value());
        }
        return result;
    }

    // Whether the file at the path is no longer there after the run.
    bool isGone(const QString &path) const { return _gone.contains(MusicLibraryProcessingData::fileKey(path)); }

private:
    static QString sourceKey(const AudioFile *file)
    {
        return MusicLibraryProcessingData::fileKey(file->stream()->name());
    }

    // A losing planned file goes to the duplicate folder or is deleted only in a run that moves:
    // a copy run puts a copy aside, or deletes nothing. One to delete waits for the file kept
    // instead, which under these strategies nothing on disk keeps from its place.
    bool losingDuplicateLeaves() const { return _move && duplicatesLeave(_strategy); }

    // Whether the run puts the planned file, no losing duplicate, in place.
    bool placed(const AudioFile *file)
    {
        const auto known = _placed.constFind(file);
        if (known != _placed.cend())
            return known.value();
        // Met again on the way round a ring: each of its files is at a temporary name before the
        // next one needs its name.
        _placed.insert(file, true);
        const QString plannedPath = _plan.newAudioFilePaths().value(file);
        const QString destination = MusicLibraryProcessingData::fileKey(plannedPath);
        const QList<const AudioFile *> libraryDuplicates = _plan.libraryDuplicatesOf(file);
        bool result = true;
        if (!libraryDuplicates.isEmpty() && _strategy == DuplicateResolutionStrategy::LeaveInPlace) {
            result = false;
        } else if (sourceKey(file) == destination) {
            result = true;
        } else if (const AudioFile *occupant = _bySource.value(destination)) {
            // The file at the destination goes first; it leaves the name or is safe elsewhere, or
            // this one is refused.
            if (_plan.isDuplicateAudioFile(occupant)) {
                result = duplicatesLeave(_strategy) && (_strategy != DuplicateResolutionStrategy::Delete || _move);
            } else {
                result = placed(occupant);
            }
        } else if (FileSystem::exists(plannedPath)) {
            // Only one of the file's library duplicates, going aside, frees the name.
            result = duplicatesLeave(_strategy)
                     && std::any_of(libraryDuplicates.cbegin(), libraryDuplicates.cend(),
                                    [&destination](const AudioFile *other) { return sourceKey(other) == destination; });
        }
        _placed.insert(file, result);
        return result;
    }

    const MusicLibraryProcessingData &_plan;
    const bool _move;
    const DuplicateResolutionStrategy _strategy;
    QHash<QString, const AudioFile *> _bySource;
    QHash<const AudioFile *, bool> _placed;
    QSet<QString> _gone;
};

} // namespace

AddToLibraryCreatePreviewThread::AddToLibraryCreatePreviewThread(const MusicLibrary *library,
                                                                 const QList<const AudioFile *> &audioFiles,
                                                                 bool move, QObject *parent)
    : ProgressThread(parent), _library(library), _audioFiles(audioFiles), _move(move)
{
    // Asked here, on the GUI thread, which alone reads the registry of libraries.
    if (library) {
        const LibraryGeneralSettingsPage::RootConflict conflict =
            LibraryGeneralSettingsPage::rootConflict(library->rootPath(), library);
        if (conflict.library)
            _rootConflict = LibraryGeneralSettingsPage::rootConflictMessage(library, conflict);
    }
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
    if (_rootConflict.first != 0) {
        // A library whose root folder is another's, or lies inside or above it, would organise,
        // and resolve the duplicates among, the other's files: no plan, and so no run, until the
        // user gives one of them another root folder. The unfinished progress fails the preview.
        Logger::error(_rootConflict.first, _rootConflict.second);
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

    const RunForecast forecast(*plan, _move, _library->duplicateResolutionStrategy());
    const QStringList planned = forecast.placedPaths();
    UniquePaths audioPaths;
    for (const QString &path : planned)
        audioPaths.append(path);
    // A folder shows also when the run refuses its file: what it holds stays.
    UniquePaths folders;
    for (const QString &path : plan->newAudioFilePathsWithoutDuplicates())
        folders.append(FileSystem::parentPath(path));
    scanning->setTargetValue(folders.paths().size());
    for (const QString &folder : folders.paths()) {
        // A cancelled preview is not used: it need not read any further.
        if (progress->isCanceled())
            return;
        if (FileSystem::exists(folder)) {
            try {
                const QStringList entries =
                    FileSystem::entryList_E(folder, AudioFile::supportedFileNameFilters(),
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, false, true,
                                            nullptr);
                // A file that the run takes away is not there afterwards; one that another
                // planned file replaces is listed already as that file's destination.
                for (const QString &entry : entries) {
                    if (!forecast.isGone(entry))
                        audioPaths.append(entry);
                }
            } catch (const Exception &) {
                // An unreadable folder shows without its present files.
            }
        }
        scanning->increaseCurrentValue(1);
    }

    const QString root = _library->rootPath();
    _previewDataResult.audioFilePaths = relativePaths(audioPaths.paths(), root);
    // A related file whose place holds another file clashes, as an audio file would; one whose
    // place holds the same contents changes nothing.
    QStringList related;
    QStringList arriving;
    QStringList clashing;
    const QMap<QString, QString> &relatedPaths = plan->relatedFilePaths();
    for (auto it = relatedPaths.cbegin(); it != relatedPaths.cend(); ++it) {
        related.append(it.value());
        switch (FsMusicLibrary::relatedTarget(it.key(), it.value())) {
        case FsMusicLibrary::RelatedTarget::Free:
            arriving.append(it.value());
            break;
        case FsMusicLibrary::RelatedTarget::Taken:
            clashing.append(it.value());
            break;
        case FsMusicLibrary::RelatedTarget::Same:
            break;
        }
    }
    _previewDataResult.relatedFilePaths = relativePaths(related, root);
    _previewDataResult.clashingPaths = relativePaths(clashing, root);
    QStringList changed = planned + arriving;
    UniquePaths missing;
    QSet<QString> visited;
    for (const QString &path : qAsConst(changed)) {
        for (QString folder = FileSystem::parentPath(path); !folder.isEmpty();) {
            // The folders above one already seen were seen with it.
            if (visited.contains(folder))
                break;
            visited.insert(folder);
            if (!FileSystem::exists(folder))
                missing.append(folder);
            const QString above = FileSystem::parentPath(folder);
            if (above == folder)
                break;
            folder = above;
        }
    }
    _previewDataResult.changedPaths = relativePaths(changed + missing.paths(), root);

    _processingDataResult = plan;
    ThreadUtil::setParent(plan, this);
    progress->finish();
}
