#pragma once

#include "coreutil/ProgressObject.h"

// Counts steps towards a target. The target is fixed once the object runs; the value never goes
// down and never passes the target, and reaching a target above 0 finishes the object.
class LinearProgressObject : public ProgressObject
{
    Q_OBJECT

public:
    explicit LinearProgressObject(QObject *parent = nullptr);

    int currentValue() const;
    int targetValue() const;

    // Only while idle.
    void setTargetValue(int value);
    void setCurrentValue(int value);
    void increaseCurrentValue(int delta);

    double currentProgress() const override;

private:
    int _currentValue = 0;
    int _targetValue = 0;
};
