#pragma once

#include "app/model/Operation.h"

#include <QList>
#include <QVariant>

class AudioFile;
class ModelInsertOperation;
class ModelRemoveOperation;
class QByteArray;
class QString;

// An undoable change of files and folders on disk: an ordered list of simple file actions, applied
// in order, undone from the last to the first and redone by applying them again. Each action checks
// its conditions on disk when it runs and logs what it did; a failing action is logged, voided
// (skipped from then on) and does not stop the others, and nothing done is rolled back. Undo and
// redo ask the user first, since the disk may have changed meanwhile. GUI thread only.
class FileSystemOperation : public Operation
{
    Q_OBJECT

public:
    enum ActionType {
        VoidAction = 0,        // a failed action; skipped
        CreateFile = 1,        // first: path, second: the bytes to write
        NoAction = 2,          // skipped
        DeleteFile = 3,        // first: path, second: the bytes saved at apply when file data is kept
        CopyFile = 4,          // first: source path, second: destination path
        MoveFile = 5,          // first: source path, second: destination path
        CreateFolder = 6,      // first: folder path
        DeleteEmptyFolder = 7, // first: folder path
    };

    struct Action
    {
        qint32 type;
        QVariant first;
        QVariant second;
        // For a move: whether the file is at its destination now, by what happened on disk. A
        // voided action keeps it.
        bool done = false;
    };

    explicit FileSystemOperation(QObject *parent = nullptr);
    ~FileSystemOperation() override;

    // When true, a created file keeps its bytes for a redo and a deleted file's bytes are saved
    // for an undo. False by default: a redo then creates an empty file, and a delete cannot be
    // undone.
    bool keepFileData() const { return _keepFileData; }
    void setKeepFileData(bool keep) { _keepFileData = keep; }

    // The builders append an action and test nothing; destinations are complete target paths.
    void createFile(const QString &path, const QByteArray &data);
    void deleteFile(const QString &path);
    void copyFile(const QString &source, const QString &destination);
    void moveFile(const QString &source, const QString &destination);
    // A move whose file the table shows: atSource on the source path, atTarget on the destination.
    // After every apply and undo, failed ones included, the removal and the insertion around this
    // operation (see setModelOperations) list the one on the path where the file is on disk.
    void moveFile(const QString &source, const QString &destination, AudioFile *atSource, AudioFile *atTarget);
    // The removal that runs before this operation and the insertion that runs after it.
    void setModelOperations(ModelRemoveOperation *removal, ModelInsertOperation *insertion);
    void createFolder(const QString &path);
    void deleteEmptyFolder(const QString &path);

    // The actions in order, as they stand now (failed ones voided).
    int actionCount() const { return _actions.size(); }
    const Action &action(int index) const { return *_actions.at(index); }

    void apply_E() override;
    void undo_E() override;
    bool canUndo() const override;
    bool canRedo() const override;
    QSet<const AudioFile *> referencedAudioFiles() const override;

private:
    struct FollowedMove
    {
        const Action *action;
        AudioFile *atSource;
        AudioFile *atTarget;
    };

    void appendAction(ActionType type, const QVariant &first, const QVariant &second);
    void applyAction_E(Action &action);
    void undoAction_E(Action &action);
    // Lets the model operations list the object of each followed move that is on its file's path.
    void followMoves();
    // The Yes/No question of undo and redo; true for Yes.
    bool confirm(unsigned int textId, unsigned int unnamedId) const;

    bool _keepFileData = false;
    QList<Action *> _actions;
    QList<FollowedMove> _followedMoves;
    ModelRemoveOperation *_removal = nullptr;
    ModelInsertOperation *_insertion = nullptr;
};
