#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <algorithm>

class QAbstractItemModel;

// Rectangle arithmetic on item selections: a rectangle's x is a column and its y a row.
class ItemSelectionUtil
{
public:
    ItemSelectionUtil() = delete;

    static QRect boundingRect(const QItemSelectionRange &range);
    static QRect boundingRect(const QItemSelection &selection);
    static bool isRectangular(const QItemSelection &selection);
    static QItemSelection fromBoundingRect(const QAbstractItemModel *model, const QRect &rect,
                                           const QModelIndex &parent = QModelIndex());
    // Every range with its top-left moved by (top rows, left columns) and its bottom-right by
    // (bottom rows, right columns); indexes that fall outside the model stay invalid.
    static QItemSelection adjusted(const QItemSelection &selection, int top, int left, int bottom, int right);
    static QItemSelection adjusted(const QItemSelection &selection, const QPoint &offset);
    // The same cells as non-overlapping rectangles, in the order their top-left cells are met.
    static QItemSelection simplified(const QItemSelection &selection);
    // Appends to selection a range from column left to column right per run of adjacent rows
    // (the rows in any order, repeats allowed): a range holds persistent indexes, so a large
    // selection is not built row by row.
    static void appendRowRuns(const QAbstractItemModel *model, QVector<int> rows, int left, int right,
                              QItemSelection *selection);
    // Calls run(first, last) for each run of adjacent rows, from the top (the rows in any order,
    // repeats allowed).
    template <typename Run>
    static void forEachRowRun(QVector<int> rows, Run run)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int i = 0; i < rows.size();) {
            int last = i;
            while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
                ++last;
            run(rows.at(i), rows.at(last));
            i = last + 1;
        }
    }
};
