#pragma once

#include "guiutil/ActionTree.h"

#include <QList>

class AudioFile;
class QAction;

// The file menu and tool bar: adding files and folders, saving, the automatic tagger, moving or
// copying into a destination folder, removing files from the program, opening a file outside and
// its properties. Its commands are process-wide actions, built on first use and shared with the
// table's context menu and the hints. GUI thread only.
class FileActions : public ActionTree
{
    Q_OBJECT

public:
    explicit FileActions(QObject *parent = nullptr);
    ~FileActions() override;

    // Enabled by the main window's selection and table; the add commands always.
    void updateActions() override;

    static QAction *addFileAction();
    static QAction *addFolderAction();
    static QAction *addSubfolderAction();
    static QAction *saveAction();
    static QAction *saveAllAction();
    static QAction *autoTaggerAction();
    static QAction *moveToLibraryAction();
    static QAction *copyToLibraryAction();
    static QAction *removeAction();
    static QAction *removeAllAction();
    static QAction *openInFileManagerAction();
    static QAction *openInMusicPlayerAction();
    static QAction *showPropertiesAction();

    // The filter of the add-files dialog: every supported suffix.
    static QString audioFileFilter();

private slots:
    void onAddFile();
    void onAddFolder();
    void onAddSubfolder();
    void onSave();
    void onSaveAll();
    void onAutoTagger();
    void onMoveToLibrary();
    void onCopyToLibrary();
    void onRemove();
    void onRemoveAll();
    void onOpenInFileManager();
    void onOpenInMusicPlayer();
    // The file and tag information of the selected files.
    void onShowProperties();

private:
    void addFolder(bool withSubfolders);
    // Runs the add-to-library wizard on the selection; without a library, offers to make one first.
    void addToLibrary(bool move);
    void removeAudioFiles(const QList<AudioFile *> &files);
};
