#include "guiutil/LayoutUtil.h"

#include "coreutil/StringIterator.h"
#include "coreutil/UnicodeChar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The items of a layout, as many as itemCount gives.
QList<QLayoutItem *> itemsOf(const QLayout *layout)
{
    QList<QLayoutItem *> items;
    for (int i = 0; i < LayoutUtil::itemCount(layout); ++i) {
        if (QLayoutItem *item = layout->itemAt(i))
            items.append(item);
    }
    return items;
}

} // namespace

int LayoutUtil::itemCount(const QLayout *layout)
{
    if (!layout)
        return 0;
    // The main window's layout holds the docks, tool bars and central widget in its own way;
    // walking or emptying it like an ordinary layout would tear the window apart.
    if (qstrcmp(layout->metaObject()->className(), "QMainWindowLayout") == 0)
        return 0;
    return layout->count();
}

void LayoutUtil::remove(QGridLayout *layout, int row, int column, bool deleteWidgets)
{
    if (!layout)
        return;
    for (int i = layout->count() - 1; i >= 0; --i) {
        int itemRow = 0, itemColumn = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(i, &itemRow, &itemColumn, &rowSpan, &columnSpan);
        const bool rowMatches = row != -1 && row >= itemRow && row < itemRow + rowSpan;
        const bool columnMatches = column != -1 && column >= itemColumn && column < itemColumn + columnSpan;
        if (!rowMatches && !columnMatches)
            continue;
        QLayoutItem *item = layout->takeAt(i);
        if (deleteWidgets)
            deleteChildWidgets(item);
        delete item;
    }
}

void LayoutUtil::removeRow(QGridLayout *layout, int row, bool deleteWidgets)
{
    if (!layout)
        return;
    remove(layout, row, -1, deleteWidgets);
    layout->setRowMinimumHeight(row, 0);
    layout->setRowStretch(row, 0);
}

void LayoutUtil::clear(QLayout *layout, bool deleteWidgets)
{
    if (!layout)
        return;
    for (int i = itemCount(layout) - 1; i >= 0; --i) {
        QLayoutItem *item = layout->takeAt(i);
        if (!item)
            continue;
        if (deleteWidgets)
            deleteChildWidgets(item);
        delete item;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            grid->setRowMinimumHeight(row, 0);
            grid->setRowStretch(row, 0);
        }
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setColumnMinimumWidth(column, 0);
            grid->setColumnStretch(column, 0);
        }
    }
}

namespace {

// Deleting a widget that still sits in a layout removes its item from that layout, so the widgets
// are gathered first (children before their parents' items) and deleted afterwards.
void collectWidgets(QLayoutItem *item, QList<QPointer<QWidget>> &widgets)
{
    for (QLayoutItem *child : itemsOf(item->layout()))
        collectWidgets(child, widgets);
    if (QWidget *widget = item->widget())
        widgets.append(widget);
}

} // namespace

void LayoutUtil::deleteChildWidgets(QLayoutItem *item)
{
    if (!item)
        return;
    QList<QPointer<QWidget>> widgets;
    collectWidgets(item, widgets);
    for (const QPointer<QWidget> &widget : qAsConst(widgets))
        delete widget.data();
}

void LayoutUtil::addStretch(QGridLayout *layout, bool horizontal)
{
    if (!layout)
        return;
    const bool empty = layout->count() == 0;
    if (horizontal) {
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0,
                        empty ? 0 : layout->columnCount(), 1, 1);
    } else {
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                        empty ? 0 : layout->rowCount(), 0, 1, 1);
    }
}

void LayoutUtil::invalidate(QLayout *layout)
{
    if (!layout)
        return;
    for (QLayoutItem *item : itemsOf(layout)) {
        if (QLayout *nested = item->layout())
            invalidate(nested);
        else
            item->invalidate();
    }
    layout->invalidate();
    layout->activate();
}

void LayoutUtil::forceUpdate(QWidget *widget)
{
    if (!widget)
        return;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            forceUpdate(static_cast<QWidget *>(child));
    }
    if (widget->layout())
        invalidate(widget->layout());
    widget->updateGeometry();
}

QLayout *LayoutUtil::parentLayout(const QWidget *widget, QLayout *layout)
{
    if (!layout)
        return nullptr;
    for (QLayoutItem *item : itemsOf(layout)) {
        if (item->widget() == widget)
            return layout;
        if (QLayout *found = parentLayout(widget, item->layout()))
            return found;
    }
    return nullptr;
}

QLayout *LayoutUtil::parentLayout(const QWidget *widget)
{
    if (!widget || !widget->parentWidget())
        return nullptr;
    return parentLayout(widget, widget->parentWidget()->layout());
}

