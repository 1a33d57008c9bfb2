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
    // Every planned file is first put beside its destination under a hidden temporary name and
    // retagged there; only then are library files it replaces moved aside or deleted and the
    // file renamed into place. A failure before that leaves the library as it was. Never throws.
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

    // Adds one planned file that is not a planned duplicate. Library duplicates are dealt with on
    // the way. When it throws after a moved file left its place and the file cannot go back,
    // strandedAt says where the file is.
    AddOutcome addPlannedFile_E(const MusicLibraryProcessingData *data, const AudioFile *file, const QString &plannedPath,
                          bool move, QString *strandedAt);
    // False when the strategy leaves the file where it is. strandedAt as for addPlannedFile_E.
    bool handlePlannedDuplicate_E(const AudioFile *file, const QString &plannedPath, bool move, QString *strandedAt);
    void handleLibraryDuplicate_E(const AudioFile *file);
    // Moves or copies the file into the duplicate folder at the relative path, under a free
    // name; returns where it went.
    QString putIntoDuplicateFolder_E(const QString &path, const QString &relativePath, bool move) const;
    // Writes the planned file's in-memory tag into the file at the path, when the library retags.
    // A scratch file (a fresh copy the caller discards on failure) is changed in place, unflushed.
    void retag_E(const QString &path, const AudioFile *file, bool scratch = false) const;
    void addRelatedFile_E(const QString &source, const QString &destination, bool move) const;
};
