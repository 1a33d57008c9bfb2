#pragma once

// The editing mode of a tag editor: which of each file's items of the edited type it covers and
// how it shows them.
enum class TagEditorType : int {
    TableCell = 0,  // the first item of each file, edited in a cell of the audio file table
    SingleItem = 1, // the first item of each file
    NewItem = 2,    // no existing item: what is accepted goes after the last item of each file
    AllItems = 3,   // every item of each file, one line per position
    DockPanel = 4,  // every item of each file, as the dock of a single item type shows them
};
