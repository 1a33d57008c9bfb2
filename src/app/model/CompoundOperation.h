#pragma once

#include "app/model/Operation.h"

#include <QList>

// Several operations as one undo step, such as the model removal, file-system action and model
// insertion of a move. A failing part does not stop the others: every part runs, and the compound
// then fails as a whole after the parts' own messages.
class CompoundOperation : public Operation
{
    Q_OBJECT

public:
    explicit CompoundOperation(QObject *parent = nullptr);

    // Takes the operation as child and appends it.
    void addOperation(Operation *operation);
    QList<Operation *> operations() const { return _operations; }

    // Each part in order; undo from the last to the first.
    void apply_E() override;
    void undo_E() override;
    void redo_E() override;
    // True when every part agrees, asked in order up to the first refusal; true without parts.
    bool canUndo() const override;
    bool canRedo() const override;
    QSet<const AudioFile *> referencedAudioFiles() const override;

private:
    QList<Operation *> _operations;
};
