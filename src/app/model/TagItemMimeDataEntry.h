#pragma once

#include "app/model/MimeDataEntry.h"

// A leaf holding a clone of a copied tag item, owned by the entry.
class TagItemMimeDataEntry : public MimeDataEntry
{
    Q_OBJECT

public:
    TagItemMimeDataEntry(const TagItem *tagItem, QObject *parent = nullptr);

    TagItem *tagItem() const { return _tagItem; }

    QVariant dataHelper(const QString &format, int depth) const override;
    QStringList formatsHelper(int depth) const override;

private:
    TagItem *_tagItem;
};
