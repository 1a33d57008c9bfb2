#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class AudioFile;

// One undoable change of the loaded audio files: tag edits, additions and removals of files, file
// and folder actions. Every change goes to the operation queue, which applies it, undoes and
// redoes it, and owns it from then on. Applied, undone, redone and deleted on the GUI thread.
class Operation : public QObject
{
    Q_OBJECT

public:
    explicit Operation(QObject *parent = nullptr);
    ~Operation() override;

    // The text under which the operation is shown ("undo %1", prompts). Null until its creator
    // sets it; a tag edit builds a default one at its first apply when it is still empty.
    QString description() const { return _description; }
    void setDescription(const QString &description) { _description = description; }
    // With true the description becomes null, so that an operation that builds a default
    // description does so at its next apply; false changes nothing.
    void setUseDefaultDescription(bool useDefault);
    // The text under which the user knows the step this operation belongs to (the undo and redo
    // commands show it): its own description, else that of the nearest operation around it, as a
    // compound names the parts that have none of their own.
    QString stepDescription() const;

    // Performs the change for the first time.
    virtual void apply_E() = 0;
    // Reverts the change.
    virtual void undo_E() = 0;
    // Performs the change again after an undo; by default apply_E.
    virtual void redo_E();
    // Whether undo_E, respectively redo_E, can run now; an operation may ask the user here.
    virtual bool canUndo() const;
    virtual bool canRedo() const;
    // The loaded audio files that must stay alive while the operation exists.
    virtual QSet<const AudioFile *> referencedAudioFiles() const;

private:
    QString _description;
};
