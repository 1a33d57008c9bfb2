#pragma once

#include <QList>
#include <QObject>

// Rows of unequal length in which the identification stages lay out strings, sections and words of
// many files side by side; column c is the element at index c of every row long enough. A table is
// a QObject so that the temporary tables of a stage die with the stage's local parent. Pointer
// elements are not owned.
template <typename T>
class IdTable : public QObject
{
public:
    using Row = QList<T>;

    explicit IdTable(QObject *parent = nullptr) : QObject(parent) {}

    const QList<Row> &rows() const { return _rows; }
    int rowCount() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    // The length of the longest row appended so far.
    int columnCount() const { return _columnCount; }
    const Row &row(int index) const { return _rows.at(index); }

    // Appends also an empty row; callers that want none check first.
    void appendRow(const Row &row)
    {
        _rows.append(row);
        if (row.size() > _columnCount)
            _columnCount = row.size();
    }

    // Whether the row is long enough to have an element in the column.
    bool hasElement(int rowIndex, int column) const
    {
        return column >= 0 && column < _rows.at(rowIndex).size();
    }

    // The elements of column c in row order, taken from the rows long enough.
    Row column(int c) const
    {
        Row result;
        for (const Row &row : _rows) {
            if (c >= 0 && c < row.size())
                result.append(row.at(c));
        }
        return result;
    }

private:
    QList<Row> _rows;
    int _columnCount = 0;
};
