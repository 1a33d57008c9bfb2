#pragma once

#include "app/serverapi/ServerApiKeyTable.h"
#include "tagutil/TagItemType.h"

#include <QMap>
#include <QPair>
#include <QString>

// The vocabulary of the metadata service protocol: the metadata keys with the tag item types
// their values belong to, and the labels of the keys whose values are labelled pairs (involved
// people, web links, user texts). The tables are built once, on first use, and only read after.
class ServerApi
{
public:
#define QUAVERO_SERVER_API_KEY_ENUM(key, name, type, kind, label, credit) name = key,
    enum MetadataKey : int { QUAVERO_SERVER_API_KEYS(QUAVERO_SERVER_API_KEY_ENUM) };
#undef QUAVERO_SERVER_API_KEY_ENUM

    // The process-wide instance; the class has no state of its own.
    static const ServerApi &instance();

    // All 156 keys with their tag item types.
    static const QMap<MetadataKey, TagItemType> &keyToItemMap();
    // Each tag item type that has a key, with its lowest key.
    static const QMap<TagItemType, MetadataKey> &itemToKeyMap();
    // (label, value) of a value of the key: the key's own label for a labelled key; for the split
    // keys the text before the first ":" and the rest (no colon: an empty label and the whole value);
    // an empty label and the whole value for every other key.
    static QPair<QString, QString> getKeyValuePair(MetadataKey key, const QString &value);
    // Whether the involved people that the key gives are musician credits.
    static bool isMusicianCredit(MetadataKey key);

private:
    ServerApi() = default;
};
