/*
 * Fills the grid with false and counts changes as they are made, so that the true count never
 * needs a scan of the cells.
 */
#include "app/identification/IdMappingMatrix.h"

// Negative sizes become 0, which gives an empty grid.
IdMappingMatrix::IdMappingMatrix(int rows, int columns, QObject *parent)
    : QObject(parent), m_rowCount(qMax(rows, 0)), m_columnCount(qMax(columns, 0))
{
    QList<bool> row;
    row.reserve(m_columnCount);
    for (int column = 0; column < m_columnCount; ++column)
        row.append(false);
    m_cells.reserve(m_rowCount);
    for (int r = 0; r < m_rowCount; ++r)
        m_cells.append(row);
}

IdMappingMatrix::~IdMappingMatrix() = default;

bool IdMappingMatrix::at(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return false;
    return m_cells.at(row).at(column);
}

void IdMappingMatrix::setAt(int row, int column, bool value)
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return;
    bool &cell = m_cells[row][column];
    // Writing the value a cell already has must not count again, or m_trueCount would drift.
    if (cell == value)
        return;
    cell = value;
    m_trueCount += value ? 1 : -1;
}
