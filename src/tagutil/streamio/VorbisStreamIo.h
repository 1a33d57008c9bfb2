#pragma once

#include "tagutil/streamio/CoverArtOptions.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"

// The Vorbis codec of an Ogg stream. Of its three header packets (identification, comment, setup)
// it reads the audio properties from the first and reads and rewrites the Vorbis comment inside the
// second, behind the packet's 7-byte prefix (type 3 and "vorbis"). A stateless singleton.
class VorbisStreamIo : public IOggAudioStreamIo
{
public:
    // Where album covers go in the comment, whatever the Vorbis comment options say.
    using Options = CoverArtOptions;
    inline static const QString &coverArtTypeSetting = CoverArtOptions::coverArtTypeSetting;

    static VorbisStreamIo *instance();

    QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                    QObject *parent) const override;
    // Keeps the vendor string of the file and the packet's prefix. Zero bytes behind the framing
    // byte are padding that keeps the packet's length while the new comment fits (decoders read
    // nothing behind the framing bit); other bytes there are kept behind it.
    void writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                        const QList<AudioTagType> &types, const AudioTaggingOptions *options) const override;
    void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const QList<AudioTagType> &types,
                         const AudioTaggingOptions *options) const override;
    // Channels, sample rate and bitrate type from the identification header; the Ogg layer adds
    // duration and bitrate.
    AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                             qint64 audioSize) const override;
    QList<TagItemType> supportedOggTags() const override;
    // 0x01 "vorbis".
    QByteArray oggStreamIdentifier() const override;
    // Vorbis has three header packets: the page on which the setup packet ends is the last.
    bool isOggHeaderPage(int completedPackets, const OggPage *page) const override;

private:
    VorbisStreamIo() = default;
};
