#include "app/library/FsMusicLibrary.h"

#include "app/library/DuplicateGroup.h"
#include "app/library/DuplicateResolutionStrategy.h"
#include "app/library/MusicLibraryProcessingData.h"
#include "app/main/QuaveroApp.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

QString fsLibraryNative(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The folder that the message "Failed to add file %1 to destination folder %2." names.
QString fsLibraryFolderOf(const QString &plannedPath)
{
    return fsLibraryNative(FileSystem::parentPath(plannedPath));
}

QString fsLibraryPathOf(const AudioFile *file)
{
    return file->stream()->name();
}

bool fsLibrarySamePath(const QString &a, const QString &b)
{
    return a.compare(b, FileSystem::caseSensitivity()) == 0;
}

// Whether two paths name one file, whatever links lead to it.
bool fsLibrarySameFile(const QString &a, const QString &b)
{
    return MusicLibraryProcessingData::fileKey(a) == MusicLibraryProcessingData::fileKey(b);
}

// The kept file of the first set, groups in order, that holds the file and keeps another one;
// null when the file is no planned duplicate.
const AudioFile *fsLibraryKeptInstead(const MusicLibraryProcessingData *data, const AudioFile *file)
{
    for (const DuplicateGroup *group : data->duplicateGroups()) {
        for (const DuplicateFileSet &set : group->fileSets()) {
            if (!set.files.contains(file))
                continue;
            if (set.keptFile && set.keptFile != file)
                return set.keptFile;
            break;
        }
    }
    return nullptr;
}

// Whether two files hold the same bytes, read in blocks.
bool fsLibrarySameContents(const QString &a, const QString &b)
{
    // Only regular files are read: a pipe, which has an empty file's size, would hold the open
    // until something writes to it.
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    if (!firstInfo.isFile() || !secondInfo.isFile() || firstInfo.size() != secondInfo.size())
        return false;
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 blockSize = 1 << 16;
    while (!first.atEnd()) {
        const QByteArray left = first.read(blockSize);
        const QByteArray right = second.read(blockSize);
        if (left.isEmpty() || left != right)
            return false;
    }
    return second.atEnd();
}

// Undoes the placing of a file whose next step failed: a moved file goes back to its source, a
// copy goes. What fails here stays as it is; the step's own failure is what gets reported, and a
// moved file that cannot go back is the user's only copy, so the log says where it is, and so
// does strandedAt, for the list that still shows the file at its source.
void fsLibraryTakeBack(const QString &placed, const QString &source, bool move, QString *strandedAt)
{
    try {
        if (move)
            FileSystem::move_E(placed, source, nullptr);
        else
            FileSystem::remove_E(placed, nullptr);
    } catch (const Exception &) {
        if (move) {
            Logger::error(0x3f795503_msg, {fsLibraryNative(source), fsLibraryNative(placed)});
            *strandedAt = placed;
        }
    }
}

} // namespace

FsMusicLibrary::FsMusicLibrary(QObject *parent) : MusicLibrary(parent)
{
    setDuplicateDetectionStrategy(1);
    setDuplicateResolutionStrategy(int(DuplicateResolutionStrategy::OrganizeInDuplicateFolder));
}

QString FsMusicLibrary::typeId() const
{
    return typeIdConstant;
}

