#pragma once

#include "guiutil/CommonDialogPage.h"

#include <QList>

class AudioFile;
class DbAlbum;
class DbTaggerAssignmentDelegate;
class DbTaggerWizard;
class DbTrack;
class ExtTableWidget;
class ModelUpdateOperation;
class QToolButton;

// The page of the database tagger on which the wizard's audio files (one row each, in the wizard's
// order) are paired with the tracks of the chosen release. Setting a release assigns tracks by disc
// number, track number and title; the user corrects single rows in place, blocks of rows in a
// dialog, removes tracks and moves them up and down. A track goes to one file at most: a file whose
// tags single out a track that an earlier file (or pass) took stays without one, and a track the
// user gives a file leaves the file that had it. The page names every file without a track, and
// why, under the table. Next asks the service for the full metadata of the assigned tracks and
// writes it into new tags of their files, as one operation. GUI thread only.
class DbTaggerAssignmentPage : public CommonDialogPage
{
    Q_OBJECT

public:
    // The columns after the file name, each showing one field of the assigned track.
    enum Column { FileColumn = 0, DiscColumn, TrackColumn, TitleColumn, ArtistColumn, DurationColumn, ColumnCount };

    // The wizard's audio files must be known already: the rows never change afterwards.
    DbTaggerAssignmentPage(DbTaggerWizard *wizard, QWidget *parent = nullptr);

    // The release chosen on the selection page. The release shown already keeps the user's
    // corrections; any other one (or none) assigns every row anew.
    void setAlbum(const DbAlbum *album);
    const DbAlbum *album() const { return _album; }

    // Looks the assigned tracks up on the service (blocking, on this thread) and writes their
    // metadata into new tags of the assigned files; files without a track stay unchanged. The
    // operation is the caller's, under the given parent. Throws Exception when the lookup fails,
    // leaving nothing behind.
    ModelUpdateOperation *createOperation_E(QObject *parent) const;

    // Valid as soon as one file has a track; a warning names the files without one.
    InputStatus inputStatus() const override;

    // Shows the track of a row's assignment, or nothing beyond the file name without one.
    void updateTrack(int row);

    // One entry per row, null for a file without a track; the delegate and the editor dialog write
    // into it.
    const QList<const DbTrack *> &assignments() const { return _assignments; }
    ExtTableWidget *table() const { return _table; }
    DbTaggerAssignmentDelegate *delegate() const { return _delegate; }
    QToolButton *editButton() const { return _editButton; }
    QToolButton *removeButton() const { return _removeButton; }
    QToolButton *upButton() const { return _upButton; }
    QToolButton *downButton() const { return _downButton; }

private slots:
    void updateGui();
    void onEditorClosed();
    void onEditButtonClicked();
    void onRemoveButtonClicked();
    void onUpButtonClicked();
    void onDownButtonClicked();

private:
    // The criteria of one matching pass.
    enum Criterion { DiscCriterion = 0x1, TrackCriterion = 0x2, TitleCriterion = 0x4 };
    // Gives every unassigned row whose tags single out exactly one track of the release that track.
    void matchTracksToFiles(int criteria);
    void swapTracks(int row, int otherRow);
    // After the user gave rows their tracks: every other row that held one of them loses it.
    void takeTracksFromOtherRows(int firstRow, int lastRow);
    // The file name of a row and, when the track it had or matched is another row's now, why it
    // has none.
    QString unassignedRowText(int row) const;
    // Rows from the top to the bottom of the table's selection; an empty rectangle without one.
    QRect selectionRect() const;

    DbTaggerWizard *_wizard;
    QList<AudioFile *> _audioFiles;
    const DbAlbum *_album = nullptr;
    bool _updating = false;
    QList<const DbTrack *> _assignments;
    // Per row: the track its tags singled out, or the user had given it, that went to another row
    // instead; null otherwise. Only read while the row has no track.
    QList<const DbTrack *> _lostTracks;
    ExtTableWidget *_table;
    DbTaggerAssignmentDelegate *_delegate;
    QToolButton *_editButton;
    QToolButton *_removeButton;
    QToolButton *_upButton;
    QToolButton *_downButton;
};
