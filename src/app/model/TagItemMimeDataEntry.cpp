/*
 * Offers one tag item in several mime formats. formatsHelper() lists what the item's state allows
 * and dataHelper() makes the requested form, both from the same private clone; a format added to
 * one usually needs its counterpart in the other.
 */
#include "app/model/TagItemMimeDataEntry.h"

#include "app/model/ExtMimeData.h"
#include "app/model/ModelDataProvider.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QUrl>

// The item must not be null. Working on a clone keeps the entry independent of later changes to
// the original.
TagItemMimeDataEntry::TagItemMimeDataEntry(const TagItem *tagItem, QObject *parent)
    : MimeDataEntry(0, 0, parent)
    , _tagItem(tagItem->clone(this))
{
}

QStringList TagItemMimeDataEntry::formatsHelper(int depth) const
{
    Q_UNUSED(depth)
    QStringList result{ExtMimeData::extendedMimeType};
    if (_tagItem->hasValue())
        result << ExtMimeData::dataMimeType;
    result << ExtMimeData::tagItemMimeType;
    if (_tagItem->type() == TagItemType::Artwork)
        result << ExtMimeData::imageMimeType << ExtMimeData::urlListMimeType;
    if (_tagItem->hasStringRepresentation())
        result << ExtMimeData::textMimeType;
    return result;
}

QVariant TagItemMimeDataEntry::dataHelper(const QString &format, int depth) const
{
    Q_UNUSED(depth)
    const bool isCover = _tagItem->type() == TagItemType::Artwork;
    if (format == ExtMimeData::dataMimeType)
        return _tagItem->value();
    // This hands out the entry's own clone as a bare pointer, valid only while the entry lives;
    // the receiver must not delete it.
    if (format == ExtMimeData::tagItemMimeType)
        return QVariant::fromValue(static_cast<void *>(_tagItem));
    if (format == ExtMimeData::imageMimeType) {
        if (!isCover)
            return QVariant();
        // The cast relies on the artwork check just above.
        const QImage image = static_cast<const ArtworkTagItem *>(_tagItem)->image().image();
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (format == ExtMimeData::urlListMimeType) {
        if (!isCover)
            return QVariant();
        const QUrl url = imageToUrl(static_cast<const ArtworkTagItem *>(_tagItem)->image());
        // An empty URL gives an invalid value instead of a list with one useless element.
        return url.isEmpty() ? QVariant() : QVariant(QList<QVariant>{url});
    }
    if (format == ExtMimeData::textMimeType)
        return ModelDataProvider::data(_tagItem, Qt::DisplayRole).toString();
    return QVariant();
}
