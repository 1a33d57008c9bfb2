/*
 * Words the kind of a release group for display and picks the release to offer first. The wording
 * collects qualifiers from the status and the content types, joins them through catalogue patterns
 * and then attaches the primary type. The pick walks the list once and leaves each comparison to
 * the releases themselves.
 */
#include "app/serverapi/DbAlbumGroup.h"

#include "app/serverapi/DbAlbum.h"
#include "coreutil/MessageId.h"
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
    QStringList qualifiers;
    // Other (0) and Official (1) add no word; Promotion (2) and higher numbers do.
    if (static_cast<int>(status) >= static_cast<int>(DbAlbumStatus::Promotion))
        qualifiers.append(toUiString(status).toString(false));

    QList<DbAlbumGroupContentType> sorted = contentTypes;
    std::sort(sorted.begin(), sorted.end());
    const int live = sorted.indexOf(DbAlbumGroupContentType::Live);
    // Index 0 is already in front and -1 means absent. Compilation (1) and Live (6) sort with live
    // at index 1, and the move yields live, compilation.
    if (live > 0)
        sorted.move(live, 0);
    for (DbAlbumGroupContentType contentType : qAsConst(sorted))
        qualifiers.append(toUiString(contentType).toString(false));
    qualifiers.removeAll(QString());

    const QString typeName = type != DbAlbumGroupType::Other ? toUiString(type).toString(false) : QString();

    // The catalogue puts the words in the order of its language: "Bootleg live compilation album",
    // "Album (Bootleg, live, Kompilation)".
    QString qualified;
    // Joins from the left: bootleg and live are combined first, then that result with compilation.
    for (const QString &qualifier : qAsConst(qualifiers))
        qualified = qualified.isEmpty() ? qualifier : UiString(0x4786cded_msg).arg(qualified).arg(qualifier).toString(false);
    QString text = typeName;
    if (!qualified.isEmpty())
        text = typeName.isEmpty() ? qualified : UiString(0x94e0d736_msg).arg(qualified).arg(typeName).toString(false);
    return UiString::capitalized(text.trimmed());
}

DbAlbum *DbAlbumGroup::preferredAlbum(int trackCount) const
{
    DbAlbum *kept = nullptr;
    for (DbAlbum *album : _albums) {
        // The first release is taken without a comparison, so isPreferredOver never receives null
        // here.
        if (!kept || album->isPreferredOver(kept, trackCount))
            kept = album;
    }
    return kept;
}
