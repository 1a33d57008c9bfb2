/*
 * Adds frame header flags to the key and bytes of the base; the flags take no part in equality.
 */
#include "tagutil/UnknownId3v2DataTagItem.h"

UnknownId3v2DataTagItem::UnknownId3v2DataTagItem(QObject *parent) : UnknownDataTagItem(parent) {}

UnknownId3v2DataTagItem::UnknownId3v2DataTagItem(const QString &key, const Id3v2FrameHeaderFlagData &flags,
                                                 const QByteArray &data, QObject *parent)
    : UnknownDataTagItem(key, data, parent), _flags(flags)
{
}

TagItem *UnknownId3v2DataTagItem::clone(QObject *parent) const
{
    // Without the flags passed on, a copy would be written with default ones.
    return new UnknownId3v2DataTagItem(key(), _flags, data(), parent);
}
