/*
 * Turns the checked option and its number fields into a half-open range of character positions for
 * a given text. The constructor builds the rows and keeps their fields, and range does the
 * arithmetic for both public index methods. Results are cut to the length of the text, so short
 * texts give a shorter or empty range.
 */
#include "app/dialogs/WhatToRemoveGroupBox.h"

#include "app/dialogs/TextProcessingDialog.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"

#include <QRadioButton>
#include <QVBoxLayout>

WhatToRemoveGroupBox::WhatToRemoveGroupBox(QWidget *parent)
    : QGroupBox(UiString(0x2394bd49_msg).toString(true), parent)
{
    auto *layout = new QVBoxLayout(this);
    QList<ExtSpinBox *> boxes;
    _allButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0xfc75a9df_msg).toString(true), boxes);
    _firstButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0x9f5f1724_msg).toString(true), boxes);
    // The list is shared by all rows, so each row's fields are taken from it before the next row
    // is built.
    _firstBox = boxes.value(0);
    _lastButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0x26df2ec8_msg).toString(true), boxes);
    _lastBox = boxes.value(0);
    _fromBeginningButton =
        TextProcessingDialog::addRadioButtonOption(layout, UiString(0x34d5ba7b_msg).toString(true), boxes);
    _fromBeginningBox1 = boxes.value(0);
    _fromBeginningBox2 = boxes.value(1);
    _fromEndButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0xcfbf2412_msg).toString(true), boxes);
    _fromEndBox1 = boxes.value(0);
    _fromEndBox2 = boxes.value(1);
    _allButton->setChecked(true);
    for (QRadioButton *button : {_allButton, _firstButton, _lastButton, _fromBeginningButton, _fromEndButton})
        connect(button, &QRadioButton::clicked, this, &WhatToRemoveGroupBox::updateGui);
    // Uses every field without a null check, so the translated texts must keep their place marks:
    // one for the first and last rows, two for the from-to rows.
    updateGui();
}

QPair<int, int> WhatToRemoveGroupBox::range(const QString &text) const
{
    const int n = StringUtil::unicodeSize(text);
    if (_allButton->isChecked())
        return {0, n};
    if (_firstButton->isChecked())
        return {0, qMin(_firstBox->value(), n)};
    // With 10 characters and a value of 4 this is 6 to 10; with 3 characters the start stops at 0.
    if (_lastButton->isChecked())
        return {qMax(n - _lastBox->value(), 0), n};
    if (_fromBeginningButton->isChecked()) {
        const int a = _fromBeginningBox1->value();
        const int b = _fromBeginningBox2->value();
        // The two numbers may come in either order and count from 1. With 6 characters, 2 and 4
        // (or 4 and 2) give 1 to 4. With 3 characters, 5 and 7 give the empty range 3 to 3.
        return {qMin(qMin(a, b) - 1, n), qMin(qMax(a, b), n)};
    }
    if (_fromEndButton->isChecked()) {
        const int c = _fromEndBox1->value();
        const int d = _fromEndBox2->value();
        // The larger number lies further from the end and so sets the start. With 6 characters, 2
        // and 4 give 2 to 5, which leaves out the last character. With 3 characters, 5 and 7 give
        // 0 to 0.
        return {qMax(n - qMax(c, d), 0), qMax(n - qMin(c, d) + 1, 0)};
    }
    return {0, 0};
}

// Computed separately from the end index, so both calls need the same text and unchanged fields to
// form a pair.
int WhatToRemoveGroupBox::removeStartIndex(const QString &text) const
{
    return range(text).first;
}

int WhatToRemoveGroupBox::removeEndIndex(const QString &text) const
{
    return range(text).second;
}

void WhatToRemoveGroupBox::updateGui()
{
    _firstBox->setEnabled(_firstButton->isChecked());
    _lastBox->setEnabled(_lastButton->isChecked());
    _fromBeginningBox1->setEnabled(_fromBeginningButton->isChecked());
    _fromBeginningBox2->setEnabled(_fromBeginningButton->isChecked());
    _fromEndBox1->setEnabled(_fromEndButton->isChecked());
    _fromEndBox2->setEnabled(_fromEndButton->isChecked());
}
