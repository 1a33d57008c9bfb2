#include "guiutil/ExtLineEdit.h"

#include <QFocusEvent>
#include <QFontMetrics>

QRect ExtLineEdit::cursorRect(int position) const
{
    // The rectangle at the current cursor is Qt's own; other positions lie as far from it as the
    // shown text between the two is wide.
    const QRect current = QLineEdit::cursorRect();
    if (!current.isValid())
        return rect();
    const QString shown = displayText();
    const int target = qBound(0, position, shown.size());
    const int cursor = qBound(0, cursorPosition(), shown.size());
    const QFontMetrics metrics(font());
    const int offset = metrics.horizontalAdvance(shown.left(target)) - metrics.horizontalAdvance(shown.left(cursor));
    return current.translated(layoutDirection() == Qt::RightToLeft ? -offset : offset, 0);
}

void ExtLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (selectAllOnFocus && _swallowNextPress)
        _swallowNextPress = false;
    else
        QLineEdit::mousePressEvent(event);
    emit mousePressed();
}

void ExtLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (selectAllOnFocus) {
        selectAll();
        if (event->reason() == Qt::MouseFocusReason)
            _swallowNextPress = true;
    }
    emit focusReceived();
}

void ExtLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}
