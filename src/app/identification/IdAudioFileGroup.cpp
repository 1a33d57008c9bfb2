/*
 * Divides the files of a run into groups that share an album, an artist or neither. The factory
 * keeps a set of files without a group, and addGroups(), through which both steps make their
 * groups, removes files from it, so that a file ends up in one group at most. Track-number
 * sequences have to come first, because the step by album and artist names takes all files that
 * are left. Results that the files already hold for artist and album decide the kind of a group
 * and its common names.
 */
#include "app/identification/IdAudioFileGroup.h"

#include "app/identification/IdAudioFile.h"
#include "app/identification/IdGroup.h"
#include "app/identification/IdGroupEntry.h"
#include "app/identification/IdString.h"
#include "app/identification/IdStringList.h"
#include "coreutil/StringUtil.h"

#include <QMap>

#include <algorithm>

namespace {

// Requests stay small enough for the service: whole albums, leftovers in smaller batches.
constexpr int idAudioFileGroupAlbumPieceSize = 100;
constexpr int idAudioFileGroupLeftoverPieceSize = 25;
// The share in percent that one artist must reach for an album of one artist.
constexpr int idAudioFileGroupArtistShare = 75;
// Fewer files than this do not form an album on the strength of their names alone; a track-number
// sequence has no such minimum.
constexpr int idAudioFileGroupMinimumAlbumFiles = 4;

// A file without an artist result gives a name with two empty parts.
IdArtistName idAudioFileGroupArtist(const IdAudioFile *file)
{
    return file->identificationResults().value(IdSegmentInterpretation::Artist).value<IdArtistName>();
}

QString idAudioFileGroupAlbum(const IdAudioFile *file)
{
    return file->identificationResults().value(IdSegmentInterpretation::Album).toString();
}

QStringList idAudioFileGroupIndexNames(const QList<IdAudioFile *> &files)
{
    QStringList names;
    names.reserve(files.size());
    for (const IdAudioFile *file : files)
        names.append(idAudioFileGroupArtist(file).indexName());
    return names;
}

// Various artists when the most frequent artist covers less than the share.
bool idAudioFileGroupIsVarious(const QList<IdAudioFile *> &files)
{
    int count = 0;
    StringUtil::frequentString(idAudioFileGroupIndexNames(files), &count);
    // The limit is rounded down: for 10 files it is 7, so 7 files of one artist are enough and 6
    // make the group various.
    return count < files.size() * idAudioFileGroupArtistShare / 100;
}

} // namespace

IdAudioFileGroup::IdAudioFileGroup(QObject *parent) : QObject(parent) {}

IdAudioFileGroup::~IdAudioFileGroup() = default;

IdAudioFileGroup::Factory::Factory(const QList<IdAudioFile *> &files, const QList<IdAudioFile *> &filesToUpdate)
    : _filesToUpdate(QSet<IdAudioFile *>(filesToUpdate.begin(), filesToUpdate.end()))
{
    // A file listed twice is kept once, at its first place. The list holds the order, which the
    // set cannot give.
    for (IdAudioFile *file : files) {
        if (!_ungroupedFiles.contains(file)) {
            _files.append(file);
            _ungroupedFiles.insert(file);
        }
    }
}

QList<IdAudioFile *> IdAudioFileGroup::Factory::ungroupedFiles() const
{
    QList<IdAudioFile *> result;
    for (IdAudioFile *file : _files) {
        if (_ungroupedFiles.contains(file))
            result.append(file);
    }
    return result;
}

void IdAudioFileGroup::Factory::addGroups(const QList<IdAudioFile *> &files, int kind, QObject *parent)
{
    QList<IdAudioFile *> taken;
    for (IdAudioFile *file : files) {
        // remove() fails for a file that already has a group and for a second mention in the same
        // list, so neither is taken again.
        if (_ungroupedFiles.remove(file))
            taken.append(file);
    }
    const int pieceSize = kind == leftoverKind ? idAudioFileGroupLeftoverPieceSize : idAudioFileGroupAlbumPieceSize;
    // 60 leftovers become pieces of 25, 25 and 10; an album of 120 files becomes 100 and 20.
    for (int start = 0; start < taken.size(); start += pieceSize) {
        const QList<IdAudioFile *> piece = taken.mid(start, pieceSize);
        // A piece that is skipped below has already left the ungrouped files, so no later step
        // picks it up again.
        QSet<IdAudioFile *> toUpdate;
        for (IdAudioFile *file : piece) {
            if (_filesToUpdate.contains(file))
                toUpdate.insert(file);
        }
        // Context files only: nothing would be written, so no request is made for them.
        if (toUpdate.isEmpty())
            continue;
        auto *group = new IdAudioFileGroup(parent);
        group->files = piece;
        group->filesToUpdate = toUpdate;
        group->kind = kind;
        // The names come from the piece, not from the whole album, so two pieces of one album can
        // differ in them. The floating and the fixed part are each chosen by their own frequency.
        if (kind == singleArtistKind) {
            QStringList floatingParts;
            QStringList fixedParts;
            for (const IdAudioFile *file : piece) {
                const IdArtistName artist = idAudioFileGroupArtist(file);
                floatingParts.append(artist.floatingPart());
                fixedParts.append(artist.fixedPart());
            }
            // Floating part first: on an empty name neither setter then moves text between the parts.
            group->artistName.setFloatingPart(StringUtil::frequentString(floatingParts));
            group->artistName.setFixedPart(StringUtil::frequentString(fixedParts));
        }
        if (kind != leftoverKind) {
            QStringList albums;
            for (const IdAudioFile *file : piece)
                albums.append(idAudioFileGroupAlbum(file));
            group->album = StringUtil::frequentString(albums);
        }
        _groups.append(group);
    }
}

