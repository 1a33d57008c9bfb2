#pragma once

#include <QString>

// An extra property of a tag item that the details of an editor line change beside its value.
enum class TagEditorDetail : int {
    Description = 0, // an identifier or description
    Language = 1,
};

// The display name; an empty text for a value outside the enumeration.
QString toUiString(TagEditorDetail detail);
