#pragma once

#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"

// The Opus codec of an Ogg stream: the audio properties come from OpusHead, the Vorbis comment
// (without framing byte) lies in OpusTags behind its 8-byte magic. What follows the comment is
// either data of other programs, kept when bit 0 of its first byte is set, or zero padding that
// the writer sizes by its options so that small edits keep the packet's length. A stateless
// singleton.
class OpusStreamIo : public IOggAudioStreamIo
{
public:
    using Options = ContainerPaddingOptions;
    inline static const QString &preferredPaddingSizeSetting = ContainerPaddingOptions::preferredPaddingSizeSetting;
    inline static const QString &maximumPaddingSizeSetting = ContainerPaddingOptions::maximumPaddingSizeSetting;

    static OpusStreamIo *instance();

    QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                    QObject *parent) const override;
    // Album covers always go in as picture blocks, the only form Opus knows. On failure the
    // packets stay unchanged.
    void writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                        const QList<AudioTagType> &types, const AudioTaggingOptions *options) const override;
    void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const QList<AudioTagType> &types,
                         const AudioTaggingOptions *options) const override;
    // The sample rate is the encoder's input rate; granule positions count at 48 kHz all the same,
    // which the Ogg layer knows by the codec.
    AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                             qint64 audioSize) const override;
    QList<TagItemType> supportedOggTags() const override;
    // "OpusHead".
    QByteArray oggStreamIdentifier() const override;

private:
    OpusStreamIo() = default;
};
