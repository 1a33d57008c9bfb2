#pragma once

#include <QList>
#include <QStringList>

class AudioFile;

// The one road by which audio files enter the program and by which their tags are written back.
// Each call reads, searches or writes on worker threads under a modal progress dialog, then hands
// the result to the main window: loaded files as one undoable insertion, saved files to the
// record of unsaved cells. Problems are collected per call and shown at the end. GUI thread only;
// a call returns when its work, dialogs and messages are done.
class AudioFileHandler
{
public:
    AudioFileHandler() = delete;

    // folder names the folder the paths came from, for the texts only (may be empty).
    static void addAudioFiles(const QStringList &paths, const QString &folder);
    static void addAudioFilesInFolders(const QStringList &folders, bool recursive);
    // Dropped paths, files and folders mixed.
    static void addAudioFilesFromPaths(const QStringList &paths, bool recursive);
    // True when there was nothing to save, or every file was saved and no error was logged.
    static bool saveAudioFiles(const QList<const AudioFile *> &files, bool showSuccess);
    // Whether one of the calls above is running (the GUI thread waits in its progress dialog).
    static bool isBusy();

private:
    // Searches the folders under a progress dialog; false when the user canceled.
    static bool searchFolders(const QStringList &folders, bool recursive, QObject *owner, QStringList *found);
    static void showAutoTaggerHint();
};
