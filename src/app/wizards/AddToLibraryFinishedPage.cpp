#include "app/wizards/AddToLibraryFinishedPage.h"

#include "app/wizards/AddToLibraryWizard.h"
#include "coreutil/MessageId.h"
#include "coreutil/MessageType.h"
#include "coreutil/UiString.h"
#include "guiutil/LogMessageWidget.h"

#include <QLabel>
#include <QVBoxLayout>

AddToLibraryFinishedPage::AddToLibraryFinishedPage(AddToLibraryWizard *wizard, QWidget *parent)
    : CommonDialogPage(parent), _wizard(wizard), _logWidget(new LogMessageWidget(wizard->logger(), this))
{
    setTitle(UiString(0x1f9ca0ca_msg).toString(true));
    // The page and its widget take the wizard's height, the message at the top: a page laid out
    // by its size hint gets the height of one line and cuts a summary that wraps.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_logWidget);
    _logWidget->iconLabel()->setAlignment(Qt::AlignTop);
    _logWidget->messageLabel()->setAlignment(Qt::AlignTop | Qt::AlignLeft);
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
