// Rectangle arithmetic on item selections.
#include "support/TestMain.h"

#include "guiutil/ItemSelectionUtil.h"

#include <QStandardItemModel>

namespace ItemSelectionUtilTests {

namespace {

using Cells = QList<QRect>; // each rectangle: x = left column, y = top row, inclusive corners

// Turns rectangles into ranges in the same order. A rectangle names the column first and a model
// index the row first, so the coordinates swap: (1, 2, 3, 4) becomes the indexes (2, 1) to (4, 3).
QItemSelection selectionOf(const QAbstractItemModel &model, const Cells &cells)
{
    QItemSelection selection;
    // Ranges are appended as they are, because merging them into the selection would split
    // overlapping ones, and simplified() is tested with an overlap.
    for (const QRect &rect : cells)
        selection.append(QItemSelectionRange(model.index(rect.top(), rect.left()),
                                             model.index(rect.bottom(), rect.right())));
    return selection;
}

// The way back from selectionOf(), built on the range overload of boundingRect(). The order of the
// ranges is kept, so comparisons with the result check the order too.
Cells cellsOf(const QItemSelection &selection)
{
    Cells cells;
    for (const QItemSelectionRange &range : selection)
        cells.append(ItemSelectionUtil::boundingRect(range));
    return cells;
}

QRect cellRect(int left, int top, int right, int bottom)
{
    // Built from two points, both of which belong to the rectangle: (0, 0, 1, 1) covers two
    // columns and two rows, four cells.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// The model has six rows and five columns, so the rectangles in the tests may reach row 5 and
// column 4; beyond that the indexes are invalid.
class TestItemSelectionUtil : public QObject
{
    Q_OBJECT

    QStandardItemModel _model{6, 5};

private slots:
    void boundingAndRectangular_data()
    {
        QTest::addColumn<Cells>("ranges");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("rectangular");
        QTest::newRow("side by side") << Cells{cellRect(0, 0, 0, 1), cellRect(1, 0, 1, 1)} << cellRect(0, 0, 1, 1) << true;
        // The two ranges cover three of the four cells within the bounds, so the selection is not
        // rectangular.
        QTest::newRow("L-shape") << Cells{cellRect(0, 0, 0, 1), cellRect(1, 1, 1, 1)} << cellRect(0, 0, 1, 1) << false;
        // Five selected cells lie within bounds of 5 x 6 = 30 cells.
        QTest::newRow("apart") << Cells{cellRect(0, 0, 0, 0), cellRect(3, 4, 4, 5)} << cellRect(0, 0, 4, 5) << false;
        QTest::newRow("one range") << Cells{cellRect(1, 2, 3, 4)} << cellRect(1, 2, 3, 4) << true;
        // Nothing selected has null bounds and does not count as a rectangle.
        QTest::newRow("empty") << Cells{} << QRect() << false;
    }

    void boundingAndRectangular()
    {
        QFETCH(Cells, ranges);
        QFETCH(QRect, bounds);
        QFETCH(bool, rectangular);
        const QItemSelection selection = selectionOf(_model, ranges);
        QCOMPARE(ItemSelectionUtil::boundingRect(selection), bounds);
        QCOMPARE(ItemSelectionUtil::isRectangular(selection), rectangular);
    }

    void emptyBoundingRectIsNull()
    {
        const QRect rect = ItemSelectionUtil::boundingRect(QItemSelection());
        // A null rectangle has its right edge one before its left, which makes the width -1 - 0 +
        // 1 = 0. Code that loops from left to right inclusive then does nothing.
        QCOMPARE(rect.left(), 0);
        QCOMPARE(rect.top(), 0);
        QCOMPARE(rect.right(), -1);
        QCOMPARE(rect.bottom(), -1);
    }

    void simplified_data()
    {
        QTest::addColumn<Cells>("ranges");
        QTest::addColumn<Cells>("expected");
        QTest::newRow("two columns merge") << Cells{cellRect(0, 0, 0, 1), cellRect(1, 0, 1, 1)} << Cells{cellRect(0, 0, 1, 1)};
        // The missing corner shows the direction of growth: the first rectangle takes the whole
        // top row, and the cell below it is left as one of its own.
        QTest::newRow("block without bottom-right")
            << Cells{cellRect(0, 0, 0, 0), cellRect(1, 0, 1, 0), cellRect(0, 1, 0, 1)}
            << Cells{cellRect(0, 0, 1, 0), cellRect(0, 1, 0, 1)};
        // Two blocks of nine cells share four, which leaves 14. The first result takes 9, the rest
        // of column 3 takes 3 and the rest of row 3 takes 2, so no cell appears twice.
        QTest::newRow("overlap counted once")
            << Cells{cellRect(0, 0, 2, 2), cellRect(1, 1, 3, 3)}
            << Cells{cellRect(0, 0, 2, 2), cellRect(3, 1, 3, 3), cellRect(1, 3, 2, 3)};
        // These bounds start at column 2 and row 3, so positions counted from the corner of the
        // bounds have to be moved back into model coordinates.
        QTest::newRow("offset bounds") << Cells{cellRect(2, 3, 2, 3), cellRect(3, 3, 3, 4)}
                                       << Cells{cellRect(2, 3, 3, 3), cellRect(3, 4, 3, 4)};
        QTest::newRow("single range unchanged") << Cells{cellRect(1, 1, 2, 2)} << Cells{cellRect(1, 1, 2, 2)};
    }

    void simplified()
    {
        QFETCH(Cells, ranges);
        QFETCH(Cells, expected);
        // Both the rectangles and their order have to match.
        QCOMPARE(cellsOf(ItemSelectionUtil::simplified(selectionOf(_model, ranges))), expected);
    }

    void fromBoundingRect()
    {
        const QItemSelection selection = ItemSelectionUtil::fromBoundingRect(&_model, cellRect(1, 2, 3, 4));
        QCOMPARE(selection.size(), 1);
        // x = 1 and y = 2 have to arrive as column 1 and row 2, and index() takes the row first.
        QCOMPARE(selection.first().topLeft(), _model.index(2, 1));
        QCOMPARE(selection.first().bottomRight(), _model.index(4, 3));
    }

    void adjusted()
    {
        const QItemSelection selection = selectionOf(_model, {cellRect(1, 1, 2, 2)});
        // The x of the offset moves columns and the y moves rows, so (1, 1, 2, 2) goes to (2, 3,
        // 3, 4).
        const QItemSelection moved = ItemSelectionUtil::adjusted(selection, QPoint(1, 2));
        QCOMPARE(cellsOf(moved), Cells{cellRect(2, 3, 3, 4)});
        // The four numbers apply to top, left, bottom and right, in this order, unlike
        // QRect::adjusted(), which begins with left. Here top goes 1 - 1 = 0, left stays 1, bottom
        // goes 2 + 1 = 3 and right goes 2 + 2 = 4.
        const QItemSelection grown = ItemSelectionUtil::adjusted(selection, -1, 0, 1, 2);
        QCOMPARE(cellsOf(grown), Cells{cellRect(1, 0, 4, 3)});

        // Moving a range in the last row down leaves its bottom index invalid, but the range stays.
        const QItemSelection lastRow = selectionOf(_model, {cellRect(0, 5, 1, 5)});
        // Row 5 is the last of the six, so the moved range would lie in row 6.
        const QItemSelection down = ItemSelectionUtil::adjusted(lastRow, QPoint(0, 1));
        QCOMPARE(down.size(), 1);
        QVERIFY(!down.first().bottomRight().isValid());

        // A range without a model is dropped.
        QItemSelection withoutModel;
        // Two invalid indexes make a range that has no model, yet it still counts as an entry of
        // the list, so the selection is not empty beforehand.
        withoutModel.append(QItemSelectionRange(QModelIndex(), QModelIndex()));
        QVERIFY(ItemSelectionUtil::adjusted(withoutModel, QPoint(1, 1)).isEmpty());
    }
};

} // namespace ItemSelectionUtilTests

QUAVERO_TEST_MAIN(ItemSelectionUtilTests::TestItemSelectionUtil)
#include "tst_itemselectionutil.moc"
