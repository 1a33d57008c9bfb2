/*
 * Turns the checked option into the character position at which text is inserted: the beginning,
 * the end, or a number of characters from either. The result is read from the widgets on each call
 * and stays within the text.
 */
#include "app/dialogs/WhereToInsertGroupBox.h"

#include "app/dialogs/TextProcessingDialog.h"
#include "coreutil/MessageId.h"
#include "coreutil/StringUtil.h"
#include "coreutil/UiString.h"
#include "guiutil/ExtSpinBox.h"

#include <QRadioButton>
#include <QVBoxLayout>

WhereToInsertGroupBox::WhereToInsertGroupBox(QWidget *parent)
    : QGroupBox(UiString(0x6883da92_msg).toString(true), parent)
{
    auto *layout = new QVBoxLayout(this);
    QList<ExtSpinBox *> boxes;
    _beginningButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0x80cd7a87_msg).toString(true), boxes);
    _fromBeginningButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0xcd7a980b_msg).toString(false), boxes);
    // Must be read before the next row reuses the list; updateGui relies on this text having a
    // place mark.
    _fromBeginningBox = boxes.value(0);
    _fromEndButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0x1113c068_msg).toString(false), boxes);
    _fromEndBox = boxes.value(0);
    _endButton = TextProcessingDialog::addRadioButtonOption(layout, UiString(0x02a02313_msg).toString(true), boxes);
    _beginningButton->setChecked(true);
    for (QRadioButton *button : {_beginningButton, _fromBeginningButton, _fromEndButton, _endButton})
        connect(button, &QRadioButton::clicked, this, &WhereToInsertGroupBox::updateGui);
    updateGui();
}

int WhereToInsertGroupBox::insertIndex(const QString &text) const
{
    // The length counts characters, not UTF-16 units, so the result must not be used directly as a
    // QString index when the text has surrogate pairs.
    const int n = StringUtil::unicodeSize(text);
    if (_beginningButton->isChecked())
        return 0;
    // With 5 characters, 2 from the beginning gives 2 and 7 gives 5, the end.
    if (_fromBeginningButton->isChecked())
        return qMin(_fromBeginningBox->value(), n);
    // With 5 characters, 2 from the end gives 3 and 7 gives 0, the beginning.
    if (_fromEndButton->isChecked())
        return qMax(n - _fromEndBox->value(), 0);
    if (_endButton->isChecked())
        return n;
    return 0;
}

void WhereToInsertGroupBox::updateGui()
{
    // The number fields belong to two of the four options, so both are disabled for the plain
    // beginning and end.
    _fromBeginningBox->setEnabled(_fromBeginningButton->isChecked());
    _fromEndBox->setEnabled(_fromEndButton->isChecked());
}
