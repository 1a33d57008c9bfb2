#pragma once

// A save killed at one event of its run in place, as a kill would stop it there: what the kill-check
// tool's grid does, and what tests do to saves of children of their own.

#include "coreutil/SaveJournal.h"

#include <csignal>

namespace SaveKill {

// The events of a run in place that a kill stops it at: its start, each write stopped half way and
// done, each flush.
inline bool isEvent(SaveJournal::Stage stage)
{
    switch (stage) {
    case SaveJournal::Stage::Started:
    case SaveJournal::Stage::MidMove:
    case SaveJournal::Stage::MidWrite:
    case SaveJournal::Stage::Written:
    case SaveJournal::Stage::Flushed:
        return true;
    default:
        return false;
    }
}

// Kills this process at the event that follows count others (from 0) in the runs in place of the
// saves that come; a save that never reaches it ends normally.
inline void killAtEvent(int count)
{
    static int left;
    left = count;
    SaveJournal::setStageHook([](SaveJournal::Stage stage) {
        if (isEvent(stage) && left-- == 0)
            ::raise(SIGKILL);
    });
}

} // namespace SaveKill
