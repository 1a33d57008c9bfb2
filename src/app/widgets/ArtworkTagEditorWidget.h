#pragma once

#include "app/widgets/ArtworkIndexState.h"
#include "app/widgets/TagEditorWidget.h"

#include <QStringList>

#include <memory>
#include <vector>

class ActionTree;
class ArtworkDetailsWidget;
class ArtworkLabel;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QMimeData;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TaskWidget;

// The editor of album covers (tag item type 16) over the selected files. Editor index i stands for
// the i-th cover of every selected file; the user browses the indices one at a time and runs the
// commands of the editor's action tree on the cover shown. Every change goes into the per-index
// state (ArtworkIndexState) or moves indices; updateData turns the states into the files' working
// items, which the host applies as one operation. The dock panel (editor type 4) and "all items"
// (3) show the full tool set; the other types a compact one. GUI thread only.
class ArtworkTagEditorWidget : public TagEditorWidget
{
    Q_OBJECT

public:
    ArtworkTagEditorWidget(TagEditorType editorType, QWidget *parent);
    ~ArtworkTagEditorWidget() override;

    // The "album cover" menu with its four groups; the main window shows it in its menu bar.
    ActionTree *actionTree() const { return _actionTree; }
    void updateGui();

    // The state the companion widgets and dialogs work on.
    int currentIndex() const { return _currentIndex; }
    ArtworkIndexState &indexState(int index) { return *_indexStates.at(size_t(index)); }
    int indexStateCount() const { return int(_indexStates.size()); }
    // Recomputes whether the property has one value over the selected files at the index.
    void updateUniformState(int index, ArtworkProperty property);
    // Lets the inline properties panel store its edits into the current index state.
    void updateArtworkDetails();
    // The selected files in the selection's order.
    QList<const AudioFile *> selectedAudioFiles() const;

    static bool canPasteArtwork(const QMimeData *data);
    // Inserts the covers the data gives at the current position of every file; false when it
    // gives none.
    bool artworkFromMimeData(const QMimeData *data);
    void createIndexState(int index);

    // The widgets and actions, for the hosts and tests.
    QAction *downloadAction() const { return _downloadAction; }
    QAction *importAction() const { return _importAction; }
    QAction *exportAction() const { return _exportAction; }
    QAction *cutAction() const { return _cutAction; }
    QAction *copyAction() const { return _copyAction; }
    QAction *pasteAction() const { return _pasteAction; }
    QAction *removeAction() const { return _removeAction; }
    QAction *resizeAction() const { return _resizeAction; }
    QAction *convertAction() const { return _convertAction; }
    QAction *reorderAction() const { return _reorderAction; }
    QAction *relocateAction() const { return _relocateAction; }
    QAction *infoAction() const { return _infoAction; }
    QAction *fullSizeAction() const { return _fullSizeAction; }
    QAction *dragDropHintAction() const { return _dragDropHintAction; }
    QToolBar *toolBar() const { return _toolBar; }
    QMenu *contextMenu() const { return _contextMenu; }
    QStackedWidget *coverStack() const { return _coverStack; }
    ArtworkLabel *artworkLabel() const { return _artworkLabel; }
    QLabel *differentLabel() const { return _differentLabel; }
    QLabel *invalidLabel() const { return _invalidLabel; }
    TaskWidget *noCoverPanel() const { return _noCoverPanel; }
    QLabel *infoLabel() const { return _infoLabel; }
    QLabel *counterLabel() const { return _counterLabel; }
    QToolButton *previousButton() const { return _previousButton; }
    QToolButton *nextButton() const { return _nextButton; }
    ArtworkDetailsWidget *detailsWidget() const { return _detailsWidget; }

    void setupEditor() override;
    void insertTagItemIndex(const TagItem *item, int index) override;
    void moveTagItemIndex(int from, int to) override;
    void removeTagItemIndex(int index) override;
    void prepareUpdateData() override;
    bool mustBeUpdated(const AudioFile *file, int index) const override;
    bool isEmptyData(const AudioFile *file, int index) const override;
    void updateTagItem(TagItem *item, const AudioFile *file, int index) override;
    void editingFinishedEvent(QEvent *event) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public slots:
    // The commands; each returns at once when it cannot work on the present state.
    void onShowPreviousArtwork();
    void onShowNextArtwork();
    // Opens the database tagger in its album cover mode when downloads are allowed, else offers
    // the settings that allow them.
    void onDownloadArtwork();
    void onImportArtwork();
    void onExportArtwork();
    void onCutArtwork();
    void onCopyArtwork();
    void onPasteArtwork();
    void onRemoveArtwork();
    void onResizeArtwork();
    void onConvertArtwork();
    void onReorderArtwork();
    void onRelocateArtwork();
    void onShowArtworkInfo();
    void onShowArtworkImage();
    void onContextMenu(const QPoint &position);
    void onArtworkDragStarted();

private slots:
    void onClipboardChanged();

private:
    // Whether the clipboard holds a cover to paste, asked once per change of the clipboard.
    bool clipboardHasArtwork();
    // Full mode: the tool bar, every command and the no-cover panel (editor types 3 and 4).
    bool isFullMode() const;
    void createArtworkActions();
    QAction *createAction(const char *icon, unsigned int text, unsigned int whatsThis);
    // Sets the operation text of a change to all selected files and hands the change to the host.
    void announce(unsigned int messageId);
    // The common image of the current index, empty when there is none or the files differ.
    CodedImage currentUniformImage() const;
    // Hides the editor while it rebuilds; nested calls count, the outermost one shows it again.
    void lockGui(bool lock);

    int _currentIndex = -1;
    std::vector<std::unique_ptr<ArtworkIndexState>> _indexStates;
    int _guiLockDepth = 0;

    ActionTree *_actionTree = nullptr;
    QAction *_downloadAction = nullptr;
    QAction *_importAction = nullptr;
    QAction *_exportAction = nullptr;
    QAction *_cutAction = nullptr;
    QAction *_copyAction = nullptr;
    QAction *_pasteAction = nullptr;
    QAction *_removeAction = nullptr;
    QAction *_resizeAction = nullptr;
    QAction *_convertAction = nullptr;
    QAction *_reorderAction = nullptr;
    QAction *_relocateAction = nullptr;
    QAction *_infoAction = nullptr;
    QAction *_fullSizeAction = nullptr;
    QAction *_dragDropHintAction = nullptr;

    QMainWindow *_innerWindow = nullptr;
    QToolBar *_toolBar = nullptr;
    QMenu *_contextMenu = nullptr;
    QStackedWidget *_coverStack = nullptr;
    ArtworkLabel *_artworkLabel = nullptr;
    QLabel *_differentLabel = nullptr;
    QLabel *_invalidLabel = nullptr;
    TaskWidget *_noCoverPanel = nullptr;
    QLabel *_infoLabel = nullptr;
    QLabel *_counterLabel = nullptr;
    QToolButton *_previousButton = nullptr;
    QToolButton *_nextButton = nullptr;
    ArtworkDetailsWidget *_detailsWidget = nullptr;
    bool _clipboardArtworkKnown = false;
    bool _clipboardHasArtwork = false;
    // What the no-cover panel's links were last built from.
    QStringList _noCoverPanelTasks;
};
