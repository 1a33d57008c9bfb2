#include "tagutil/ArtworkTagItem.h"

ArtworkTagItem::ArtworkTagItem(QObject *parent) : TagItem(parent) {}

ArtworkTagItem::ArtworkTagItem(const QByteArray &imageData, int artworkType, const QString &description,
                               QObject *parent)
    : TagItem(parent), _imageData(imageData), _artworkType(artworkType), _description(description)
{
}

TagItem *ArtworkTagItem::clone(QObject *parent) const
{
    return new ArtworkTagItem(_imageData, _artworkType, _description, parent);
}

bool ArtworkTagItem::isEqual(const TagItem *other) const
{
    const auto *item = asSameType<ArtworkTagItem>(other);
    return item && item->_imageData == _imageData && item->_artworkType == _artworkType
           && item->_description == _description;
}

bool ArtworkTagItem::isEmpty() const
{
    return _imageData.isEmpty();
}

bool ArtworkTagItem::hasValue() const
{
    return true;
}

QVariant ArtworkTagItem::value() const
{
    return QVariant(_imageData);
}

bool ArtworkTagItem::setValue(const QVariant &value)
{
    if (value.userType() != QMetaType::QByteArray)
        return false;
    _imageData = value.toByteArray();
    return true;
}

TagItemDataType ArtworkTagItem::dataType() const
{
    return TagItemDataType::Image;
}
