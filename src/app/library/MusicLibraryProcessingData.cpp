/*
 * Plans one run into a library: a destination for each audio file, the related files that go
 * along, the sets of files that compete for one name, and the resolving of those sets. Control
 * runs through createProcessingData, whose stages must keep their order, because related files and
 * duplicates are both derived from the planned paths in _newAudioFilePaths. A file that gets no
 * path is kept with its reason instead of stopping the plan. The query methods after the stages
 * only read the finished groups and paths. Cancelling is polled between the stages and inside
 * their loops, so a plan may end partly filled.
 */
#include "app/library/MusicLibraryProcessingData.h"

#include "app/library/DuplicateFilesGroup.h"
#include "app/library/MusicLibrary.h"
#include "app/main/QuaveroApp.h"
#include "app/model/AudioFileDealer.h"
#include "app/model/AudioFileGroup.h"
#include "app/script/NamingPattern.h"
#include "app/script/TsExpression.h"
#include "app/script/TsParser.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/Settings.h"
#include "coreutil/ThreadUtil.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace {

// A null progress counts as not cancelled, so the plan can be made without a caller that watches
// it.
bool processingCanceled(const ProgressObject *progress)
{
    return progress && progress->isCanceled();
}

// Paths as the file system tells them apart.
QString processingPathKey(const QString &path)
{
    // On a file system that ignores case, "Rock/A" and "rock/a" give one key. The result is for
    // comparing only; detectDuplicates keeps the real spelling beside it for disk access and
    // names.
    return FileSystem::caseSensitivity() == Qt::CaseSensitive ? path : path.toLower();
}

} // namespace

QString MusicLibraryProcessingData::fileKey(const QString &path)
{
    // The key by which loaded files are told apart, its letter case folded also for an existing
    // file where the file system ignores case.
    return processingPathKey(AudioFileDealer::fileKey(path));
}

// Copies the list but not the files behind it. The pointers also serve as map keys and as members
// of the duplicate sets, so the files must stay alive as long as the plan is used.
MusicLibraryProcessingData::MusicLibraryProcessingData(const QList<const AudioFile *> &audioFiles, QObject *parent)
    : QObject(parent), _audioFiles(audioFiles)
{
}

MusicLibraryProcessingData::~MusicLibraryProcessingData() = default;

void MusicLibraryProcessingData::createProcessingData(const MusicLibrary *library, CombinedProgressObject *progress)
{
    // Parent of the stage objects, so that each of the early returns below frees them.
    QObject owner;
    auto *destinations = new LinearProgressObject(&owner);
    auto *related = new LinearProgressObject(&owner);
    auto *duplicates = new CombinedProgressObject(&owner);
    auto *resolution = new LinearProgressObject(&owner);
    // The stage objects exist with or without an outer progress, so planDestinations and
    // planRelatedFiles can use theirs without a null test.
    if (progress) {
        progress->addChildProgress(destinations, 15, true);
        progress->addChildProgress(related, 1, true);
        progress->addChildProgress(duplicates, 5, true);
        progress->addChildProgress(resolution, 1, true);
    }
    // planDestinations advances by one for each file it handles and by the whole file count for a
    // group it skips, which is why the target is the number of files and not of groups.
    destinations->setTargetValue(_audioFiles.size());

    planDestinations(library, destinations);
    // A cancel returns without finish(). The planned paths are empty by then, but files already
    // left out stay listed with their reasons.
    if (destinations->isCanceled() || processingCanceled(progress))
        return;
    planRelatedFiles(related);
    if (processingCanceled(progress))
        return;
    detectDuplicates(library, duplicates);
    if (processingCanceled(progress))
        return;

    resolution->setTargetValue(_duplicateGroups.size());
    // Runs only after the sets are complete, since planned files and files found on disk compete
    // in the same set. After a cancel the remaining groups stay unresolved, and a set without a
    // kept file counts none of its files as a duplicate.
    for (DuplicateGroup *group : qAsConst(_duplicateGroups)) {
        group->resolveDuplicates(library->duplicateResolutionConditions(), _audioFiles);
        if (resolution->isCanceled())
            return;
        resolution->increaseCurrentValue(1);
    }
    if (progress)
        progress->finish();
}

