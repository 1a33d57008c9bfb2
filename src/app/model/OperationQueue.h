#pragma once

#include <QObject>
#include <QSet>
#include <QVector>

class AudioFile;
class BufferedLogger;
class Operation;

// The undo history of the application: every change of the loaded files is applied through it,
// and the edit menu's undo and redo call it. It runs each step under a local logger and shows the
// warnings and errors of the step in a log dialog over its parent widget; its slots never throw.
// It owns every operation it takes and deletes those it drops: the oldest beyond the undo limit,
// the undone ones at a new apply, all at clear. GUI thread only.
class OperationQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultUndoLimit = 10;

    // The parent, when it is a widget, is the parent of the log dialogs.
    explicit OperationQueue(QObject *parent = nullptr);
    ~OperationQueue() override;

    // The largest number of operations kept on the undo stack; the next apply enforces a lower one.
    int undoLimit() const { return _undoLimit; }
    void setUndoLimit(int limit);

    // The operations that undo takes next and redo takes next, or null.
    Operation *nextUndoOperation() const;
    Operation *nextRedoOperation() const;
    // Both stacks, oldest first; the last element is the one taken next.
    const QVector<Operation *> &undoStack() const { return _undoStack; }
    const QVector<Operation *> &redoStack() const { return _redoStack; }
    // The files that the operations on both stacks still need.
    QSet<const AudioFile *> referencedAudioFiles() const;

    // Whether apply shows the problems of the step itself, or leaves them to its caller, which
    // shows them in its own summary (one message box, not two in a row).
    enum class Problems { Show, LeaveToCaller };

public slots:
    // Takes the operation (an operation already queued is ignored), applies it and pushes it on
    // the undo stack, also when it failed; drops the undone operations.
    void apply(Operation *operation, Problems problems = Problems::Show);
    void undo();
    void redo();
    // Deletes the whole history.
    void clear();

signals:
    // After every step, following the specific signal; with null after clear.
    void changed(Operation *operation);
    void operationApplied(Operation *operation);
    void operationUndone(Operation *operation);
    void operationRedone(Operation *operation);

private:
    // Shows the newest warning or error that the logger collected, with the others as details.
    void showProblems(const BufferedLogger *logger);

    int _undoLimit = defaultUndoLimit;
    QVector<Operation *> _undoStack;
    QVector<Operation *> _redoStack;
};
