#pragma once

// An extra property of a tag item that the details of an editor line change beside its value.
enum class TagEditorDetail : int {
    Description = 0, // an identifier or description
    Language = 1,
};