// Groups the files, picks the naming pattern by the type of the group, and evaluates its folder
// and file part for each file. With root "/music", folder "Artist/Album", name "01 Song" and
// source "x.FLAC" the result is "/music/Artist/Album/01 Song.flac". Each grouped file that is
// reached ends either in _newAudioFilePaths or, through leaveOut, in _leftOutAudioFiles.
void MusicLibraryProcessingData::planDestinations(const MusicLibrary *library, LinearProgressObject *progress)
{
    // Holds the groups and the parsed expressions until all destinations are planned.
    QObject owner;
    _newAudioFilePaths.clear();
    _leftOutAudioFiles.clear();
    const QString &root = library->rootPath();
    const QList<AudioFileGroup *> groups = AudioFileGroup::createFromAudioFiles(_audioFiles, &owner);
    for (const AudioFileGroup *group : groups) {
        const int fileCount = group->audioFiles().size();
        const NamingPattern *pattern = nullptr;
        switch (group->type()) {
        case AudioFileGroup::SingleArtistAlbum:
            pattern = &library->singleArtistAlbumsPattern();
            break;
        case AudioFileGroup::VariousArtistsAlbum:
            pattern = &library->variousArtistAlbumsPattern();
            break;
        case AudioFileGroup::SingleTracks:
            pattern = &library->nonAlbumTracksPattern();
            break;
        // A type without a pattern must not reach the code below, which dereferences the pattern.
        // The type is logged once for the group, and each file then gets the same text as its own
        // reason.
        default:
            Logger::error(0x0ce68685_msg, {group->type()});
            for (const AudioFile *file : group->audioFiles())
                leaveOut(file, MessageType::Error, 0x76778a63_msg,
                         {QDir::toNativeSeparators(file->stream()->name()),
                          UiString::fillMessage(0x0ce68685_msg, {group->type()})});
            // Files that are skipped count as done, or the progress would stop short of its
            // target.
            progress->increaseCurrentValue(fileCount);
            continue;
        }
        const TsExpression *folderExpression = nullptr;
        const TsExpression *fileExpression = nullptr;
        // Parsed once for each group, before its files. A pattern that does not parse costs only
        // the files of the groups that use it; the other groups are still planned.
        try {
            folderExpression = TsParser::parseFormatString_E(pattern->folderNamePatternString(), &owner);
            fileExpression = TsParser::parseFormatString_E(pattern->fileNamePatternString(), &owner);
        } catch (const Exception &exception) {
            for (const AudioFile *file : group->audioFiles())
                leaveOut(file, MessageType::Error, 0x76778a63_msg,
                         {QDir::toNativeSeparators(file->stream()->name()), exception.message()});
            progress->increaseCurrentValue(fileCount);
            continue;
        }
        for (const AudioFile *file : group->audioFiles()) {
            const bool trim = Settings::boolValue(QuaveroApp::trimSeparatorsSetting);
            const QString sourcePath = file->stream()->name();
            // After this, "Rock\Live" and "Rock/Live" name the same two folder levels.
            QString folder = folderExpression->evaluateAsFileSystemPath(file).replace(QLatin1Char('\\'),
                                                                                       QLatin1Char('/'));
            if (trim)
                folder = TsExpression::trimmed(folder, true);
            // Tag values may hold "..", "~" or a leading "/", or be longer than a name may be; every
            // level is made harmless and short enough before it is joined to the root.
            folder = FileSystem::validatePath(
                FileSystem::joinPath(root, FileSystem::safeRelativePath(TsExpression::withoutLeadingDots(folder))));
            QString name = fileExpression->evaluateAsFileSystemPath(file);
            if (trim)
                name = TsExpression::trimmed(name, false);
            name = FileSystem::safeName(TsExpression::withoutLeadingDots(FileSystem::validateName(name)));
            // Tested before the suffix is added: an empty name would otherwise become ".mp3" and
            // pass as a name.
            if (name.isEmpty()) {
                // Without values every such file would compete for the same name.
                leaveOut(file, MessageType::Warning, 0x95502563_msg, {QDir::toNativeSeparators(sourcePath)});
            } else {
                // A name longer than a file system takes is cut before its suffix.
                name = FileSystem::shortenName(
                    FileSystem::validateName(name + QLatin1Char('.') + FileSystem::fileSuffix(sourcePath).toLower()),
                    true);
                const QString path = FileSystem::joinPath(folder, name);
                // Checked on the finished path, after all cleaning and shortening, so a
                // destination that does not lie under the root is not planned whatever the pattern
                // and the tags gave.
                if (FileSystem::liesUnder(root, path)) {
                    _newAudioFilePaths.insert(file, path);
                } else {
                    leaveOut(file, MessageType::Error, 0xe146a103_msg,
                             {QDir::toNativeSeparators(path), QDir::toNativeSeparators(sourcePath),
                              QDir::toNativeSeparators(root)});
                }
            }
            // Drops the paths planned so far, so that no half of a run can be taken for the whole.
            if (progress->isCanceled()) {
                _newAudioFilePaths.clear();
                return;
            }
            progress->increaseCurrentValue(1);
        }
    }
}

