/*
 * Drives the one shared ContentTipLabel. Each overload of showText ends in the first one, which
 * hides the label for an empty text and otherwise fills, places and shows it.
 */
#include "guiutil/ContentTip.h"

#include "guiutil/ContentTipLabel.h"

void ContentTip::showText(QWidget *widget, const QPoint &globalPos, const QString &text, bool hideOnSpecialKey)
{
    ContentTipLabel *label = ContentTipLabel::instance();
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    label->setTipText(text);
    label->setRelativeWidget(widget);
    label->setHideOnSpecialKey(hideOnSpecialKey);
    // Placed after the text is set, because placeTip works with the size that setTipText has just
    // given the label.
    label->placeTip(globalPos);
    if (label->isHidden())
        label->show();
}

void ContentTip::showText(const QPoint &globalPos, const QString &text, bool hideOnSpecialKey)
{
    showText(nullptr, globalPos, text, hideOnSpecialKey);
}

void ContentTip::showText(QWidget *widget, const QString &text, bool hideOnSpecialKey)
{
    const QPoint corner = widget ? widget->mapToGlobal(QPoint(0, widget->height())) : QPoint();
    showText(widget, corner, text, hideOnSpecialKey);
}

void ContentTip::hideText()
{
    ContentTipLabel::instance()->hide();
}
