#pragma once

#include "tagutil/streamio/ContainerPaddingOptions.h"
#include "tagutil/streamio/FlacMetadataBlock.h"
#include "tagutil/streamio/IAudioStreamIo.h"
#include "tagutil/streamio/IOggAudioStreamIo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ArtworkTagItem;
class AudioTag;
class AudioTaggingOptions;
class IoStream;
class MemoryStream;
class OggPage;
class QObject;

// The reader-writer of FLAC: native files ("fLaC" and the metadata blocks in front of the audio
// frames) and, through its second interface, FLAC carried in an Ogg logical stream, whose header
// packets hold the same metadata blocks. The tag is the VORBIS_COMMENT block with one album cover
// per PICTURE block; the audio properties come from STREAMINFO. Stateless: one instance serves
// every thread.
//
// A write rebuilds the block list: STREAMINFO, the new comment, one picture per cover, the blocks
// it does not own in their old order, and one padding block sized so that the audio stays where
// it is whenever the new blocks fit into the old space with a leftover of 0 or 4 to
// maximumPaddingSize bytes. A comment or picture block that does not decode is not the writer's to
// drop: it stays unchanged among the kept blocks.
//
// The PICTURE block body is shared with the METADATA_BLOCK_PICTURE field of Vorbis comments (the
// Base64 text of the same body) in Ogg Vorbis, Opus, Speex and FLAC. Both picture operations work
// on a memory stream that holds or receives exactly one body and bears the audio file's name, which
// serves as the base path of a linked cover and names the file in messages.
class FlacStreamIo : public IAudioStreamIo, public IOggAudioStreamIo
{
public:
    using Options = ContainerPaddingOptions;
    inline static const QString &preferredPaddingSizeSetting = ContainerPaddingOptions::preferredPaddingSizeSetting;
    inline static const QString &maximumPaddingSizeSetting = ContainerPaddingOptions::maximumPaddingSizeSetting;

    static FlacStreamIo *instance();

    // Native FLAC from the stream position: at most one Vorbis comment tag, made of the comment
    // and picture blocks that decode (a block that does not is passed over).
    QList<AudioTag *> readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                 const AudioTaggingOptions *options, QObject *parent) const override;
    // Rewrites the metadata blocks in place with one replace from behind the marker; the audio
    // moves only when their size changes. Nothing is written when any step before fails.
    void writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                     const AudioTaggingOptions *options) const override;
    void deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                      const AudioTaggingOptions *options) const override;
    // Both from one walk through the blocks (a load reads both).
    TagsAndAttributes readTagsAndAudioAttributes_E(IoStream *stream, const QList<AudioTagType> &types,
                                                   const AudioTaggingOptions *options, QObject *parent,
                                                   const ICodecIo *codec) const override;
    // From STREAMINFO, with the marker at the stream position; the probe is not used.
    AudioAttributes readAudioAttributes_E(IoStream *stream, const ICodecIo *codec) const override;
    QList<TagItemType> supportedTags() const override;

    // FLAC in Ogg: packet 0 is the mapping header (0x7F, "FLAC", version 1.x, the count of the
    // header packets after it), "fLaC" and STREAMINFO; each later header packet is one block.
    QList<AudioTag *> readOggTags_E(const IoStream *stream, const QList<QByteArray> &headerPackets,
                                    const QList<AudioTagType> &types, const AudioTaggingOptions *options,
                                    QObject *parent) const override;
    // The packets become the rebuilt blocks, one a packet, with the count in packet 0 updated. On
    // failure the packets stay as they were.
    void writeOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const AudioTag *tag,
                        const QList<AudioTagType> &types, const AudioTaggingOptions *options) const override;
    void deleteOggTags_E(const IoStream *stream, QList<QByteArray> &headerPackets, const QList<AudioTagType> &types,
                         const AudioTaggingOptions *options) const override;
    AudioAttributes readOggAudioAttributes_E(const QList<QByteArray> &headerPackets, qint64 streamSize,
                                             qint64 audioSize) const override;
    QList<TagItemType> supportedOggTags() const override;
    // 0x7F, "FLAC" and mapping version 1.
    QByteArray oggStreamIdentifier() const override;
    // Header pages run until a page starts a new packet with 0xFF, the first byte of a FLAC frame's
    // sync code; the packet count does not matter.
    bool isOggHeaderPage(int completedPackets, const OggPage *page) const override;
    bool headerPageTestReadsData() const override { return true; }

    // Reads one picture body at the stream position into a new cover owned by parent; stops right
    // after the image data. A body cut short throws the stream's read exception. An embedded cover
    // without image bytes logs a warning and throws a silent Exception.
    ArtworkTagItem *readPictureBlock_E(IoStream *stream, QObject *parent) const;
    // Writes one picture body at the stream position. An item without image bytes throws before
    // anything is written. A linked cover first has its image file brought up to date against the
    // stream's name and stores only its link.
    void writePictureBlock_E(IoStream *stream, ArtworkTagItem *item) const;

    // Turns the blocks as read into the blocks to write for the tag (null: none): comment, picture
    // and padding blocks go, undecodable comment and picture blocks excepted; a new comment (with
    // the vendor string of the first old one) and one picture per cover follow STREAMINFO; the
    // padding rule of options.flac ends the list. The comment is written with the caller's options
    // but without covers and without a framing byte. A cover that cannot be encoded fails the
    // rebuild: saving must not report success for a file that lost a cover. The stream only
    // names the file. oldTotal is the room the blocks took in the stream, when it is more than
    // their own size (zeros between them and the audio frames); negative: their size.
    void rebuildFlacMetadataBlocks_E(IoStream *stream, FlacMetadataBlockList &blocks, const AudioTag *tag,
                                     const AudioTaggingOptions &options, int oldTotal = -1) const;
    // Channels, sample rate, bits per sample, duration and bit rate from the first block (STREAMINFO)
    // of the list; container type None.
    static AudioAttributes readFlacStreamInfo_E(const FlacMetadataBlockList &blocks, qint64 streamSize,
                                                qint64 audioSize);
    // The header packets joined and stripped of the 9-byte mapping header, so that the new stream
    // (a child of owner, at position 0) starts with "fLaC". Refuses anything but mapping version 1.
    static MemoryStream *openOggFlacMetadataStream_E(const QList<QByteArray> &headerPackets, QObject *owner);

private:
    FlacStreamIo() = default;

    // The tag that a comment or picture block decodes to, owned by owner; throws when it does not
    // decode. Other block types give null.
    AudioTag *readBlockTag_E(IoStream *stream, const FlacMetadataBlock &block, const AudioTaggingOptions &options,
                             QObject *owner) const;
    // The tag of readTags_E made of the blocks as read, owned by parent; none without items.
    QList<AudioTag *> blockTags(IoStream *stream, const FlacMetadataBlockList &blocks,
                                const AudioTaggingOptions &effective, QObject *parent) const;
    // Whether readBlockTag_E gives a tag for a comment or picture block; false for other types.
    // For a readable comment block the vendor string is given too, when asked for.
    bool isBlockReadable(IoStream *stream, const FlacMetadataBlock &block, QString *vendorString = nullptr) const;
};
