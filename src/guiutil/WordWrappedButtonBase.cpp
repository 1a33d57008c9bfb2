/*
 * Fits a button's label to its width by replacing the text with a wrapped copy on resize. The
 * unwrapped text is the source for each new wrapping, so line breaks do not pile up.
 */
#include "guiutil/WordWrappedButtonBase.h"

#include "guiutil/LayoutUtil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

void WordWrappedButtonBase::handleSetWordWrap(QAbstractButton *button, bool on)
{
    // Without this return, a second switch-on would store the already wrapped label as the
    // original.
    if (on == _wordWrap)
        return;
    _wordWrap = on;
    QSizePolicy policy = button->sizePolicy();
    if (on) {
        _text = button->text();
        policy.setHorizontalPolicy(QSizePolicy::Preferred);
    } else {
        button->setText(_text);
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    }
    button->setSizePolicy(policy);
    button->updateGeometry();
}

namespace {

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

void WordWrappedButtonBase::handleResizeEvent(QAbstractButton *button, QResizeEvent *event)
{
    if (!_wordWrap)
        return;
    // A text that differs in more than the wrapping was set from outside while wrapped.
    if (withoutBlanks(_text) != withoutBlanks(button->text()))
        _text = button->text();
    const QFontMetrics metrics = button->fontMetrics();
    const int textWidth =
        button->style()->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, button->text()).width();
    // The size hint less the text width is what the button needs around its label. With text 100,
    // hint 130 and new width 90, 60 remain for the text. Both must be measured before setText
    // changes the label.
    const int available = textWidth + event->size().width() - button->sizeHint().width();
    button->setText(LayoutUtil::wordWrap(_text, metrics, available));
}

// Takes the width of a button of the same kind without a label, so a layout can shrink it below
// its text; the height follows the current wrapping.
QSize WordWrappedButtonBase::handleMinimumSizeHint(const QAbstractButton *button) const
{
    int width = 0;
    if (qobject_cast<const QCheckBox *>(button))
        width = QCheckBox().minimumSizeHint().width();
    else if (qobject_cast<const QPushButton *>(button))
        width = QPushButton().minimumSizeHint().width();
    else if (qobject_cast<const QRadioButton *>(button))
        width = QRadioButton().minimumSizeHint().width();
    else if (qobject_cast<const QToolButton *>(button))
        width = QToolButton().minimumSizeHint().width();
    return QSize(width, button->sizeHint().height());
}
