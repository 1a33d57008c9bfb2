#pragma once

#include "guiutil/ExtItemDelegate.h"

class IAudioFileModel;
class OperationQueue;

// The delegate of the audio file table: draws selected cells in the active colours also when the
// window is in the background, makes the table-cell tag editor of a cell that can be edited in
// place, and turns a finished edit into one undoable update on the queue. GUI thread only.
class AudioFileTableDelegate : public ExtItemDelegate
{
    Q_OBJECT

public:
    AudioFileTableDelegate(OperationQueue *queue, IAudioFileModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A set-up TagEditorWidget of the cell's tag item type, or null.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Applies the editor's pending changes as one update of the cell; nothing when unchanged.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    OperationQueue *_operationQueue;
    IAudioFileModel *_audioFileModel;
};
