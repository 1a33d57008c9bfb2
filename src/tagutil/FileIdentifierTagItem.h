#pragma once

#include "tagutil/OwnedDataTagItem.h"

// A unique file identifier (ID3v2 UFID): the owner's identifier text and the identifier bytes.
class FileIdentifierTagItem final : public OwnedDataTagItem
{
public:
    explicit FileIdentifierTagItem(QObject *parent = nullptr);
    FileIdentifierTagItem(const QString &owner, const QByteArray &identifier, QObject *parent = nullptr);

    const QByteArray &identifier() const { return ownedData(); }
    void setIdentifier(const QByteArray &identifier) { setOwnedData(identifier); }

    TagItem *clone(QObject *parent) const override;
    TagItemType type() const override { return TagItemType::FileIdentifier; }
};
