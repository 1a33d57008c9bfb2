/*
 * Configures a tree without header or editing; equal row heights spare the view from measuring
 * every row.
 */
#include "guiutil/ExtTreeWidget.h"

#include <QHeaderView>

ExtTreeWidget::ExtTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    header()->hide();
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
