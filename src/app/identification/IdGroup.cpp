/*
 * Tallies interpretation patterns for a group and picks the one that clearly leads. countPattern
 * fills the list that mostUsedPattern searches; everything else is left to derived classes.
 */
#include "app/identification/IdGroup.h"

IdGroup::IdGroup(QObject *parent) : QObject(parent) {}

IdGroup::~IdGroup() = default;

void IdGroup::countPattern(const QList<IdSegmentInterpretation> &pattern)
{
    for (PatternCount &record : _patternCounts) {
        if (record.pattern == pattern) {
            ++record.count;
            return;
        }
    }
    _patternCounts.append(PatternCount{pattern, 1});
}

QList<IdSegmentInterpretation> IdGroup::mostUsedPattern() const
{
    if (_patternCounts.size() < 2)
        return {};
    int best = 0;
    for (int i = 1; i < _patternCounts.size(); ++i) {
        if (_patternCounts.at(i).count > _patternCounts.at(best).count)
            best = i;
    }
    int runnerUp = 0;
    for (int i = 0; i < _patternCounts.size(); ++i) {
        if (i != best)
            runnerUp = qMax(runnerUp, _patternCounts.at(i).count);
    }
    // A lead of five over a tally of at most four: enough files agree and few disagree.
    const int bestCount = _patternCounts.at(best).count;
    // Counts of 9 and 4 pass, 8 and 4 fail, and 20 and 5 fail because the runner-up exceeds four.
    if (runnerUp <= 4 && bestCount >= runnerUp + 5)
        return _patternCounts.at(best).pattern;
    return {};
}
