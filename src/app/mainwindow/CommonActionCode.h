#pragma once

// Command code that several menus share: the automatic tagger, the internet-access check of the
// server-backed commands and deleting or reverting the tags of the main window's current
// selection, each change one undoable step on the main window's queue. GUI thread only.
class CommonActionCode
{
public:
    CommonActionCode() = delete;

    // What deleteTags and revertTags work on. Only tag-field cells count; selected file and audio
    // attribute cells are passed over.
    enum Context : int {
        CutContext = 0,       // the selected cells, the step named as a cut
        SelectionContext = 1, // the selected cells
        AllTagsContext = 2,   // every tag item of every selected file, shown as a column or not
    };

    // Identifies the selected files in a worker thread behind a progress dialog and applies the new
    // tags as one step. Returns only after the worker has ended, also when the user canceled: the
    // worker reads the selected files, which must stay as they are until then.
    static void autoTagSelectedFiles();

    // Whether internet access is on. The settings dialog that would let the user switch it on is
    // not part of the program yet, so there is nothing to offer: the command just does not run.
    static bool checkInternetAccess();

    // Removes the items of the selected tag fields (or all items of the selected files).
    static void deleteTags(Context context);
    // Brings the selected tag fields (or whole tags) of the selected files back to what was last
    // loaded or saved; the restored items follow the remaining ones, in their saved order.
    static void revertTags(Context context);
};
