#pragma once

#include "tagutil/OwnedDataTagItem.h"

// Private data of another program (ID3v2 PRIV): the owner's identifier text and the bytes.
class PrivateTagItem final : public OwnedDataTagItem
{
public:
    explicit PrivateTagItem(QObject *parent = nullptr);
    PrivateTagItem(const QString &owner, const QByteArray &data, QObject *parent = nullptr);

    const QByteArray &data() const { return ownedData(); }
    void setData(const QByteArray &data) { setOwnedData(data); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::Private; }
};
