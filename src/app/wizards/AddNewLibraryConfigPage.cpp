/*
 * Asks one question with two radio buttons and reports the answer through useDefaultSettings(),
 * which the wizard consults when it changes pages and when it is accepted.
 */
#include "app/wizards/AddNewLibraryConfigPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

// The buttons are created without a parent; adding them to the page's layout makes the page their
// owner and, as siblings, makes them exclusive.
AddNewLibraryConfigPage::AddNewLibraryConfigPage(QWidget *parent)
    : CommonDialogPage(parent),
      _defaultSettingsButton(new QRadioButton(UiString(0x44571d7b_msg).toString(true))),
      _configureButton(new QRadioButton(UiString(0xbe2d85c6_msg).toString(true)))
{
    setTitle(UiString(0xa7d39532_msg).toString(true));
    auto *layout = new QGridLayout(this);
    auto *question = new QLabel(UiString(0xd307270a_msg).toString(true));
    question->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(question, 1, 1);
    layout->setRowMinimumHeight(1, 50);
    _defaultSettingsButton->setChecked(true);
    _defaultSettingsButton->setIcon(IconProvider::icon("check"));
    _configureButton->setIcon(IconProvider::icon("settings"));
    for (QRadioButton *button : {_defaultSettingsButton, _configureButton})
        button->setIconSize(IconProvider::defaultIconSize());
    layout->addWidget(_defaultSettingsButton, 2, 1);
    layout->addWidget(_configureButton, 3, 1);
    // The empty outer rows and columns take up the spare space and so keep the question and
    // buttons centred.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

bool AddNewLibraryConfigPage::useDefaultSettings() const
{
    return _defaultSettingsButton->isChecked();
}