void IdAudioFileGroup::Factory::createGroupsBasedOnTnrSequences(const QList<IdGroup *> &groups, QObject *parent)
{
    QList<IdGroup *> sequences;
    for (IdGroup *group : groups) {
        // Null groups and groups of other types are passed over.
        if (group && group->type() == IdGroup::trackNumberGroupType)
            sequences.append(group);
    }
    // Equal counts keep their order, so a run always gives the same groups.
    std::stable_sort(sequences.begin(), sequences.end(),
                     [](const IdGroup *a, const IdGroup *b) { return a->entryCount() > b->entryCount(); });
    // The longest sequence chooses first; a shorter one that overlaps it gets only the files that
    // are still free.
    for (const IdGroup *sequence : qAsConst(sequences)) {
        if (_ungroupedFiles.isEmpty())
            break;
        QList<IdAudioFile *> files;
        // An entry that does not lead back to a file is skipped here but still counts in
        // entryCount() below.
        for (int i = 0; i < sequence->entryCount(); ++i) {
            const IdGroupEntry *entry = sequence->entry(i);
            const IdString *string = entry ? entry->containingString() : nullptr;
            const IdStringList *list = string ? string->parentStringList() : nullptr;
            IdAudioFile *file = list ? list->parentAudioFile() : nullptr;
            if (file)
                files.append(file);
        }
        if (files.isEmpty())
            continue;
        int count = 0;
        StringUtil::frequentString(idAudioFileGroupIndexNames(files), &count);
        // The share is measured against the entries of the sequence: with 12 entries the limit is
        // 9, so 8 files of one artist make it various. Files that an earlier sequence took take
        // part in this count, and addGroups() leaves them out afterwards.
        const int kind = count < sequence->entryCount() * idAudioFileGroupArtistShare / 100 ? variousArtistsKind
                                                                                           : singleArtistKind;
        addGroups(files, kind, parent);
    }
}

void IdAudioFileGroup::Factory::createGroupsBasedOnAlbumAndArtistNames(QObject *parent)
{
    // The map is sorted by key, which keeps the order of the groups the same from run to run.
    // Files without an album result share one key.
    QMap<QString, QList<IdAudioFile *>> byAlbum;
    for (IdAudioFile *file : ungroupedFiles())
        byAlbum[StringUtil::indexString(idAudioFileGroupAlbum(file))].append(file);

    // Gathered over all albums, so that the small remains of many albums share their requests
    // instead of making one each.
    QList<IdAudioFile *> leftovers;
    for (auto album = byAlbum.cbegin(); album != byAlbum.cend() && !_ungroupedFiles.isEmpty(); ++album) {
        QMap<QString, QList<IdAudioFile *>> byArtist;
        for (IdAudioFile *file : album.value())
            byArtist[idAudioFileGroupArtist(file).indexName()].append(file);
        QList<IdAudioFile *> remaining;
        for (auto artist = byArtist.cbegin(); artist != byArtist.cend() && !_ungroupedFiles.isEmpty(); ++artist) {
            // Four files with the same album and a known artist form their own group, even when
            // the album has files of other artists.
            if (!artist.key().isEmpty() && artist.value().size() >= idAudioFileGroupMinimumAlbumFiles) {
                addGroups(artist.value(), singleArtistKind, parent);
                continue;
            }
            for (IdAudioFile *file : artist.value()) {
                // Files whose album is uncertain do not take part in the test for various artists;
                // a wrong album would add foreign artists to it.
                const IdSegmentAccuracy accuracy =
                    file->identificationAccuracies().value(IdSegmentInterpretation::Album, IdSegmentAccuracy::None);
                if (accuracy == IdSegmentAccuracy::None || accuracy == IdSegmentAccuracy::Low)
                    leftovers.append(file);
                else
                    remaining.append(file);
            }
        }
        // Eight tracks by eight artists become one various artists album: the limit is 6 and the
        // top count 1. Three tracks of one artist and one of another do not, as 3 reaches the
        // limit of 3, and go to the leftovers.
        if (remaining.size() >= idAudioFileGroupMinimumAlbumFiles && idAudioFileGroupIsVarious(remaining))
            addGroups(remaining, variousArtistsKind, parent);
        else
            leftovers.append(remaining);
    }
    addGroups(leftovers, leftoverKind, parent);
}

QList<IdAudioFileGroup *> IdAudioFileGroup::Factory::createGroups(const QList<IdGroup *> &groups, QObject *parent)
{
    createGroupsBasedOnTnrSequences(groups, parent);
    createGroupsBasedOnAlbumAndArtistNames(parent);
    // The list grows with each step called on this factory, so groups from earlier calls are in it
    // too.
    return _groups;
}
