// The one-to-one assignment of rows to columns of a score matrix: sure pairs, the pruned greedy
// search with its tie rules, both directions of "better", and matrices whose rows are ragged.
#include "support/TestMain.h"

#include "app/identification/IdMappingHandler.h"
#include "app/identification/IdMappingMatrix.h"

namespace IdMappingTests {

namespace {

// "5 3; 4 -1" is two rows; an empty row is written as nothing between semicolons.
QList<QList<int>> parseScores(const QString &text)
{
    QList<QList<int>> scores;
    if (text.isEmpty())
        return scores;
    for (const QString &rowText : text.split(QLatin1Char(';'))) {
        QList<int> row;
        for (const QString &cell : rowText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            row.append(cell.toInt());
        scores.append(row);
    }
    return scores;
}

// The true cells as "row:column", in row order.
QString trueCells(const IdMappingMatrix &matrix)
{
    QStringList cells;
    for (int row = 0; row < matrix.rowCount(); ++row) {
        for (int column = 0; column < matrix.columnCount(); ++column) {
            if (matrix.at(row, column))
                cells.append(QStringLiteral("%1:%2").arg(row).arg(column));
        }
    }
    return cells.join(QLatin1Char(' '));
}

} // namespace

class TestIdMapping : public QObject
{
    Q_OBJECT

private slots:
    void bestMultipleCrossMatch_data();
    void bestMultipleCrossMatch();
    void matrixCountsTrueCells();
};

void TestIdMapping::bestMultipleCrossMatch_data()
{
    QTest::addColumn<QString>("scores");
    QTest::addColumn<bool>("smallerIsBetter");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << false << 0 << "";
    QTest::newRow("single allowed cell") << "7" << false << 1 << "0:0";
    QTest::newRow("single forbidden cell") << "-1" << false << 1 << "";
    QTest::newRow("zero score is allowed") << "0" << true << 1 << "0:0";
    // Row 1 has one allowed cell but its column has two: no sure pair; 5 alone loses to 3 + 4.
    QTest::newRow("search fills both rows") << "5 3; 4 -1" << false << 2 << "0:1 1:0";
    // Assignments only compete with those covering the same rows, so every row still gets one.
    QTest::newRow("smaller better still fills both rows") << "5 3; 4 -1" << true << 2 << "0:1 1:0";
    QTest::newRow("single row, larger") << "1 9" << false << 2 << "0:1";
    QTest::newRow("single row, smaller") << "1 9" << true << 2 << "0:0";
    QTest::newRow("equal cells take the lowest column") << "4 4" << false << 2 << "0:0";
    // [0,1] and [1,0] both sum to 6; the one met first stays.
    QTest::newRow("equal sums keep the first") << "3 3; 3 3" << false << 2 << "0:0 1:1";
    QTest::newRow("row without allowed cell") << "-1 -1; 3 4" << false << 2 << "1:1";
    QTest::newRow("column without allowed cell") << "-1 2; -1 5" << false << 2 << "1:1";
    // Row 0's only column allows no other row: fixed before the search, which sees row 1 alone.
    QTest::newRow("sure pair") << "1 -1 -1; -1 2 3" << false << 3 << "0:0 1:2";
    QTest::newRow("sure pairs with smaller better") << "8 -1; -1 9" << true << 2 << "0:0 1:1";
    // Interpretations against two segment groups and three stand-in columns of 47: the best sum
    // is 60 + 90 + 47.
    QTest::newRow("interpretations and groups")
        << "80 60 47 47 47; 90 -1 47 47 47; -1 55 47 47 47" << false << 5 << "0:1 1:0 2:2";
    QTest::newRow("more rows than columns") << "5; 6; 7" << false << 1 << "2:0";
    // Cells beyond a short row's end are forbidden, not read past the row.
    QTest::newRow("ragged short row") << "5 3 2; 4" << false << 3 << "0:1 1:0";
    QTest::newRow("ragged empty row") << "5 3;" << false << 2 << "0:0";
    QTest::newRow("ragged long row ignored beyond first row") << "5; 1 9" << false << 1 << "0:0";
    QTest::newRow("ragged long row, smaller") << "5; 1 9" << true << 1 << "1:0";
}

void TestIdMapping::bestMultipleCrossMatch()
{
    QFETCH(QString, scores);
    QFETCH(bool, smallerIsBetter);
    QFETCH(int, columns);
    QFETCH(QString, expected);

    QObject owner;
    const QList<QList<int>> matrixScores = parseScores(scores);
    IdMappingMatrix *matrix = IdMappingHandler::bestMultipleCrossMatch(matrixScores, smallerIsBetter, &owner);
    QVERIFY(matrix);
    QCOMPARE(matrix->parent(), &owner);
    QCOMPARE(matrix->rowCount(), matrixScores.size());
    QCOMPARE(matrix->columnCount(), columns);
    QCOMPARE(trueCells(*matrix), expected);
    QCOMPARE(matrix->trueCount(), expected.isEmpty() ? 0 : expected.count(QLatin1Char(' ')) + 1);
}

void TestIdMapping::matrixCountsTrueCells()
{
    IdMappingMatrix matrix(2, 3, nullptr);
    QCOMPARE(matrix.cells().size(), 2);
    QCOMPARE(matrix.cells().at(1).size(), 3);
    QCOMPARE(matrix.trueCount(), 0);
    matrix.setAt(1, 2, true);
    matrix.setAt(1, 2, true);
    QCOMPARE(matrix.trueCount(), 1);
    matrix.setAt(0, 0, true);
    matrix.setAt(1, 2, false);
    matrix.setAt(1, 2, false);
    QCOMPARE(matrix.trueCount(), 1);
    QVERIFY(matrix.at(0, 0));
    QVERIFY(!matrix.at(1, 2));
    // Outside the grid nothing is read or written.
    matrix.setAt(2, 0, true);
    matrix.setAt(0, 3, true);
    matrix.setAt(-1, 0, true);
    QCOMPARE(matrix.trueCount(), 1);
    QVERIFY(!matrix.at(2, 0));
    QVERIFY(!matrix.at(0, -1));
}

} // namespace IdMappingTests

QUAVERO_TEST_GUILESS_MAIN(IdMappingTests::TestIdMapping)
#include "tst_idmapping.moc"
