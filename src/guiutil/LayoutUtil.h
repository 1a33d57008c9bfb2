#pragma once

#include <QMargins>
#include <QSet>
#include <QString>

class QAbstractItemView;
class QFontMetrics;
class QGridLayout;
class QIcon;
class QLabel;
class QLayout;
class QLayoutItem;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Building, emptying and walking layouts, word wrapping for a pixel width, scrolling a widget into
// view and hiding a widget while it is rebuilt. GUI thread only.
class LayoutUtil
{
public:
    LayoutUtil() = delete;

    // The number of items; 0 for the main window's own layout, which must never be walked.
    static int itemCount(const QLayout *layout);
    // Removes every item whose cell span covers the row or the column (-1 matches nothing).
    static void remove(QGridLayout *layout, int row, int column, bool deleteWidgets);
    static void removeRow(QGridLayout *layout, int row, bool deleteWidgets);
    static void clear(QLayout *layout, bool deleteWidgets);
    static void deleteChildWidgets(QLayoutItem *item);
    static void addStretch(QGridLayout *layout, bool horizontal);
    static void invalidate(QLayout *layout);
    static void forceUpdate(QWidget *widget);
    static QLayout *parentLayout(const QWidget *widget, QLayout *layout);
    static QLayout *parentLayout(const QWidget *widget);
    static bool isAncestorOf(const QWidget *a, const QWidget *b);
    static bool isAncestorOf(const QWidget *a, const QWidget *b, QSet<const QWidget *> &visited);
    static QVBoxLayout *wrapWidget(QWidget *widget);
    static void setWidgetsEnabled(QLayout *layout, bool enabled);
    static void setGuiLock(QWidget *widget, bool lock);
    static QMargins defaultMargins();
    static QMargins radioButtonMargins();
    static void resizeColumnsToContents(QAbstractItemView *view);
    static void ensureWidgetVisible(QScrollArea *area, QWidget *widget, int xMargin, int yMargin);
    static QLabel *iconLabel(const QIcon &icon, int extent, QWidget *parent);
    static void updateLabelCursor(QLabel *label);
    static QString wordWrap(const QString &text, const QFontMetrics &metrics, int width);
};
