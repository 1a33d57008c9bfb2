/*
 * Builds an artist's display text, adding the comment only when present.
 */
#include "app/serverapi/DbArtist.h"

DbArtist::DbArtist(QObject *parent) : QObject(parent) {}

QString DbArtist::displayName() const
{
    return comment.isEmpty() ? name : name + QStringLiteral(" (") + comment + QLatin1Char(')');
}
