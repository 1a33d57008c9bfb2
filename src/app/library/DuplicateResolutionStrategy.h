#pragma once

#include <QtGlobal>

class UiString;

// What happens to the files of a duplicate set that do not stay; stored as an int with a library.
enum class DuplicateResolutionStrategy : qint32 {
    LeaveInPlace = 0,
    MoveToDuplicateFolder = 1,
    OrganizeInDuplicateFolder = 2,
    Delete = 3,
};

// The sentence that describes the strategy; empty for a value outside the enumeration.
UiString toUiString(DuplicateResolutionStrategy strategy);
// Whether the files that do not stay give up their place (are set aside or deleted).
bool duplicatesLeave(DuplicateResolutionStrategy strategy);
