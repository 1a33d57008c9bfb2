/*
 * Keeps its own copy of the value but only a plain pointer to the segment group, which destruction
 * leaves alone.
 */
#include "app/identification/IdInterpretationResult.h"

IdInterpretationResult::IdInterpretationResult(IdSegmentGroup *segmentGroup, const QVariant &value, QObject *parent)
    : QObject(parent), _segmentGroup(segmentGroup), _value(value)
{
}

IdInterpretationResult::~IdInterpretationResult() = default;
