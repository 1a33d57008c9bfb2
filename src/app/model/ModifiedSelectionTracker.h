#pragma once

#include "app/model/AudioFileSelection.h"

#include <QHash>
#include <QList>
#include <QObject>

class AudioFile;
class AudioTag;
class IAudioFileModel;
class Operation;
class OperationQueue;

// Knows which cells hold values that differ from what the files hold on disk. It keeps a copy of a
// file's combined tag as it was loaded or last saved, taken just before the tag is first replaced
// (a file never changed is its own saved state, so a large collection costs no copies), and after
// every step of the queue compares the tags that the step touched with those copies. Because the
// comparison is against the saved copy and never against the operation's old tag, apply, undo and
// redo are handled alike, and an edit that brings a value back to its saved state clears its mark.
// GUI thread only.
class ModifiedSelectionTracker : public QObject
{
    Q_OBJECT

public:
    // Follows the model's file store (loaded and deleted files) and the queue's steps; its own
    // signal also reaches the model's modelChanged.
    ModifiedSelectionTracker(IAudioFileModel *model, OperationQueue *queue, QObject *parent = nullptr);

    // The cells (file, tag field) that differ from the saved state.
    AudioFileSelection modifiedSelection() const { return _modifiedSelection; }
    // The file's combined tag as loaded or last saved; null when the file had none.
    const AudioTag *savedTag(const AudioFile *audioFile) const;
    // After a save: the files' saved copies are renewed and their marks dropped; one signal.
    void onAudioFilesSaved(const QList<const AudioFile *> &audioFiles);
    // Takes the file's current combined tag as its saved state.
    void updateSavedTag(const AudioFile *audioFile);
    // Brings the marks of the cells that the operation (or, for a compound, its parts) touched up
    // to date. Operations other than tag edits change no marks.
    void processOperation(Operation *operation);

signals:
    void modifiedSelectionChanged();

private slots:
    void onAudioFileLoaded(AudioFile *audioFile);
    void onAudioTagsAboutToBeReplaced(const QList<const AudioFile *> &audioFiles);
    void onAudioFileAboutToBeDeleted(AudioFile *audioFile);
    void onOperationQueueChanged(Operation *operation);

private:
    AudioFileSelection _modifiedSelection;
    // The saved state of the files changed since they were loaded or saved; null for no tag.
    QHash<const AudioFile *, AudioTag *> _savedTags;
};
