/*
 * Shows one action as a tool button whose form depends on the size asked for and on the images its
 * icon offers. Each change of form goes through applySize(), which lowers the request to what the
 * icon supports, records it, and then renews the text and the style sheet. setButtonSize() also
 * replaces the preferred form, while shrink() leaves it alone so that grow() can return to it. The
 * button handles tool tip events itself in order to place the tip.
 */
#include "guiutil/RibbonButton.h"

#include "guiutil/ActionUtil.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/RibbonBar.h"
#include "guiutil/RibbonButtonStyle.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

namespace {

bool isLarge(RibbonButtonSize size)
{
    return size == RibbonButtonSize::LargeWithText || size == RibbonButtonSize::LargeIconOnly;
}

// Qt places a tool tip 2 pixels right of and one cursor height below the position it is given.
// The cursor height is only known to the platform plugin; 16 is what platforms report by default.
const QPoint &toolTipOffset()
{
    static const QPoint offset(2, 16);
    return offset;
}

} // namespace

RibbonButton::RibbonButton(QAction *action, RibbonButtonSize size, QWidget *parent) : QToolButton(parent)
{
    // The action has to be set first, because applySize() chooses the form by the action's icon.
    setDefaultAction(action);
    auto *style = new RibbonButtonStyle;
    // setStyle() does not take ownership, so the style becomes a child of the button and is
    // deleted with it.
    style->setParent(this);
    setStyle(style);
    // The minimum size is measured in the smallest form and the requested form is applied
    // afterwards; measured the other way round, the button could not get narrower when it shrinks.
    // Without an icon this step yields SmallWithText, so the text then counts in the minimum.
    setButtonSize(RibbonButtonSize::SmallIconOnly);
    LayoutUtil::forceUpdate(this);
    setMinimumSize(sizeHint());
    setButtonSize(size);
}

void RibbonButton::setButtonSize(RibbonButtonSize size)
{
    applySize(size, false);
}

void RibbonButton::shrink()
{
    // Starts from the preferred form, not the current one, so a second call changes nothing.
    // LargeWithText becomes LargeIconOnly; the other three end as SmallIconOnly if there is an
    // icon.
    applySize(_preferredSize == RibbonButtonSize::LargeWithText ? RibbonButtonSize::LargeIconOnly
                                                                  : RibbonButtonSize::SmallIconOnly,
              true);
}

void RibbonButton::grow()
{
    // The icon is examined again here: if it has lost its 32 pixel image since, the lowered form
    // also becomes the preferred one.
    applySize(_preferredSize, false);
}

void RibbonButton::applySize(RibbonButtonSize size, bool keepPreferred)
{
    const QIcon icon = defaultAction() ? defaultAction()->icon() : QIcon();
    // A button without an action gets a null icon as well and takes the same path.
    if (icon.isNull()) {
        size = RibbonButtonSize::SmallWithText;
    } else if (!icon.availableSizes(QIcon::Normal, QIcon::Off).contains(QSize(32, 32))) {
        // The icon must list exactly 32 by 32; one listing only 16 and 48 pixel images counts as
        // small. Lowering the form keeps the choice between text and no text.
        if (size == RibbonButtonSize::LargeWithText)
            size = RibbonButtonSize::SmallWithText;
        else if (size == RibbonButtonSize::LargeIconOnly)
            size = RibbonButtonSize::SmallIconOnly;
    }
    _buttonSize = size;
    // Without an icon the button has one form only, shrunk or not.
    if (!keepPreferred || icon.isNull())
        _preferredSize = size;

    switch (size) {
    case RibbonButtonSize::LargeWithText:
        setIconSize(QSize(32, 32));
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    case RibbonButtonSize::LargeIconOnly:
        setIconSize(QSize(32, 32));
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case RibbonButtonSize::SmallWithText:
        setIconSize(QSize(16, 16));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        break;
    case RibbonButtonSize::SmallIconOnly:
        setIconSize(QSize(16, 16));
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    }
    // Both calls come last because they read what was just set: updateText() the tool button style
    // and icon size, updateStyleSheet() the stored form.
    updateText();
    updateStyleSheet();
}

