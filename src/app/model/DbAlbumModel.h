#pragma once

#include <QHash>
#include <QList>
#include <QStandardItemModel>

class DbAlbum;
class DbTrack;
class QStandardItem;

// One release of the online database as a tree of the release, its mediums and their tracks, in
// four columns (track number, title, artist, duration), so that a track can be picked for a file.
// Only track rows (and the optional empty row, which stands for no track) can be selected. Built
// once in the constructor; the release is not owned and must outlive the model.
class DbAlbumModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int modelColumnCount = 4;

    DbAlbumModel(const DbAlbum *album, bool withEmptyRow, QObject *parent = nullptr);

    const DbAlbum *album() const { return _album; }

    // The title cell of the track's row; with the empty row, the empty row's first cell for null.
    // Invalid for a track the model does not show.
    QModelIndex indexFromTrack(const DbTrack *track) const;
    // The track of the row the index lies in; null for the release, medium and empty rows and for
    // an invalid index.
    const DbTrack *trackFromIndex(const QModelIndex &index) const;

protected:
    void createModel(bool withEmptyRow);
    // The first item and an empty item for every further column, all with the flags.
    static QList<QStandardItem *> createRow(QStandardItem *first, Qt::ItemFlags flags);

private:
    const DbAlbum *_album;
    QHash<const DbTrack *, QStandardItem *> _trackToItem;
    QHash<QStandardItem *, const DbTrack *> _itemToTrack;
};
