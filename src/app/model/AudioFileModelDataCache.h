#pragma once

#include "app/model/ModelDataType.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <QVector>

class AudioFile;

// The values the file store has computed, by file, data type and item-data role. An entry may
// hold an invalid value (nothing to show), which is as final as any other. Entries are dropped by
// file, or by file and data type, never all at once: each file keeps the list of its entries, so
// dropping costs what the dropped files hold, not the size of the cache.
class AudioFileModelDataCache
{
public:
    struct CacheKey
    {
        const AudioFile *file = nullptr;
        ModelDataType type;
        int role = 0;

        bool operator==(const CacheKey &other) const
        {
            return file == other.file && type == other.type && role == other.role;
        }
    };

    AudioFileModelDataCache();
    ~AudioFileModelDataCache();

    // The stored value, invalid when there is none; found (when given) tells whether an entry
    // exists.
    QVariant query(const AudioFile *file, const ModelDataType &type, int role, bool *found = nullptr) const;
    void insert(const AudioFile *file, const ModelDataType &type, int role, const QVariant &value);
    // Drops every entry of the files.
    void remove(const QSet<const AudioFile *> &files);
    // Drops the entries of the files whose data type is one of the types.
    void remove(const QSet<const AudioFile *> &files, const QSet<ModelDataType> &types);

    int size() const { return _values.size(); }

private:
    struct Entry
    {
        ModelDataType type;
        int role;
    };

    QHash<CacheKey, QVariant> _values;
    QHash<const AudioFile *, QVector<Entry>> _entriesByFile;
};

// The pointer folded to 32 bits, the data type's hash and the role, combined by exclusive or.
uint qHash(const AudioFileModelDataCache::CacheKey &key, uint seed = 0) noexcept;
