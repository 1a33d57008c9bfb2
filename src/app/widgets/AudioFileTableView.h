#pragma once

#include "app/model/ModelDataType.h"

#include <QMap>
#include <QTableView>

class AudioFileSelection;
class IAudioFileModel;
class OperationQueue;
class QAction;

// The main window's table of audio files: one row per file, one column per data type. Keeps the
// model's selection and its own in step both ways, mirrors the selected rows as a highlight,
// remembers column widths per data type for the run, edits a single cell in place (Tab walks the
// cells that can be edited so) and passes dropped local paths on. GUI thread only.
class AudioFileTableView : public QTableView
{
    Q_OBJECT

public:
    AudioFileTableView(OperationQueue *queue, IAudioFileModel *model, QWidget *parent = nullptr);
    ~AudioFileTableView() override;

    // The selected cells, simplified to non-overlapping ranges.
    QItemSelection itemSelection() const;
    void updateSelectionHighlighting();
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Applies the value of an open cell editor as its edit and closes it, so that a command that
    // acts on the files right away (save, closing the window) includes what was typed.
    void commitOpenEditor();
    // The width of a new column of the data type, in pixels for the font.
    static int defaultColumnWidth(const ModelDataType &type, const QFontMetrics &metrics);

    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

signals:
    // The user changed the selection, or the model was reset.
    void selectionChanged();
    // Local paths dropped on the table, emitted after the drop has returned.
    void dragAndDrop(const QStringList &paths);

protected:
    // The view's own selection slot stays beside the signal of the same name, which connects
    // name with qOverload<>().
    using QTableView::selectionChanged;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

protected slots:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private slots:
    void onSelectionChangedByUser();
    void onSelectionChangedByModel(const QItemSelection &selection);
    void onModelAboutToBeReset();
    void onModelReset();
    void onColumnContextMenu(const QPoint &pos);
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void onSelectColumn();
    void onSortColumnAscending();
    void onSortColumnDescending();

private:
    // The next or previous cell that can be edited in place, in reading order with wrap-around;
    // invalid when there is none besides the current one.
    QModelIndex nextEditableCell(bool forward) const;
    // Cells that cannot be edited in place: one tag column with an editor opens the single tag
    // editor dialog, anything else the multi tag editor dialog, typing nothing. Whether one opened.
    bool editInDialog(const AudioFileSelection &cells, EditTrigger trigger);

    IAudioFileModel *_audioFileModel;
    OperationQueue *_operationQueue;
    QAction *_selectColumnAction;
    QAction *_sortAscendingAction;
    QAction *_sortDescendingAction;
    QMap<ModelDataType, int> _columnWidths;
    int _contextMenuColumn = -1;
    bool _closingEditor = false;
    bool _changingSelectionFromModel = false;
};
