#pragma once

#include "app/identification/IdArtistName.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class IdAudioFile;
class IdGroup;

// One album candidate of an identification run: the files sent together in one request to the
// metadata service, with the artist and album they have in common.
class IdAudioFileGroup : public QObject
{
    Q_OBJECT

public:
    static constexpr int singleArtistKind = 0;
    static constexpr int variousArtistsKind = 1;
    static constexpr int leftoverKind = 2;

    // Divides the files of one run into album candidates: track-number sequences first, then album
    // and artist names, then the rest. Files are visited in the order of the run's file list, so the
    // same input gives the same groups.
    class Factory
    {
    public:
        Factory(const QList<IdAudioFile *> &files, const QList<IdAudioFile *> &filesToUpdate);

        void createGroupsBasedOnTnrSequences(const QList<IdGroup *> &groups, QObject *parent);
        void createGroupsBasedOnAlbumAndArtistNames(QObject *parent);
        // Both steps above, in that order; the groups made.
        QList<IdAudioFileGroup *> createGroups(const QList<IdGroup *> &groups, QObject *parent);

        const QList<IdAudioFileGroup *> &groups() const { return _groups; }
        // The files still without a group, in the order of the run.
        QList<IdAudioFile *> ungroupedFiles() const;

    private:
        void addGroups(const QList<IdAudioFile *> &files, int kind, QObject *parent);

        QList<IdAudioFile *> _files;
        QSet<IdAudioFile *> _ungroupedFiles;
        QSet<IdAudioFile *> _filesToUpdate;
        QList<IdAudioFileGroup *> _groups;
    };

    explicit IdAudioFileGroup(QObject *parent = nullptr);
    ~IdAudioFileGroup() override;

    // Every file of the group; not owned.
    QList<IdAudioFile *> files;
    // Those of files whose tags are to be written; never empty.
    QSet<IdAudioFile *> filesToUpdate;
    int kind = singleArtistKind;
    // Empty unless the kind is singleArtistKind.
    IdArtistName artistName;
    // Empty for leftoverKind.
    QString album;
};
