#pragma once

#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioStreamType.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/WrittenTagType.h"

#include <QByteArray>
#include <QList>
#include <QIODevice>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVarLengthArray>

#include <utility>

class AudioTag;
class Exception;
class FolderArtworkCache;
class LeftoverLookBatch;
class IAudioStreamIo;
class ICodecIo;
class IoStream;

// One audio file or stream in memory: owns the byte stream, knows its entry in the stream type
// table, holds one AudioTag per tag type plus the combined tag (type All) that the rest of the
// program edits, and caches the audio attributes. The single way tags are read from and saved into
// a stream: it drives the container reader-writers of its stream type in table order and handles
// the tags that other programs put around a container. Used by one thread at a time.
class AudioStream : public QObject
{
    Q_OBJECT

public:
    // The most items a tag read from a file may hold (after duplicates are dropped, when they
    // are): merging tags compares the items of a type with each other, which a tag of a million
    // different titles would make take hours. Real tags hold a few dozen.
    static constexpr int maximumTagItemCount = 4096;

    // One entry of the stream type table. The table owns the entries; the reader-writers are
    // process-wide singletons, shared and never owned.
    struct StreamDescription
    {
        AudioStreamType type = AudioStreamType::Other;
        QStringList suffixes;       // lower case, without the dot
        QByteArray magic;           // bytes that start a stream of the type; empty in every entry
        QList<IAudioStreamIo *> streamIos;
        QList<WrittenTagType> writtenTagTypes;
        ICodecIo *codecIo = nullptr; // null for containers, raw AAC and other
    };

    // Takes the stream as child. A stream of no supported type logs a warning and stays usable.
    explicit AudioStream(IoStream *stream, QObject *parent = nullptr);
    ~AudioStream() override;

    // Reads the tags of type (All: every tag and the combined tag) from the stream; the stored tags
    // of the type are dropped first. cleanUp trims, empties, de-duplicates and orders the items.
    // The cover images of the stream's folder join the combined tag; a loader of many files passes
    // the cache of its batch so that each folder is read once per batch, not once per file.
    void readTag_E(AudioTagType type, bool cleanUp, FolderArtworkCache *folderArtwork = nullptr);
    // Adds the cover images of the folder the stream now lies in that its combined tag lacks, as a
    // read would have found them (a file that moved into another folder). A missing or unreadable
    // folder adds none.
    void addCoversOfItsFolder(FolderArtworkCache *folderArtwork = nullptr);
    // The audio properties, read once and then cached.
    AudioAttributes attributes_E() const;
    // Stores tag under type (taking it as child) and deletes what was there; a null tag deletes the
    // tag of type, or every tag for All.
    void setTag(AudioTag *tag, AudioTagType type);
    // Writes the stored tag of type into the stream; for All the combined tag as every written tag
    // type of the options, removing the types they say to remove. A writer of many files passes the
    // leftover looks of its batch, so that each folder is looked at once per batch.
    void saveTag_E(AudioTagType type, LeftoverLookBatch *leftoverLooks = nullptr) const;
    // Why a save or a read failed, for the user, from what saveTag_E, readTag_E or attributes_E
    // threw: the reason a refusal, a failed open or write, or a reader of a damaged file gave, or
    // empty where none was known (no reader-writer took the file and none said why).
    static QString failureReason(const Exception &exception);
    AudioTag *tag(AudioTagType type) const;
    IoStream *stream() const { return _stream; }
    // The stream type table entry chosen at construction; null for an unsupported stream.
    const StreamDescription *description() const { return _description; }
    AudioTaggingOptions taggingOptions() const { return _taggingOptions; }
    void setTaggingOptions(const AudioTaggingOptions &options) { _taggingOptions = options; }

    // The stream type table, built once.
    static const QList<const StreamDescription *> &streamDescriptions();
    // The entry of a stream by the suffix of its name; null when none fits.
    static const StreamDescription *streamDescription(IoStream *stream);
    static QList<WrittenTagType> writtenTagTypes(AudioStreamType type);
    static QList<AudioTagType> supportedTagTypes(AudioStreamType type);

protected:
    // A stream with a given table entry and free-stream reader-writer in place of those its name
    // selects; tests drive the reading and saving with stand-ins this way.
    AudioStream(IoStream *stream, const StreamDescription *description, IAudioStreamIo *freeStreamIo,
                QObject *parent);

private:
    // The bytes that the tags before and after a container take, kept while a save removes them.
    struct SurroundingTags
    {
        QByteArray head;
        QByteArray tail;
    };

    // The tag types one read has stored so far; a stream holds a few.
    using TagTypes = QVarLengthArray<AudioTagType, 8>;

    bool isContainer() const;
    // The stored tag of type, removed from the stored tags but not deleted; null when there is none.
    AudioTag *takeTag(AudioTagType type);
    // Stores tag under type in place of the tag stored there, which it does not delete.
    void insertTag(AudioTagType type, AudioTag *tag);
    // The reading part of readTag_E on the open stream: the tags around a container, then the first
    // reader-writer of the entry that knows the stream. With measured, the first reader-writer
    // measures the audio in the same read if it can: measured tells whether it did, and its result
    // is in _attributes.
    void readTagsFromStream_E(IoStream *source, const QList<IAudioStreamIo *> &streamIos,
                              const QList<AudioTagType> &requested, bool cleanUp, TagTypes &readTypes,
                              QObject *temporaryParent, bool *measured);
    // Stores a tag read now under its own type; a second tag of a type read by the same
    // call is merged with the first instead of replacing it. Throws when the tag holds more than
    // maximumTagItemCount items, once cleaned up when it is to be.
    void storeReadTag_E(AudioTag *tag, bool cleanUp, TagTypes &readTypes);
    // Reads the attributes from the open stream into _attributes, the stream's own data from start
    // on; whether a reader-writer of the entry found them (the failures are logged, the first one
    // kept in _attributesFailure). The first firstIo reader-writers are passed over (one that
    // measured along with the tags).
    bool readAttributesFrom(IoStream *source, qint64 start, int firstIo = 0) const;
    // What attributes_E throws when no reader-writer found the attributes: with the reason kept,
    // or the general advice where none said why.
    Exception attributesFailure() const;
    // Adds the cover images of the stream's folder that the combined tag does not hold yet.
    void addFolderArtwork(AudioTag *combined, const QString &folder, FolderArtworkCache *cache) const;
    SurroundingTags surroundingTags_E(IoStream *stream) const;
    void restoreSurroundingTags_E(IoStream *stream, const SurroundingTags &tags) const;
    void liftWriteProtection_E() const;
    // Opens the stream for a read, a file with the read's lock taken first where it is free.
    void openForRead_E() const;
    // Finishes the journals of interrupted saves that stayed and name the open file (FileCommit).
    // The device is opened again with mode where one changed the file.
    void finishStayingJournals(QIODevice::OpenMode mode) const;

    IoStream *_stream;
    const StreamDescription *_description;
    IAudioStreamIo *_freeStreamIo;
    // By tag type, in the order of the types: a stream has a few, which a map would allocate one by one.
    QVarLengthArray<std::pair<AudioTagType, AudioTag *>, 4> _tags;
    mutable AudioAttributes _attributes;
    // Whether a load read the attributes along with the tags and found none.
    mutable bool _attributesMissing = false;
    // Why the last read of the attributes found none, as the first reader-writer that refused said;
    // empty when none said why.
    mutable QString _attributesFailure;
    // Where a container's own data begins, once the tags in front of it were read; -1 before.
    mutable qint64 _containerStart = -1;
    AudioTaggingOptions _taggingOptions;
};
