#pragma once

#include "guiutil/ExtLineEdit.h"

class DateTimeValidator;
class PartialDateTime;

// The line field for a date and time of which only the leading parts may be known. While it has
// focus it shows the mask "yyyy-MM-dd hh:mm:ss" with "_" for empty places, checks every keystroke,
// stops the cursor at the first empty place and explains the field under the cursor in a content
// tip; without focus it shows the value cut before its first missing part. Users set the text in
// _maskFormat (PartialDateTime::toString) and read the value with dateTime(). Focus by keyboard and
// Ctrl+A select the whole text, so that typed digits fill the fields from the start; a key the date
// cannot take is refused with a word in the tip.
class DateTimeEditor : public ExtLineEdit
{
    Q_OBJECT

public:
    explicit DateTimeEditor(QWidget *parent = nullptr);

    void showMask(bool on);
    PartialDateTime dateTime() const;

    // Escape, Return and Enter close the field's tip.
    bool hideTipOnSpecialKey = true;

    static const QString _maskFormat;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onCursorPositionChanged(int oldPos, int newPos);
    void onFocusReceived();
    void onFocusLost();

private:
    DateTimeValidator *_validator;
};
