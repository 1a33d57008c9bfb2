#pragma once

#include "guiutil/ExtItemDelegate.h"

#include <QList>

class DbAlbum;
class DbAlbumModel;
class DbTrack;

// Edits one row of the database tagger's assignment table in place: a combo box whose popup shows
// the release as a tree, with an empty first entry that stands for no track. Writes the chosen
// track straight into the page's assignment list (one entry per row); the table itself is left to
// the page, which refreshes the row when the editor closes. GUI thread only.
class DbTaggerAssignmentDelegate : public ExtItemDelegate
{
    Q_OBJECT

public:
    DbTaggerAssignmentDelegate(QList<const DbTrack *> &assignments, QObject *parent);

    // Rebuilds the release tree unless it shows this release already.
    void setAlbum(const DbAlbum *album);
    // The tree the editor offers; null before the first release.
    DbAlbumModel *model() const { return _model; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QList<const DbTrack *> &_assignments;
    DbAlbumModel *_model = nullptr;
};
