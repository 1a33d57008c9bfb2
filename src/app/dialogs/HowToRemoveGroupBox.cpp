/*
 * Stacks two mutually exclusive radio buttons in a titled box and reports which one is checked.
 */
#include "app/dialogs/HowToRemoveGroupBox.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

#include <QRadioButton>
#include <QVBoxLayout>

HowToRemoveGroupBox::HowToRemoveGroupBox(QWidget *parent)
    : QGroupBox(UiString(0xaada8292_msg).toString(true), parent),
      _removeButton(new QRadioButton(UiString(0xd2667d4a_msg).toString(true), this)),
      _keepButton(new QRadioButton(UiString(0x180c5be6_msg).toString(true), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_removeButton);
    layout->addWidget(_keepButton);
    // Checking one button from the start means isRemoveSelected() answers for a real choice even
    // before any click.
    _removeButton->setChecked(true);
}

bool HowToRemoveGroupBox::isRemoveSelected() const
{
    return _removeButton->isChecked();
}