QString FsMusicLibrary::temporaryPath(const QString &destination)
{
    const QString folder = FileSystem::parentPath(destination);
    const QString suffix = FileSystem::fileSuffix(destination);
    // Room for the marks within the limit of 255 bytes of a name; bytes, not characters, count.
    const QString base = FileSystem::shortenName(FileSystem::fileCompleteBaseName(destination), false, 180);
    for (int n = 1;; ++n) {
        QString name = QStringLiteral(".%1.adding%2").arg(base).arg(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString path = FileSystem::joinPath(folder, name);
        if (!FileSystem::exists(path))
            return path;
    }
}

// What one add run knows while it goes through the planned files.
struct FsMusicLibrary::AddRunState
{
    const MusicLibraryProcessingData *data = nullptr;
    bool move = false;
    QList<const AudioFile *> result;
    QList<const AudioFile *> *leftInPlace = nullptr;
    QHash<const AudioFile *, QString> *stranded = nullptr;
    // The planned files by where they are now, as files: one of them may sit at another one's
    // destination (names that cross) and leave it in this run.
    QHash<QString, const AudioFile *> bySource;
    // The planned files the run has taken up, done or still going.
    QSet<const AudioFile *> started;
    // Planned files whose bytes are safe away from their source (at a temporary name, placed, or
    // copied into the duplicate folder): a copy run may write another file onto such a source.
    QSet<const AudioFile *> secured;
    // Planned files whose source another planned file took over: there is no way back there.
    QSet<const AudioFile *> superseded;
    // The planned paths, as files: a copy whose source is among them may be the only one left.
    QSet<QString> destinations;
    // Planned files that now sit at their destination.
    QSet<const AudioFile *> placed;
    // Planned duplicates to delete once the file kept instead is in place.
    QList<QPair<const AudioFile *, const AudioFile *>> pendingDeletes;
};

// A library duplicate out of the way of a planned file: where it was and where it is now.
struct FsMusicLibrary::AsideFile
{
    QString path;
    QString now;
    // Only out of the way until the planned file is in place; then it goes.
    bool deleting = false;
};

QList<const AudioFile *> FsMusicLibrary::addFiles(const MusicLibraryProcessingData *data,
                                                  const AddFileOptions &options, CombinedProgressObject *progress,
                                                  QList<const AudioFile *> *leftInPlace,
                                                  QHash<const AudioFile *, QString> *stranded,
                                                  int *relatedFilesFailed)
{
    if (relatedFilesFailed)
        *relatedFilesFailed = 0;
    QObject owner;
    auto *filesProgress = new LinearProgressObject(&owner);
    auto *relatedProgress = new LinearProgressObject(&owner);
    auto *foldersProgress = new LinearProgressObject(&owner);
    const bool removeFolders = options.move && options.removeEmptySourceFolders;
    if (progress) {
        progress->addChildProgress(filesProgress, 20, true);
        if (options.includeRelatedFiles)
            progress->addChildProgress(relatedProgress, 2, true);
        if (removeFolders)
            progress->addChildProgress(foldersProgress, 1, true);
    }
    setTaggingOptions(AudioTaggingOptions::readFromSettings(QuaveroApp::audioTaggingSetting));
    // A run canceled before the children above were added does not pass the cancel on to them.
    const auto canceled = [progress](const ProgressObject *step) {
        return step->isCanceled() || (progress && progress->isCanceled());
    };

    const QMap<const AudioFile *, QString> &paths = data->newAudioFilePaths();
    filesProgress->setTargetValue(paths.size());
    AddRunState run;
    run.data = data;
    run.move = options.move;
    run.leftInPlace = leftInPlace;
    run.stranded = stranded;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        run.bySource.insert(MusicLibraryProcessingData::fileKey(fsLibraryPathOf(it.key())), it.key());
        run.destinations.insert(MusicLibraryProcessingData::fileKey(it.value()));
    }
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        const int before = run.started.size();
        addOne(run, it.key());
        if (canceled(filesProgress))
            return run.result;
        // A file whose destination another planned file held brought that one along.
        filesProgress->increaseCurrentValue(run.started.size() - before);
    }
    for (const auto &pending : qAsConst(run.pendingDeletes)) {
        // A duplicate whose kept file did not get into place stays where it is.
        QString strandedAt;
        try {
            if (run.placed.contains(pending.second))
                handlePlannedDuplicate_E(pending.first, paths.value(pending.first), true, &strandedAt);
            else if (leftInPlace)
                leftInPlace->append(pending.first);
            run.result.append(pending.first);
        } catch (const Exception &) {
            failed(run, pending.first, strandedAt);
        }
    }
    const QList<const AudioFile *> result = run.result;

    if (options.includeRelatedFiles) {
        const QMap<QString, QString> &related = data->relatedFilePaths();
        relatedProgress->setTargetValue(related.size());
        for (auto it = related.cbegin(); it != related.cend(); ++it) {
            try {
                addRelatedFile_E(it.key(), it.value(), options.move);
            } catch (const Exception &) {
                Logger::error(0x503e54b4_msg, {fsLibraryNative(it.key()), fsLibraryFolderOf(it.value())});
                if (relatedFilesFailed)
                    ++*relatedFilesFailed;
            }
            if (canceled(relatedProgress))
                return result;
            relatedProgress->increaseCurrentValue(1);
        }
    }

    if (removeFolders) {
        QStringList folders;
        for (const AudioFile *file : paths.keys()) {
            const QString folder = FileSystem::parentPath(fsLibraryPathOf(file));
            if (!folders.contains(folder))
                folders.append(folder);
        }
        std::sort(folders.begin(), folders.end(), std::greater<QString>());
        foldersProgress->setTargetValue(folders.size());
        for (const QString &folder : qAsConst(folders)) {
            if (FileSystem::isEmptyDir(folder)) {
                Logger::info(0xde884aa9_msg, {fsLibraryNative(folder)});
                try {
                    FileSystem::remove_E(folder, nullptr);
                } catch (const Exception &) {
                }
            }
            if (canceled(foldersProgress))
                return result;
            foldersProgress->increaseCurrentValue(1);
        }
    }
    if (progress)
        progress->finish();
    return result;
}

