/*
 * Switches off its own child events as soon as it is constructed.
 */
#include "coreutil/ScopeOwner.h"

#include "coreutil/ThreadUtil.h"

ScopeOwner::ScopeOwner(QObject *parent)
    : QObject(parent)
{
    ThreadUtil::setReceivesChildEvents(this, false);
}
