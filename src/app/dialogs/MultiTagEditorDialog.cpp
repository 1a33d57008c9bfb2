/*
 * Builds a tree of pages, one per tag item category, and turns the edits of all of them into a
 * single model operation on OK. The constructor keeps each page's editor in a list, which accept()
 * walks to ask for pending changes and then to collect them. The operation goes to the queue only
 * after the last editor has added its part.
 */
#include "app/dialogs/MultiTagEditorDialog.h"

#include "app/dialogs/MultiTagEditorDialogPage.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/widgets/MultiTagEditorWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemCategory.h"

namespace {

// The constructor casts each index from 0 to 17 to the category enum, so a category with a value
// of 18 or above gets no page until this count grows.
constexpr int multiTagEditorDialogCategoryCount = 18;

} // namespace

MultiTagEditorDialog::MultiTagEditorDialog(const AudioFileSelection &selection, OperationQueue *operationQueue,
                                           QWidget *parent, Qt::WindowFlags flags)
    : TreeViewDialog(parent, flags), _selection(selection), _operationQueue(operationQueue)
{
    setWindowIcon(IconProvider::icon("editTag"));
    setWindowTitle(UiString(0xc2fb79f6_msg).toString(true));
    QList<CommonDialogPage *> pages;
    for (int i = 0; i < multiTagEditorDialogCategoryCount; ++i) {
        const auto category = static_cast<TagItemCategory>(i);
        auto *page = new MultiTagEditorDialogPage(_selection, category);
        page->setTitle(UiString::capitalized(toUiString(category)));
        page->setIcon(IconProvider::icon("tag"));
        pages.append(page);
        _tagEditorWidgets.append(page->tagEditorWidget());
    }
    setTopLevelPages(pages);
}

MultiTagEditorDialog::~MultiTagEditorDialog() = default;

QSize MultiTagEditorDialog::sizeHint() const
{
    return sizeHintByScreenPortion(50, QSize(1200, 800), QSize(1920, 1080));
}

void MultiTagEditorDialog::accept()
{
    QDialog::accept();
    // The queue takes the operation over; one it refuses goes with the temporary owner.
    QObject owner;
    ModelUpdateOperation *operation = nullptr;
    for (MultiTagEditorWidget *widget : qAsConst(_tagEditorWidgets)) {
        // A page never shown holds no category and adds nothing.
        const QList<TagItemCategory> categories = widget->tagEditorWidgets().keys();
        // The call stands before the ||, so every category is asked, even after one has answered
        // yes.
        bool pending = false;
        for (TagItemCategory category : categories)
            pending = widget->hasPendingChanges(category) || pending;
        if (!pending)
            continue;
        // Made at the first editor with pending changes, so that OK without edits leaves the queue
        // untouched; later editors add to the same operation.
        if (!operation)
            operation = new ModelUpdateOperation(_selection, &owner);
        // Once one category has changes, all categories of that editor are passed on, including
        // those without any.
        for (TagItemCategory category : categories)
            widget->accept(category, operation);
    }
    // Without a queue, an operation made above is still a child of the local owner and is deleted
    // with it on return.
    if (!operation || !_operationQueue)
        return;
    operation->setSelectModifiedSelection(true);
    operation->setUseDefaultDescription(true);
    _operationQueue->apply(operation);
}
