#pragma once

#include "guiutil/CommonDialogPage.h"

class QRadioButton;

// Whether a new music library keeps the default settings or is configured page by page now.
class AddNewLibraryConfigPage : public CommonDialogPage
{
    Q_OBJECT

public:
    explicit AddNewLibraryConfigPage(QWidget *parent);

    bool useDefaultSettings() const;

    QRadioButton *defaultSettingsButton() const { return _defaultSettingsButton; }
    QRadioButton *configureButton() const { return _configureButton; }

private:
    QRadioButton *_defaultSettingsButton;
    QRadioButton *_configureButton;
};
