#pragma once

#include "tagutil/TagItem.h"
#include "tagutil/TimedEvent.h"

#include <QList>

// The timed events of an ID3v2 event timing frame (ETCO).
class EventTimingTagItem final : public TagItem
{
public:
    explicit EventTimingTagItem(QObject *parent = nullptr);

    const QList<TimedEvent> &events() const { return _events; }
    void setEvents(const QList<TimedEvent> &events) { _events = events; }

    TagItem *clone(QObject *parent) const override;
    // The same events in the same order.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No events.
    bool isEmpty() const override;
    TagItemType type() const override { return TagItemType::EventTiming; }

private:
    QList<TimedEvent> _events;
};
