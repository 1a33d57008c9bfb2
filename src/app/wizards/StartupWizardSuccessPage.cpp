/*
 * Shows a picture beside a wrapped text and applies nothing itself: StartupWizard::nextPage leads
 * here only after applySettings has stored and saved the choices.
 */
#include "app/wizards/StartupWizardSuccessPage.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

StartupWizardSuccessPage::StartupWizardSuccessPage(QWidget *parent) : CommonDialogPage(parent)
{
    setTitle(UiString(0x3e2a0ca4_msg).toString(true));
    auto *layout = new QGridLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(checkImageFile));
    layout->addWidget(picture, 1, 1, Qt::AlignVCenter);
    auto *text = new QLabel(UiString(0x008fbb65_msg).toString(true), this);
    text->setWordWrap(true);
    layout->addWidget(text, 1, 2, Qt::AlignVCenter);
    layout->setColumnStretch(2, 2);
    // Equal stretch above and below keeps the content in the middle of the height.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(3, 1);
}
