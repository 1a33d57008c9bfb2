#pragma once

#include <QObject>
#include <QVariant>

class IdSegmentGroup;

// A value that the first evaluation pass chose, with the segment group it came from.
class IdInterpretationResult : public QObject
{
    Q_OBJECT

public:
    IdInterpretationResult(IdSegmentGroup *segmentGroup, const QVariant &value, QObject *parent = nullptr);
    ~IdInterpretationResult() override;

    IdSegmentGroup *segmentGroup() const { return _segmentGroup; }
    const QVariant &value() const { return _value; }
    void setValue(const QVariant &value) { _value = value; }

private:
    IdSegmentGroup *_segmentGroup;
    QVariant _value;
};
