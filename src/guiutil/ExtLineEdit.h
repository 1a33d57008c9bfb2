#pragma once

#include <QLineEdit>

// The program's common single-line text field: it can select its whole text when it gains focus
// (and keep that selection through the click that gave the focus), reports focus and mouse presses
// as signals, and tells where any text position lies.
class ExtLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ExtLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

    // The text cursor rectangle at a text position, in widget coordinates.
    QRect cursorRect(int position) const;

    bool selectAllOnFocus = false;

signals:
    void focusReceived();
    void focusLost();
    void mousePressed();

protected:
    using QLineEdit::cursorRect;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Focus came by a click while select-all-on-focus is on: that click must not undo the selection.
    bool _swallowNextPress = false;
};
