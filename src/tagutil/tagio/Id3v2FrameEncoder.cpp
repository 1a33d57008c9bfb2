#include "tagutil/tagio/Id3v2FrameEncoder.h"

#include "coreutil/Exception.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/tagio/Id3v2FrameHeaderFlagData.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/TagItemText.h"

namespace {

constexpr qint64 maximumVersion2FrameSize = 0xFFFFFF;

bool allLatin1(const QStringList &strings)
{
    for (const QString &s : strings) {
        if (!TextCodec::latin1->canEncodeString(s))
            return false;
    }
    return true;
}

// The frame header and its payload as one block, copied once: a chain of + copies a cover image
// once per piece of the header.
QByteArray id3v2FrameEncoderFramed(const QByteArray &header, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(header.size() + payload.size());
    frame.append(header);
    frame.append(payload);
    return frame;
}

// A frame of version 2.3 or 2.4, header and payload built in one block: the identifier, the size
// field (plain or sync-safe, as given) and the two flag bytes.
QByteArray id3v2FrameEncoderFramed(const QString &id, quint32 sizeField, uchar status, uchar format,
                                   const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(id.size() + 6 + payload.size());
    frame.append(id.toLatin1());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(static_cast<char>(sizeField >> shift & 0xFF));
    frame.append(static_cast<char>(status));
    frame.append(static_cast<char>(format));
    frame.append(payload);
    return frame;
}

} // namespace

QByteArray Id3v2FrameEncoder::bigEndian(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
    return bytes;
}

Id3v2FrameEncoder::CodecChoice Id3v2FrameEncoder::textCodecFor_E(const QStringList &strings, const Options &options)
{
    switch (options.textEncoding) {
    case 0:
        return {TextCodec::latin1, false};
    case 1:
        return {TextCodec::utf8, false};
    case 2:
        return {TextCodec::utf16Le, true};
    case 3:
        return {TextCodec::utf16Be, true};
    case 4:
        return allLatin1(strings) ? CodecChoice{TextCodec::latin1, false} : CodecChoice{TextCodec::utf8, false};
    case 5:
        return allLatin1(strings) ? CodecChoice{TextCodec::latin1, false} : CodecChoice{TextCodec::utf16Le, true};
    case 6:
        return allLatin1(strings) ? CodecChoice{TextCodec::latin1, false} : CodecChoice{TextCodec::utf16Be, true};
    default:
        throw Exception(0x8f149058_msg, {options.textEncoding});
    }
}

Id3v2FrameEncoder::CodecChoice Id3v2FrameEncoder::textCodecFor_E(const QString &string, const Options &options)
{
    return textCodecFor_E(QStringList{string}, options);
}

const TextCodec *Id3v2FrameEncoder::latin1OrUtf8Codec(const QString &text)
{
    return TextCodec::latin1->canEncodeString(text) ? TextCodec::latin1 : TextCodec::utf8;
}

char Id3v2FrameEncoder::textEncodingByte_E(const IoStream *target, const TextCodec *codec)
{
    if (codec == TextCodec::latin1)
        return 0;
    if (codec == TextCodec::utf16 || codec == TextCodec::utf16Le || codec == TextCodec::utf16Be)
        return 1;
    if (codec == TextCodec::utf8)
        return 3;
    throw Exception(0xbbeba481_msg, {target->identifier(), codec ? codec->name() : QString()});
}

void Id3v2FrameEncoder::writeString_E(IoStream *stream, const QString &text, const CodecChoice &choice)
{
    stream->writeString_E(text, choice.codec, SizeFieldType::None, -1, -1, choice.byteOrderMark, true);
}

QByteArray Id3v2FrameEncoder::encodedString_E(const QString &text, const CodecChoice &choice)
{
    return choice.codec->encode_E(StringUtil::convertNewlines(text, LineBreakType::Native), -1, -1,
                                  choice.byteOrderMark, true, TextCodec::Drop);
}

void Id3v2FrameEncoder::writeTextFrame_E(IoStream *stream, const QString &identifier, const QStringList &strings,
                                         const Options &options)
{
    if (strings.isEmpty())
        return;
    const CodecChoice choice = textCodecFor_E(strings, options);
    // Built as bytes: most frames of a tag are text frames, and a stream for each cost more than
    // its text.
    QByteArray body(1, textEncodingByte_E(stream, choice.codec));
    for (const QString &s : strings)
        body.append(encodedString_E(s, choice));
    writeFrame_E(stream, identifier, body, options);
}

