#pragma once

#include "guiutil/RibbonButtonSize.h"

#include <QToolButton>

// A button of a ribbon group or of the quick-access tool bar, showing one action in one of four
// forms. Shrinking keeps the preferred form, so growing returns to it.
class RibbonButton : public QToolButton
{
    Q_OBJECT

public:
    RibbonButton(QAction *action, RibbonButtonSize size, QWidget *parent = nullptr);

    // Takes the form asked for as current and preferred form, as far as the icon allows: without an
    // icon always SmallWithText; without a 32 pixel image the large forms become small ones.
    void setButtonSize(RibbonButtonSize size);
    RibbonButtonSize buttonSize() const { return _buttonSize; }
    RibbonButtonSize preferredSize() const { return _preferredSize; }

    // SmallIconOnly, or LargeIconOnly when the preferred form is LargeWithText.
    void shrink();
    void grow();

    // Where the tool tip's top-left corner goes: below the button, or below the ribbon bar the
    // button sits in, in global coordinates.
    QPoint toolTipAnchor() const;

protected:
    bool event(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;

private:
    void applySize(RibbonButtonSize size, bool keepPreferred);
    void updateText();
    void updateStyleSheet();

    RibbonButtonSize _buttonSize = RibbonButtonSize::SmallIconOnly;
    RibbonButtonSize _preferredSize = RibbonButtonSize::SmallIconOnly;
};
