/*
 * Appends ID3v2.2, 2.3 and 2.4 frames to a byte array that holds the tag being built. A Frame
 * object reserves the header in the constructor, the caller appends the content straight to the
 * tag, and finish_E then fills in the size and flags, which are known only at that point. A Frame
 * destroyed without being finished cuts its bytes off again, so an exception leaves no
 * half-written frame. The text, date, URL and raw data writers share this sequence, and the codec
 * functions decide how their strings are coded and which encoding byte announces that.
 */
#include "tagutil/tagio/Id3v2FrameEncoder.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/tagio/Id3v2FrameHeaderFlagData.h"
#include "tagutil/tagio/Id3v2TagIo.h"
#include "tagutil/tagio/TagItemText.h"

namespace {

// A 2.2 header states the frame size in three bytes, so 16,777,215 is the largest content it can
// describe.
constexpr qint64 maximumVersion2FrameSize = 0xFFFFFF;

bool allLatin1(const QStringList &strings)
{
    for (const QString &s : strings) {
        if (!TextCodec::latin1->canEncodeString(s))
            return false;
    }
    return true;
}

// Writes the low count bytes of value, highest first, and drops anything above them: 0x1234 with a
// count of 3 gives 00 12 34. The caller provides the room at out.
void id3v2FrameEncoderPutBigEndian(char *out, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(value >> (8 * (count - 1 - i)) & 0xFF);
}

// A date's parts from the year on up to the first one missing, as PartialDateTime::toString gives
// them with the pattern "yyyy-MM-ddThh:mm:ss"; every save writes the tagging date.
QString id3v2FrameEncoderDateText(const PartialDateTime &date)
{
    const int parts[] = {date.year(), date.month(), date.day(), date.hour(), date.minute(), date.second()};
    constexpr int widths[] = {4, 2, 2, 2, 2, 2};
    constexpr char separators[] = {'\0', '-', '-', 'T', ':', ':'};
    // The longest text is a full date and time: 4 digits for the year, then five parts of a
    // separator and 2 digits each, 19 in all.
    QChar text[19];
    int length = 0;
    for (int i = 0; i < 6; ++i) {
        int value = parts[i];
        if (value < -1) // no date has such parts, but PartialDateTime knows what to make of them
            return date.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        // Zero counts as one digit. A year of 12345 has five, more than its width of 4, so the
        // text ends there and stays empty.
        int digits = 1;
        for (int rest = value / 10; rest > 0; rest /= 10)
            ++digits;
        // A part missing or too wide for its pattern ends the text.
        if (value == -1 || digits > widths[i])
            break;
        if (i > 0)
            text[length++] = QLatin1Char(separators[i]);
        // The length moves past the part first, then the digits are filled in from the right,
        // which pads with zeros: month 5 becomes "05".
        length += widths[i];
        for (int k = 1; k <= widths[i]; ++k, value /= 10)
            text[length - k] = QLatin1Char(char('0' + value % 10));
    }
    // With year 2021, month 5 and the day missing (-1), this is "2021-05".
    return QString(text, length);
}

} // namespace

Id3v2FrameEncoder::Frame::Frame(QByteArray &tag, const IoStream *target, const QString &identifier,
                                const Options &options, const Id3v2FrameHeaderFlagData *flags)
    : _tag(tag), _target(target), _options(options), _flags(flags)
{
    const int version = options.version;
    if (version < 2 || version > 4)
        throw Exception(0xb6997316_msg, {version});
    // An empty identifier means that the version has no such frame. The tag is then left
    // untouched, and callers must test isOpen() before they append anything.
    _id = Id3v2TagIo::frameIdentifierForVersion(identifier, version);
    if (_id.isEmpty())
        return;
    // The extra header bytes come before any change, so that a value that cannot be stated
    // leaves the tag as it was.
    QByteArray extra;
    // The order of the extra bytes is fixed by the version and matches what Id3v2BodyReader
    // expects: length, method, group in 2.3, but group, method, length in 2.4, where the length is
    // also sync-safe.
    if (flags && version == 3) {
        if (flags->compression)
            extra += bigEndian(static_cast<quint32>(flags->dataLength), 4);
        if (flags->encryption)
            extra += static_cast<char>(flags->encryptionMethod & 0xFF);
        if (flags->grouping)
            extra += static_cast<char>(flags->groupId & 0xFF);
    } else if (flags && version == 4) {
        if (flags->grouping)
            extra += static_cast<char>(flags->groupId & 0xFF);
        if (flags->encryption)
            extra += static_cast<char>(flags->encryptionMethod & 0xFF);
        if (flags->dataLengthIndicator)
            extra += bigEndian(Id3v2TagIo::toSyncSafeInteger_E(static_cast<quint32>(flags->dataLength)), 4);
    }
    _start = tag.size();
    const int idSize = _id.size();
    // The header takes 3 + 3 = 6 bytes in 2.2 and 4 + 6 = 10 in the later versions. The extra
    // bytes come after _dataStart, so the stated size includes them.
    _dataStart = _start + idSize + (version == 2 ? 3 : 6);
    tag.resize(_dataStart);
    // This pointer must be taken after the resize, which may move the buffer. The size and flag
    // bytes hold no meaningful values until finish_E writes them.
    char *header = tag.data() + _start;
    for (int i = 0; i < idSize; ++i)
        header[i] = static_cast<char>(_id.at(i).unicode());
    tag.append(extra);
}

