/*
 * Connects the cells of the audio file table with the tag editor widgets. createEditor picks an
 * editor through the factory of the cell's tag item type, setEditorData hands it the file and type
 * of that one cell, and setModelData lets it apply its changes through the operation queue instead
 * of writing to the item model.
 */
#include "app/widgets/AudioFileTableDelegate.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/IAudioFileModel.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/TagEditorWidget.h"

#include <QItemSelection>

namespace {

// A queued connection stores the signal's arguments until delivery, and Qt can do that only for
// types its meta-type system knows. The static makes the registration run once per process.
void audioFileTableDelegateRegisterTypes()
{
    static const int id = qRegisterMetaType<TagEditorWidget *>("TagEditorWidget*");
    Q_UNUSED(id)
}

QItemSelection audioFileTableDelegateCell(const QModelIndex &index)
{
    return QItemSelection(index, index);
}

} // namespace

AudioFileTableDelegate::AudioFileTableDelegate(OperationQueue *queue, IAudioFileModel *model, QObject *parent)
    : ExtItemDelegate(parent), _operationQueue(queue), _audioFileModel(model)
{
}

// Works on a copy of the option, since the view's own is const, and calls the QStyledItemDelegate
// version directly.
void AudioFileTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem active(option);
    active.state |= QStyle::State_Active;
    QStyledItemDelegate::paint(painter, active, index);
}

// Returns null when the cell is not editable in place, or when its type has no factory or one
// without table cell support. Each way out also tells the base class through setEditor which
// editor is current, null included.
QWidget *AudioFileTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    if (!_audioFileModel->isInPlaceEditable(index)) {
        setEditor(nullptr);
        return nullptr;
    }
    const auto type = static_cast<TagItemType>(_audioFileModel->dataType(index).type());
    const TagEditorWidget::AbstractFactory *factory = TagEditorWidget::findFactory(type);
    if (!factory || !factory->tableCellSupported) {
        setEditor(nullptr);
        return nullptr;
    }
    TagEditorWidget *editor = factory->create(type, TagEditorType::TableCell, parent);
    editor->setupEditor();
    audioFileTableDelegateRegisterTypes();
    // Queued: the commit and the close run after the editor's own signal handling has returned.
    connect(editor, &TagEditorWidget::editingFinished, this, qOverload<>(&ExtItemDelegate::acceptSendingEditor),
            Qt::QueuedConnection);
    connect(editor, &TagEditorWidget::editingCanceled, this, qOverload<>(&ExtItemDelegate::cancelSendingEditor),
            Qt::QueuedConnection);
    setEditor(editor);
    return editor;
}

void AudioFileTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *tagEditor = qobject_cast<TagEditorWidget *>(editor);
    if (!tagEditor)
        return;
    tagEditor->setSelection(_audioFileModel->audioFileSelection(audioFileTableDelegateCell(index)), -1, -1);
}

// The selection is built anew from the index, so the change goes to the cell the view names. The
// item model argument is not used.
void AudioFileTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    if (auto *tagEditor = qobject_cast<TagEditorWidget *>(editor))
        tagEditor->applyPendingChanges(_audioFileModel->audioFileSelection(audioFileTableDelegateCell(index)),
                                       _operationQueue);
}
