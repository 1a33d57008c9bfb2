#pragma once

#include "guiutil/ActionTree.h"

class AudioFileSelection;
class ModelDataType;
class QAction;

// The edit menu and tool bar: undo and redo, the cell clipboard, selection commands, find and
// replace, and editing, swapping, reverting and deleting the tags of the selected cells. Its
// commands are process-wide actions, built on first use and shared with the table's context menu,
// the search results, the editing event filter (the Return key of "edit selected tags") and the
// find and replace dialog. Everything works on what the main window holds. GUI thread only.
class EditActions : public ActionTree
{
    Q_OBJECT

public:
    explicit EditActions(QObject *parent = nullptr);
    ~EditActions() override;

    // Enabled states by the main window's selection, queue and search; the undo and redo texts.
    void updateActions() override;

    static QAction *undoAction();
    static QAction *redoAction();
    static QAction *cutAction();
    static QAction *copyAction();
    static QAction *pasteAction();
    static QAction *selectAllAction();
    static QAction *invertSelectionAction();
    static QAction *clearSelectionAction();
    static QAction *findAction();
    static QAction *replaceAction();
    static QAction *previousMatchAction();
    static QAction *nextMatchAction();
    // Opens its menu: editSelectionAction and editTagAction.
    static QAction *editAction();
    static QAction *editSelectionAction();
    static QAction *editTagAction();
    static QAction *swapAction();
    // Opens its menu: revertSelectionAction and revertTagAction.
    static QAction *revertAction();
    static QAction *revertSelectionAction();
    static QAction *revertTagAction();
    // Opens its menu: deleteSelectionAction and deleteTagAction.
    static QAction *deleteAction();
    static QAction *deleteSelectionAction();
    static QAction *deleteTagAction();

    // Puts the table's selected cells on the system clipboard as one rectangular block. Throws,
    // leaving the clipboard as it was, when the selection is not rectangular.
    static void copySelection_E();
    // Pastes the clipboard into the table's selected cells as one undoable step: a block repeats
    // over a larger target from its top-left cell; cells that cannot take the data are left out
    // (logged). Throws, changing nothing, when nothing could be pasted.
    static void pasteSelection_E();

    // Exchanges the values of the selection's one tag field with those of the other tag field in
    // every selected file, as one undoable step that selects the changed cells. A file in which a
    // value does not fit the other field keeps both fields (logged). Returns whether a step was
    // applied: false for a selection of anything but one tag field, the same field twice, or when
    // no file could be swapped.
    static bool swapSelection(const AudioFileSelection &selection, const ModelDataType &otherType);

private slots:
    void onUndo();
    void onRedo();
    void onCopy();
    void onPaste();
    void onSelectAll();
    void onInvertSelection();
    void onClearSelection();
    // Show the main window's find and replace dialog in find or in replace mode.
    void onFind();
    void onReplace();
    void onPreviousMatch();
    void onNextMatch();
    void onEditSelection();
    // Asks for the tag field to exchange the selected one with, then swaps them.
    void onSwap();
    // The multi tag editor dialog over the selection.
    void onEditTag();
    // Cutting, reverting and deleting the selected tags.
    void onCut();
    void onRevertSelection();
    void onRevertTag();
    void onDeleteSelection();
    void onDeleteTag();
};
