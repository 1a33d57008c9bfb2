#pragma once

#include "app/identification/IdArtistName.h"
#include "app/identification/IdSegmentAccuracy.h"
#include "app/identification/IdSegmentInterpretation.h"
#include "app/identification/IdStringType.h"
#include "app/identification/IdVersionInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class IdSegment;

// The segments of one file's strings that carry the same value (the artist in a folder name, the
// file name and the artist tag), taken as one candidate value: its text, artist name and version
// info, and the sums of the segments' scores. A group may be chained to the group that continues
// its value. It owns neither its segments nor the chained group.
class IdSegmentGroup : public QObject
{
    Q_OBJECT

public:
    // Score thresholds of the rules.
    static constexpr int highScore = 30;
    static constexpr int contradictionScore = 40;
    static constexpr int broadCardinality = 4;

    explicit IdSegmentGroup(QObject *parent = nullptr);
    ~IdSegmentGroup() override;

    // Its own segments in the order added, not those of the chained groups.
    const QList<IdSegment *> &segments() const { return _segments; }
    const IdSegmentGroup *nextGroup() const { return _nextGroup; }
    // Checks nothing: callers ask canAddSegment first.
    void addSegment(IdSegment *segment);
    bool canAddSegment(IdSegment *segment, bool strict) const;
    // Chains the other group behind this one when both are consecutive parts of one value.
    bool append(const IdSegmentGroup *other);

    QString stringData() const;
    IdVersionInfo versionInfo() const;
    IdArtistName artistName() const;

    // The sum of the segments' scores plus the segment count less one, plus the adjustment.
    int interpretationValue(IdSegmentInterpretation interpretation) const;
    IdSegmentAccuracy interpretationAccuracy(IdSegmentInterpretation interpretation) const;
    // The interpretations some segment holds an explicit score for, ascending.
    QList<IdSegmentInterpretation> interpretations() const;
    // Replaces the adjustment of the interpretation.
    void setInterpretationAdjustment(IdSegmentInterpretation interpretation, int adjustment);
    int interpretationAdjustment(IdSegmentInterpretation interpretation) const
    {
        return _interpretationAdjustments.value(interpretation, 0);
    }
    void invalidateInterpretation() { _interpretationValid = false; }
    // How far the segment's artist, album and title scores lie from the group's.
    int interpretationDifference(IdSegment *segment) const;
    // With all, whether every segment comes from strings of the type; else whether one does.
    bool hasStringType(IdStringType type, bool all) const;
    // The largest cardinality of the segments; 0 for an empty group.
    int cardinality() const;
    bool isPossibleTitle() const;
    bool processForPossibleTitle() const;
    // Whether the text is another form of the value: similar, or a cut-off form of it or of one of
    // the segments; not the value itself.
    bool isRelated(const QString &text) const;

private:
    // The segments of this group followed by those of the chained groups.
    QList<IdSegment *> chainSegments() const;
    void reCreateCaches() const;
    void reCreateVersionInfo() const;
    void reCreateStringData() const;
    void reCreateArtistName() const;
    void reComputeInterpretation() const;

    QList<IdSegment *> _segments;
    const IdSegmentGroup *_nextGroup = nullptr;
    // Caches, rebuilt on reading after a change.
    mutable QString _stringData;
    mutable IdVersionInfo _versionInfo;
    mutable IdArtistName _artistName;
    mutable bool _stringDataValid = true;
    mutable QMap<IdSegmentInterpretation, int> _interpretationValues;
    mutable int _defaultInterpretationValue = 0;
    QMap<IdSegmentInterpretation, int> _interpretationAdjustments;
    mutable bool _interpretationValid = true;
};
