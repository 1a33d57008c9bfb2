#include "guiutil/DateTimeEditor.h"

#include "coreutil/PartialDateTime.h"
#include "guiutil/ContentTip.h"
#include "guiutil/DateTimeValidator.h"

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
    if (newPos > maxPos) {
        setCursorPosition(maxPos);
        return;
    }
    // Validates again with the cursor in its new field, so that the field it left is normalised.
    if (!hasSelectedText())
        insert(QString());
    ContentTip::showText(this, _validator->contentTip(newPos), hideTipOnSpecialKey);
}

void DateTimeEditor::onFocusReceived()
{
    showMask(true);
}

void DateTimeEditor::onFocusLost()
{
    showMask(false);
}