// Builds the event once and uses it for the log and for the list, so both tell the same reason.
// Callers must not also plan a path for the file.
void MusicLibraryProcessingData::leaveOut(const AudioFile *file, MessageType type, unsigned int id,
                                          const QList<QVariant> &arguments)
{
    const LogEvent reason(id, type, Logger::dataHelper(arguments));
    Logger::logHelper(reason);
    _leftOutAudioFiles.append({file, reason});
}

// Works in two passes: first each source folder gets its one destination, then the folders are
// listed. If "/in/a.flac" and "/in/b.flac" both go to "/music/X" and "jpg" is a related suffix,
// "/in/cover.jpg" is planned as "/music/X/cover.jpg"; if b goes to "/music/Y", the cover stays.
// Files that were left out have no planned path and therefore no say in this.
void MusicLibraryProcessingData::planRelatedFiles(LinearProgressObject *progress)
{
    // Source folders by file identity: files loaded through different links to one folder share
    // its related files, which go along only when all of them go to one place.
    struct SourceFolder
    {
        QString path;
        // Empty once the files of the folder disagree. It stays empty, because no later
        // destination equals an empty path.
        QString destination;
    };
    QMap<QString, SourceFolder> folders;
    // The map is sorted by pointer, so the order of this loop can differ from one run to the next.
    for (auto it = _newAudioFilePaths.cbegin(); it != _newAudioFilePaths.cend(); ++it) {
        const QString source = FileSystem::parentPath(it.key()->stream()->name());
        const QString destination = FileSystem::parentPath(it.value());
        const QString key = fileKey(source);
        auto found = folders.find(key);
        if (found == folders.end()) {
            folders.insert(key, {source, destination});
            continue;
        }
        if (found->destination != destination)
            found->destination.clear(); // files of the folder go to several places: its related files stay
        // Named by the path that sorts first, whatever the order in which the files come.
        if (source < found->path)
            found->path = source;
    }
    progress->setTargetValue(folders.size());
    _relatedFilePaths.clear();
    const QStringList suffixes = QuaveroApp::relatedFileSuffixes();
    for (const SourceFolder &folder : qAsConst(folders)) {
        if (!folder.destination.isEmpty()) {
            try {
                // Hidden and system files are listed too, so a hidden cover image also travels.
                const QStringList entries = FileSystem::entryList_E(
                    folder.path, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort, false, false, nullptr);
                for (const QString &entry : entries) {
                    if (suffixes.contains(FileSystem::fileSuffix(entry), Qt::CaseInsensitive)) {
                        _relatedFilePaths.insert(FileSystem::joinPath(folder.path, entry),
                                                 FileSystem::joinPath(folder.destination, entry));
                    }
                }
            } catch (const Exception &) {
                // An unreadable folder keeps its related files.
            }
        }
        if (progress->isCanceled()) {
            _relatedFilePaths.clear();
            return;
        }
        progress->increaseCurrentValue(1);
    }
}

