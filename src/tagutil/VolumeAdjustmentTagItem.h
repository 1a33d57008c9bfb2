#pragma once

#include "tagutil/TagItem.h"

// The replay gain of the track and of the album: gains in dB, peaks as plain numbers. Never empty:
// 0 dB is a gain like any other.
class VolumeAdjustmentTagItem final : public TagItem
{
public:
    explicit VolumeAdjustmentTagItem(QObject *parent = nullptr);

    double trackGain() const { return _trackGain; }
    void setTrackGain(double gain) { _trackGain = gain; }
    double trackPeak() const { return _trackPeak; }
    void setTrackPeak(double peak) { _trackPeak = peak; }
    double albumGain() const { return _albumGain; }
    void setAlbumGain(double gain) { _albumGain = gain; }
    double albumPeak() const { return _albumPeak; }
    void setAlbumPeak(double peak) { _albumPeak = peak; }

    TagItem *clone(QObject *parent) const override;
    // All four values equal as doubles; a NaN equals nothing.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    TagItemType type() const override { return TagItemType::VolumeAdjustment; }

private:
    double _trackGain = 0.0;
    double _trackPeak = 0.0;
    double _albumGain = 0.0;
    double _albumPeak = 0.0;
};