void FsMusicLibrary::failed(AddRunState &run, const AudioFile *file, const QString &strandedAt)
{
    const QString plannedPath = run.data->newAudioFilePaths().value(file);
    Logger::error(0x916fcebf_msg, {fsLibraryNative(fsLibraryPathOf(file)), fsLibraryFolderOf(plannedPath)});
    if (run.stranded && !strandedAt.isEmpty())
        run.stranded->insert(file, strandedAt);
}

void FsMusicLibrary::addOne(AddRunState &run, const AudioFile *file)
{
    if (run.started.contains(file))
        return;
    run.started.insert(file);
    const QMap<const AudioFile *, QString> &paths = run.data->newAudioFilePaths();
    const QString plannedPath = paths.value(file);
    const auto stayed = [&run](const AudioFile *staying) {
        if (run.leftInPlace)
            run.leftInPlace->append(staying);
    };
    QString strandedAt;
    try {
        if (const AudioFile *kept = fsLibraryKeptInstead(run.data, file)) {
            Logger::info(0xf6e95883_msg, {fsLibraryNative(fsLibraryPathOf(file))});
            const bool deleting = duplicateResolutionStrategy() == int(DuplicateResolutionStrategy::Delete);
            if (deleting && run.move && paths.contains(kept) && !run.placed.contains(kept)) {
                // Deleted only once the kept file is in place. That one goes first, so that this
                // one can go now (another planned file may wait for its name); one on its way
                // already leaves the delete to itself, or to the end of the run.
                const auto pending = qMakePair(file, kept);
                run.pendingDeletes.append(pending);
                addOne(run, kept);
                if (run.placed.contains(kept) && run.pendingDeletes.removeOne(pending)) {
                    handlePlannedDuplicate_E(file, plannedPath, true, &strandedAt);
                    run.result.append(file);
                }
            } else {
                if (!handlePlannedDuplicate_E(file, plannedPath, run.move, &strandedAt))
                    stayed(file);
                else if (!run.move)
                    run.secured.insert(file);
                run.result.append(file);
            }
        } else {
            switch (addPlannedFile_E(run, file, plannedPath, &strandedAt)) {
            case AddOutcome::Placed:
                run.placed.insert(file);
                run.secured.insert(file);
                run.result.append(file);
                break;
            case AddOutcome::LeftInPlace:
                stayed(file);
                run.result.append(file);
                break;
            case AddOutcome::DestinationTaken:
                if (run.stranded && !strandedAt.isEmpty())
                    run.stranded->insert(file, strandedAt);
                break;
            }
        }
    } catch (const Exception &) {
        failed(run, file, strandedAt);
    }
}

