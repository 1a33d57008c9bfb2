#include "guiutil/DateTimeEditor.h"

#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "guiutil/ContentTip.h"
#include "guiutil/DateTimeValidator.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

const QString DateTimeEditor::_maskFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

DateTimeEditor::DateTimeEditor(QWidget *parent) : ExtLineEdit(parent), _validator(new DateTimeValidator(this))
{
    selectAllOnFocus = false;
    setValidator(_validator);
    connect(this, &QLineEdit::cursorPositionChanged, this, &DateTimeEditor::onCursorPositionChanged);
    connect(this, &ExtLineEdit::focusReceived, this, &DateTimeEditor::onFocusReceived);
    connect(this, &ExtLineEdit::focusLost, this, &DateTimeEditor::onFocusLost);
}

void DateTimeEditor::showMask(bool on)
{
    if (on) {
        _validator->setMaskMode(true);
        setInputMask(QStringLiteral("0000-00-00 00:00:00;_"));
    } else {
        _validator->setMaskMode(false);
        setInputMask(QString());
        setText(_validator->date().toString(_maskFormat));
    }
}

PartialDateTime DateTimeEditor::dateTime() const
{
    // A text set while unfocused has not been through the mask yet: it stands for itself.
    if (!_validator->maskMode())
        return DateTimeValidator::dateOf(text());
    return _validator->date();
}

void DateTimeEditor::onCursorPositionChanged(int oldPos, int newPos)
{
    Q_UNUSED(oldPos)
    if (!hasFocus())
        return;
    const int maxPos = _validator->maxCursorPos();
    // A selection (Ctrl+A) may reach beyond the digits: what is typed replaces it from its start.
    if (newPos > maxPos && !hasSelectedText()) {
        setCursorPosition(maxPos);
        return;
    }
    // Validates again with the cursor in its new field, so that the field it left is normalised.
    if (!hasSelectedText())
        insert(QString());
    ContentTip::showText(this, _validator->contentTip(newPos), hideTipOnSpecialKey);
}

void DateTimeEditor::focusInEvent(QFocusEvent *event)
{
    ExtLineEdit::focusInEvent(event); // shows the mask
    // A click places the cursor itself, and the focus coming back from a pop-up or another window
    // keeps what was there; from the keyboard a value is selected whole, to be typed over from the
    // first field.
    const QString shown = displayText();
    const Qt::FocusReason reason = event->reason();
    const bool byKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                            || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
    if (byKeyboard && _validator->maskMode()
        && std::any_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); }))
        selectAll();
}

void DateTimeEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    const QString before = text();
    const int position = cursorPosition();
    const bool hadSelection = hasSelectedText();
    ExtLineEdit::keyPressEvent(event);
    // A printable key that changed nothing was refused by the mask or the validator.
    const QString typed = event->text();
    if (!_validator->maskMode() || typed.isEmpty() || !typed.at(0).isPrint() || event->modifiers() & Qt::ControlModifier)
        return;
    if (text() == before && cursorPosition() == position && hasSelectedText() == hadSelection) {
        ContentTip::showText(this,
                             UiString(0x17c5d16e_msg).arg(typed.toHtmlEscaped()).toString(true)
                                 + QStringLiteral("<br>") + _validator->contentTip(cursorPosition()),
                             hideTipOnSpecialKey);
    }
}

void DateTimeEditor::onFocusReceived()
{
    showMask(true);
}

void DateTimeEditor::onFocusLost()
{
    showMask(false);
}
