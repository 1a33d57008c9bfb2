#pragma once

class QPoint;
class QString;
class QWidget;

// Shows explanatory text in the one content tip label: unlike Qt's tool tip it has no timeout,
// follows the widget it belongs to, and can be dismissed with Escape, Return or Enter. An empty
// text hides the tip.
class ContentTip
{
public:
    ContentTip() = delete;

    static void showText(QWidget *widget, const QPoint &globalPos, const QString &text, bool hideOnSpecialKey);
    static void showText(const QPoint &globalPos, const QString &text, bool hideOnSpecialKey);
    // Under the widget's bottom-left corner.
    static void showText(QWidget *widget, const QString &text, bool hideOnSpecialKey);
    static void hideText();
};