FsMusicLibrary::AddOutcome FsMusicLibrary::addPlannedFile_E(AddRunState &run, const AudioFile *file,
                                                            const QString &plannedPath, QString *strandedAt)
{
    const QString path = fsLibraryPathOf(file);
    const int strategy = duplicateResolutionStrategy();
    const QList<const AudioFile *> libraryDuplicates = run.data->libraryDuplicatesOf(file);
    if (!libraryDuplicates.isEmpty() && strategy == int(DuplicateResolutionStrategy::LeaveInPlace)) {
        Logger::info(0x8fdd2f00_msg, {fsLibraryNative(fsLibraryPathOf(libraryDuplicates.first()))});
        return AddOutcome::LeftInPlace;
    }
    // Paths compare as the files they name, whatever links lead to the root.
    const QString plannedKey = MusicLibraryProcessingData::fileKey(plannedPath);
    const bool samePathText = fsLibrarySamePath(path, plannedPath);
    const bool inPlace = samePathText || MusicLibraryProcessingData::fileKey(path) == plannedKey;
    // A planned file that sits at the destination now and goes to its own destination in this run.
    const AudioFile *occupant = inPlace ? nullptr : run.bySource.value(plannedKey);
    if (!inPlace && !occupant && FileSystem::exists(plannedPath)) {
        // Library duplicates that give up their place: one of them may sit at the destination itself.
        const bool freed = duplicatesLeave(DuplicateResolutionStrategy(strategy)) && std::any_of(libraryDuplicates.cbegin(), libraryDuplicates.cend(),
                                                          [&plannedKey](const AudioFile *other) {
                                                              return MusicLibraryProcessingData::fileKey(
                                                                         fsLibraryPathOf(other))
                                                                     == plannedKey;
                                                          });
        if (!freed) {
            Logger::warning(0xbeb0e8c6_msg, {fsLibraryNative(path), fsLibraryNative(plannedPath)});
            return AddOutcome::DestinationTaken;
        }
    }
    const QString folder = FileSystem::parentPath(plannedPath);
    if (!FileSystem::isDir(folder)) {
        Logger::info(0xf485a30f_msg, {fsLibraryNative(folder)});
        FileSystem::createDir_E(folder);
    }
    // The library's duplicates go out of the way before the planned file is touched, so that a
    // failure there leaves it as it was; until the file is in place they can still come back.
    QList<AsideFile> aside = setLibraryDuplicatesAside_E(libraryDuplicates);
    if (inPlace) {
        try {
            Logger::info(0x80057a66_msg, {fsLibraryNative(path), fsLibraryNative(plannedPath)});
            // Another path to the same file only through a link is no rename.
            if (samePathText)
                FileSystem::move_E(path, plannedPath, nullptr);
            retag_E(plannedPath, file);
        } catch (const Exception &) {
            restoreLibraryDuplicates(aside);
            throw;
        }
        finishLibraryDuplicates(aside);
        return AddOutcome::Placed;
    }

    const QString temporary = temporaryPath(plannedPath);
    try {
        if (run.move) {
            Logger::info(0x80057a66_msg, {fsLibraryNative(path), fsLibraryNative(plannedPath)});
            FileSystem::move_E(path, temporary, nullptr);
        } else {
            Logger::info(0x669b9269_msg, {fsLibraryNative(path), fsLibraryNative(plannedPath)});
            FileSystem::copy_E(path, temporary, nullptr);
        }
    } catch (const Exception &) {
        restoreLibraryDuplicates(aside);
        throw;
    }
    run.secured.insert(file);
    // Undoes what was done for the file; a moved file, or one whose source another file took
    // over, goes back (or is stranded, and said where), a copy goes.
    const auto takeBack = [&] {
        fsLibraryTakeBack(temporary, path, run.move || run.superseded.contains(file), strandedAt);
        run.secured.remove(file);
        restoreLibraryDuplicates(aside);
    };
    // A planned duplicate of this very file at the destination, deleted once the file is in place.
    const auto deletedDuplicate = qMakePair(occupant, file);
    bool deletesDuplicate = false;
    try {
        if (occupant) {
            // The file at the destination goes first; its bytes were read before anything is
            // written at its name.
            addOne(run, occupant);
            if (!FileSystem::exists(plannedPath)) {
                // It has left.
            } else if (run.pendingDeletes.contains(deletedDuplicate)) {
                // It waits for this file to be in place: out of the way until then.
                const QString occupantPath = fsLibraryPathOf(occupant);
                Logger::info(0xed504a8c_msg, {fsLibraryNative(occupantPath)});
                const QString hidden = temporaryPath(occupantPath);
                FileSystem::move_E(occupantPath, hidden, nullptr);
                aside.append({occupantPath, hidden, true});
                deletesDuplicate = true;
            } else {
                if (!run.secured.contains(occupant)) {
                    // It stayed where it was (left in place, or its own step failed).
                    takeBack();
                    Logger::warning(0xbeb0e8c6_msg, {fsLibraryNative(path), fsLibraryNative(plannedPath)});
                    return AddOutcome::DestinationTaken;
                }
                // A copy run has the occupant's bytes elsewhere already: its old name is ours.
                FileSystem::remove_E(plannedPath, nullptr);
                run.superseded.insert(occupant);
            }
        }
        // A copy is ours until it is renamed into place, unless another planned file takes its
        // source's name; a moved file is the user's only one.
        const bool sourceStays = !run.destinations.contains(MusicLibraryProcessingData::fileKey(path));
        retag_E(temporary, file, !run.move && sourceStays);
        FileSystem::move_E(temporary, plannedPath, nullptr);
    } catch (const Exception &) {
        takeBack();
        throw;
    }
    finishLibraryDuplicates(aside);
    if (deletesDuplicate) {
        run.result.append(occupant);
        run.pendingDeletes.removeOne(deletedDuplicate);
    }
    return AddOutcome::Placed;
}

