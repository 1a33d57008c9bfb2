#pragma once

#include "guiutil/CommonDialogPage.h"

// The start-up wizard's welcome: the application's icon and name, and why to go on.
class StartupWizardStartPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit StartupWizardStartPage(QWidget *parent);
};
