#pragma once

#include "coreutil/LogEvent.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class AudioFile;
class CombinedProgressObject;
class DuplicateGroup;
class LinearProgressObject;
class MusicLibrary;

// The plan of one add-to-library run: where each audio file goes, which related files travel
// with it, and which files are duplicates of each other or of files already in the library.
// Filled once in a worker thread, then only read. The planned audio files are not owned; the
// duplicate groups and the files found on disk are children of the plan.
class MusicLibraryProcessingData : public QObject
{
public:
    explicit MusicLibraryProcessingData(const QList<const AudioFile *> &audioFiles, QObject *parent = nullptr);
    ~MusicLibraryProcessingData() override;

    const QList<const AudioFile *> &audioFiles() const { return _audioFiles; }
    // Planned absolute destination per file. Files without a usable destination have no entry.
    const QMap<const AudioFile *, QString> &newAudioFilePaths() const { return _newAudioFilePaths; }
    // A file that gets no destination, with why: the event that was logged for it, which names it.
    struct LeftOut
    {
        const AudioFile *file = nullptr;
        LogEvent reason;
    };
    // The files that get no destination, in the order in which the plan met them.
    const QList<LeftOut> &leftOutAudioFiles() const { return _leftOutAudioFiles; }
    // Source path to destination path of the related (non-audio) files.
    const QMap<QString, QString> &relatedFilePaths() const { return _relatedFilePaths; }
    const QList<DuplicateGroup *> &duplicateGroups() const { return _duplicateGroups; }

    // Plans the run for the library. A cancel leaves a partial plan.
    void createProcessingData(const MusicLibrary *library, CombinedProgressObject *progress);
    // Finds the duplicate sets among the planned paths and against the files on disk.
    void detectDuplicates(const MusicLibrary *library, CombinedProgressObject *progress);

    // The planned paths without the files that lose in a duplicate set.
    QMap<const AudioFile *, QString> newAudioFilePathsWithoutDuplicates() const;
    bool isDuplicateAudioFile(const AudioFile *file) const;
    bool isDuplicateAudioFilePath(const QString &path) const;
    // The other files of the first duplicate set that holds the file.
    QList<const AudioFile *> duplicateFilesOf(const AudioFile *file) const;
    // Those of them that are already in the library: no file of the plan.
    QList<const AudioFile *> libraryDuplicatesOf(const AudioFile *file) const;

    // What tells two paths apart as files (AudioFileDealer::fileKey): the canonical path of an
    // existing file, so that links leading to it name the same file; the cleaned absolute path of
    // one that does not exist. Letter case counts only on a case-sensitive file system.
    static QString fileKey(const QString &path);

private:
    // Whether the first set of the group that holds the file keeps another file (1), keeps the
    // file or nothing (0), or no set of the group holds it (-1).
    static int duplicateState(const DuplicateGroup *group, const AudioFile *file);
    void planDestinations(const MusicLibrary *library, LinearProgressObject *progress);
    void planRelatedFiles(LinearProgressObject *progress);
    // Logs why the file gets no destination and keeps it with the file.
    void leaveOut(const AudioFile *file, MessageType type, unsigned int id, const QList<QVariant> &arguments);
    void clearDuplicateGroups();

    QList<const AudioFile *> _audioFiles;
    QMap<const AudioFile *, QString> _newAudioFilePaths;
    QList<LeftOut> _leftOutAudioFiles;
    QMap<QString, QString> _relatedFilePaths;
    QList<DuplicateGroup *> _duplicateGroups;
};