bool LayoutUtil::isAncestorOf(const QWidget *a, const QWidget *b)
{
    QSet<const QWidget *> visited;
    return isAncestorOf(a, b, visited);
}

bool LayoutUtil::isAncestorOf(const QWidget *a, const QWidget *b, QSet<const QWidget *> &visited)
{
    if (!a || !b || visited.contains(b))
        return false;
    if (a == b)
        return true;
    visited.insert(b);
    return isAncestorOf(a, b->parentWidget(), visited) || isAncestorOf(a, b->focusProxy(), visited);
}

QVBoxLayout *LayoutUtil::wrapWidget(QWidget *widget)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void LayoutUtil::setWidgetsEnabled(QLayout *layout, bool enabled)
{
    if (!layout)
        return;
    for (QLayoutItem *item : itemsOf(layout)) {
        if (QWidget *widget = item->widget())
            widget->setEnabled(enabled);
        else if (QLayout *nested = item->layout())
            setWidgetsEnabled(nested, enabled);
    }
}

void LayoutUtil::setGuiLock(QWidget *widget, bool lock)
{
    if (!widget || widget->isWindow())
        return;
    if (lock) {
        if (widget->testAttribute(Qt::WA_WState_Hidden)) {
            // A hidden widget must stay hidden when its owner shows it during the rebuild.
            widget->setAttribute(Qt::WA_DontShowOnScreen, true);
        } else {
            // Hiding a widget that no longer counts as visible repaints nothing behind it.
            widget->setAttribute(Qt::WA_WState_Visible, false);
            widget->hide();
        }
    } else if (widget->testAttribute(Qt::WA_DontShowOnScreen)) {
        widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    } else {
        widget->show();
    }
}

QMargins LayoutUtil::defaultMargins()
{
    const QStyle *style = QApplication::style();
    return QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
                    style->pixelMetric(QStyle::PM_LayoutRightMargin),
                    style->pixelMetric(QStyle::PM_LayoutBottomMargin));
}

QMargins LayoutUtil::radioButtonMargins()
{
    const QStyle *style = QApplication::style();
    return QMargins(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                        + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                    0, 0, 0);
}

void LayoutUtil::resizeColumnsToContents(QAbstractItemView *view)
{
    QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    else
        header = qobject_cast<QHeaderView *>(view);
    if (!header)
        return;
    const bool stretchLast = header->stretchLastSection();
    header->setStretchLastSection(false);
    header->resizeSections(QHeaderView::ResizeToContents);
    header->setStretchLastSection(stretchLast);
}

void LayoutUtil::ensureWidgetVisible(QScrollArea *area, QWidget *widget, int xMargin, int yMargin)
{
    if (!area || !widget || !area->widget() || !area->widget()->isAncestorOf(widget))
        return;
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &layoutRequest);
    // Bottom-right first, then top-left, so the top-left corner wins when the widget is larger
    // than the viewport.
    const QPoint bottomRight = widget->mapTo(area->widget(), QPoint(widget->width(), widget->height()));
    area->ensureVisible(bottomRight.x(), bottomRight.y(), xMargin, yMargin);
    const QPoint topLeft = widget->mapTo(area->widget(), QPoint(0, 0));
    area->ensureVisible(topLeft.x(), topLeft.y(), xMargin, yMargin);
}

QLabel *LayoutUtil::iconLabel(const QIcon &icon, int extent, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(icon.pixmap(extent, extent, QIcon::Normal, QIcon::Off));
    return label;
}

void LayoutUtil::updateLabelCursor(QLabel *label)
{
    if (!label)
        return;
    QMouseEvent atOrigin(QEvent::MouseMove, QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &atOrigin);
    QMouseEvent atCursor(QEvent::MouseMove, QPointF(label->mapFromGlobal(QCursor::pos())), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &atCursor);
}

namespace {

bool endsWord(uint codePoint)
{
    // The hyphen stays with the word it ends.
    return codePoint == '-' || UnicodeChar(codePoint).isSpace();
}

} // namespace

QString LayoutUtil::wordWrap(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width < 1)
        return text;
    QString result;
    QString line;
    QString word;
    auto endWord = [&]() {
        const QString trimmedWord = word.trimmed();
        if (!line.isEmpty() && metrics.horizontalAdvance(line + trimmedWord) > width) {
            result += line.trimmed();
            result += QLatin1Char('\n');
            line = word;
        } else {
            line += word;
        }
        word.clear();
    };
    // Code points are copied unit for unit: an unpaired surrogate stays as it is and never takes
    // the following character with it.
    StringIterator it(text);
    while (it.hasNext()) {
        const int start = it.position();
        const uint codePoint = it.next();
        word += text.midRef(start, it.position() - start);
        if (endsWord(codePoint))
            endWord();
    }
    endWord();
    result += line.trimmed();
    return result.trimmed();
}
