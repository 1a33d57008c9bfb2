/*
 * Walks the widget tree under a root and collects the texts that shown controls are too small for.
 * cutTexts chooses a check by widget class, and the helpers compare the actual size of a label,
 * button, header section or cell with the size Qt asks for its content. All of them append to the
 * one list that cutTexts returns, and the widgets themselves stay as they are.
 */
#include "support/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace {

QString textFitName(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// A label needs its size hint's width, or when it wraps the height it takes at its own width.
bool textFitLabelFits(const QLabel *label)
{
    if (label->text().isEmpty())
        return true;
    if (label->wordWrap() && label->hasHeightForWidth())
        return label->heightForWidth(label->width()) <= label->height();
    return label->sizeHint().width() <= label->width();
}

void textFitCheckHeader(const QHeaderView *header, QStringList *cut)
{
    // Without a model there is no title to ask for when a section turns out too narrow.
    if (!header->isVisible() || !header->model())
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        if (header->sectionSize(section) < header->sectionSizeHint(section))
            cut->append(textFitName(header, header->model()
                                                ->headerData(section, header->orientation(), Qt::DisplayRole)
                                                .toString()));
    }
}

void textFitCheckItems(const QAbstractItemView *view, const QModelIndex &parent, QStringList *cut)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect rect = view->visualRect(index);
            // An index that the view does not lay out has an invalid rectangle and must not count
            // as cut.
            if (!text.isEmpty() && rect.isValid() && rect.width() < view->sizeHintForIndex(index).width())
                cut->append(textFitName(view, text));
            // The children of a collapsed tree item are not shown.
            const auto *tree = qobject_cast<const QTreeView *>(view);
            // Children hang from column 0, so descending there alone visits a row's subtree once
            // instead of once per column.
            if (column == 0 && tree && tree->isExpanded(index))
                textFitCheckItems(view, index, cut);
        }
    }
}

} // namespace

QStringList TestSupport::cutTexts(QWidget *root)
{
    QStringList cut;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out the widget it is called on.
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (!textFitLabelFits(label))
                cut.append(textFitName(label, label->text()));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                cut.append(textFitName(button, button->text()));
        } else if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
            // A QHeaderView is itself a QAbstractItemView, so its test has to come before the one
            // for views.
            textFitCheckHeader(header, &cut);
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            // textFitCheckItems uses the model unchecked. Starting at rootIndex keeps to the part
            // of the model that the view shows.
            if (view->model())
                textFitCheckItems(view, view->rootIndex(), &cut);
        }
    }
    return cut;
}
