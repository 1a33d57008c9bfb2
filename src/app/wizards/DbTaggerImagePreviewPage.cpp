/*
 * Shows the artwork preview widget as a wizard page and routes the operation through it, so that
 * reading the operation back first applies what the user selected.
 */
#include "app/wizards/DbTaggerImagePreviewPage.h"

#include "app/widgets/ArtworkTaggingPreviewWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QVBoxLayout>

DbTaggerImagePreviewPage::DbTaggerImagePreviewPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x62064561_msg).toString(true));
    _previewWidget = new ArtworkTaggingPreviewWidget(this);
    auto *layout = new QVBoxLayout(this);
    // The widget fills the whole page, without a margin of its own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_previewWidget);
}

void DbTaggerImagePreviewPage::setOperation(ModelUpdateOperation *operation)
{
    _previewWidget->setOperation(operation);
}

ModelUpdateOperation *DbTaggerImagePreviewPage::operation()
{
    _previewWidget->applySelectedChanges();
    return _previewWidget->operation();
}
