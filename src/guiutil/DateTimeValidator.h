#pragma once

#include <QValidator>

class PartialDateTime;

// Checks and normalises the masked text "yyyy-MM-dd hh:mm:ss" of the date and time editor, where
// "_" marks an empty place: year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15, second 17-18.
// A first digit too large for its field moves to the second place; the fields the cursor is not in
// are kept zero-padded or empty. Places beyond the end of a shorter text count as empty.
class DateTimeValidator : public QValidator
{
    Q_OBJECT

public:
    explicit DateTimeValidator(QObject *parent = nullptr) : QValidator(parent) {}

    // While off, every input is acceptable.
    void setMaskMode(bool on) { _maskMode = on; }
    bool maskMode() const { return _maskMode; }

    State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override { doFixup(text, -1); }
    // Rewrites every field the cursor is not in (-1: none); without a cursor, everything after the
    // first empty field is cleared.
    void doFixup(QString &text, int cursorPosition) const;

    // The value of the last validated text.
    PartialDateTime date() const;
    // The value a text in the editor's format stands for, after fix-up; a shorter text ends early.
    static PartialDateTime dateOf(QString text);
    // Rich text naming the field at the cursor position.
    QString contentTip(int cursorPosition) const;
    // The first empty place after the digits entered: the cursor goes no further.
    int maxCursorPos() const;

    // Each field's value, or -1 when it is empty, not a number or out of range.
    static int parseYear(const QString &text);
    static int parseMonth(const QString &text);
    static int parseDay(const QString &text, int maxDay);
    static int parseHour(const QString &text);
    static int parseMinute(const QString &text);
    static int parseSecond(const QString &text);

private:
    bool _maskMode = true;
    mutable QString _lastText;
};
