#pragma once

#include <QList>
#include <QString>

class AudioFile;
class AudioFileSelection;
class CombinedProgressObject;
class IdAudioFile;
class IdAudioFileGroup;
class IdGroup;
class ModelUpdateOperation;
class QObject;

namespace IdMainHandlerTests {
class TestIdMainHandler;
}

// Drives the automatic identification of a selection. The settings keys below hold the user's
// choices; they are read at each identification, never cached.
//
// The selected files are identified folder by folder, in ascending order of folder path, each
// together with the other audio files of its folder (context) when that folder is small enough.
// Within a folder they go in the order of their paths, whatever the order of the selection.
// Nothing of a folder outlives it but what was written into the operation, so the memory of a run
// follows its largest folder, not the number of folders.
class IdMainHandler
{
public:
    // A folder is read for context only when it holds at most this many entries besides the
    // selected files (entries of any kind).
    static constexpr int contextEntryLimit = 100;

    // Identifies the selection's files and returns the proposed new tags as one operation, owned by
    // the parent. The progress may be null; when it is canceled the run stops between stages (or
    // after a context file) and the operation holds what was written so far. Throws when a stage
    // throws (a lookup that failed after its retries); no operation is left then.
    static ModelUpdateOperation *identify_E(const AudioFileSelection &selection, CombinedProgressObject *progress,
                                            QObject *parent);

    // How the metadata service writes artist names: 0 as commonly written, 1 the same sortable,
    // 2 as on the covers, 3 the same sortable.
    static const QString artistNameFormatSetting;
    // Format of the sortable artist fields: 1 or 3, meanings as above.
    static const QString sortableArtistNameFormatSetting;
    // Artist names in the user's preferred language (bool).
    static const QString localizeArtistNamesSetting;
    // The same for special artist names such as the one for various artists (bool).
    static const QString localizeSpecialArtistNamesSetting;
    // An artist that changed its name gets the new name on older albums too (bool).
    static const QString standardizeArtistNameChangesSetting;
    // Keep the main artist only, drop contributing and featuring artists (bool).
    static const QString removeContributingArtistNamesSetting;
    // Assignment of tracks to albums: 0 best track list, 1 original release unless clearly a
    // compilation, 2 always the original release.
    static const QString preferOriginalReleasesSetting;
    // Re-releases get the original release dates (bool).
    static const QString originalReleaseDateSetting;
    // International releases: prefer albums of the user's country (bool).
    static const QString considerPreferredCountrySetting;
    // The capitalisation style applied to identified values; 1 leaves them as the service sent them.
    static const QString capitalizationStyleSetting;
    // The update set (type and data children) of the fields that are capitalised.
    static const QString capitalizationUpdateSetSetting;
    // The update set (type and data children) the finished identification is restricted to.
    static const QString updateSetSetting;

private:
    friend class IdMainHandlerTests::TestIdMainHandler;

    static void identifyFiles_E(const QList<const AudioFile *> &files, CombinedProgressObject *progress,
                                ModelUpdateOperation *operation);
    // Album candidates of one folder's files: track-number sequences first, then album and artist
    // names; owned by the parent.
    static QList<IdAudioFileGroup *> createAlbumGroups(const QList<IdAudioFile *> &files,
                                                       const QList<IdAudioFile *> &filesToTag,
                                                       const QList<IdGroup *> &groups, QObject *parent);
};
