#pragma once

#include "guiutil/CommonDialog.h"

#include <QList>

class DbAlbum;
class DbAlbumModel;
class DbTrack;
class QToolButton;
class QTreeView;

// Assigns a block of consecutive tracks of a release to a block of consecutive rows of the
// database tagger's assignment table: the tree shows the release with as many consecutive tracks
// selected as there are rows, the user shifts the block with up and down, and OK writes the block's
// tracks in order into the page's assignment list. Clicks in the tree never move the block.
// GUI thread only.
class DbTaggerAssignmentEditorDialog : public CommonDialog
{
    Q_OBJECT

public:
    DbTaggerAssignmentEditorDialog(const DbAlbum *album, QList<const DbTrack *> &assignments, QWidget *parent);

    // The rows from firstRow on (at least 0); the block is bounded by the rows left and by the
    // release's track count, and starts at the first track.
    void setSelection(int firstRow, int rowCount);

    int firstRow() const { return _firstRow; }
    int firstTrack() const { return _firstTrack; }
    int count() const { return _count; }
    QTreeView *tree() const { return _tree; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

public slots:
    void accept() override;

private slots:
    void updateGui();
    void onUpButtonClicked();
    void onDownButtonClicked();

private:
    QList<const DbTrack *> *_assignments;
    int _firstRow = 0;
    QList<const DbTrack *> _tracks;
    int _firstTrack = 0;
    int _count = 0;
    DbAlbumModel *_model;
    QTreeView *_tree;
    QToolButton *_upButton;
    QToolButton *_downButton;
};
