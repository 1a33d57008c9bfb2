/*
 * Stacks a wrapping text and a check box in the common dialog frame and answers with the box's
 * state inverted; nothing is saved here, so the caller has to ask for the answer.
 */
#include "guiutil/DidYouKnowDialog.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DidYouKnowDialog::DidYouKnowDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _textLabel(new QLabel()), _checkBox(new QCheckBox())
{
    setWindowIcon(IconProvider::icon("info"));
    setWindowTitle(UiString(0x734d6b96_msg).toString(true));
    setHasFixedSize(true);
    cancelButton()->hide();
    _textLabel->setWordWrap(true);
    _checkBox->setText(UiString(0xa4b5b6d2_msg).toString(true));
    auto *layout = new QVBoxLayout();
    layout->addWidget(_textLabel);
    layout->addSpacing(30);
    layout->addWidget(_checkBox);
    setDialogLayout(layout);
}

void DidYouKnowDialog::setText(const QString &text)
{
    _textLabel->setText(text);
}

bool DidYouKnowDialog::showThisAgain() const
{
    // A ticked box means no more showing, so a dialog the user left untouched answers true.
    return !_checkBox->isChecked();
}