// Pointers taken from duplicateGroups() are invalid after this. Files that were found on disk are
// children of the plan and not of the groups, so they live on until the plan goes.
void MusicLibraryProcessingData::clearDuplicateGroups()
{
    qDeleteAll(_duplicateGroups);
    _duplicateGroups.clear();
}

// Sorts files into sets by destination without suffix, adds files already on disk under the same
// base path, and groups the sets by folder. Files planned as "X/01.flac" and "X/01.mp3" compete
// for "X/01", and an existing "X/01.ogg" joins them unless it is itself a planned file. Groups are
// made only in the last pass, so a cancel before it leaves none.
void MusicLibraryProcessingData::detectDuplicates(const MusicLibrary *library, CombinedProgressObject *progress)
{
    clearDuplicateGroups();
    // Comes after the clearing, so a library that does not detect by path also loses the groups of
    // an earlier call.
    if (!(library->duplicateDetectionStrategy() & MusicLibrary::detectByDestinationPath))
        return;
    QObject owner;
    auto *planned = new LinearProgressObject(&owner);
    auto *probes = new LinearProgressObject(&owner);
    auto *grouping = new LinearProgressObject(&owner);
    if (progress) {
        progress->addChildProgress(planned, 1, true);
        progress->addChildProgress(probes, 10, true);
        progress->addChildProgress(grouping, 1, true);
    }

    // The sets by base path (without suffix), in the order of their first file.
    QStringList keys;
    QHash<QString, DuplicateFileSet> sets;
    // The first spelling met for each key. The key may be in lower case, so it serves neither for
    // probing the disk nor for naming a group.
    QHash<QString, QString> basePaths;
    // Where the planned files are now. A file found there is no rival of the file planned onto
    // its name: it already sits in its own place, or the run takes it to its own planned path
    // (names that cross, a chain or a swap). Compared as files, whatever links lead to them.
    QSet<QString> plannedSources;
    planned->setTargetValue(_newAudioFilePaths.size());
    for (auto it = _newAudioFilePaths.cbegin(); it != _newAudioFilePaths.cend(); ++it) {
        plannedSources.insert(fileKey(it.key()->stream()->name()));
        const QString base = FileSystem::fileCompleteBasePath(it.value());
        const QString key = processingPathKey(base);
        if (!basePaths.contains(key)) {
            basePaths.insert(key, base);
            keys.append(key);
        }
        sets[key].files.append(it.key());
        if (planned->isCanceled())
            return;
        planned->increaseCurrentValue(1);
    }

    probes->setTargetValue(keys.size());
    // Must wait until plannedSources is complete: a file found here may be the source of a planned
    // file that comes late in the map.
    for (const QString &key : qAsConst(keys)) {
        const QString base = basePaths.value(key);
        // A folder that does not exist yet holds no rivals, which saves one test for each
        // supported extension.
        if (FileSystem::isDir(FileSystem::parentPath(base))) {
            for (const QString &suffix : AudioFile::supportedFileExtensions()) {
                const QString path = QStringLiteral("%1.%2").arg(base, suffix);
                if (!FileSystem::isFile(path) || plannedSources.contains(fileKey(path)))
                    continue;
                QString canonical = path;
                // If the canonical path cannot be had, the path as built is used.
                try {
                    canonical = FileSystem::canonicalPath_E(path);
                } catch (const Exception &) {
                }
                auto *file = new AudioFile(new FileStream(canonical));
                // The file gets its parent only after this block, so the handler must fall through
                // and not leave the loop, or nothing would own the file.
                try {
                    file->readTag_E(AudioTagType::All, true);
                } catch (const Exception &) {
                    // Without tags it still competes, by its file values.
                }
                // The plan may belong to another thread than the one that fills it.
                ThreadUtil::setParent(file, this);
                // A file added here has no entry in _newAudioFilePaths, which is how
                // libraryDuplicatesOf tells it from a planned one.
                sets[key].files.append(file);
            }
        }
        if (probes->isCanceled())
            return;
        probes->increaseCurrentValue(1);
    }

    QStringList remaining;
    for (const QString &key : qAsConst(keys)) {
        // A base path with a single file has no competition and makes no set.
        if (sets.value(key).files.size() >= 2)
            remaining.append(key);
    }
    grouping->setTargetValue(remaining.size());
    QHash<QString, DuplicateGroup *> groups;
    for (const QString &key : qAsConst(remaining)) {
        const QString folder = FileSystem::parentPath(basePaths.value(key));
        // A reference into the hash: a new entry is null, and the assignment below stores the
        // group for later sets of the same folder. It must not be used after another insertion
        // into the hash.
        DuplicateGroup *&group = groups[folder];
        if (!group) {
            group = new DuplicateFilesGroup();
            ThreadUtil::setParent(group, this);
            // Relative to the root: with root "/music", the folder "/music/Artist/Album" gives
            // "Artist/Album", in the separators of the platform.
            group->setName(QDir::toNativeSeparators(FileSystem::relativePath(library->rootPath(), folder)));
            _duplicateGroups.append(group);
        }
        group->fileSets().append(sets.value(key));
        // Without the clearing, the groups would cover only some of the folders and look complete.
        if (grouping->isCanceled()) {
            clearDuplicateGroups();
            return;
        }
        grouping->increaseCurrentValue(1);
    }
}

