#pragma once

#include "app/library/MusicLibrary.h"
#include "coreutil/ProgressThread.h"

#include <QHash>
#include <QList>

class AudioFile;
class MusicLibraryProcessingData;

// Carries out an add-to-library plan and logs one summary line. Everything it reads is handed in
// on the GUI thread; the caller keeps library and plan unchanged while it runs.
class AddToLibraryWorkerThread : public ProgressThread
{
    Q_OBJECT

public:
    // selectedCount: the number of audio files the user was asked about.
    AddToLibraryWorkerThread(MusicLibrary *library, const MusicLibraryProcessingData *plan,
                             const MusicLibrary::AddFileOptions &options, int selectedCount,
                             QObject *parent = nullptr);

    // The files now in the library, in the duplicate folder or removed as duplicates; files the
    // duplicate rules left where they were are not among them. Read only after the thread ended.
    const QList<const AudioFile *> &addedAudioFiles() const { return _addedAudioFiles; }
    // Moved files that failed and could not go back, with the paths where they are now. Read only
    // after the thread ended.
    const QHash<const AudioFile *, QString> &strandedAudioFiles() const { return _strandedAudioFiles; }

    // Logs the summary of a run that added the files out of the selected ones, in which the
    // related files given could not follow: then it is no success, even when every audio file
    // arrived.
    static void logSummary(int addedCount, int selectedCount, int relatedFilesFailed);

protected:
    void run() override;

private:
    MusicLibrary *_library;
    const MusicLibraryProcessingData *_plan;
    const MusicLibrary::AddFileOptions _options;
    const int _selectedCount;
    QList<const AudioFile *> _addedAudioFiles;
    QHash<const AudioFile *, QString> _strandedAudioFiles;
};
