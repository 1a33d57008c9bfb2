#include "guiutil/ItemSelectionUtil.h"

#include <QAbstractItemModel>
#include <QVector>

QRect ItemSelectionUtil::boundingRect(const QItemSelectionRange &range)
{
    return QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom()));
}

QRect ItemSelectionUtil::boundingRect(const QItemSelection &selection)
{
    if (selection.isEmpty())
        return QRect();
    int top = selection.first().top();
    int left = selection.first().left();
    int bottom = selection.first().bottom();
    int right = selection.first().right();
    for (const QItemSelectionRange &range : selection) {
        top = qMin(top, range.top());
        left = qMin(left, range.left());
        bottom = qMax(bottom, range.bottom());
        right = qMax(right, range.right());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool ItemSelectionUtil::isRectangular(const QItemSelection &selection)
{
    if (selection.isEmpty())
        return false;
    qint64 area = 0;
    for (const QItemSelectionRange &range : selection)
        area += qint64(range.width()) * range.height();
    const QRect bounds = boundingRect(selection);
    return area == qint64(bounds.width()) * bounds.height();
}

QItemSelection ItemSelectionUtil::fromBoundingRect(const QAbstractItemModel *model, const QRect &rect,
                                                   const QModelIndex &parent)
{
    QItemSelection selection;
    if (!model)
        return selection;
    selection.append(QItemSelectionRange(model->index(rect.top(), rect.left(), parent),
                                         model->index(rect.bottom(), rect.right(), parent)));
    return selection;
}

QItemSelection ItemSelectionUtil::adjusted(const QItemSelection &selection, int top, int left, int bottom, int right)
{
    QItemSelection result;
    for (const QItemSelectionRange &range : selection) {
        const QAbstractItemModel *model = range.topLeft().model();
        if (!model)
            continue;
        const QModelIndex parent = range.parent();
        result.append(QItemSelectionRange(model->index(range.top() + top, range.left() + left, parent),
                                          model->index(range.bottom() + bottom, range.right() + right, parent)));
    }
    return result;
}

QItemSelection ItemSelectionUtil::adjusted(const QItemSelection &selection, const QPoint &offset)
{
    return adjusted(selection, offset.y(), offset.x(), offset.y(), offset.x());
}

QItemSelection ItemSelectionUtil::simplified(const QItemSelection &selection)
{
    if (selection.size() < 2 || !selection.first().topLeft().model())
        return selection;
    const QAbstractItemModel *model = selection.first().topLeft().model();
    const QModelIndex parent = selection.first().topLeft().parent();
    const QRect bounds = boundingRect(selection);
    const int width = bounds.width();
    const int height = bounds.height();
    QVector<bool> cells(qsizetype(width) * height, false);
    auto cell = [&](int row, int column) -> QVector<bool>::reference {
        return cells[qsizetype(row) * width + column];
    };
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column)
                cell(row - bounds.top(), column - bounds.left()) = true;
        }
    }

    QItemSelection result;
    for (int r0 = 0; r0 < height; ++r0) {
        for (int c0 = 0; c0 < width; ++c0) {
            if (!cell(r0, c0))
                continue;
            cell(r0, c0) = false;
            int right = c0;
            int bottom = r0;
            bool growRight = true;
            bool growDown = true;
            while (growRight || growDown) {
                if (growRight) {
                    growRight = right < width - 1;
                    for (int row = r0; growRight && row <= bottom; ++row)
                        growRight = cell(row, right + 1);
                    if (growRight) {
                        for (int row = r0; row <= bottom; ++row)
                            cell(row, right + 1) = false;
                        ++right;
                    }
                }
                if (growDown) {
                    growDown = bottom < height - 1;
                    for (int column = c0; growDown && column <= right; ++column)
                        growDown = cell(bottom + 1, column);
                    if (growDown) {
                        for (int column = c0; column <= right; ++column)
                            cell(bottom + 1, column) = false;
                        ++bottom;
                    }
                }
            }
            result.append(QItemSelectionRange(model->index(bounds.top() + r0, bounds.left() + c0, parent),
                                              model->index(bounds.top() + bottom, bounds.left() + right, parent)));
        }
    }
    return result;
}

void ItemSelectionUtil::appendRowRuns(const QAbstractItemModel *model, QVector<int> rows, int left, int right,
                                      QItemSelection *selection)
{
    forEachRowRun(std::move(rows), [&](int first, int last) {
        selection->append(QItemSelectionRange(model->index(first, left), model->index(last, right)));
    });
}
