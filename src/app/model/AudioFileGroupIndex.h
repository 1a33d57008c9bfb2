#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class AudioFile;
class AudioFileGroup;
class QObject;

// The album grouping of a changing set of files, kept up to date file by file: each file's
// grouping key (read once from its combined tag), the buckets of files that share an album, and
// the group each file falls into. A change regroups only the changed files and the files of the
// albums that crossed the minimum album size, so a tag edit costs what it touches, not the size
// of the collection.
class AudioFileGroupIndex
{
public:
    // Where a file is grouped: the type, artist and album of its AudioFileGroup. A type of -1
    // means the file is not indexed.
    struct Placement
    {
        int type = -1;
        QString artist;
        QString album;

        bool isValid() const { return type >= 0; }
        bool operator==(const Placement &other) const
        {
            return type == other.type && artist == other.artist && album == other.album;
        }
        bool operator!=(const Placement &other) const { return !(*this == other); }
    };
    friend uint qHash(const Placement &placement, uint seed);

    // The files whose placement changed, each with its placement from before the change.
    using Changes = QHash<const AudioFile *, Placement>;

    AudioFileGroupIndex();
    ~AudioFileGroupIndex();

    // Reads the keys of the files again (adding the files not indexed yet).
    Changes insertOrUpdate(const QList<const AudioFile *> &files);
    // Drops the files; files that are not indexed are ignored.
    Changes remove(const QList<const AudioFile *> &files);
    void clear();

    bool contains(const AudioFile *file) const { return _keys.contains(file); }
    int size() const { return _keys.size(); }
    // The file's placement; invalid when the file is not indexed.
    Placement placement(const AudioFile *file) const { return _placements.value(file); }
    const QHash<const AudioFile *, Placement> &placements() const { return _placements; }

    // The groups of the indexed files, of type 0, then 1, then 2, with the parent.
    QList<AudioFileGroup *> groups(QObject *parent) const;

    // The grouping values of a file's combined tag, trimmed; empty without a tag.
    struct Key
    {
        QString album;
        QString albumArtist; // the album artist, or the artist when that is empty
        QString artist;
        bool compilation = false;
    };
    static Key key(const AudioFile *file);

private:
    // Files with the same album, and the same artist unless they are part of a compilation.
    struct BucketKey
    {
        bool compilation = false;
        QString artist;
        QString album;

        bool operator==(const BucketKey &other) const
        {
            return compilation == other.compilation && artist == other.artist && album == other.album;
        }
    };
    friend uint qHash(const BucketKey &key, uint seed);

    // False for a file that goes to the single tracks whatever the other files are.
    static bool bucketKey(const Key &key, BucketKey *bucket);
    Placement computePlacement(const Key &key) const;
    // Reads the keys of the files (drop false) or drops the files, and returns what moved.
    Changes apply(const QList<const AudioFile *> &files, bool drop);
    // The same for an empty index.
    Changes fill(const QList<const AudioFile *> &files);

    QHash<const AudioFile *, Key> _keys;
    QHash<BucketKey, QSet<const AudioFile *>> _buckets;
    QHash<const AudioFile *, Placement> _placements;
};
