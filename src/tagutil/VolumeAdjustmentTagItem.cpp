/*
 * Copies, compares and hashes four gain and peak values; a new field has to be added to all three
 * methods.
 */
#include "tagutil/VolumeAdjustmentTagItem.h"

VolumeAdjustmentTagItem::VolumeAdjustmentTagItem(QObject *parent) : TagItem(parent) {}

TagItem *VolumeAdjustmentTagItem::clone(QObject *parent) const
{
    // The constructor takes no values, so each one is assigned afterwards.
    auto *item = new VolumeAdjustmentTagItem(parent);
    item->_trackGain = _trackGain;
    item->_trackPeak = _trackPeak;
    item->_albumGain = _albumGain;
    item->_albumPeak = _albumPeak;
    return item;
}

bool VolumeAdjustmentTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<VolumeAdjustmentTagItem>(other);
    // Exact comparison without tolerance; an item holding a NaN differs even from its own clone.
    return item && item->_trackGain == _trackGain && item->_trackPeak == _trackPeak
           && item->_albumGain == _albumGain && item->_albumPeak == _albumPeak;
}

uint VolumeAdjustmentTagItem::equalityHash() const
{
    // Each hash seeds the next, so the position of a value counts, not just the value.
    return qHash(_albumPeak, qHash(_albumGain, qHash(_trackPeak, qHash(_trackGain, qHash(type())))));
}
