/*
 * Takes ownership of a medium's tracks and builds its one-line heading from format, position and
 * title.
 */
#include "app/serverapi/DbMedium.h"

#include "app/serverapi/DbTrack.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

DbMedium::DbMedium(QObject *parent) : QObject(parent) {}

void DbMedium::setTracks(const QList<DbTrack *> &tracks)
{
    _tracks = tracks;
    for (DbTrack *track : tracks)
        track->setParent(this);
}

QString DbMedium::description() const
{
    const UiString formatName = format == DbMediumFormat::Other ? UiString(0xe4b60039_msg) : toUiString(format);
    // The separator belongs to the title part, so a medium without a title ends after its position
    // with no stray colon.
    const QString titlePart = title.isEmpty() ? QString() : QStringLiteral(": ") + title;
    return UiString(0x8fd0cebd_msg)
        .arg(formatName.toString(true))
        .arg(QString::number(position))
        .arg(titlePart)
        .toString(true);
}
