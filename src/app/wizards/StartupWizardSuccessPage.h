#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QString>

// The start-up wizard's confirmation that the settings are made.
class StartupWizardSuccessPage : public CommonDialogPage
{
    Q_OBJECT

public:
    inline static const QString checkImageFile = QStringLiteral(":/images/check.png");

    explicit StartupWizardSuccessPage(QWidget *parent);
};
