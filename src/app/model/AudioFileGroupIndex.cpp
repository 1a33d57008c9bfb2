/*
 * Sorts files into albums and single tracks by their tags and keeps the result current as files
 * come, change or go. Each file's tags are reduced to a key, the key names an album bucket, and
 * the bucket's size decides the file's placement. The keys, buckets and placements are three views
 * of the same files and must change together, which fill and apply see to. Both return the files
 * that moved with their earlier placements, and groups turns the current placements into objects.
 * Tag edits are noticed only when the file is passed to insertOrUpdate again.
 */
#include "app/model/AudioFileGroupIndex.h"

#include "app/model/AudioFileGroup.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

namespace {

// The display text of the first item of the type, trimmed; empty when there is none.
QString audioFileGroupIndexFirstText(const AudioTag *tag, TagItemType type)
{
    const TagItem *item = tag->tagItem(type, 0);
    return item ? item->toString(QString()).trimmed() : QString();
}

} // namespace

uint qHash(const AudioFileGroupIndex::BucketKey &key, uint seed)
{
    return qHash(key.artist, seed) ^ qHash(key.album, seed) ^ uint(key.compilation);
}

uint qHash(const AudioFileGroupIndex::Placement &placement, uint seed)
{
    return qHash(placement.artist, seed) ^ qHash(placement.album, seed) ^ uint(placement.type);
}

AudioFileGroupIndex::AudioFileGroupIndex() = default;

AudioFileGroupIndex::~AudioFileGroupIndex() = default;

AudioFileGroupIndex::Key AudioFileGroupIndex::key(const AudioFile *file)
{
    Key key;
    const AudioTag *tag = file->tag(AudioTagType::All);
    // Without a tag the album and artist stay empty, and the file ends up among the single tracks
    // of an empty artist.
    if (!tag)
        return key;
    key.album = audioFileGroupIndexFirstText(tag, TagItemType::Album);
    key.artist = audioFileGroupIndexFirstText(tag, TagItemType::Artist);
    key.albumArtist = audioFileGroupIndexFirstText(tag, TagItemType::AlbumArtist);
    // Files without an album artist are grouped by their artist, so they share a bucket with files
    // that name that same artist as album artist.
    if (key.albumArtist.isEmpty())
        key.albumArtist = key.artist;
    const TagItem *compilation = tag->tagItem(TagItemType::PartOfCompilation, 0);
    key.compilation = compilation && compilation->value().toBool();
    return key;
}

// Returns false, leaving the bucket untouched, for a file that cannot be part of an album: one
// with no album title, or one that is no compilation and has no artist of either kind.
bool AudioFileGroupIndex::bucketKey(const Key &key, BucketKey *bucket)
{
    if (key.album.isEmpty())
        return false;
    // The artist is left out so that tracks of different artists meet: artists "A" and "B" on the
    // compilation "Hits" both give {true, "", "Hits"}.
    if (key.compilation) {
        *bucket = BucketKey{true, QString(), key.album};
        return true;
    }
    if (key.albumArtist.isEmpty())
        return false;
    *bucket = BucketKey{false, key.albumArtist, key.album};
    return true;
}

// Reads the bucket's present size, so the buckets must be complete before this is called.
AudioFileGroupIndex::Placement AudioFileGroupIndex::computePlacement(const Key &key) const
{
    BucketKey bucket;
    if (bucketKey(key, &bucket)) {
        const auto files = _buckets.constFind(bucket);
        if (files != _buckets.cend() && files->size() >= AudioFileGroup::minimumAlbumSize) {
            if (bucket.compilation)
                return Placement{AudioFileGroup::VariousArtistsAlbum, QString(), key.album};
            return Placement{AudioFileGroup::SingleArtistAlbum, key.albumArtist, key.album};
        }
    }
    // Uses the track's own artist, not the album artist: a file by "B with C" under album artist
    // "B", in an album of three files, is listed under "B with C".
    return Placement{AudioFileGroup::SingleTracks, key.artist, QString()};
}

AudioFileGroupIndex::Changes AudioFileGroupIndex::insertOrUpdate(const QList<const AudioFile *> &files)
{
    return apply(files, false);
}

AudioFileGroupIndex::Changes AudioFileGroupIndex::remove(const QList<const AudioFile *> &files)
{
    return apply(files, true);
}

// Reports no changes; the next insertOrUpdate reports its files as new.
void AudioFileGroupIndex::clear()
{
    _keys.clear();
    _buckets.clear();
    _placements.clear();
}

