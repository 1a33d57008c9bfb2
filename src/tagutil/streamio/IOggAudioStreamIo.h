#pragma once

#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagItemType.h"

#include <QByteArray>
#include <QList>

class AudioTag;
class AudioTaggingOptions;
class IoStream;
class OggPage;
class QObject;

// The codec-specific half of an Ogg stream (Vorbis, Opus, Speex, FLAC in Ogg): reads and rewrites
// the tag kept in the codec's header packets and measures the audio from those packets. OggStreamIo
// does the paging. Implementations are stateless singletons shared by all threads.
class IOggAudioStreamIo
{
public:
    // Decodes the tag from the header packets (the first is the identification packet); the stream
    // only names the file in messages. Same result rules as IAudioStreamIo::readTags_E.
    virtual QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                            const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                            QObject *parent) const = 0;
    // Rewrites the header packets in memory; a null tag leaves the tag packet without content.
    virtual void writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                                const QList<AudioTagType> &types, const AudioTaggingOptions *options) const = 0;
    // writeOggTags_E with a null tag.
    virtual void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets,
                                 const QList<AudioTagType> &types, const AudioTaggingOptions *options) const = 0;
    // streamSize is the whole stream, audioSize the bytes after the header pages. Duration and bit
    // rate may be left 0: the Ogg layer then derives them from the granule positions.
    virtual AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                                     qint64 audioSize) const = 0;
    // The tag item types the codec's tag can hold.
    virtual QList<TagItemType> supportedOggTags() const = 0;
    // The bytes that begin the first packet of a logical stream of this codec.
    virtual QByteArray oggStreamIdentifier() const = 0;
    // Whether this page of the stream still belongs to the header, given how many packets the
    // stream's earlier header pages completed. Two header packets unless a codec says otherwise.
    virtual bool isOggHeaderPage(int completedPackets, const OggPage *page) const
    {
        Q_UNUSED(page)
        return completedPackets < 2;
    }
    // Whether isOggHeaderPage looks at the page's data; when it does not, the first audio page is
    // told apart by its header alone, and its data is never read.
    virtual bool headerPageTestReadsData() const { return false; }

protected:
    // The singletons are never deleted through the interface.
    ~IOggAudioStreamIo() = default;
};
