/*
 * Draws a tool-tip window that stays up until something hides it. Callers set the text first,
 * which also sizes the label, then the widget to follow, then call placeTip, which relies on that
 * size, and show the label last. While it is visible, the event filter hides it on focus changes,
 * moves it along with its widget and handles the dismissing keys.
 */
#include "guiutil/ContentTipLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>
#include <QToolTip>

ContentTipLabel *ContentTipLabel::instance()
{
    // A window of its own, owned by nobody; should someone delete it all the same, the next call
    // makes a new one.
    static QPointer<ContentTipLabel> label;
    if (!label)
        label = new ContentTipLabel;
    return label;
}

ContentTipLabel::ContentTipLabel() : QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    // Filtering the whole application shows the label the focus changes, moves and keys of other
    // widgets, which it would not receive itself.
    qApp->installEventFilter(this);
    // The style gives the opacity as 0 to 255, the window takes 0.0 to 1.0.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
}

void ContentTipLabel::setTipText(const QString &tipText)
{
    if (text() == tipText)
        return;
    // Set before the resize below, since word wrap changes the size hint.
    setWordWrap(Qt::mightBeRichText(tipText));
    setText(tipText);
    const QFontMetrics metrics(font());
    QSize extra(1, 0);
    // The descenders of some fonts touch the frame otherwise.
    if (metrics.descent() == 2 && metrics.ascent() >= 11)
        ++extra.rheight();
    resize(sizeHint() + extra);
}

void ContentTipLabel::setRelativeWidget(QWidget *widget)
{
    if (widget == _relativeWidget)
        return;
    if (_relativeWidget) {
        _relativeWidget->removeEventFilter(this);
        disconnect(_relativeWidget, &QObject::destroyed, this, &ContentTipLabel::onDestroyed);
    }
    _relativeWidget = widget;
    if (_relativeWidget) {
        _relativeWidget->installEventFilter(this);
        connect(_relativeWidget, &QObject::destroyed, this, &ContentTipLabel::onDestroyed);
    }
}

void ContentTipLabel::onDestroyed(QObject *object)
{
    // Clearing the pointer keeps eventFilter from using a widget that no longer exists; a widget
    // replaced earlier must not clear its successor.
    if (object == _relativeWidget)
        _relativeWidget = nullptr;
}

void ContentTipLabel::placeTip(const QPoint &globalPos)
{
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(globalPos);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Taken from the width because QRect::right() is the last column inside, one less than this
    // edge.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    int x = globalPos.x();
    int y = globalPos.y();
    // With the right edge at 1920, a label 200 wide asked for at x 1900 goes to 1900 - 200 - 4 =
    // 1696, left of the point.
    if (x + width() > right)
        x = globalPos.x() - width() - 4;
    if (y + height() > bottom)
        y = globalPos.y() - height() - 24;
    y = qMax(y, area.top());
    // Still possible when the point lies beyond the edge, as it may when the primary screen stands
    // in.
    if (x + width() > right)
        x = right - width();
    x = qMax(x, area.left());
    if (y + height() > bottom)
        y = bottom - height();
    move(x, y);
}

bool ContentTipLabel::eventFilter(QObject *object, QEvent *event)
{
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        hide();
        break;
    case QEvent::Move:
        // An ancestor's move shifts the widget on the screen without a move event of its own. The
        // tip then goes to the widget's bottom-left corner, wherever it was first placed.
        if (_relativeWidget && object->isWidgetType()
            && static_cast<QWidget *>(object)->isAncestorOf(_relativeWidget))
            placeTip(_relativeWidget->mapToGlobal(QPoint(0, _relativeWidget->height())));
        break;
    case QEvent::KeyPress:
        if (_hideOnSpecialKey) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                hide();
                // Consumed here, the key that closes the tip does not reach the focused widget as
                // well.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void ContentTipLabel::paintEvent(QPaintEvent *event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // Ended before QLabel paints, since a widget can have only one active painter at a time.
    painter.end();
    QLabel::paintEvent(event);
}

void ContentTipLabel::resizeEvent(QResizeEvent *event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(event);
}
