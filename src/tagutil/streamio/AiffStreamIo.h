#pragma once

#include "tagutil/streamio/ChunkContainerOptions.h"
#include "tagutil/streamio/IAudioStreamIo.h"

#include <QList>
#include <QString>

class AiffChunk;
class AudioTag;
class AudioTaggingOptions;
class IoStream;
class QObject;

// The reader-writer of AIFF and AIFC files. Two kinds of tag live in the chunks of the FORM: the
// AIFF metadata tag (the text chunks NAME, AUTH, "(c) " and ANNO and the comments chunk COMT) and
// ID3v2 tags kept whole in chunks whose id starts with "ID3". The audio properties come from the
// COMM chunk and the size of the sound data. Stateless: one instance serves every thread.
//
// A write reads the chunk tree, drops the old tag chunks and empty padding, appends the new tag
// chunks after everything else and fills the bytes freed before the sound data with one JUNK
// chunk, so that the sound data stays where it is whenever they are at most maximumPaddingSize;
// otherwise it moves inside the file.
class AiffStreamIo : public IAudioStreamIo
{
public:
    using Options = ChunkContainerOptions;
    inline static const QString &maximumPaddingSizeSetting = ChunkContainerOptions::maximumPaddingSizeSetting;
    inline static const QString &id3VersionSetting = ChunkContainerOptions::id3VersionSetting;
    inline static const QString &id3TextEncodingSetting = ChunkContainerOptions::id3TextEncodingSetting;

    static AiffStreamIo *instance();

    // The AIFF tag first (when it has items), then each ID3v2 tag with items in chunk order. A chunk
    // that fails to decode is passed over (its failure is logged); the items it gave before the
    // failure stay.
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    // One tree read for both: the tag chunks and the COMM chunk are taken in the same pass.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    // Writing no tag: the text chunks and ID3 chunks go; of the comments only those attached to
    // markers stay.
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // From the COMM chunk and the sound data size; the probe is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    // What ID3v2 can hold: the ID3 chunk can carry every item.
    QList<TagItemType> supportedTags() const override;

private:
    AiffStreamIo() = default;

    // The tags and the audio properties from the FORM chunk of a tree read with the chunks each
    // needs loaded.
    static QList<AudioTag *> readTreeTags_E(IoStream *stream, const AiffChunk *form, const QList<AudioTagType> &types,
                                            const AudioTaggingOptions *options, QObject *parent);
    static AudioAttributes readTreeAudioAttributes_E(IoStream *stream, const AiffChunk *form);
};

// Appends a chunk with the id holding the display text of the first item of the type to the FORM
// chunk, unless the tag has no such item or its text is blank. Later items of the type are not
// written: a text chunk holds one text.
void appendAiffTextChunk_E(AiffChunk *form, const QString &id, const AudioTag *tag, TagItemType type);
