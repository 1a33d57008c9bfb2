#pragma once

#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/IAudioStreamIo.h"

#include <QList>
#include <QString>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class Mp4Box;
class QObject;

// The reader-writer of MP4 files (MP4, M4A, M4B, M4P and the Flash audio kinds): the tag is the
// item list below "moov.udta.meta.ilst", and ID3v2 tags may sit in "ID32" boxes beside it; the
// audio properties come from the first audio track's sample description, decoder configuration,
// media header and time-to-sample table. Every operation reads the box tree (Mp4Box) afresh.
// Stateless: one instance serves every thread.
class Mp4StreamIo : public IAudioStreamIo
{
public:
    // The write options: the padding made when the old space cannot be reused, and the largest
    // leftover kept as padding.
    using Options = ContainerPaddingOptions;
    inline static const QString &preferredPaddingSizeSetting = ContainerPaddingOptions::preferredPaddingSizeSetting;
    inline static const QString &maximumPaddingSizeSetting = ContainerPaddingOptions::maximumPaddingSizeSetting;

    static Mp4StreamIo *instance();

    // The MP4 tag when it has items, then each ID3v2 tag of an "ID32" box that has items.
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // From the tree that starts at the stream position; the probe is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    QList<TagItemType> supportedTags() const override;
    // Both from one read of the box tree.
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    // The two reads above from one box tree that readMp4File_E read from the stream's position with
    // the read scope for tags and attributes, for a caller that wants both.
    QList<AudioTag *> readTreeTags_E(IoStream *stream, const Mp4Box *root, const QList<AudioTagType> &types,
                                     const AudioTaggingOptions *options, QObject *parent) const;
    AudioAttributes readTreeAudioAttributes_E(IoStream *stream, const Mp4Box *root) const;

    // The MPEG-4 audio sampling frequencies by index (0-12).
    static const QList<int> &_sampleRates();
    // The short and full names of the MPEG-4 audio object types by number (0-45).
    static const QList<QString> &_audioCodecShortNames();
    static const QList<QString> &_audioCodecFullNames();

private:
    Mp4StreamIo() = default;
};
