#include "app/wizards/AddToLibraryWorkerThread.h"

#include "app/library/MusicLibraryProcessingData.h"
#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

AddToLibraryWorkerThread::AddToLibraryWorkerThread(MusicLibrary *library, const MusicLibraryProcessingData *plan,
                                                   const MusicLibrary::AddFileOptions &options, int selectedCount,
                                                   QObject *parent)
    : ProgressThread(parent), _library(library), _plan(plan), _options(options), _selectedCount(selectedCount)
{
}

void AddToLibraryWorkerThread::logSummary(int addedCount, int selectedCount, int relatedFilesFailed)
{
    if (addedCount == selectedCount && relatedFilesFailed > 0)
        Logger::warning(UiString::countedId(relatedFilesFailed, 0xbdc87127_msg, 0x0e4d18b0_msg), {relatedFilesFailed});
    else if (addedCount == selectedCount)
        Logger::info(UiString::countedId(selectedCount, 0xc82030c3_msg, 0x3f4154e4_msg), {selectedCount});
    else if (addedCount == 0)
        Logger::error(UiString::countedId(selectedCount, 0x15e3a141_msg, 0x5ea35058_msg), {selectedCount});
    else
        Logger::warning(UiString::countedId(addedCount, 0x20737def_msg, 0x344bf8e1_msg), {addedCount, selectedCount});
}

void AddToLibraryWorkerThread::run()
{
    CombinedProgressObject *progress = progressObject();
    if (!_library || !_plan) {
        progress->finish();
        return;
    }
    // A run whose audio files all arrived while a related file could not follow is no success.
    int relatedFilesFailed = 0;
    try {
        QList<const AudioFile *> leftInPlace;
        QList<const AudioFile *> handled =
            _library->addFiles(_plan, _options, progress, &leftInPlace, &_strandedAudioFiles, &relatedFilesFailed);
        for (const AudioFile *file : qAsConst(leftInPlace))
            handled.removeOne(file);
        _addedAudioFiles = handled;
    } catch (const Exception &) {
        // Logged where it was made; the run ends as failed.
        return;
    }
    if (progress->isCanceled())
        return;
    // The files the plan gave no destination stayed out of the run: each is told again with its
    // reason, right below the summary, so that the result names them, not only their count.
    for (const MusicLibraryProcessingData::LeftOut &leftOut : _plan->leftOutAudioFiles())
        Logger::logHelper(LogEvent(leftOut.reason.id(), leftOut.reason.type(), leftOut.reason.arguments()));
    logSummary(_addedAudioFiles.size(), _selectedCount, relatedFilesFailed);
    progress->finish();
}