void Id3v2FrameEncoder::writeItemTextFrame_E(IoStream *stream, const QString &identifier,
                                             const QList<TagItem *> &items, const Options &options)
{
    QStringList texts;
    for (const TagItem *item : items)
        texts.append(TagItemText::written(item));
    writeTextFrame_E(stream, identifier, texts, options);
}

void Id3v2FrameEncoder::writeDateFrame_E(IoStream *stream, const QString &identifier, const QList<TagItem *> &items,
                                         const Options &options)
{
    QStringList texts;
    for (const TagItem *item : items) {
        const auto *dateItem = dynamic_cast<const DateTimeTagItem *>(item);
        if (!dateItem || dateItem->dateTime().year() < 0)
            continue;
        PartialDateTime date = dateItem->dateTime();
        date.initialize(date.year(), date.month(), date.day(), date.hour(), date.minute(), date.second(), -1);
        texts.append(date.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss:zzz")));
    }
    writeTextFrame_E(stream, identifier, texts, options);
}

void Id3v2FrameEncoder::writeUrlFrame_E(IoStream *stream, const QString &identifier, const QStringList &urls,
                                        const Options &options)
{
    const CodecChoice choice{allLatin1(urls) ? TextCodec::latin1 : TextCodec::utf8, false};
    MemoryStream body;
    body.setName(stream->name());
    if (identifier == QLatin1String("WFED"))
        body.writeByte_E(textEncodingByte_E(stream, choice.codec));
    for (const QString &url : urls)
        writeString_E(&body, url, choice);
    writeFrame_E(stream, identifier, body.data_E(), options);
}

void Id3v2FrameEncoder::writeUrlFrame_E(IoStream *stream, const QString &identifier, const QList<TagItem *> &items,
                                        const Options &options)
{
    QStringList urls;
    for (const TagItem *item : items)
        urls.append(item->toString(QString()));
    writeUrlFrame_E(stream, identifier, urls, options);
}

void Id3v2FrameEncoder::writeFrame_E(IoStream *stream, const QString &identifier, const QByteArray &data,
                                     const Options &options, const Id3v2FrameHeaderFlagData *flags)
{
    const int version = options.version;
    if (version < 2 || version > 4)
        throw Exception(0xb6997316_msg, {version});
    const QString id = Id3v2TagIo::frameIdentifierForVersion(identifier, version);
    if (id.isEmpty())
        return;
    const Id3v2FrameHeaderFlagData none;
    const Id3v2FrameHeaderFlagData &f = flags ? *flags : none;

    if (version == 2) {
        if (data.size() > maximumVersion2FrameSize) {
            // The version cannot state the size; say so rather than lose the frame unnoticed.
            Logger::warning(0x0b6df836_msg, {id, stream->identifier(), data.size()});
            return;
        }
        stream->write_E(id3v2FrameEncoderFramed(id.toLatin1() + bigEndian(static_cast<quint32>(data.size()), 3), data));
        return;
    }

    QByteArray payload;
    uchar status = 0;
    uchar format = 0;
    if (version == 3) {
        if (f.compression) {
            payload += bigEndian(static_cast<quint32>(f.dataLength), 4);
            format |= 0x80;
        }
        if (f.encryption) {
            payload += static_cast<char>(f.encryptionMethod & 0xFF);
            format |= 0x40;
        }
        if (f.grouping) {
            payload += static_cast<char>(f.groupId & 0xFF);
            format |= 0x20;
        }
        status = (f.tagAlterPreservation ? 0x80 : 0) | (f.fileAlterPreservation ? 0x40 : 0) | (f.readOnly ? 0x20 : 0);
        payload += data;
        stream->write_E(id3v2FrameEncoderFramed(id, static_cast<quint32>(payload.size()), status, format, payload));
        return;
    }

    if (f.grouping) {
        payload += static_cast<char>(f.groupId & 0xFF);
        format |= 0x40;
    }
    if (f.encryption) {
        payload += static_cast<char>(f.encryptionMethod & 0xFF);
        format |= 0x04;
    }
    if (f.dataLengthIndicator) {
        payload += bigEndian(Id3v2TagIo::toSyncSafeInteger_E(static_cast<quint32>(f.dataLength)), 4);
        format |= 0x01;
    }
    if (f.compression)
        format |= 0x08;
    payload += data;
    if (options.useUnsync && Id3v2TagIo::applyUnsynchronization(payload))
        format |= 0x02;
    status = (f.tagAlterPreservation ? 0x40 : 0) | (f.fileAlterPreservation ? 0x20 : 0) | (f.readOnly ? 0x10 : 0);
    const quint32 size = Id3v2TagIo::toSyncSafeInteger_E(payload.size());
    stream->write_E(id3v2FrameEncoderFramed(id, size, status, format, payload));
}