// The first set that holds the file decides. In a set of a, b and c that keeps b, the result is 1
// for a and c and 0 for b; a file outside the group gives -1.
int MusicLibraryProcessingData::duplicateState(const DuplicateGroup *group, const AudioFile *file)
{
    for (const DuplicateFileSet &set : group->fileSets()) {
        if (set.files.contains(file))
            return set.keptFile && set.keptFile != file ? 1 : 0;
    }
    return -1;
}

// Filters a copy. The full map must stay as it is, because libraryDuplicatesOf uses it to
// recognise planned files.
QMap<const AudioFile *, QString> MusicLibraryProcessingData::newAudioFilePathsWithoutDuplicates() const
{
    QMap<const AudioFile *, QString> paths = _newAudioFilePaths;
    for (auto it = paths.begin(); it != paths.end();) {
        if (isDuplicateAudioFile(it.key()))
            it = paths.erase(it);
        else
            ++it;
    }
    return paths;
}

bool MusicLibraryProcessingData::isDuplicateAudioFile(const AudioFile *file) const
{
    for (const DuplicateGroup *group : _duplicateGroups) {
        // Only 1 means that the file lost. A kept file, a file in an unresolved set and a file in
        // no set all count as no duplicate.
        if (duplicateState(group, file) == 1)
            return true;
    }
    return false;
}

bool MusicLibraryProcessingData::isDuplicateAudioFilePath(const QString &path) const
{
    for (const DuplicateGroup *group : _duplicateGroups) {
        if (group->isDuplicateAudioFilePath(path))
            return true;
    }
    return false;
}

// For a set of planned files a and b and a library file c, duplicateFilesOf(a) gives b and c, and
// this gives only c.
QList<const AudioFile *> MusicLibraryProcessingData::libraryDuplicatesOf(const AudioFile *file) const
{
    QList<const AudioFile *> others;
    for (const AudioFile *other : duplicateFilesOf(file)) {
        if (!_newAudioFilePaths.contains(other))
            others.append(other);
    }
    return others;
}

QList<const AudioFile *> MusicLibraryProcessingData::duplicateFilesOf(const AudioFile *file) const
{
    for (const DuplicateGroup *group : _duplicateGroups) {
        for (const DuplicateFileSet &set : group->fileSets()) {
            if (set.files.contains(file)) {
                // A copy, so that taking the file out leaves the set itself unchanged. A file in
                // no set gets an empty list.
                QList<const AudioFile *> others = set.files;
                others.removeOne(file);
                return others;
            }
        }
    }
    return {};
}
