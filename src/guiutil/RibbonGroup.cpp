/*
 * Arranges a list of buttons in a grid above a title label and switches them between a grown and a
 * shrunk form. shrink() and grow() first change each button, then place them all again by their
 * new forms, and last take the resulting width hint as a limit. Each limit can be measured only
 * while its form is laid out, which is why updateGui() passes through both. An appended button
 * stays off the grid until the next placement.
 */
#include "guiutil/RibbonGroup.h"

#include "guiutil/LayoutUtil.h"
#include "guiutil/RibbonButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QWidget(parent), _title(title)
{
    setStyleSheet(QStringLiteral(".RibbonGroup {border: 1px solid #bac9db;border-radius: 3px;}"));

    auto *outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);
    _gridLayout = new QGridLayout;
    _gridLayout->setContentsMargins(4, 4, 4, 0);
    _gridLayout->setSpacing(0);
    outerLayout->addLayout(_gridLayout);

    auto *titleLabel = new QLabel(QStringLiteral(" %1 ").arg(title), this);
    // Without this, a title that looks like markup would be rendered as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFixedHeight(titleLabel->fontMetrics().height() + 6);
    titleLabel->setStyleSheet(
        QStringLiteral("QLabel {background-color: #c9e0f7;border: 1px solid #bac9db;border-top: none;"
                       "border-bottom-left-radius: 3px;border-bottom-right-radius: 3px;font-size: $labelFontSize;}")
            .replace(QLatin1String("$labelFontSize"),
                     QStringLiteral("%1pt").arg(QApplication::font().pointSize() - 1)));
    outerLayout->addWidget(titleLabel);

    // Even an empty group keeps its width limits, so a page can count on them.
    updateGui();
}

void RibbonGroup::appendButton(RibbonButton *button)
{
    // Null and repeated buttons are dropped without notice. The list holds plain pointers and is
    // not told of deletions, so a button has to live as long as its group.
    if (button && !_buttons.contains(button))
        _buttons.append(button);
}

void RibbonGroup::shrink()
{
    if (_shrunk)
        return;
    _shrunk = true;
    for (RibbonButton *button : qAsConst(_buttons))
        button->shrink();
    updateLayout();
    // Must follow updateLayout(): before it, the hint would still be that of the grown form.
    // RibbonPage reads this limit to learn how much room shrinking gains.
    setMinimumWidth(sizeHint().width());
}

void RibbonGroup::grow()
{
    if (!_shrunk)
        return;
    _shrunk = false;
    for (RibbonButton *button : qAsConst(_buttons))
        button->grow();
    updateLayout();
    setMaximumWidth(sizeHint().width());
}

void RibbonGroup::updateGui()
{
    // The second call returns to the state found at the start, and each of the two sets one limit.
    // A single call would return early or leave the other limit outdated.
    if (_shrunk) {
        grow();
        shrink();
    } else {
        shrink();
        grow();
    }
}

void RibbonGroup::updateLayout()
{
    // The buttons themselves must survive the clearing, as the loop adds the same ones again.
    LayoutUtil::clear(_gridLayout, false);
    int row = 0;
    int column = 0;
    for (RibbonButton *button : qAsConst(_buttons)) {
        const RibbonButtonSize size = button->buttonSize();
        const bool large = size == RibbonButtonSize::LargeWithText || size == RibbonButtonSize::LargeIconOnly;
        int span = 0;
        if (!_shrunk) {
            span = large ? _rowCount : 1;
            // With three rows, a fourth small button finds row 3, and 3 + 1 exceeds 3, so it opens
            // the next column. A large button after one small one does the same, as 1 + 3 exceeds
            // 3.
            if (row + span > _rowCount) {
                ++column;
                row = 0;
            }
        } else if (size == RibbonButtonSize::SmallWithText) {
            // A button without icon keeps its text when shrunk and still stacks.
            span = 1;
            if (row >= _rowCount) {
                ++column;
                row = 0;
            }
        } else {
            // A shrunk button showing only its icon takes a full column, even a small one, and is
            // centred in it.
            span = _rowCount;
            if (row + span > _rowCount) {
                ++column;
                row = 0;
            }
        }
        Qt::Alignment alignment;
        if (size == RibbonButtonSize::SmallIconOnly)
            alignment = Qt::AlignCenter;
        else if (size == RibbonButtonSize::SmallWithText)
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        else
            alignment = Qt::AlignTop | Qt::AlignHCenter;
        _gridLayout->addWidget(button, row, column, span, 1, alignment);
        row += span;
    }
    // shrink() and grow() read sizeHint() as soon as this returns, so the hint must already
    // reflect the new placement.
    LayoutUtil::forceUpdate(this);
}

void RibbonGroup::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws its style-sheet border only when asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
