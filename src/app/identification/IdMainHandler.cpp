#include "app/identification/IdMainHandler.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdCapsAndTypoHandler.h"
#include "app/identification/IdConsistentArtistHandler.h"
#include "app/identification/IdEvaluationHandler.h"
#include "app/identification/IdGroupingHandler.h"
#include "app/identification/IdSegmentHandler.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdServerLookupHandler.h"
#include "app/identification/IdStringType.h"
#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/UpdateSet.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTagType.h"

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>

const QString IdMainHandler::artistNameFormatSetting = QStringLiteral("identification/artistNameFormat");
const QString IdMainHandler::sortableArtistNameFormatSetting =
    QStringLiteral("identification/sortableArtistNameFormat");
const QString IdMainHandler::localizeArtistNamesSetting = QStringLiteral("identification/localizeArtistNames");
const QString IdMainHandler::localizeSpecialArtistNamesSetting =
    QStringLiteral("identification/localizeSpecialArtistNames");
const QString IdMainHandler::standardizeArtistNameChangesSetting =
    QStringLiteral("identification/standardizeArtistNameChanges");
const QString IdMainHandler::removeContributingArtistNamesSetting =
    QStringLiteral("identification/removeContributingArtistNames");
const QString IdMainHandler::preferOriginalReleasesSetting =
    QStringLiteral("identification/preferOriginalReleases");
const QString IdMainHandler::originalReleaseDateSetting = QStringLiteral("identification/originalReleaseDate");
const QString IdMainHandler::considerPreferredCountrySetting =
    QStringLiteral("identification/considerPreferredCountry");
const QString IdMainHandler::capitalizationStyleSetting = QStringLiteral("identification/capitalization/style");
const QString IdMainHandler::capitalizationUpdateSetSetting =
    QStringLiteral("identification/capitalization/updateSet");
const QString IdMainHandler::updateSetSetting = QStringLiteral("identification/updateSet");

namespace {

// The share of the whole progress that reading context files takes, and identifying the rest.
constexpr double idMainReadingWeight = 250;
constexpr double idMainIdentificationWeight = 750;

// The stages of one folder, in order: weight, and whether the stage's progress is combined.
struct IdMainStage
{
    double weight;
    bool combined;
};
constexpr IdMainStage idMainStages[] = {
    {10, false},   // artist name consistency
    {100, false},  // capitalisation and typos
    {100, false},  // grouping
    {100, false},  // segments
    {1000, false}, // evaluation
    {25, false},   // capitalisation and typos of the results
    {25, false},   // album groups
    {1500, true},  // server lookup
    {25, false},   // capitalisation of the new values
};
constexpr int idMainStageCount = int(sizeof(idMainStages) / sizeof(idMainStages[0]));

} // namespace

ModelUpdateOperation *IdMainHandler::identify_E(const AudioFileSelection &selection, CombinedProgressObject *progress,
                                                QObject *parent)
{
    std::unique_ptr<ModelUpdateOperation> operation(new ModelUpdateOperation(selection, parent));
    const QList<const AudioFile *> files = selection.audioFiles();
    // A failed run leaves no half-written operation behind with the parent.
    identifyFiles_E(files, progress, operation.get());
    operation->setDescription(UiString(0x5d2172c5_msg).arg(toUiString(files)).toString(false));
    operation->setSelectModifiedSelection(true);
    return operation.release();
}

