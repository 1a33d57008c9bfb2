#pragma once

#include "app/model/AudioFileSelection.h"
#include "guiutil/TreeViewDialog.h"

#include <QList>

class MultiTagEditorWidget;
class OperationQueue;

// "Edit all tags": every tag field of the selected files, one page per tag item category in a
// tree. OK gathers the changes of all pages into one undoable update that selects the changed
// cells; without changes it adds nothing. GUI thread only.
class MultiTagEditorDialog : public TreeViewDialog
{
    Q_OBJECT

public:
    MultiTagEditorDialog(const AudioFileSelection &selection, OperationQueue *operationQueue,
                         QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MultiTagEditorDialog() override;

    // Half of the primary screen, at least 1200 by 800, at most 1920 by 1080.
    QSize sizeHint() const override;
    // The editor of each page, in category order; a page not yet shown holds no category.
    const QList<MultiTagEditorWidget *> &tagEditorWidgets() const { return _tagEditorWidgets; }

public slots:
    // Closes, then applies the pending changes of every page as one operation.
    void accept() override;

private:
    AudioFileSelection _selection;
    OperationQueue *_operationQueue;
    QList<MultiTagEditorWidget *> _tagEditorWidgets;
};
