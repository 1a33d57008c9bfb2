/*
 * Fills the page with a single log message widget; each update hides its table again before
 * refreshing the message, so a table opened earlier does not stay open.
 */
#include "guiutil/CommonDialogErrorPage.h"

#include "guiutil/LogMessageWidget.h"

#include <QVBoxLayout>

CommonDialogErrorPage::CommonDialogErrorPage(const BufferedLogger *logger, QWidget *parent)
    : CommonDialogPage(parent), _logMessageWidget(new LogMessageWidget(logger, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(_logMessageWidget);
}

void CommonDialogErrorPage::updatePage(UpdateReason /*reason*/)
{
    _logMessageWidget->setShowTable(false);
    _logMessageWidget->updateMessage();
}
