#pragma once

#include "tagutil/streamio/AsfStreamIoOptions.h"
#include "tagutil/streamio/IAudioStreamIo.h"

// The reader-writer of ASF (WMA) files. The metadata lives in objects of the Header Object: five
// texts in the Content Description Object, named attributes in the Extended Content Description,
// Metadata and Metadata Library objects, a banner image and copyright URL in the Content Branding
// Object. The audio properties come from the File Properties, Stream Properties, Stream Bitrate
// Properties and Extended Stream Properties objects. Each call reads the object tree of the stream
// into memory once (the audio payload stays unread) and frees it before it returns. Stateless: one
// instance serves every thread.
class AsfStreamIo : public IAudioStreamIo
{
public:
    using Options = AsfStreamIoOptions;
    inline static const QString &preferredPaddingSizeSetting = AsfStreamIoOptions::preferredPaddingSizeSetting;
    inline static const QString &maximumPaddingSizeSetting = AsfStreamIoOptions::maximumPaddingSizeSetting;
    inline static const QString &writeTrackAndDiscCountSeparatelySetting =
        AsfStreamIoOptions::writeTrackAndDiscCountSeparatelySetting;

    static AsfStreamIo *instance();

    // The one ASF tag from the stream position: every attribute and text of the metadata objects
    // as items, in the order Metadata, Metadata Library, Extended Content Description, Content
    // Description, Content Branding. Its TagInfo spans the objects read. Empty when they hold
    // nothing, or when ASF is not among the requested types.
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // Duration, codec, channels, sample rate and bit rate from the header objects; no probe runs
    // over the audio data, so codec is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    // Both from one read of the object tree.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    QList<TagItemType> supportedTags() const override;

private:
    AsfStreamIo() = default;
};
