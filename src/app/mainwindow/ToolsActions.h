#pragma once

#include "guiutil/ActionTree.h"

class QAction;

// The tools menu and tool bar: the three taggers, the text tools (capitalisation, inserting,
// overwriting and removing text) and the file tools (moving or copying to a folder of the user's
// choice, renaming). Its commands are process-wide actions, built on first use and shared with
// the table's context menu and the text processing dialog. Everything works on what the main
// window holds. GUI thread only.
class ToolsActions : public ActionTree
{
    Q_OBJECT

public:
    explicit ToolsActions(QObject *parent = nullptr);
    ~ToolsActions() override;

    // Enabled states by the main window's selection.
    void updateActions() override;

    static QAction *autoTaggerAction();
    static QAction *databaseTaggerAction();
    static QAction *filenameTaggerAction();
    // Opens its menu of capitalisation styles.
    static QAction *capitalizeAction();
    static QAction *insertTextAction();
    static QAction *overwriteTextAction();
    static QAction *removeTextAction();
    static QAction *moveToFolderAction();
    static QAction *copyToFolderAction();
    static QAction *renameAction();

private slots:
    void onAutoTagger();
    // The database tagger over the selected files, when internet access is allowed.
    void onDatabaseTagger();
    // The file name tagger over the selected files, at most 500 of them.
    void onFilenameTagger();
    // Re-capitalises every text of the selected tag cells in the style the sending menu entry
    // carries, as one undoable step.
    void onCapitalize();
    // Each opens the text processing dialog in its mode over the selected cells.
    void onInsertText();
    void onOverwriteText();
    void onRemoveText();
    // Each opens its dialog over the main window; the dialog applies its own operation.
    void onMoveToFolder();
    void onCopyToFolder();
    void onRename();
};
