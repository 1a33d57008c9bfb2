#include "app/serverapi/DbAlbumGroup.h"

#include "app/serverapi/DbAlbum.h"
#include "coreutil/UiString.h"

#include <algorithm>

DbAlbumGroup::DbAlbumGroup(QObject *parent) : QObject(parent) {}

void DbAlbumGroup::setAlbums(const QList<DbAlbum *> &albums)
{
    _albums = albums;
    for (DbAlbum *album : albums)
        album->setParent(this);
}

bool DbAlbumGroup::isStudioAlbum() const
{
    return type == DbAlbumGroupType::Album && contentTypes.isEmpty() && status == DbAlbumStatus::Official;
}

QString DbAlbumGroup::typeDescription(DbAlbumStatus status) const
{
    // Names the catalogue lacks (numbers the database may add later) are left out rather than
    // leaving double blanks.
    QStringList words;
    if (static_cast<int>(status) >= static_cast<int>(DbAlbumStatus::Promotion))
        words.append(toUiString(status).toString(false));

    QList<DbAlbumGroupContentType> sorted = contentTypes;
    std::sort(sorted.begin(), sorted.end());
    const int live = sorted.indexOf(DbAlbumGroupContentType::Live);
    if (live > 0)
        sorted.move(live, 0);
    for (DbAlbumGroupContentType contentType : qAsConst(sorted))
        words.append(toUiString(contentType).toString(false));

    if (type != DbAlbumGroupType::Other)
        words.append(toUiString(type).toString(false));

    words.removeAll(QString());
    return UiString::capitalized(words.join(QLatin1Char(' ')).trimmed());
}

DbAlbum *DbAlbumGroup::preferredAlbum(int trackCount) const
{
    DbAlbum *kept = nullptr;
    for (DbAlbum *album : _albums) {
        if (!kept || album->isPreferredOver(kept, trackCount))
            kept = album;
    }
    return kept;
}
