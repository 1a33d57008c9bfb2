#pragma once

#include "guiutil/CommonDialogPage.h"

class QLabel;

// The start-up wizard's last page: how audio files get into the program.
class StartupWizardQuickStartPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit StartupWizardQuickStartPage(QWidget *parent);

    QLabel *textLabel() const { return _textLabel; }

private:
    QLabel *_textLabel;
};
