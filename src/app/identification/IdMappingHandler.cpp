/*
 * Builds a one-to-one pairing of rows and columns in passes instead of trying each permutation.
 * Pairs without a rival in their row or column are fixed first; the other rows are then added one
 * per pass to a set of partial assignments. For each set of covered rows a single partial
 * assignment survives, which limits the work but can drop the true optimum. Coverage comes before
 * score: the answer is picked among the assignments of the last pass that could still add a row.
 */
#include "app/identification/IdMappingHandler.h"

#include "app/identification/IdMappingMatrix.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <memory>

namespace {

// Only this exact value forbids a pair; other negative scores take part as ordinary values.
constexpr int idMappingForbidden = -1;

// A cell beyond the end of a short row is forbidden rather than read past the row.
int idMappingCell(const QList<QList<int>> &scores, int row, int column)
{
    const QList<int> &cells = scores.at(row);
    return column < cells.size() ? cells.at(column) : idMappingForbidden;
}

struct IdMappingAssignment
{
    QVector<int> columns; // per row, the column given to it or -1
    QByteArray pattern;   // per row, '1' when it has a column
    // Wider than the cells, so that adding up int scores over the rows does not overflow.
    qint64 score = 0;
};

} // namespace

IdMappingMatrix *IdMappingHandler::bestMultipleCrossMatch(const QList<QList<int>> &scores, bool smallerIsBetter,
                                                          QObject *parent)
{
    const int rowCount = scores.size();
    // The column count below is read from the first row, so there must be one.
    if (rowCount == 0)
        return new IdMappingMatrix(0, 0, parent);
    const int columnCount = scores.first().size();
    auto matrix = std::make_unique<IdMappingMatrix>(rowCount, columnCount, nullptr);
    // Strict, so on a tie the candidate met first stays: the lowest column, or the earlier
    // assignment.
    const auto better = [smallerIsBetter](qint64 candidate, qint64 current) {
        return smallerIsBetter ? candidate < current : candidate > current;
    };

    QVector<int> rowAllowed(rowCount, 0);
    QVector<int> columnAllowed(columnCount, 0);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            if (idMappingCell(scores, row, column) != idMappingForbidden) {
                ++rowAllowed[row];
                ++columnAllowed[column];
            }
        }
    }
    QVector<bool> rowDone(rowCount);
    QVector<bool> columnDone(columnCount);
    for (int row = 0; row < rowCount; ++row)
        rowDone[row] = rowAllowed.at(row) == 0;
    for (int column = 0; column < columnCount; ++column)
        columnDone[column] = columnAllowed.at(column) == 0;

    // A row with one allowed cell whose column allows no other row has no choice to make.
    for (int row = 0; row < rowCount; ++row) {
        if (rowAllowed.at(row) != 1)
            continue;
        int column = 0;
        // Ends within the row, since exactly one allowed cell was counted there.
        while (idMappingCell(scores, row, column) == idMappingForbidden)
            ++column;
        if (columnAllowed.at(column) == 1) {
            rowDone[row] = true;
            columnDone[column] = true;
            matrix->setAt(row, column, true);
        }
    }

    // Each pass gives every kept assignment one more row; of the assignments that cover the same
    // rows only the best one met goes on.
    IdMappingAssignment empty;
    empty.columns = QVector<int>(rowCount, -1);
    empty.pattern = QByteArray(rowCount, '0');
    QVector<IdMappingAssignment> current{empty};
    for (int pass = 0; pass < rowCount && columnCount > 0; ++pass) {
        QVector<IdMappingAssignment> next;
        QHash<QByteArray, int> classOfPattern;
        for (const IdMappingAssignment &assignment : qAsConst(current)) {
            QVector<bool> used(columnCount);
            for (int column : assignment.columns) {
                if (column >= 0)
                    used[column] = true;
            }
            for (int row = 0; row < rowCount; ++row) {
                if (assignment.columns.at(row) != -1 || rowDone.at(row))
                    continue;
                int bestColumn = -1;
                int bestValue = 0;
                for (int column = 0; column < columnCount; ++column) {
                    const int value = idMappingCell(scores, row, column);
                    if (value == idMappingForbidden || columnDone.at(column) || used.at(column))
                        continue;
                    if (bestColumn < 0 || better(value, bestValue)) {
                        bestColumn = column;
                        bestValue = value;
                    }
                }
                if (bestColumn < 0)
                    continue;
                IdMappingAssignment extended = assignment;
                extended.columns[row] = bestColumn;
                extended.pattern[row] = '1';
                extended.score += bestValue;
                // With smallerIsBetter and the rows {1, 2} and {1, 5}, pass one gives column 0 to
                // row 0 (score 1) and, separately, to row 1 (score 1). Pass two extends these to 1
                // + 5 = 6 and 1 + 2 = 3. Both have the pattern "11", so the 3 replaces the 6.
                const auto found = classOfPattern.constFind(extended.pattern);
                if (found == classOfPattern.constEnd()) {
                    classOfPattern.insert(extended.pattern, next.size());
                    next.append(extended);
                } else if (better(extended.score, next.at(found.value()).score)) {
                    next[found.value()] = extended;
                }
            }
        }
        // The last pass that had a result stays in current, so first() below always finds an
        // entry.
        if (next.isEmpty())
            break;
        current = next;
    }

    const IdMappingAssignment *result = &current.first();
    for (const IdMappingAssignment &assignment : qAsConst(current)) {
        if (better(assignment.score, result->score))
            result = &assignment;
    }
    for (int row = 0; row < rowCount; ++row) {
        if (result->columns.at(row) >= 0)
            matrix->setAt(row, result->columns.at(row), true);
    }

    // Until here the unique_ptr is the only owner and frees the matrix if something throws.
    matrix->setParent(parent);
    return matrix.release();
}