QList<FsMusicLibrary::AsideFile> FsMusicLibrary::setLibraryDuplicatesAside_E(const QList<const AudioFile *> &files)
{
    QList<AsideFile> aside;
    // Relative to the root as the files' own paths name it, which may be through no link.
    const QString canonicalRoot = QFileInfo(rootPath()).canonicalFilePath();
    const QString root = canonicalRoot.isEmpty() ? rootPath() : canonicalRoot;
    try {
        for (const AudioFile *file : files) {
            const QString path = fsLibraryPathOf(file);
            Logger::info(0x8fdd2f00_msg, {fsLibraryNative(path)});
            switch (DuplicateResolutionStrategy(duplicateResolutionStrategy())) {
            case DuplicateResolutionStrategy::MoveToDuplicateFolder:
                aside.append({path, putIntoDuplicateFolder_E(path, FileSystem::fileName(path), true), false});
                break;
            case DuplicateResolutionStrategy::OrganizeInDuplicateFolder:
                aside.append(
                    {path, putIntoDuplicateFolder_E(path, FileSystem::relativePath(root, path), true), false});
                break;
            case DuplicateResolutionStrategy::Delete: {
                Logger::info(0x60ba5e93_msg, {fsLibraryNative(path)});
                const QString hidden = temporaryPath(path);
                FileSystem::move_E(path, hidden, nullptr);
                aside.append({path, hidden, true});
                break;
            }
            case DuplicateResolutionStrategy::LeaveInPlace:
            default:
                break;
            }
        }
    } catch (const Exception &) {
        restoreLibraryDuplicates(aside);
        throw;
    }
    return aside;
}

void FsMusicLibrary::restoreLibraryDuplicates(const QList<AsideFile> &aside)
{
    for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
        try {
            FileSystem::move_E(it->now, it->path, nullptr);
        } catch (const Exception &) {
            Logger::error(0x3f795503_msg, {fsLibraryNative(it->path), fsLibraryNative(it->now)});
        }
    }
}

