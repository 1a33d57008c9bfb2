#pragma once

#include "app/serverapi/MetadataApiCall.h"

#include <QList>
#include <QMap>

// The automatic lookup of an album group. For now the field lists that decide what it sends.
class AutoLookupApiCall : public MetadataApiCall
{
    Q_OBJECT

public:
    // Per group kind (one-artist album 0, various-artists album 1) the types sent as group
    // metadata, in order; other kinds send none.
    static const QMap<int, QList<TagItemType>> &groupMetadataTagItemTypes();
    // The 34 types sent per file and replaced from the answer, in order.
    static const QList<TagItemType> &fileMetadataTagItemTypes();
};
