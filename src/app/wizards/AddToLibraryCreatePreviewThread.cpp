#include "app/wizards/AddToLibraryCreatePreviewThread.h"

#include "app/dialogs/LibraryGeneralSettingsPage.h"
#include "app/library/DuplicateGroup.h"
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

// The files that the run takes away from where they are now, by file identity
// (MusicLibraryProcessingData::fileKey): the losing duplicates and, when it moves, every planned
// file that goes to another name. Mirrors the run's rules: a file whose destination is held by a
// file that stays is refused, and stays too; so is one that a library duplicate keeps where it is
// under the strategy that leaves duplicates in place. Names that cross in a ring all move.
class LeavingFiles
{
public:
    LeavingFiles(const MusicLibraryProcessingData &plan, bool move, int strategy)
        : _plan(plan), _leaveInPlace(strategy == int(DuplicateResolutionStrategy::LeaveInPlace))
    {
        for (const DuplicateGroup *group : plan.duplicateGroups()) {
            for (const DuplicateFileSet &set : group->fileSets()) {
                for (const AudioFile *file : set.files) {
                    if (plan.isDuplicateAudioFile(file))
                        _keys.insert(MusicLibraryProcessingData::fileKey(file->stream()->name()));
                }
            }
        }
        if (!move)
            return;
        const QMap<const AudioFile *, QString> &paths = plan.newAudioFilePaths();
        for (auto it = paths.cbegin(); it != paths.cend(); ++it)
            _bySource.insert(MusicLibraryProcessingData::fileKey(it.key()->stream()->name()), it.key());
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
            if (!plan.isDuplicateAudioFile(it.key()))
                leaves(it.key());
        }
    }

    bool contains(const QString &path) const { return _keys.contains(MusicLibraryProcessingData::fileKey(path)); }

private:
    bool leaves(const AudioFile *file)
    {
        const auto known = _leaves.constFind(file);
        if (known != _leaves.cend())
            return known.value();
        // Met again on the way round a ring: the run takes each of its files to a temporary name
        // before the next one needs it.
        _leaves.insert(file, true);
        const QString source = MusicLibraryProcessingData::fileKey(file->stream()->name());
        const QString plannedPath = _plan.newAudioFilePaths().value(file);
        const QString destination = MusicLibraryProcessingData::fileKey(plannedPath);
        bool result = false;
        if (source == destination || (_leaveInPlace && hasLibraryDuplicates(file))) {
            result = false;
        } else if (const AudioFile *occupant = _bySource.value(destination)) {
            result = _plan.isDuplicateAudioFile(occupant) ? !_leaveInPlace : leaves(occupant);
        } else {
            result = !FileSystem::exists(plannedPath) || _keys.contains(destination);
        }
        _leaves.insert(file, result);
        if (result)
            _keys.insert(source);
        return result;
    }

    bool hasLibraryDuplicates(const AudioFile *file) const
    {
        const QList<const AudioFile *> others = _plan.duplicateFilesOf(file);
        return std::any_of(others.cbegin(), others.cend(), [this](const AudioFile *other) {
            return !_plan.newAudioFilePaths().contains(other);
        });
    }

    const MusicLibraryProcessingData &_plan;
    const bool _leaveInPlace;
    QSet<QString> _keys;
    QHash<QString, const AudioFile *> _bySource;
    QHash<const AudioFile *, bool> _leaves;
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

    const QMap<const AudioFile *, QString> planned = plan->newAudioFilePathsWithoutDuplicates();
    const LeavingFiles leaving(*plan, _move, _library->duplicateResolutionStrategy());
    UniquePaths audioPaths;
    UniquePaths folders;
    for (const QString &path : planned) {
        audioPaths.append(path);
        folders.append(FileSystem::parentPath(path));
    }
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
                    if (!leaving.contains(entry))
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
    QStringList changed = planned.values() + arriving;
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
