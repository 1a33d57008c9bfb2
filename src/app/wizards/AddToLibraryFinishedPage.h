#pragma once

#include "guiutil/CommonDialogPage.h"

class AddToLibraryWizard;
class LogMessageWidget;

// The last page of the add-to-library wizard: the newest message of the run (normally its
// summary) with the run's other messages one click away.
class AddToLibraryFinishedPage : public CommonDialogPage
{
    Q_OBJECT

public:
    AddToLibraryFinishedPage(AddToLibraryWizard *wizard, QWidget *parent = nullptr);

    void updatePage(UpdateReason reason) override;

    LogMessageWidget *logWidget() const { return _logWidget; }

private:
    AddToLibraryWizard *_wizard;
    LogMessageWidget *_logWidget;
};
