#pragma once

#include "app/identification/IdSegmentInterpretation.h"

#include <QList>
#include <QObject>

class IdGroupEntry;
class IdWord;

// Words that recur across the identification strings of the files of a run: one entry per
// occurrence. While a group is active its words refer to it. The evaluation counts per group which
// interpretation pattern the files give its words.
class IdGroup : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultGroupType = 1;
    static constexpr int trackNumberGroupType = 2;

    // How often the evaluation gave the group's words one sequence of interpretations.
    struct PatternCount {
        QList<IdSegmentInterpretation> pattern;
        int count = 1;
    };

    explicit IdGroup(QObject *parent = nullptr);
    ~IdGroup() override;

    virtual int type() const = 0;
    virtual int entryCount() const = 0;
    virtual IdGroupEntry *entry(int index) const = 0;
    // Makes the words of the entries refer to this group, or to none.
    virtual void setActive(bool active) = 0;
    virtual void removeWord(IdWord *word) = 0;

    // Counts one occurrence of the pattern; a new pattern goes to the end of the tally.
    void countPattern(const QList<IdSegmentInterpretation> &pattern);
    // The pattern that clearly dominates the tally (at least five more than any other, which has
    // at most four); empty when none does or only one pattern was counted.
    QList<IdSegmentInterpretation> mostUsedPattern() const;
    const QList<PatternCount> &patternCounts() const { return _patternCounts; }

private:
    QList<PatternCount> _patternCounts;
};
