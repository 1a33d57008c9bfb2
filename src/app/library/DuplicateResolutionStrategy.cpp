/*
 * Maps a strategy to its descriptive message and tells whether it makes the losing files give up
 * their place.
 */
#include "app/library/DuplicateResolutionStrategy.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

UiString toUiString(DuplicateResolutionStrategy strategy)
{
    switch (strategy) {
    case DuplicateResolutionStrategy::LeaveInPlace:
        return UiString(0x0880cb2a_msg);
    case DuplicateResolutionStrategy::MoveToDuplicateFolder:
        return UiString(0xd54a8929_msg);
    case DuplicateResolutionStrategy::OrganizeInDuplicateFolder:
        return UiString(0x392b9a7e_msg);
    case DuplicateResolutionStrategy::Delete:
        return UiString(0x246c4082_msg);
    }
    // Reached when a stored number matches no enumerator.
    return UiString();
}

bool duplicatesLeave(DuplicateResolutionStrategy strategy)
{
    // Names the leaving strategies one by one, so an unknown stored value counts as staying.
    // FsMusicLibrary relies on this before it treats a destination held by a library duplicate as
    // free.
    return strategy == DuplicateResolutionStrategy::MoveToDuplicateFolder
           || strategy == DuplicateResolutionStrategy::OrganizeInDuplicateFolder
           || strategy == DuplicateResolutionStrategy::Delete;
}