void RibbonButton::updateText()
{
    const QAction *action = defaultAction();
    if (!action)
        return;
    QString text = action->iconText();
    // Only the form with text under the icon is wrapped, and a checkable button is left out even
    // then; the others take the action's text unchanged.
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon || isCheckable()) {
        setText(text);
        return;
    }
    // Under a large icon the text takes at most two lines, each as narrow as that allows.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int iconWidth = iconSize().width();
    // At least 1, so that the loop below widens the text even for an icon width of 0 or 1.
    const int step = qMax(1, iconWidth / 2);
    const QFontMetrics metrics = fontMetrics();
    int width = qMax(1, iconWidth);
    QString wrapped = LayoutUtil::wordWrap(text, metrics, width);
    // For a 32 pixel icon the widths tried are 32, 48, 64 and so on, until at most one line break
    // is left. The text's own line breaks became spaces before, so they do not count against the
    // limit.
    while (wrapped.count(QLatin1Char('\n')) > 1) {
        width += step;
        wrapped = LayoutUtil::wordWrap(text, metrics, width);
    }
    setText(wrapped);
}

void RibbonButton::updateStyleSheet()
{
    const bool large = isLarge(_buttonSize);
    const bool hasMenu = defaultAction() && defaultAction()->menu();
    QString sheet = QStringLiteral(
        "QToolButton {border: 1px solid transparent;padding: 2px;font-size: $toolButtonFontSize;$paddingProperty}"
        "QToolButton:hover {background-color: #e8eff7;border-color: #a4cef9;}"
        "QToolButton:pressed, QToolButton:checked {background-color: #c9e0f7;border-color: #62a2e4;}"
        "QToolButton:checked:hover {background-color: #aacef2;border-color: #3488dc;}"
        "QToolButton::menu-button {border: 1px solid transparent;subcontrol-position: $subcontrolPosition;"
        "position: absolute;$widthProperty$heightProperty}"
        "QToolButton::menu-button:hover {background-color: #e8eff7;border-color: #a4cef9;}"
        "QToolButton::menu-button:pressed {background-color: #c9e0f7;border-color: #62a2e4;}"
        "QToolButton::menu-indicator {subcontrol-position: $subcontrolPosition;}");
    sheet.replace(QLatin1String("$toolButtonFontSize"),
                  QStringLiteral("%1pt;").arg(QApplication::font().pointSize() - 1));
    QString padding;
    // The padding keeps the contents off the menu arrow, which sits below a large button and to
    // the right of a small one.
    if (hasMenu)
        padding = large ? QStringLiteral("padding-bottom: 12px;") : QStringLiteral("padding-right: 12px;");
    sheet.replace(QLatin1String("$paddingProperty"), padding);
    sheet.replace(QLatin1String("$subcontrolPosition"),
                  large ? QStringLiteral("center bottom") : QStringLiteral("right center"));
    sheet.replace(QLatin1String("$widthProperty"), large ? QString() : QStringLiteral("width: 14px;"));
    sheet.replace(QLatin1String("$heightProperty"), large ? QStringLiteral("height: 14px;") : QString());
    // The sheet differs only by large or small, menu and font size, so a change from SmallWithText
    // to SmallIconOnly usually yields an equal one and needs no new polish.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

QPoint RibbonButton::toolTipAnchor() const
{
    QPoint anchor = mapToGlobal(rect().bottomLeft());
    // Only the height comes from the nearest enclosing bar; x stays that of the button, so the tip
    // appears under its button yet does not cover the ribbon.
    for (const QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (const auto *bar = qobject_cast<const RibbonBar *>(ancestor)) {
            anchor.setY(bar->mapToGlobal(bar->rect().bottomLeft()).y());
            break;
        }
    }
    anchor.ry() += 2;
    return anchor;
}

bool RibbonButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Subtracting the offset cancels the shift Qt adds: for an anchor of (120, 131) Qt is
        // given (118, 115) and puts the tip at (120, 131). Returning true keeps the base class
        // from showing its own tip.
        QToolTip::showText(toolTipAnchor() - toolTipOffset(), ActionUtil::richToolTipText(defaultAction()), this);
        event->accept();
        return true;
    }
    return QToolButton::event(event);
}

void RibbonButton::actionEvent(QActionEvent *event)
{
    // The base class goes first, since it copies the changed action's plain text into the button;
    // updateText() then wraps it again.
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        updateText();
}
