#include "app/wizards/AddToLibraryFinishedPage.h"

#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/UiString.h"
#include "guiutil/LogMessageWidget.h"

#include <QVBoxLayout>

AddToLibraryFinishedPage::AddToLibraryFinishedPage(AddToLibraryWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard), _logWidget(new LogMessageWidget(wizard->logger(), this))
{
    setTitle(UiString(0x1f9ca0ca_msg).toString(true));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(_logWidget);
    // The summary of a run that went well is an information.
    _logWidget->setShowMessageType(MessageType::Info, true);
    _logWidget->updateMessage();
}

void AddToLibraryFinishedPage::updatePage(UpdateReason /*reason*/)
{
    _logWidget->setShowTable(false);
    _logWidget->refreshLabels();
    _logWidget->updateMessage();
}
