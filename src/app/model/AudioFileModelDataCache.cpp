/*
 * Two hashes are kept in step: the values by full key, and for each file the type and role pairs
 * stored for it. Insertion writes both, a query reads only the values, and removal walks a file's
 * pairs to rebuild the keys to erase, so a value without its pair would outlive its file's
 * removal.
 */
#include "app/model/AudioFileModelDataCache.h"

uint qHash(const AudioFileModelDataCache::CacheKey &key, uint seed) noexcept
{
    const quint64 pointer = quint64(quintptr(key.file));
    // The shift brings high address bits into the part that the cast to uint keeps.
    const uint file = uint(pointer ^ (pointer >> 31));
    return (file ^ qHash(key.type) ^ uint(key.role)) ^ seed;
}

AudioFileModelDataCache::AudioFileModelDataCache() = default;

AudioFileModelDataCache::~AudioFileModelDataCache() = default;

QVariant AudioFileModelDataCache::query(const AudioFile *file, const ModelDataType &type, int role, bool *found) const
{
    const auto entry = _values.constFind(CacheKey{file, type, role});
    const bool exists = entry != _values.cend();
    if (found)
        *found = exists;
    return exists ? entry.value() : QVariant();
}

void AudioFileModelDataCache::insert(const AudioFile *file, const ModelDataType &type, int role, const QVariant &value)
{
    const CacheKey key{file, type, role};
    auto entry = _values.find(key);
    if (entry != _values.end()) {
        // The pair is already listed; appending it again would grow the list with every overwrite.
        entry.value() = value;
        return;
    }
    _values.insert(key, value);
    _entriesByFile[file].append(Entry{type, role});
}

void AudioFileModelDataCache::remove(const QSet<const AudioFile *> &files)
{
    for (const AudioFile *file : files) {
        const auto entries = _entriesByFile.find(file);
        if (entries == _entriesByFile.end())
            continue;
        for (const Entry &entry : qAsConst(entries.value()))
            _values.remove(CacheKey{file, entry.type, entry.role});
        // Comes after the loop, which still reads the list through this iterator.
        _entriesByFile.erase(entries);
    }
}

void AudioFileModelDataCache::remove(const QSet<const AudioFile *> &files, const QSet<ModelDataType> &types)
{
    if (types.isEmpty())
        return;
    for (const AudioFile *file : files) {
        const auto entries = _entriesByFile.find(file);
        if (entries == _entriesByFile.end())
            continue;
        QVector<Entry> &list = entries.value();
        // Compacts in place: of A, B, C with B dropped, C moves to index 1 and the list shrinks to
        // 2. As kept never passes i, no unread entry is overwritten.
        int kept = 0;
        for (int i = 0; i < list.size(); ++i) {
            const Entry entry = list.at(i);
            if (types.contains(entry.type))
                _values.remove(CacheKey{file, entry.type, entry.role});
            else
                list[kept++] = entry;
        }
        list.resize(kept);
        if (list.isEmpty())
            _entriesByFile.erase(entries);
    }
}
