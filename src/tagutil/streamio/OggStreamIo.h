#pragma once

#include "tagutil/streamio/IAudioStreamIo.h"
#include "tagutil/streamio/OggAudioStreamId.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class IOggAudioStreamIo;
class IoStream;
class OggPage;
class QObject;

// Ogg files (Vorbis, Opus, FLAC and Speex in Ogg). Of the logical streams that begin the file the
// first one of a known codec is handled: its header packets are joined from its pages and handed to
// the codec, which reads or rewrites the Vorbis comment in them and measures the audio; after a
// rewrite the packets are laid out into pages again and written back in place, only the bytes that
// differ. Pages after the header are touched only when the new header needs more pages; then every
// later page of the stream gets a new number in its page header, its data left as it is. Duration
// and bit rate that the codec leaves 0 come from the granule positions and the audio size.
//
// A stateless singleton: the codec list is fixed when the object is made, and every call works on
// its arguments and local objects only, so one object serves every thread.
class OggStreamIo : public IAudioStreamIo
{
public:
    // A packet of at most this many bytes fits on one page.
    static constexpr int maxSinglePagePacketSize = 255 * 255 - 1;
    // The most pages, and the most data bytes in them, that the walk through the header of a stream
    // holds (other streams' pages between them included). A header packet that never ends would
    // otherwise be held whole, however large the file: the walk is refused beyond these instead.
    // They leave room for a comment with the largest cover a FLAC picture can carry.
    static constexpr int maxHeaderPages = 8192;
    static constexpr qint64 maxHeaderBytes = 67108864;

    // The object over knownCodecs().
    static OggStreamIo *instance();
    // The codecs of Ogg streams in the order in which they are matched against a first page:
    // Opus, Vorbis, FLAC, Speex.
    static const QList<const IOggAudioStreamIo *> &knownCodecs();

    // An Ogg reader-writer that knows the given codecs, tried in list order; instance() is the one
    // the program uses, other objects serve tests with codecs of their own.
    explicit OggStreamIo(const QList<const IOggAudioStreamIo *> &codecs);

    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // The codec's attributes, with the duration from the granule positions and the bit rate from the
    // audio size where the codec leaves them 0. The probe is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    // Both from one walk through the header pages (a load reads both).
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    // What a Vorbis comment holds: the tag of all four codecs.
    QList<TagItemType> supportedTags() const override;

    // The first stream among the beginning-of-stream pages from the stream position whose first
    // packet starts with the identifier of one of this object's codecs; the stream is left after
    // the matching page. Throws when the beginning-of-stream pages hold none.
    OggAudioStreamId findOggAudioStream_E(IoStream *stream) const;
    // The first of this object's codecs whose identifier begins the data; null when none does.
    const IOggAudioStreamIo *codecOfFirstPacket(const QByteArray &data) const;

    // The pages, each with its data, from the stream position through the last header page of the
    // stream id (as its codec's isOggHeaderPage tells), with the pages of other streams between
    // them; owned by parent. The stream is left at the end of the last header page.
    static QList<OggPage *> readOggPackets_E(IoStream *stream, OggAudioStreamId id, QObject *parent);
    // The pages of readOggPackets_E that belong to the stream id.
    static QList<OggPage *> readOggHeaderPages_E(IoStream *stream, OggAudioStreamId id, QObject *parent);
    // The complete packets of the pages in order: a packet continued from before the first page and
    // one left unfinished on the last page are dropped.
    static QList<QByteArray> joinOggPackets(const QList<OggPage *> &pages);
    // The packets laid out into new pages owned by parent: one packet per page when they fit into
    // availablePages pages and none is too long for a page, filled pages otherwise.
    static QList<OggPage *> paginateOggPackets_E(const QList<QByteArray> &packets, quint32 serialNumber,
                                                 quint32 firstSequenceNumber, int availablePages, QObject *parent);
    // Replaces the header pages of the stream serialNumber among oldPages (the decoded pages from
    // the start of the Ogg data up to the stream's last header page, in file order) with the
    // packets. Every check, and a scan of every later page header, comes before the first write: a
    // damaged file is refused untouched.
    static void writeOggHeaderPackets_E(IoStream *stream, const QList<OggPage *> &oldPages,
                                        const QList<QByteArray> &packets, quint32 serialNumber);

    // The duration in milliseconds between two granule positions at the rate; 0 when last is not
    // beyond first or the rate is not positive, at most the largest 32-bit number.
    static int granuleDuration(qint64 first, qint64 last, int granuleRate);

private:
    const QList<const IOggAudioStreamIo *> _codecs;
};
