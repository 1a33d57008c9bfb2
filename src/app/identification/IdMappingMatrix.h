#pragma once

#include <QList>
#include <QObject>

// The answer of a one-to-one assignment: a rows x columns grid of booleans, true where a row was
// given a column, with the number of true cells kept up to date.
class IdMappingMatrix : public QObject
{
    Q_OBJECT

public:
    IdMappingMatrix(int rows, int columns, QObject *parent);
    ~IdMappingMatrix() override;

    // Cells outside the grid read false; setting one changes nothing.
    bool at(int row, int column) const;
    void setAt(int row, int column, bool value);

    const QList<QList<bool>> &cells() const { return m_cells; }
    int trueCount() const { return m_trueCount; }
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }

private:
    QList<QList<bool>> m_cells;
    int m_trueCount = 0;
    int m_rowCount = 0;
    int m_columnCount = 0;
};