void FsMusicLibrary::finishLibraryDuplicates(const QList<AsideFile> &aside)
{
    for (const AsideFile &file : aside) {
        if (!file.deleting)
            continue;
        try {
            FileSystem::remove_E(file.now, nullptr);
        } catch (const Exception &) {
            // FileSystem has said which file stays.
        }
    }
}

bool FsMusicLibrary::handlePlannedDuplicate_E(const AudioFile *file, const QString &plannedPath, bool move,
                                              QString *strandedAt)
{
    const QString path = fsLibraryPathOf(file);
    switch (DuplicateResolutionStrategy(duplicateResolutionStrategy())) {
    case DuplicateResolutionStrategy::MoveToDuplicateFolder:
        putIntoDuplicateFolder_E(path, FileSystem::fileName(path), move);
        return true;
    case DuplicateResolutionStrategy::OrganizeInDuplicateFolder: {
        const QString target =
            putIntoDuplicateFolder_E(path, FileSystem::relativePath(rootPath(), plannedPath), move);
        try {
            retag_E(target, file);
        } catch (const Exception &) {
            // Reported as failed, so not where the run leaves it: the file stays where it was.
            fsLibraryTakeBack(target, path, move, strandedAt);
            throw;
        }
        return true;
    }
    case DuplicateResolutionStrategy::Delete:
        if (!move)
            return false;
        Logger::info(0xed504a8c_msg, {fsLibraryNative(path)});
        FileSystem::remove_E(path, nullptr);
        return true;
    case DuplicateResolutionStrategy::LeaveInPlace:
    default:
        return false;
    }
}

QString FsMusicLibrary::putIntoDuplicateFolder_E(const QString &path, const QString &relativePath, bool move) const
{
    QString target = FileSystem::joinPath({rootPath(), duplicateSubfolderPath(), relativePath});
    // The duplicate folder is part of the library, whatever the settings say.
    if (!FileSystem::liesUnder(rootPath(), target))
        throw Exception(0xe146a103_msg, {fsLibraryNative(target), fsLibraryNative(path), fsLibraryNative(rootPath())});
    if (FileSystem::exists(target)) {
        const QString base = FileSystem::fileCompleteBasePath(target);
        const QString suffix = FileSystem::fileSuffix(target);
        for (int n = 2;; ++n) {
            const QString candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
            if (!FileSystem::exists(candidate)) {
                target = candidate;
                break;
            }
        }
    }
    const QString folder = FileSystem::parentPath(target);
    if (!FileSystem::isDir(folder)) {
        Logger::info(0x9aed47bc_msg, {fsLibraryNative(folder)});
        FileSystem::createDir_E(folder);
    }
    if (move) {
        Logger::info(0x331e565f_msg, {fsLibraryNative(path), fsLibraryNative(target)});
        FileSystem::move_E(path, target, nullptr);
    } else {
        Logger::info(0xeac2a25a_msg, {fsLibraryNative(path), fsLibraryNative(target)});
        FileSystem::copy_E(path, target, nullptr);
    }
    return target;
}

void FsMusicLibrary::retag_E(const QString &path, const AudioFile *file, bool scratch) const
{
    if (!retagFiles())
        return;
    auto *stream = new FileStream(path);
    stream->setScratch(scratch);
    AudioFile target(stream);
    target.setTaggingOptions(taggingOptions());
    if (const AudioTag *tag = file->tag(AudioTagType::All))
        target.setTag(tag->clone(nullptr), AudioTagType::All);
    target.saveTag_E(AudioTagType::All);
}

FsMusicLibrary::RelatedTarget FsMusicLibrary::relatedTarget(const QString &source, const QString &destination)
{
    if (fsLibrarySamePath(source, destination) || !FileSystem::exists(destination))
        return RelatedTarget::Free;
    return fsLibrarySameContents(source, destination) ? RelatedTarget::Same : RelatedTarget::Taken;
}

