#pragma once

#include "tagutil/streamio/ChunkContainerOptions.h"
#include "tagutil/streamio/IAudioStreamIo.h"

#include <QList>
#include <QString>
#include <QSysInfo>

class AudioTag;
class IoStream;
class QObject;
class RiffChunk;
class TagItem;

// The reader-writer of RIFF and RIFX files of form type "WAVE" or "RMID". Its tags are the RIFF
// metadata (text chunks in a "LIST" chunk of type "INFO") and ID3v2 tags in "id3 " chunks; its
// audio properties come from the "fmt " and "data" chunks. Stateless: one instance serves every
// thread.
//
// A write reads the chunk tree, drops the old metadata and padding chunks of the root, appends the
// new ones after the audio and rewrites the tree in place. The space the dropped chunks leave in
// front of "data" becomes one "JUNK" chunk when it is at most maximumPaddingSize bytes, so that the
// audio keeps its offset; otherwise the audio moves inside the file, never through memory.
class RiffStreamIo : public IAudioStreamIo
{
public:
    using Options = ChunkContainerOptions;
    inline static const QString &maximumPaddingSizeSetting = ChunkContainerOptions::maximumPaddingSizeSetting;
    inline static const QString &id3VersionSetting = ChunkContainerOptions::id3VersionSetting;
    inline static const QString &id3TextEncodingSetting = ChunkContainerOptions::id3TextEncodingSetting;

    // Chunks nested deeper than this are refused: the reader recurses once per level.
    static constexpr int maximumNestingLevel = 16;
    // The most chunks a file may hold, at all levels together: each costs far more memory than
    // its 8 header bytes. Real files hold a few dozen.
    static constexpr int maximumChunkCount = 262144;

    static RiffStreamIo *instance();

    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    // One tree read for both: the tag chunks and the format chunk are taken in the same pass.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // PCM from its header fields, MPEG audio through the MPEG probe, other formats from the byte
    // rate. The probe argument is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    // The ID3v2 types and the two unknown RIFF item types.
    QList<TagItemType> supportedTags() const override;

    // The items of one INFO text chunk, appended to tag. A chunk that does not decode throws, and
    // the caller keeps it as unknown data.
    static void readInfoChunk_E(const IoStream *stream, const RiffChunk *chunk, AudioTag *tag);
    // The text chunk of one item group under id, appended to list; none when the first item's text
    // is blank.
    static void appendInfoTextChunk_E(RiffChunk *list, const QString &id, const QList<TagItem *> &items);

private:
    RiffStreamIo() = default;

    // The tags and the audio properties from a tree read with the chunks each needs loaded.
    static QList<AudioTag *> readTreeTags_E(IoStream *stream, const QList<RiffChunk *> &chunks,
                                            const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                            QObject *parent);
    static AudioAttributes readTreeAudioAttributes_E(IoStream *stream, const QList<RiffChunk *> &chunks,
                                                     QSysInfo::Endian endian);
};

// The byte order of the file from its first 12 bytes: little-endian for "RIFF", big-endian for
// "RIFX"; the form type must be "WAVE" or "RMID". Leaves the stream after byte 12.
QSysInfo::Endian checkRiffHeader_E(IoStream *stream);
// The chunks between the stream position and size bytes further, as children of parent. Sizes are
// clamped to that range; containers nest at most RiffStreamIo::maximumNestingLevel levels, and
// more than RiffStreamIo::maximumChunkCount chunks are refused.
QList<RiffChunk *> readRiffChunkTree_E(IoStream *stream, qint64 size, QSysInfo::Endian endian, QObject *parent);
