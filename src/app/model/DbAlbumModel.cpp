/*
 * Fills a tree of album, medium and track rows from a DbAlbum and maps between tracks and rows.
 * createModel runs in the constructor and records one item per track row in two hashes, one for
 * each direction. indexFromTrack reads the one and trackFromIndex the other. The empty row is
 * recorded under a null track, so both lookups handle it like a track row.
 */
#include "app/model/DbAlbumModel.h"

#include "app/model/ModelDataType.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/TagItemType.h"

DbAlbumModel::DbAlbumModel(const DbAlbum *album, bool withEmptyRow, QObject *parent)
    : QStandardItemModel(parent), _album(album)
{
    createModel(withEmptyRow);
}

QModelIndex DbAlbumModel::indexFromTrack(const DbTrack *track) const
{
    QStandardItem *item = _trackToItem.value(track);
    return item ? item->index() : QModelIndex();
}

const DbTrack *DbAlbumModel::trackFromIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // Only one cell of a row is a key, the title for tracks and the first cell for the empty row,
    // so the whole row is tried whichever column the index names.
    for (int column = 0; column < modelColumnCount; ++column) {
        const QModelIndex cell = index.sibling(index.row(), column);
        const auto it = _itemToTrack.constFind(itemFromIndex(cell));
        if (it != _itemToTrack.cend())
            return it.value();
    }
    return nullptr;
}

void DbAlbumModel::createModel(bool withEmptyRow)
{
    setColumnCount(modelColumnCount);
    setHorizontalHeaderLabels({
        UiString::capitalized(toUiString(TagItemType::TrackNumber)),
        UiString::capitalized(toUiString(TagItemType::Title)),
        UiString::capitalized(toUiString(TagItemType::Artist)),
        UiString::capitalized(toUiString(AudioAttributeType::PlayDuration)),
    });

    QStandardItem *root = invisibleRootItem();
    if (withEmptyRow) {
        const QList<QStandardItem *> row = createRow(new QStandardItem, Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        root->appendRow(row);
        _trackToItem.insert(nullptr, row.first());
        _itemToTrack.insert(row.first(), nullptr);
    }
    // Without an album the model keeps its headers and, if asked for, the empty row.
    if (!_album)
        return;

    const QIcon disc = IconProvider::icon("disc");
    const QIcon music = IconProvider::icon("music");
    const QIcon user = IconProvider::icon("user");
    const QList<QStandardItem *> albumRow = createRow(new QStandardItem(disc, _album->name), Qt::ItemIsEnabled);
    root->appendRow(albumRow);
    for (const DbMedium *medium : _album->mediums()) {
        const QList<QStandardItem *> mediumRow =
            createRow(new QStandardItem(disc, medium->description()), Qt::ItemIsEnabled);
        albumRow.first()->appendRow(mediumRow);
        for (const DbTrack *track : medium->tracks()) {
            // A length of zero or less leaves the duration cell blank.
            const QString duration =
                track->length <= 0 ? QString() : UiString::fromDuration(track->length, false).toString(true);
            // Track items keep QStandardItem's default flags, which include selectable; createRow
            // serves the rows that need other flags.
            auto *title = new QStandardItem(track->name);
            mediumRow.first()->appendRow({new QStandardItem(music, QString::number(track->position)), title,
                                          new QStandardItem(user, track->artistCredit), new QStandardItem(duration)});
            _trackToItem.insert(track, title);
            _itemToTrack.insert(title, track);
        }
    }
}

QList<QStandardItem *> DbAlbumModel::createRow(QStandardItem *first, Qt::ItemFlags flags)
{
    // The items have no owner until the caller appends the row to a parent.
    QList<QStandardItem *> row{first};
    for (int column = 1; column < modelColumnCount; ++column)
        row.append(new QStandardItem);
    for (QStandardItem *item : row)
        item->setFlags(flags);
    return row;
}
