#pragma once

#include <QList>

class IdMappingMatrix;
class QObject;

// Pairs the rows of a score matrix with its columns, each row and each column used at most once,
// so that the sum of the chosen scores is as good as a pruned greedy search finds. A cell of -1
// forbids its pair.
class IdMappingHandler
{
public:
    IdMappingHandler() = delete;

    // The column count is that of the first row; a cell beyond the end of a shorter row counts as
    // forbidden. With smallerIsBetter the smallest sum wins, else the largest. The matrix answered
    // is a child of parent and holds one true cell per assigned row.
    static IdMappingMatrix *bestMultipleCrossMatch(const QList<QList<int>> &scores, bool smallerIsBetter,
                                                   QObject *parent);
};
