#pragma once

#include "tagutil/TagItem.h"

#include <QByteArray>

// An album cover or other picture of a tag: the encoded image bytes, the picture type (numbered as the
// ID3v2 picture types; 3 is the front cover) and a description. For now it holds embedded covers as
// plain bytes; the image model and linked covers come with the cover handling of the tag formats.
class ArtworkTagItem final : public TagItem
{
public:
    explicit ArtworkTagItem(QObject *parent = nullptr);
    ArtworkTagItem(const QByteArray &imageData, int artworkType, const QString &description,
                   QObject *parent = nullptr);

    const QByteArray &imageData() const { return _imageData; }
    int artworkType() const { return _artworkType; }
    const QString &description() const { return _description; }

    TagItem *clone(QObject *parent) const override;
    // Same type, the same bytes, picture type and description.
    bool isEqual(const TagItem *other) const override;
    // No image bytes.
    bool isEmpty() const override;
    bool hasValue() const override;
    // The image bytes.
    QVariant value() const override;
    // Takes image bytes; any other value is rejected.
    bool setValue(const QVariant &value) override;
    TagItemType type() const override { return TagItemType::Artwork; }
    TagItemDataType dataType() const override;

private:
    QByteArray _imageData;
    int _artworkType = 3;
    QString _description;
};
