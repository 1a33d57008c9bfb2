#pragma once

#include "tagutil/TagItem.h"

#include <QByteArray>

// A file embedded in the tag (ID3v2 GEOB): MIME type, file name, content description and the bytes.
class EncapsulatedObjectTagItem final : public TagItem
{
public:
    explicit EncapsulatedObjectTagItem(QObject *parent = nullptr);

    const QString &mimeType() const { return _mimeType; }
    void setMimeType(const QString &mimeType) { _mimeType = mimeType; }
    const QString &fileName() const { return _fileName; }
    void setFileName(const QString &fileName) { _fileName = fileName; }
    const QString &description() const { return _description; }
    void setDescription(const QString &description) { _description = description; }
    const QByteArray &data() const { return _data; }
    void setData(const QByteArray &data) { _data = data; }

    TagItem *clone(QObject *parent) const override;
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No bytes; the texts do not count.
    bool isEmpty() const override;
    TagItemType type() const override { return TagItemType::EncapsulatedObject; }

private:
    QString _mimeType;
    QString _fileName;
    QString _description;
    QByteArray _data;
};
