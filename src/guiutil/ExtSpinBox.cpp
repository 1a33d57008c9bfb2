#include "guiutil/ExtSpinBox.h"

#include <QWheelEvent>

ExtSpinBox::ExtSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // The wheel alone must never give the spin box focus.
    setFocusPolicy(Qt::StrongFocus);
}

void ExtSpinBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore(); // the parent (a scroll area) gets it
}

QValidator::State ExtSpinBox::validate(QString &text, int &position) const
{
    if (emptyMinimum && text.isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(text, position);
}

int ExtSpinBox::valueFromText(const QString &text) const
{
    if (emptyMinimum && text.isEmpty())
        return minimum();
    return QSpinBox::valueFromText(text);
}

QString ExtSpinBox::textFromValue(int value) const
{
    if (emptyMinimum && value == minimum())
        return QString();
    return QSpinBox::textFromValue(value);
}
