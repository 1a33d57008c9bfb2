#include "app/dialogs/SingleTagEditorDialog.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/TagEditorWidget.h"
#include "app/widgets/UniformTagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

SingleTagEditorDialog::SingleTagEditorDialog(TagItemType itemType, TagEditorType editorType,
                                             const AudioFileSelection &selection, OperationQueue *operationQueue,
                                             QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _operationQueue(operationQueue)
{
    TagEditorWidget *editor = TagEditorWidget::create(itemType, editorType, this);
    if (!editor)
        return;
    editor->setSelection(selection, -1, -1);
    initialize(editor);
}

SingleTagEditorDialog::~SingleTagEditorDialog() = default;

void SingleTagEditorDialog::initialize(TagEditorWidget *editor)
{
    _tagEditorWidget = editor;
    editor->setParent(this);
    const TagItemType type = editor->tagItemType();
    setWindowIcon(IconProvider::icon(type == TagItemType::Artwork ? "image" : "edit"));
    setWindowTitle(UiString(0x0f0ac303_msg).arg(toUiString(type)).toString(true));
    setHasFixedSize(true);
    setDialogWidget(editor);
    // The editors with a tool bar and a large field of their own fill the dialog to its edges.
    setHasMargins(type != TagItemType::Artwork && type != TagItemType::Lyrics
                  && type != TagItemType::SynchronizedLyrics);
    // Opened over differing values, the first line takes one value for all files at once.
    auto *uniform = qobject_cast<UniformTagEditorWidget *>(editor);
    if (uniform && editor->tagItemCount() > 0 && !uniform->isUniform(0)) {
        uniform->flipIsUniform(0);
        _firstLineOpened = true;
    }
    editor->setFocus(Qt::OtherFocusReason);
}

void SingleTagEditorDialog::accept()
{
    QDialog::accept();
    if (!_tagEditorWidget || !_operationQueue)
        return;
    // The line this dialog opened counts as overwritten even while it is empty: left empty, it
    // goes back to the files' differing values instead of deleting them all.
    auto *uniform = qobject_cast<UniformTagEditorWidget *>(_tagEditorWidget);
    const QList<const AudioFile *> files = _tagEditorWidget->selection().audioFiles();
    if (_firstLineOpened && uniform && uniform->isUniform(0) && !files.isEmpty()) {
        uniform->prepareUpdateData();
        if (uniform->isEmptyData(files.first(), 0))
            uniform->flipIsUniform(0);
    }
    if (!_tagEditorWidget->hasPendingChanges())
        return;
    // The queue takes the operation over; one it refuses goes with the temporary owner.
    QObject owner;
    auto *operation = new ModelUpdateOperation(AudioFileSelection(_tagEditorWidget->selection()), &owner);
    _tagEditorWidget->accept(operation);
    operation->setUseDefaultDescription(true);
    _operationQueue->apply(operation);
}