// Rolls the tag back to where the frame began if finish_E was not reached or gave up.
Id3v2FrameEncoder::Frame::~Frame()
{
    if (isOpen() && !_finished)
        _tag.truncate(_start);
}

// Call it once, on an open frame, right after the content: the size is measured up to the end of
// the tag, so whatever was appended since the constructor counts as part of this frame.
void Id3v2FrameEncoder::Frame::finish_E()
{
    Q_ASSERT(isOpen() && !_finished);
    const int version = _options.version;
    const int headerSize = _dataStart - _start;
    if (version == 2) {
        const int size = _tag.size() - _dataStart;
        if (size > maximumVersion2FrameSize) {
            // The version cannot state the size; say so rather than lose the frame unnoticed.
            Logger::warning(0x0b6df836_msg, {_id, _target->identifier(), size});
            // _finished stays false here, so the destructor removes the frame and the tag goes on
            // without it.
            return;
        }
        id3v2FrameEncoderPutBigEndian(_tag.data() + _start + headerSize - 3, static_cast<quint32>(size), 3);
        _finished = true;
        return;
    }

    const Id3v2FrameHeaderFlagData none;
    const Id3v2FrameHeaderFlagData &f = _flags ? *_flags : none;
    uchar status = 0;
    uchar format = 0;
    quint32 sizeField = 0;
    if (version == 3) {
        // The same flags sit at other bits in 2.3 and 2.4; compression, for example, is 0x80 here
        // and 0x08 there. The values mirror those that Id3v2BodyReader tests.
        format = (f.compression ? 0x80 : 0) | (f.encryption ? 0x40 : 0) | (f.grouping ? 0x20 : 0);
        status = (f.tagAlterPreservation ? 0x80 : 0) | (f.fileAlterPreservation ? 0x40 : 0) | (f.readOnly ? 0x20 : 0);
        sizeField = static_cast<quint32>(_tag.size() - _dataStart);
    } else {
        format = (f.grouping ? 0x40 : 0) | (f.encryption ? 0x04 : 0) | (f.dataLengthIndicator ? 0x01 : 0)
                 | (f.compression ? 0x08 : 0);
        // Unsynchronisation covers the extra bytes too, because the reader removes it before it
        // takes them off. It has to come before the size is computed, as it can lengthen the
        // payload, and its flag is set only when the payload was replaced.
        if (_options.useUnsync) {
            QByteArray payload = _tag.mid(_dataStart);
            if (Id3v2TagIo::applyUnsynchronization(payload)) {
                _tag.truncate(_dataStart);
                _tag.append(payload);
                format |= 0x02;
            }
        }
        status = (f.tagAlterPreservation ? 0x40 : 0) | (f.fileAlterPreservation ? 0x20 : 0) | (f.readOnly ? 0x10 : 0);
        // A sync-safe size uses seven bits of each byte: 200 bytes are stated as 00 00 01 48,
        // since 1 * 128 + 72 = 200.
        sizeField = Id3v2TagIo::toSyncSafeInteger_E(_tag.size() - _dataStart);
    }
    // The pointer is fetched only now because replacing the payload may have moved the buffer.
    // Going back 6 bytes from the content start skips the identifier.
    char *header = _tag.data() + _start + headerSize - 6;
    id3v2FrameEncoderPutBigEndian(header, sizeField, 4);
    header[4] = static_cast<char>(status);
    header[5] = static_cast<char>(format);
    _finished = true;
}

QByteArray Id3v2FrameEncoder::bigEndian(quint32 value, int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    id3v2FrameEncoderPutBigEndian(bytes.data(), value, count);
    return bytes;
}

Id3v2FrameEncoder::CodecChoice Id3v2FrameEncoder::textCodecs_E(const Options &options, CodecChoice *fallback)
{
    *fallback = CodecChoice();
    // Values 0 to 3 name one codec and leave the fallback empty. Values 4 to 6 try Latin-1 first
    // and name the codec for text that it cannot hold. The UTF-16 choices carry a byte order mark,
    // on which textEncodingByte_E relies.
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
        *fallback = {TextCodec::utf8, false};
        return {TextCodec::latin1, false};
    case 5:
        *fallback = {TextCodec::utf16Le, true};
        return {TextCodec::latin1, false};
    case 6:
        *fallback = {TextCodec::utf16Be, true};
        return {TextCodec::latin1, false};
    default:
        throw Exception(0x8f149058_msg, {options.textEncoding});
    }
}

