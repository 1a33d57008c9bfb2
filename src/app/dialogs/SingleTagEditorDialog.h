#pragma once

#include "app/widgets/TagEditorType.h"
#include "guiutil/CommonDialog.h"
#include "tagutil/TagItemType.h"

class AudioFileSelection;
class OperationQueue;
class TagEditorWidget;

// Edits one tag item type of the selected files in the editor registered for the type (a line
// editor, the lyrics editor, the album cover editor, ...). OK turns the editor's changes into one
// undoable update on the queue; without changes it adds nothing. Opened by the audio file table
// for cells of one tag column that cannot be edited in place. GUI thread only.
class SingleTagEditorDialog : public CommonDialog
{
    Q_OBJECT

public:
    // The caller checks that the type has an editor (TagEditorWidget::findFactory); without one
    // the dialog stays empty and OK changes nothing.
    SingleTagEditorDialog(TagItemType itemType, TagEditorType editorType, const AudioFileSelection &selection,
                          OperationQueue *operationQueue, QWidget *parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~SingleTagEditorDialog() override;

    TagEditorWidget *tagEditorWidget() const { return _tagEditorWidget; }

public slots:
    // Closes, then applies the editor's pending changes as one operation with its default
    // description.
    void accept() override;

private:
    void initialize(TagEditorWidget *editor);

    OperationQueue *_operationQueue;
    TagEditorWidget *_tagEditorWidget = nullptr;
    // The dialog opened line 0 for one value over the files' differing values.
    bool _firstLineOpened = false;
};
