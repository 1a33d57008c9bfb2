/*
 * Copies, compares and hashes a list of timed events, the order of which counts for both equality
 * and hash.
 */
#include "tagutil/EventTimingTagItem.h"

EventTimingTagItem::EventTimingTagItem(QObject *parent) : TagItem(parent) {}

TagItem *EventTimingTagItem::clone(QObject *parent) const
{
    auto *item = new EventTimingTagItem(parent);
    item->_events = _events;
    return item;
}

bool EventTimingTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<EventTimingTagItem>(other);
    return item && item->_events == _events;
}

uint EventTimingTagItem::equalityHash() const
{
    uint hash = qHash(type());
    // Each event is hashed with the result so far as seed; an empty list keeps the hash of the
    // type.
    for (const TimedEvent &event : _events)
        hash = qHash(event.time, qHash(event.eventType, hash));
    return hash;
}

bool EventTimingTagItem::isEmpty() const
{
    return _events.isEmpty();
}
