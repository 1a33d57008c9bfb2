/*
 * Joins a radio button to the word-wrap helper: the helper supplies the minimum size and sees each
 * resize before Qt's own handling.
 */
#include "guiutil/ExtRadioButton.h"

ExtRadioButton::ExtRadioButton(QWidget *parent) : QRadioButton(parent) {}

ExtRadioButton::ExtRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

QSize ExtRadioButton::minimumSizeHint() const
{
    return handleMinimumSizeHint(this);
}

void ExtRadioButton::resizeEvent(QResizeEvent *event)
{
    handleResizeEvent(this, event);
    QRadioButton::resizeEvent(event);
}
