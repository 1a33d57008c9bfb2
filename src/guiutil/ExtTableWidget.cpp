/*
 * Sets up a table for picking whole rows and turns raw mouse and key events into signals for
 * opening a row. Mouse events are watched by an event filter on the viewport, which remembers a
 * left double click until the next mouse event. The filter and the key handler both pass their
 * events on to the base class, so normal table behaviour stays.
 */
#include "guiutil/ExtTableWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

ExtTableWidget::ExtTableWidget(QWidget *parent) : QTableWidget(parent)
{
    initialize();
}

ExtTableWidget::ExtTableWidget(int rows, int columns, QWidget *parent) : QTableWidget(rows, columns, parent)
{
    initialize();
}

void ExtTableWidget::initialize()
{
    _doubleClicked = false;
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Cut headers end in an ellipsis (a header view does not elide by default).
    header->setTextElideMode(Qt::ElideRight);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setHighlightSections(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at 4 pixels above the smallest height that the header allows.
    rows->setDefaultSectionSize(rows->minimumSectionSize() + 4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse events reach the viewport, not the table itself, so the filter has to sit there.
    viewport()->installEventFilter(this);
}

bool ExtTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport())
        return QTableWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A double click arrives as press, release, double click, release; the flag is set only
        // for the last of these. A release outside the cells emits nothing.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && _doubleClicked) {
            const QModelIndex index = indexAt(mouse->pos());
            if (index.isValid()) {
                emit cellDoubleClickReleased(index.row(), index.column());
                // A cell without an item gets only the cell signal. The item is looked up after
                // that signal, so it reflects what a connected slot changed.
                if (QTableWidgetItem *clicked = item(index.row(), index.column()))
                    emit itemDoubleClickReleased(clicked);
            }
        }
        // Each mouse event rewrites the flag, so even a move between the double click and the
        // release drops the gesture.
        _doubleClicked = event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton;
        break;
    }
    default:
        break;
    }
    return QTableWidget::eventFilter(watched, event);
}

void ExtTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex index = currentIndex();
        if (index.isValid()) {
            emit cellEditKeyPressed(index.row(), index.column());
            if (QTableWidgetItem *current = item(index.row(), index.column()))
                emit itemEditKeyPressed(current);
        }
    }
    QTableWidget::keyPressEvent(event);
}
