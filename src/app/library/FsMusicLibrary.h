#pragma once

#include "app/library/MusicLibrary.h"

// A music library that is a plain folder tree below its root: files are moved or copied to their
// planned paths, retagged, and duplicates dealt with by the library's strategy.
class FsMusicLibrary : public MusicLibrary
{
    Q_OBJECT

public:
    inline static const QString typeIdConstant = QStringLiteral("fs");

    explicit FsMusicLibrary(QObject *parent = nullptr);

    QString typeId() const override;
    // For every planned file the library files it replaces are first put out of the way (where
    // they can come back from), then the file is put beside its destination under a hidden
    // temporary name and retagged there, and only then renamed into place. A planned file that
    // sits at the destination goes first (names that cross: a chain or a swap). A failure leaves
    // the library and the file as they were. Never throws.
    QList<const AudioFile *> addFiles(const MusicLibraryProcessingData *data, const AddFileOptions &options,
                                      CombinedProgressObject *progress,
                                      QList<const AudioFile *> *leftInPlace = nullptr,
                                      QHash<const AudioFile *, QString> *stranded = nullptr,
                                      int *relatedFilesFailed = nullptr) override;
    QList<const AudioFile *> updateFiles(const MusicLibraryProcessingData *data,
                                         CombinedProgressObject *progress) override;
    QList<const AudioFile *> removeFiles(const QList<const AudioFile *> &files, const RemoveFileOptions &options,
                                         CombinedProgressObject *progress) override;

    // A free path beside the destination for a file on its way there: hidden, with the
    // destination's suffix, so that its format is still known when it is retagged.
    static QString temporaryPath(const QString &destination);
    // What stands at the destination of a related file before it goes there: nothing (or the file
    // itself), a file of the same contents (the library has it already) or another file, which
    // the run does not overwrite.
    enum class RelatedTarget { Free, Same, Taken };
    static RelatedTarget relatedTarget(const QString &source, const QString &destination);

private:
    enum class AddOutcome { Placed, DestinationTaken, LeftInPlace };
    struct AddRunState;
    struct AsideFile;

    // Handles one planned file unless the run has taken it up already; never throws.
    void addOne(AddRunState &run, const AudioFile *file);
    // Logs the failure of a planned file and notes where it lies when it could not go back.
    static void failed(AddRunState &run, const AudioFile *file, const QString &strandedAt);
    // Adds one planned file that is not a planned duplicate. Library duplicates are dealt with on
    // the way, and a planned file that sits at the destination is handled first. When it throws
    // after a moved file left its place and the file cannot go back, strandedAt says where it is.
    AddOutcome addPlannedFile_E(AddRunState &run, const AudioFile *file, const QString &plannedPath,
                                QString *strandedAt);
    // False when the strategy leaves the file where it is. strandedAt as for addPlannedFile_E.
    bool handlePlannedDuplicate_E(const AudioFile *file, const QString &plannedPath, bool move, QString *strandedAt);
    // Puts the library duplicates out of the way by the strategy, so that they can still come
    // back; on a failure the ones already moved are back when it throws.
    QList<AsideFile> setLibraryDuplicatesAside_E(const QList<const AudioFile *> &files);
    static void restoreLibraryDuplicates(const QList<AsideFile> &aside);
    // Deletes the ones the strategy deletes, once the planned file is in place.
    static void finishLibraryDuplicates(const QList<AsideFile> &aside);
    // Moves or copies the file into the duplicate folder at the relative path, under a free
    // name; returns where it went.
    QString putIntoDuplicateFolder_E(const QString &path, const QString &relativePath, bool move) const;
    // Writes the planned file's in-memory tag into the file at the path, when the library retags.
    // A scratch file (a fresh copy the caller discards on failure) is changed in place, unflushed.
    void retag_E(const QString &path, const AudioFile *file, bool scratch = false) const;
    void addRelatedFile_E(const QString &source, const QString &destination, bool move) const;
};
