#pragma once

#include "app/identification/IdSegmentInterpretation.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

class IdSegmentGroup;
class IdTaggingPoolItemEntry;

// Votes of the segment groups of a whole evaluation run for their values as artist and as album,
// which then overrule a file's own choice where the run clearly says otherwise.
class IdTaggingPool : public QObject
{
    Q_OBJECT

public:
    // The votes of one value: as artist (first) and as album (second); children of the pool.
    using EntryPair = QPair<IdTaggingPoolItemEntry *, IdTaggingPoolItemEntry *>;

    explicit IdTaggingPool(QObject *parent = nullptr);
    ~IdTaggingPool() override;

    // The key under which the value votes: the artist's index name, so that the forms of one name
    // meet, or the index text of the value.
    static QString entryKey(const QString &text, IdSegmentInterpretation interpretation);

    const QMap<QString, EntryPair> &entries() const { return _entries; }
    // One vote of the group's value for the interpretation, of the strength of its score.
    void addEntry(const IdSegmentGroup *group, IdSegmentInterpretation interpretation);
    // Raises the group of one file's candidates that the votes back, when they are clear enough;
    // with nonFolderOnly only groups with a segment outside the folder names compete. True when a
    // group was raised.
    bool apply(const QList<IdSegmentGroup *> &groups, IdSegmentInterpretation interpretation, bool nonFolderOnly) const;
    // Artist, then album, then artist once more when the album changed under a restricted artist.
    void apply(const QList<IdSegmentGroup *> &groups, bool restrictArtist, bool restrictAlbum) const;

private:
    // The group's entry for the interpretation, its folder flag set for this group; null when the
    // pool has none.
    IdTaggingPoolItemEntry *itemEntry(const IdSegmentGroup *group, IdSegmentInterpretation interpretation) const;

    QMap<QString, EntryPair> _entries;
};
