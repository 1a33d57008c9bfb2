#pragma once

// One event of an ID3v2 event timing frame (ETCO): the event type byte and the time stamp as stored,
// in the unit the frame gives (MPEG frames or milliseconds), which is not kept.
struct TimedEvent
{
    int eventType = 0;
    int time = 0;

    bool operator==(const TimedEvent &other) const { return eventType == other.eventType && time == other.time; }
    bool operator!=(const TimedEvent &other) const { return !(*this == other); }
};
