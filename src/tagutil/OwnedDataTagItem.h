#pragma once

#include "tagutil/TagItem.h"

#include <QByteArray>

// Bytes that belong to an owner named by an identifier text, as the ID3v2 frames UFID and PRIV
// carry them.
class OwnedDataTagItem : public TagItem
{
public:
    explicit OwnedDataTagItem(QObject *parent = nullptr);
    OwnedDataTagItem(const QString &owner, const QByteArray &data, QObject *parent = nullptr);

    const QString &owner() const { return _owner; }
    void setOwner(const QString &owner) { _owner = owner; }

    // Same type, the same owner and the same bytes.
    bool isEqual(const TagItem *other) const override;
    uint equalityHash() const override;
    // No bytes; the owner does not count.
    bool isEmpty() const override;

protected:
    const QByteArray &ownedData() const { return _data; }
    void setOwnedData(const QByteArray &data) { _data = data; }

private:
    QString _owner;
    QByteArray _data;
};