void FsMusicLibrary::addRelatedFile_E(const QString &source, const QString &destination, bool move) const
{
    const bool samePath = fsLibrarySamePath(source, destination);
    // The file itself, reached through a link: it is where it belongs, and no copy of itself to
    // remove.
    if (!samePath && fsLibrarySameFile(source, destination))
        return;
    if (relatedTarget(source, destination) == RelatedTarget::Same) {
        // The library has this file already; the source goes only when moving, and the log says
        // why it went before its folder may go as well.
        if (move) {
            Logger::info(0xe1b3add4_msg, {fsLibraryNative(source), fsLibraryNative(destination)});
            FileSystem::remove_E(source, nullptr);
        }
        return;
    }
    // A different file at the destination makes FileSystem refuse, which is reported.
    if (samePath || move) {
        Logger::info(0x0c6e658c_msg, {fsLibraryNative(source), fsLibraryNative(destination)});
        FileSystem::move_E(source, destination, nullptr);
    } else {
        Logger::info(0x6bc527b3_msg, {fsLibraryNative(source), fsLibraryNative(destination)});
        FileSystem::copy_E(source, destination, nullptr);
    }
}

QList<const AudioFile *> FsMusicLibrary::updateFiles(const MusicLibraryProcessingData *data,
                                                     CombinedProgressObject *progress)
{
    AddFileOptions options;
    options.move = true;
    options.includeRelatedFiles = true;
    options.removeEmptySourceFolders = true;
    return addFiles(data, options, progress);
}

QList<const AudioFile *> FsMusicLibrary::removeFiles(const QList<const AudioFile *> &files,
                                                     const RemoveFileOptions &options,
                                                     CombinedProgressObject *progress)
{
    QObject owner;
    auto *filesProgress = new LinearProgressObject(&owner);
    auto *relatedProgress = new LinearProgressObject(&owner);
    auto *foldersProgress = new LinearProgressObject(&owner);
    if (progress) {
        progress->addChildProgress(filesProgress, 20, true);
        if (options.removeRelatedFiles)
            progress->addChildProgress(relatedProgress, 2, true);
        if (options.removeEmptyFolders)
            progress->addChildProgress(foldersProgress, 1, true);
    }
    QStringList folders;
    for (const AudioFile *file : files) {
        const QString folder = FileSystem::parentPath(fsLibraryPathOf(file));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    std::sort(folders.begin(), folders.end(), std::greater<QString>());

    QList<const AudioFile *> result;
    filesProgress->setTargetValue(files.size());
    for (const AudioFile *file : files) {
        try {
            FileSystem::remove_E(fsLibraryPathOf(file), nullptr);
            result.append(file);
        } catch (const Exception &) {
        }
        filesProgress->increaseCurrentValue(1);
    }
    if (options.removeRelatedFiles) {
        const QStringList suffixes = QuaveroApp::relatedFileSuffixes();
        relatedProgress->setTargetValue(folders.size());
        for (const QString &folder : qAsConst(folders)) {
            try {
                const QStringList entries = FileSystem::entryList_E(
                    folder, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, false, false, nullptr);
                const bool allRelated = std::all_of(entries.cbegin(), entries.cend(), [&suffixes](const QString &entry) {
                    return suffixes.contains(FileSystem::fileSuffix(entry), Qt::CaseInsensitive);
                });
                if (allRelated) {
                    for (const QString &entry : entries)
                        FileSystem::remove_E(FileSystem::joinPath(folder, entry), nullptr);
                }
            } catch (const Exception &) {
            }
            relatedProgress->increaseCurrentValue(1);
        }
    }
    if (options.removeEmptyFolders) {
        foldersProgress->setTargetValue(folders.size());
        for (const QString &folder : qAsConst(folders)) {
            if (FileSystem::isEmptyDir(folder)) {
                try {
                    FileSystem::remove_E(folder, nullptr);
                } catch (const Exception &) {
                }
            }
            foldersProgress->increaseCurrentValue(1);
        }
    }
    if (progress)
        progress->finish();
    return result;
}
