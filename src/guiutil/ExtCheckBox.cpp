/*
 * Leaves the sizing of a wrapped label to WordWrappedButtonBase, passing itself along; on a resize
 * that runs before QCheckBox's own handling.
 */
#include "guiutil/ExtCheckBox.h"

ExtCheckBox::ExtCheckBox(QWidget *parent) : QCheckBox(parent) {}

ExtCheckBox::ExtCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

QSize ExtCheckBox::minimumSizeHint() const
{
    return handleMinimumSizeHint(this);
}

void ExtCheckBox::resizeEvent(QResizeEvent *event)
{
    handleResizeEvent(this, event);
    QCheckBox::resizeEvent(event);
}
