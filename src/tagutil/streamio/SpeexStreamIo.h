#pragma once

#include "tagutil/streamio/CoverArtOptions.h"
#include "tagutil/streamio/IAudioStreamIo.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"

// Speex audio, in two roles. In Ogg, the codec of a logical stream: the first header packet is the
// 80-byte Speex header, the second a bare Vorbis comment. As a plain stream, for the Speex files
// that are not Ogg: the Speex header at the start, the Vorbis comment right after it, then the
// audio. A stateless singleton.
class SpeexStreamIo : public IAudioStreamIo, public IOggAudioStreamIo
{
public:
    // Where album covers go in the comment, whatever the Vorbis comment options say.
    using Options = CoverArtOptions;
    inline static const QString &coverArtTypeSetting = CoverArtOptions::coverArtTypeSetting;

    // The bytes of the Speex header, which begins with the identifier.
    static constexpr int headerSize = 80;

    static SpeexStreamIo *instance();

    // The plain stream, from its Speex header at the stream position. The tag's TagInfo holds
    // positions in the stream.
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    // Replaces the comment in place; the audio behind it moves by the difference.
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // The probe is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    QList<TagItemType> supportedTags() const override;

    QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                    QObject *parent) const override;
    // Zero bytes behind the comment are padding that keeps the packet's length while the new comment
    // fits; other bytes there are kept behind it.
    void writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                        const QList<AudioTagType> &types, const AudioTaggingOptions *options) const override;
    void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const QList<AudioTagType> &types,
                         const AudioTaggingOptions *options) const override;
    AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                             qint64 audioSize) const override;
    QList<TagItemType> supportedOggTags() const override;
    // "Speex" and three spaces. The two header packets are the header: extra headers that the
    // Speex header announces count as audio.
    QByteArray oggStreamIdentifier() const override;

private:
    SpeexStreamIo() = default;
};
