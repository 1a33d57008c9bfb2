#pragma once

#include "tagutil/tagio/ITagIo.h"
#include "tagutil/tagio/VorbisCommentTagIoOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class TagItem;

// Vorbis comments: the metadata block of Ogg Vorbis, Opus, Speex and FLAC (native or in Ogg). The
// containers find the block, place a stream at its first byte (the vendor length field) and call this
// class to locate, measure, read and write it. Every number of the block is an unsigned 32-bit
// little-endian integer:
//
//     vendor length, vendor string (UTF-8), comment count,
//     comment count times: comment length, comment ("NAME=value", UTF-8),
//     a framing byte 1 where the container has one (Ogg Vorbis)
//
// The reader is tolerant: field names are matched by their letters and digits, case-insensitively,
// and a field it cannot interpret is kept as a user defined text under its name as written, so that
// saving the tag keeps it. A stateless singleton.
class VorbisCommentTagIo : public ITagIo
{
public:
    using Options = VorbisCommentTagIoOptions;
    inline static const QString &coverArtTypeSetting = VorbisCommentTagIoOptions::coverArtTypeSetting;

    static VorbisCommentTagIo *instance();

    AudioTagType tagType() const override;
    bool isPrepended() const override;
    // The block that begins at the stream position (atStart only goes into the TagInfo); null when
    // walking it fails. The stream is left where the call began.
    TagInfo *locateTag_E(IoStream *stream, bool atStart, QObject *parent) const override;
    // Reads the block that begins at the stream position (the vendor length field). tagInfo may be
    // null; options are not used.
    AudioTag *readTag_E(IoStream *stream, TagInfo *tagInfo, const AudioTaggingOptions *options,
                        QObject *parent) const override;
    // Writes the whole block at the stream position and leaves the position behind it; neither
    // truncates nor pads. tag must not be null.
    void writeTag_E(IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const override;
    // The bytes writeTag_E writes, made without a stream to write them to; the stream only names
    // the file in messages and is the base path of linked covers.
    QByteArray encodeTag_E(const IoStream *stream, const AudioTag *tag, const AudioTaggingOptions *options) const;
    // The 79 types that writeTag_E writes, in type order.
    QList<TagItemType> supportedTags() const override;

    // The byte length of the block at the stream position, the framing byte counted when the
    // options (null: the defaults) say so and the stream holds it; the stream is left behind the
    // block.
    int vorbisCommentSize_E(IoStream *stream, const Options *options) const;
    // The vendor string at the stream position.
    QString readVendorString_E(IoStream *stream) const;
    // Whether readTag_E (without a framing byte) reads the comment block held in the bytes, found
    // from its length fields alone: no item is made. A writer that must keep the blocks the reader
    // refused asks this instead of reading the block again. For a readable block the vendor
    // string is given too, when asked for, and the bytes the block takes up to the end of its last
    // comment (readTag_E leaves the stream there).
    bool isReadable(const QByteArray &block, QString *vendorString = nullptr, int *size = nullptr) const;

    // "fieldName=text" for each item with a text after trimming, by the item text rules of the
    // format (flags as 1 or 0, the ISO codes of the locale items, ratings on the scale 1 to 5),
    // encoded as it goes into the block (UTF-8, line breaks as line feeds), appended to block with
    // its size field. Answers the number of comments appended.
    static int appendComments(QByteArray &block, const QString &fieldName, const QList<TagItem *> &items);
    // The name as a legal field name, which holds the characters 0x20 to 0x7D but "=": accented
    // letters lose their accents, the other characters are left out.
    static QString legalFieldName(const QString &name);

private:
    VorbisCommentTagIo() = default;
};
