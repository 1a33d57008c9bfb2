#pragma once

#include <QLabel>

// The one tool-tip-like label behind ContentTip: no timeout, it follows the widget it belongs to
// when that widget or its window moves, hides when focus leaves or the window is deactivated, and
// can be dismissed with Escape, Return or Enter. GUI thread only.
class ContentTipLabel : public QLabel
{
    Q_OBJECT

public:
    // The process-wide label, made on first use and made again should it have been deleted.
    static ContentTipLabel *instance();

    void setTipText(const QString &text);
    // The widget the tip follows; null for none.
    void setRelativeWidget(QWidget *widget);
    QWidget *relativeWidget() const { return _relativeWidget; }
    void setHideOnSpecialKey(bool on) { _hideOnSpecialKey = on; }
    bool hideOnSpecialKey() const { return _hideOnSpecialKey; }
    // Moves the label's top-left corner to the point, or as near as the screen allows.
    void placeTip(const QPoint &globalPos);
    void onDestroyed(QObject *object);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ContentTipLabel();

    QWidget *_relativeWidget = nullptr;
    bool _hideOnSpecialKey = true;
};