// Expects an empty index. Placements wait for a second pass because they depend on the final
// bucket sizes: placed one by one, the first three files of a four-file album would become single
// tracks.
AudioFileGroupIndex::Changes AudioFileGroupIndex::fill(const QList<const AudioFile *> &files)
{
    _keys.reserve(files.size());
    for (const AudioFile *file : files) {
        if (!file || _keys.contains(file))
            continue;
        const Key fileKey = key(file);
        BucketKey bucket;
        if (bucketKey(fileKey, &bucket))
            _buckets[bucket].insert(file);
        _keys.insert(file, fileKey);
    }
    Changes changes;
    changes.reserve(_keys.size());
    _placements.reserve(_keys.size());
    for (auto known = _keys.cbegin(); known != _keys.cend(); ++known) {
        _placements.insert(known.key(), computePlacement(known.value()));
        // An invalid earlier placement marks the file as new.
        changes.insert(known.key(), Placement());
    }
    return changes;
}

// Dropping uses the pointers only as lookup keys and does not read the files' tags.
AudioFileGroupIndex::Changes AudioFileGroupIndex::apply(const QList<const AudioFile *> &files, bool drop)
{
    // A first filling needs no comparison with what was there.
    if (_keys.isEmpty() && !drop)
        return fill(files);
    // The size of every bucket that changes, from before the change: a bucket that crosses the
    // minimum album size moves all its files, any other bucket only the changed ones.
    QHash<BucketKey, int> sizesBefore;
    QSet<const AudioFile *> touched;
    touched.reserve(files.size());
    for (const AudioFile *file : files) {
        if (!file)
            continue;
        auto known = _keys.find(file);
        if (known == _keys.end() && drop)
            continue;
        BucketKey bucket;
        // The stored key finds the old bucket, since the file's tags may already have changed.
        if (known != _keys.end() && bucketKey(known.value(), &bucket)) {
            auto members = _buckets.find(bucket);
            // Recorded once per bucket and before the removal, so a file that leaves and rejoins
            // its bucket, or a later file of the same call, does not falsify the starting size.
            if (!sizesBefore.contains(bucket))
                sizesBefore.insert(bucket, members->size());
            members->remove(file);
            if (members->isEmpty())
                _buckets.erase(members);
        }
        if (drop) {
            _keys.erase(known);
        } else {
            const Key newKey = key(file);
            if (bucketKey(newKey, &bucket)) {
                QSet<const AudioFile *> &members = _buckets[bucket];
                if (!sizesBefore.contains(bucket))
                    sizesBefore.insert(bucket, members.size());
                members.insert(file);
            }
            if (known == _keys.end())
                _keys.insert(file, newKey);
            else
                known.value() = newKey;
        }
        touched.insert(file);
    }
    for (auto before = sizesBefore.cbegin(); before != sizesBefore.cend(); ++before) {
        const auto members = _buckets.constFind(before.key());
        const int after = members == _buckets.cend() ? 0 : members->size();
        // If one of four files leaves, the size goes from 4 to 3 and the other three must become
        // single tracks too. From 6 to 5 nothing else moves. An emptied bucket has no files left
        // to move.
        if ((before.value() >= AudioFileGroup::minimumAlbumSize) != (after >= AudioFileGroup::minimumAlbumSize)
            && members != _buckets.cend())
            touched.unite(members.value());
    }

    Changes changes;
    for (const AudioFile *file : qAsConst(touched)) {
        const auto known = _keys.constFind(file);
        const Placement newPlacement = known == _keys.cend() ? Placement() : computePlacement(known.value());
        auto current = _placements.find(file);
        const Placement oldPlacement = current == _placements.end() ? Placement() : current.value();
        // A change of tags that leaves the file in its group is not reported.
        if (oldPlacement == newPlacement)
            continue;
        changes.insert(file, oldPlacement);
        // Only dropped files get here. They were in _keys, and so in _placements, which makes
        // current a real entry.
        if (!newPlacement.isValid())
            _placements.erase(current);
        else if (current == _placements.end())
            _placements.insert(file, newPlacement);
        else
            current.value() = newPlacement;
    }
    return changes;
}

QList<AudioFileGroup *> AudioFileGroupIndex::groups(QObject *parent) const
{
    // Files with equal placements form one group. Each call creates new groups; with a null parent
    // the caller has to delete them.
    QHash<Placement, QList<const AudioFile *>> members;
    for (auto placement = _placements.cbegin(); placement != _placements.cend(); ++placement)
        members[placement.value()].append(placement.key());
    QList<AudioFileGroup *> result;
    for (int type : {AudioFileGroup::SingleArtistAlbum, AudioFileGroup::VariousArtistsAlbum,
                     AudioFileGroup::SingleTracks}) {
        for (auto group = members.cbegin(); group != members.cend(); ++group) {
            if (group.key().type == type)
                result.append(new AudioFileGroup(group.value(), type, group.key().artist, group.key().album, parent));
        }
    }
    return result;
}
