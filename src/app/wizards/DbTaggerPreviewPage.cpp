/*
 * Wraps the tagging preview widget in a page without margins and passes the operation through it:
 * setOperation hands it in, and operation hands it back after the changes selected in the widget
 * have been applied.
 */
#include "app/wizards/DbTaggerPreviewPage.h"

#include "app/widgets/TaggingPreviewWidget.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QVBoxLayout>

DbTaggerPreviewPage::DbTaggerPreviewPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0xcb965c14_msg).toString(true));
    _previewWidget = new TaggingPreviewWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_previewWidget);
}

void DbTaggerPreviewPage::setOperation(ModelUpdateOperation *operation)
{
    _previewWidget->setOperation(operation);
}

ModelUpdateOperation *DbTaggerPreviewPage::operation()
{
    _previewWidget->applySelectedChanges();
    return _previewWidget->operation();
}