void IdMainHandler::identifyFiles_E(const QList<const AudioFile *> &files, CombinedProgressObject *progress,
                                    ModelUpdateOperation *operation)
{
    // Owns the progress objects until their progress parents take them.
    QObject runOwner;

    QMap<QString, QList<const AudioFile *>> selectedFiles;
    QMap<QString, QSet<QString>> selectedPaths;
    for (const AudioFile *file : files) {
        const QString path = file->stream()->name();
        const QString folder = FileSystem::parentPath(path);
        selectedFiles[folder].append(file);
        // Cleaned, as the listing's joined paths are, so that a selected file is never read again
        // as context under another spelling of its path.
        selectedPaths[folder].insert(QDir::cleanPath(path));
    }
    // The stages break ties by the order of the files (equal track numbers in a sequence, one
    // track given to two files): in the order of their paths, the result is the same whatever the
    // order of the selection. A name without its suffix goes first, so that a copy named after
    // its original ("05 Song (1).mp3") comes after "05 Song.mp3".
    for (QList<const AudioFile *> &folderFiles : selectedFiles) {
        std::stable_sort(folderFiles.begin(), folderFiles.end(), [](const AudioFile *a, const AudioFile *b) {
            const QString pathA = a->stream()->name();
            const QString pathB = b->stream()->name();
            const int byBase = FileSystem::fileCompleteBasePath(pathA).compare(FileSystem::fileCompleteBasePath(pathB));
            return byBase != 0 ? byBase < 0 : pathA < pathB;
        });
    }

    QMap<QString, QStringList> contextPaths;
    for (auto it = selectedPaths.cbegin(); it != selectedPaths.cend(); ++it) {
        const QString &folder = it.key();
        try {
            const QStringList entries = FileSystem::entryList_E(folder, QDir::Files | QDir::Hidden | QDir::System,
                                                                QDir::NoSort, false, false, nullptr);
            if (entries.size() - it.value().size() > contextEntryLimit)
                continue;
            QStringList paths;
            for (const QString &name : entries) {
                const QString path = FileSystem::joinPath(folder, name);
                if (it.value().contains(QDir::cleanPath(path)))
                    continue;
                FileStream stream(path);
                // A named pipe or a device with an audio suffix is no file to read: opening a pipe
                // would wait for a writer that may never come, and the run with it.
                if (AudioStream::streamDescription(&stream) && FileSystem::isFile(path))
                    paths.append(path);
            }
            if (!paths.isEmpty())
                contextPaths.insert(folder, paths);
        } catch (const Exception &) {
            // The folder's selected files are still identified, without context.
        }
    }

    QMap<QString, LinearProgressObject *> readingProgress;
    QMap<QString, CombinedProgressObject *> identificationProgress;
    if (progress) {
        auto *reading = new CombinedProgressObject(&runOwner);
        auto *identification = new CombinedProgressObject(&runOwner);
        for (auto it = selectedFiles.cbegin(); it != selectedFiles.cend(); ++it) {
            const int contextCount = contextPaths.value(it.key()).size();
            if (contextCount > 0) {
                auto *folderReading = new LinearProgressObject(&runOwner);
                folderReading->setTargetValue(contextCount);
                // Every folder weighs the same, whatever its size.
                reading->addChildProgress(folderReading, 1, true);
                readingProgress.insert(it.key(), folderReading);
            }
            auto *folderIdentification = new CombinedProgressObject(&runOwner);
            identification->addChildProgress(folderIdentification, it.value().size(), true);
            identificationProgress.insert(it.key(), folderIdentification);
        }
        if (reading->childProgressCount() > 0)
            progress->addChildProgress(reading, idMainReadingWeight, true);
        progress->addChildProgress(identification, idMainIdentificationWeight, true);
    }

    // A fingerprint program that did not start fails the files of every folder alike: told once,
    // when the run ends, on every way out.
    IdServerLookupHandler::ProgramFailure programFailure;
    bool runDone = false;
    const auto tellProgramFailure =
        qScopeGuard([&] { IdServerLookupHandler::tellProgramFailure(programFailure, runDone); });

    for (auto it = selectedFiles.cbegin(); it != selectedFiles.cend(); ++it) {
        const QString &folder = it.key();
        // The folder's identification files and context files, gone when the folder is done: the
        // operation refers to selected files only. Declared before the group owner, so that the
        // groups, which point into these files' words, go first.
        QObject folderFiles;
        QList<IdAudioFile *> filesToTag;
        for (const AudioFile *file : it.value())
            filesToTag.append(new IdAudioFile(file, &folderFiles));
        QList<IdAudioFile *> allFiles = filesToTag;

        CombinedProgressObject *folderProgress = identificationProgress.value(folder);
        const auto folderCanceled = [folderProgress] { return folderProgress && folderProgress->isCanceled(); };
        LinearProgressObject *reading = readingProgress.value(folder);
        for (const QString &path : contextPaths.value(folder)) {
            try {
                std::unique_ptr<AudioFile> audioFile(new AudioFile(new FileStream(path)));
                audioFile->readTag_E(AudioTagType::All, true);
                audioFile->setParent(&folderFiles);
                allFiles.append(new IdAudioFile(audioFile.release(), &folderFiles));
            } catch (const Exception &) {
                // A context file that cannot be read is left out.
            }
            if (reading) {
                // The folder's identification progress too: a cancel after the last context file
                // finds the reading progress finished already.
                if (reading->isCanceled() || folderCanceled())
                    return;
                reading->increaseCurrentValue(1);
            }
        }

        if (folderCanceled())
            return;
        ProgressObject *stageProgress[idMainStageCount] = {};
        if (folderProgress) {
            for (int i = 0; i < idMainStageCount; ++i) {
                if (idMainStages[i].combined)
                    stageProgress[i] = new CombinedProgressObject(&runOwner);
                else
                    stageProgress[i] = new LinearProgressObject(&runOwner);
                folderProgress->addChildProgress(stageProgress[i], idMainStages[i].weight, true);
            }
        }
        // After a stage: false when the run is canceled; else the stage's share is done, even for
        // stages that report nothing themselves.
        const auto stageEnded = [&](int stage) {
            if (!folderProgress)
                return true;
            if (folderCanceled())
                return false;
            stageProgress[stage]->finish();
            return true;
        };
        const auto linear = [&](int stage) { return static_cast<LinearProgressObject *>(stageProgress[stage]); };

        QObject folderGroups;
        IdConsistentArtistHandler::ensureArtistNameConsistency(allFiles, IdStringType::FileName);
        IdConsistentArtistHandler::ensureArtistNameConsistency(allFiles, IdStringType::Artist);
        if (!stageEnded(0))
            return;
        IdCapsAndTypoHandler::fixCapsAndTypos(allFiles, linear(1));
        if (!stageEnded(1))
            return;
        const QList<IdGroup *> groups = IdGroupingHandler::findGroups(allFiles, &folderGroups);
        if (!stageEnded(2))
            return;
        IdSegmentHandler::findSegments(allFiles, groups);
        if (!stageEnded(3))
            return;
        IdEvaluationHandler::evaluateFiles(allFiles, linear(4), allFiles.size());
        if (!stageEnded(4))
            return;
        IdCapsAndTypoHandler::fixInterpretationCapsAndTypos(allFiles, IdSegmentInterpretation::Artist);
        IdCapsAndTypoHandler::fixInterpretationCapsAndTypos(allFiles, IdSegmentInterpretation::Album);
        if (!stageEnded(5))
            return;
        const QList<IdAudioFileGroup *> albumGroups = createAlbumGroups(allFiles, filesToTag, groups, &folderGroups);
        if (!stageEnded(6))
            return;
        const QList<const IdAudioFileGroup *> lookupGroups(albumGroups.cbegin(), albumGroups.cend());
        IdServerLookupHandler::performServerLookup_E(lookupGroups, static_cast<CombinedProgressObject *>(stageProgress[7]),
                                                     operation, &programFailure);
        if (!stageEnded(7))
            return;
        IdCapsAndTypoHandler::fixCaps(lookupGroups, operation);
        if (!stageEnded(8))
            return;

        UpdateSet updateSet;
        updateSet.readFromSettings(updateSetSetting);
        operation->restrictByUpdateSet(updateSet);
        // What the folder's files hold once the restriction has left out what is not written.
        IdServerLookupHandler::warnOfSplitReleases(lookupGroups, operation);
        if (folderProgress) {
            folderProgress->finish();
            if (folderProgress->isCanceled())
                return;
        }
    }
    runDone = true;
}

QList<IdAudioFileGroup *> IdMainHandler::createAlbumGroups(const QList<IdAudioFile *> &files,
                                                           const QList<IdAudioFile *> &filesToTag,
                                                           const QList<IdGroup *> &groups, QObject *parent)
{
    IdAudioFileGroup::Factory factory(files, filesToTag);
    factory.createGroupsBasedOnTnrSequences(groups, parent);
    factory.createGroupsBasedOnAlbumAndArtistNames(parent);
    return factory.groups();
}