// One choice serves the whole list, since a frame has a single encoding byte: with textEncoding 4,
// one Cyrillic string among Latin-1 ones moves them all to UTF-8.
Id3v2FrameEncoder::CodecChoice Id3v2FrameEncoder::textCodecFor_E(const QStringList &strings, const Options &options)
{
    CodecChoice fallback;
    const CodecChoice first = textCodecs_E(options, &fallback);
    return fallback.codec && !allLatin1(strings) ? fallback : first;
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
    // Encoding byte 1 stands for UTF-16 with a byte order mark, which tells the reader the byte
    // order, so both orders share it.
    if (codec == TextCodec::utf16 || codec == TextCodec::utf16Le || codec == TextCodec::utf16Be)
        return 1;
    if (codec == TextCodec::utf8)
        return 3;
    throw Exception(0xbbeba481_msg, {target->identifier(), codec ? codec->name() : QString()});
}

// Callers take the result as whether the codec could hold the whole text, and combine it over all
// strings of a frame.
bool Id3v2FrameEncoder::appendString(QByteArray &bytes, const QString &text, const CodecChoice &choice,
                                     bool terminated)
{
    return choice.codec->appendEncoded(bytes, StringUtil::convertNewlines(text, LineBreakType::Native),
                                       choice.byteOrderMark, terminated);
}

namespace {

// A text frame of the given values, each written as textOf gives it.
template <typename Values, typename TextOf>
void writeTextValuesFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier, const Values &values,
                            const Id3v2FrameEncoder::Options &options, TextOf textOf)
{
    // No values means no frame, which writeDateFrame_E relies on when none of its items has a
    // usable date.
    if (values.isEmpty())
        return;
    Id3v2FrameEncoder::Frame frame(tag, target, identifier, options);
    if (!frame.isOpen())
        return;
    Id3v2FrameEncoder::appendEncodedText_E(tag, target, options, [&](const Id3v2FrameEncoder::CodecChoice &choice) {
        bool complete = true;
        // appendString stands before the && so that it runs for each value; the other way round,
        // the values after the first incomplete one would be skipped.
        for (const auto &value : values)
            complete = Id3v2FrameEncoder::appendString(tag, textOf(value), choice) && complete;
        return complete;
    });
    frame.finish_E();
}

} // namespace

void Id3v2FrameEncoder::writeTextFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                         const QStringList &strings, const Options &options)
{
    // The stated return type hands the string on by reference; without it the lambda would return
    // a copy.
    writeTextValuesFrame_E(tag, target, identifier, strings, options, [](const QString &text) -> const QString & {
        return text;
    });
}

void Id3v2FrameEncoder::writeItemTextFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                             const QList<TagItem *> &items, const Options &options)
{
    writeTextValuesFrame_E(tag, target, identifier, items, options,
                           [](const TagItem *item) { return TagItemText::written(item); });
}

void Id3v2FrameEncoder::writeDateFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                         const QList<TagItem *> &items, const Options &options)
{
    // A version without the frame needs no dates made.
    if (Id3v2TagIo::frameIdentifierForVersion(identifier, options.version).isEmpty())
        return;
    QStringList texts;
    for (const TagItem *item : items) {
        const auto *dateItem = dynamic_cast<const DateTimeTagItem *>(item);
        // Items that are not dates, or whose year is missing, are passed over, as the text has to
        // start with a year.
        if (!dateItem || dateItem->dateTime().year() < 0)
            continue;
        texts.append(id3v2FrameEncoderDateText(dateItem->dateTime()));
    }
    writeTextFrame_E(tag, target, identifier, texts, options);
}

void Id3v2FrameEncoder::writeUrlFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                        const QStringList &urls, const Options &options)
{
    Frame frame(tag, target, identifier, options);
    if (!frame.isOpen())
        return;
    // WFED is the one identifier here whose content starts with an encoding byte.
    const bool encodingByte = identifier == QLatin1String("WFED");
    // URLs ignore the textEncoding option: Latin-1 is tried first and UTF-8 is the fallback. The
    // encoding byte is written inside the lambda so that it agrees with the codec in use, 0 or 3.
    appendWithFallback(tag, {TextCodec::latin1, false}, {TextCodec::utf8, false}, [&](const CodecChoice &choice) {
        if (encodingByte)
            tag.append(textEncodingByte_E(target, choice.codec));
        bool complete = true;
        for (const QString &url : urls)
            complete = appendString(tag, url, choice) && complete;
        return complete;
    });
    frame.finish_E();
}

void Id3v2FrameEncoder::writeUrlFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                        const QList<TagItem *> &items, const Options &options)
{
    QStringList urls;
    for (const TagItem *item : items)
        urls.append(item->toString(QString()));
    writeUrlFrame_E(tag, target, identifier, urls, options);
}

// The data goes in as it is. The flags only set header bits and extra bytes, so compressed or
// encrypted data must come already in that form and without those extra bytes. The flags object
// must live until the frame is finished.
void Id3v2FrameEncoder::appendFrame_E(QByteArray &tag, const IoStream *target, const QString &identifier,
                                      const QByteArray &data, const Options &options,
                                      const Id3v2FrameHeaderFlagData *flags)
{
    Frame frame(tag, target, identifier, options, flags);
    if (!frame.isOpen())
        return;
    tag.append(data);
    frame.finish_E();
}
