#include "tagutil/streamio/AsfStreamIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/Logger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "coreutil/StringUtil.h"
#include "coreutil/TextCodec.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/streamio/AsfAttribute.h"
#include "tagutil/streamio/AsfAttributeEncoding.h"
#include "tagutil/streamio/AsfObject.h"
#include "tagutil/streamio/AsfTables.h"
#include "tagutil/streamio/AsfTagReading.h"
#include "tagutil/streamio/AsfTagWriter.h"
#include "tagutil/streamio/AsfUuids.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// The numbers of a payload are read into the stack, not into an array each: readBytes_E throws as
// read_E does.
quint16 asfIoReadUInt16_E(IoStream *stream)
{
    char bytes[2];
    stream->readBytes_E(bytes, sizeof bytes);
    return qFromLittleEndian<quint16>(bytes);
}

quint32 asfIoReadUInt32_E(IoStream *stream)
{
    char bytes[4];
    stream->readBytes_E(bytes, sizeof bytes);
    return qFromLittleEndian<quint32>(bytes);
}

// The UTF-16LE text of length bytes at offset, as asfIoReadSizedText_E reads it (without its line
// breaks made uniform).
QString asfIoTextAt(const QByteArray &bytes, qint64 offset, int length)
{
    return TextCodec::utf16Le->decode_E(QByteArray::fromRawData(bytes.constData() + offset, length), -1, true,
                                        TextCodec::Drop);
}

// Every object of the GUID in the tree, in pre-order.
QList<AsfObject *> asfIoFindObjects(const QList<AsfObject *> &tree, const QUuid &uuid)
{
    QList<AsfObject *> result;
    for (const AsfObject *object : tree)
        object->findObjects(result, uuid);
    return result;
}

AsfObject *asfIoFirstObject(const QList<AsfObject *> &tree, const QUuid &uuid)
{
    const QList<AsfObject *> found = asfIoFindObjects(tree, uuid);
    return found.isEmpty() ? nullptr : found.first();
}

// The next count bytes of a payload as a view into the object's data, which outlives the attribute
// (the items copy what they keep): a cover is then copied once, into its item. Too few bytes throw
// as a read does.
QByteArray asfIoPayloadView_E(MemoryStream &payload, const QByteArray &data, qint64 count)
{
    const qint64 position = payload.device()->pos();
    if (count < 0 || count > data.size() - position)
        return payload.read_E(count);
    payload.seek_E(position + count);
    return QByteArray::fromRawData(data.constData() + position, int(count));
}

// UTF-16LE text of a known byte length in a payload, ending early at a zero code unit; the position
// moves past the whole length. Decoded where it lies in the payload's data, not from a copy.
QString asfIoReadSizedText_E(MemoryStream &payload, const QByteArray &data, int length)
{
    const QByteArray bytes = asfIoPayloadView_E(payload, data, length);
    return StringUtil::convertNewlines(TextCodec::utf16Le->decode_E(bytes, -1, true, TextCodec::Drop),
                                       LineBreakType::Lf);
}

// The payload of an object that holds tags, read for its tags. The image bytes of one large cover
// of a Metadata or Metadata Library Object are read into an array of their own, which the cover
// then takes without a copy: data holds the rest of the payload, and imageAt tells where in the
// payload the image bytes lie.
struct AsfIoTagPayload
{
    QByteArray data;
    QByteArray image;
    qint64 imageAt = -1;

    // The payload as read from the file, in order.
    QList<QByteArray> parts() const
    {
        if (imageAt < 0)
            return {data};
        return {data.left(int(imageAt)), image, data.mid(int(imageAt))};
    }
};

// Values smaller than this are read with the rest of their payload.
constexpr qint64 asfIoSplitImageSize = 65536;
// The bytes of a large cover read first, in which its fields before the image bytes usually lie.
constexpr qint64 asfIoPictureHeadRead = 4096;

// Where the UTF-16 text from offset up to and with its zero code unit ends in bytes; -1 when it does
// not end before end.
qint64 asfIoTextEnd(const QByteArray &bytes, qint64 offset, qint64 end)
{
    for (qint64 at = offset; at + 2 <= end; at += 2)
        if (bytes.at(int(at)) == 0 && bytes.at(int(at + 1)) == 0)
            return at + 2;
    return -1;
}

// Reads the payload of a Metadata or Metadata Library Object whose records lie in the stream from
// its position, walking them: the first cover of at least asfIoSplitImageSize bytes whose fields
// lie in its first bytes has its image bytes read apart. Anything unexpected ends the walk, and the
// rest of the payload is read as it is (the records are then read from it as ever).
void asfIoReadRecordPayload_E(IoStream *stream, qint64 payloadSize, AsfIoTagPayload *payload)
{
    QByteArray &data = payload->data;
    // Makes data hold the first n bytes of the payload (fewer where it ends); false when it ends
    // before them.
    const auto need = [&](qint64 n) {
        const qint64 wanted = std::min(n, payloadSize);
        stream->readOnUntil_E(data, wanted);
        return wanted == n;
    };
    const auto uint16At = [&](qint64 at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    if (need(2)) {
        const int count = uint16At(0);
        qint64 position = 2;
        for (int i = 0; i < count && need(position + 12); ++i) {
            const int nameLength = uint16At(position + 4);
            const int dataType = uint16At(position + 6);
            const qint64 valueLength = qFromLittleEndian<quint32>(data.constData() + position + 8);
            const qint64 nameStart = position + 12;
            const qint64 valueStart = nameStart + nameLength;
            const qint64 valueEnd = valueStart + valueLength;
            position = valueEnd;
            if (dataType != int(AsfAttributeDataType::ByteArray) || valueLength < asfIoSplitImageSize
                || valueEnd > payloadSize)
                continue;
            if (!need(valueStart))
                break;
            if (!isAsfPictureAttributeName(asfIoTextAt(data, nameStart, nameLength)))
                continue;
            // Type, image size, MIME type, description: the image bytes follow.
            need(std::min(valueEnd, valueStart + asfIoPictureHeadRead));
            const qint64 mimeEnd = asfIoTextEnd(data, valueStart + 5, data.size());
            const qint64 imageStart = mimeEnd < 0 ? -1 : asfIoTextEnd(data, mimeEnd, data.size());
            if (imageStart < 0 || imageStart >= valueEnd)
                break;
            const qint64 inData = data.size() - imageStart;
            payload->image = QByteArray(int(valueEnd - imageStart), Qt::Uninitialized);
            std::memcpy(payload->image.data(), data.constData() + imageStart, std::size_t(inData));
            stream->readBytes_E(payload->image.data() + inData, valueEnd - imageStart - inData);
            data.truncate(int(imageStart));
            payload->imageAt = imageStart;
            break;
        }
    }
    const qint64 read = payload->imageAt < 0 ? data.size() : data.size() + payload->image.size();
    if (read < payloadSize)
        data.append(stream->read_E(payloadSize - read));
}

// The payload of a tag object that the tree holds without it.
AsfIoTagPayload asfIoReadTagPayload_E(IoStream *stream, const AsfObject *object)
{
    const qint64 payloadStart = object->offset + AsfObject::headerSize;
    if (object->size > AsfObject::maximumLoadedSize)
        throw Exception(0xe80d0207_msg, {stream->identifier(), object->size, payloadStart});
    stream->seek_E(payloadStart);
    AsfIoTagPayload payload;
    const qint64 payloadSize = object->size - AsfObject::headerSize;
    if (payloadSize >= asfIoSplitImageSize
        && (object->uuid == AsfUuids::uuidMetadata || object->uuid == AsfUuids::uuidMetadataLibrary))
        asfIoReadRecordPayload_E(stream, payloadSize, &payload);
    else
        payload.data = stream->read_E(payloadSize);
    return payload;
}

// The records of a Metadata or Metadata Library Object.
void asfIoReadMetadataRecords_E(IoStream *stream, const AsfIoTagPayload &read, AudioTag *tag)
{
    MemoryStream payload(read.data, QIODevice::ReadOnly);
    bool imageTaken = read.imageAt < 0;
    const int count = asfIoReadUInt16_E(&payload);
    for (int i = 0; i < count; ++i) {
        AsfAttribute attribute;
        attribute.languageIndex = asfIoReadUInt16_E(&payload);
        attribute.streamNumber = asfIoReadUInt16_E(&payload);
        const int nameLength = asfIoReadUInt16_E(&payload);
        attribute.dataType = asfIoReadUInt16_E(&payload);
        const quint32 valueLength = asfIoReadUInt32_E(&payload);
        attribute.name = asfIoReadSizedText_E(payload, read.data, nameLength);
        const qint64 position = payload.device()->pos();
        if (!imageTaken && position <= read.imageAt && position + qint64(valueLength) >= read.imageAt + read.image.size()) {
            // The cover whose image bytes were read apart: its fields, then those bytes.
            imageTaken = true;
            attribute.value = asfIoPayloadView_E(payload, read.data, read.imageAt - position);
            attribute.image = read.image;
            attribute.value += asfIoPayloadView_E(payload, read.data,
                                                  qint64(valueLength) - (read.imageAt - position) - read.image.size());
        } else {
            attribute.value = asfIoPayloadView_E(payload, read.data, qint64(valueLength));
        }
        readAsfTagItems_E(stream, attribute, tag);
    }
}

// The content descriptors of an Extended Content Description Object.
void asfIoReadContentDescriptors_E(IoStream *stream, const QByteArray &data, AudioTag *tag)
{
    MemoryStream payload(data, QIODevice::ReadOnly);
    const int count = asfIoReadUInt16_E(&payload);
    for (int i = 0; i < count; ++i) {
        AsfAttribute attribute;
        const int nameLength = asfIoReadUInt16_E(&payload);
        attribute.name = asfIoReadSizedText_E(payload, data, nameLength);
        attribute.dataType = asfIoReadUInt16_E(&payload);
        const int valueLength = asfIoReadUInt16_E(&payload);
        attribute.value = asfIoPayloadView_E(payload, data, valueLength);
        readAsfTagItems_E(stream, attribute, tag);
    }
}

// The title, author, copyright and description of a Content Description Object; the rating is
// read and not used.
void asfIoReadContentDescription_E(const QByteArray &data, AudioTag *tag)
{
    MemoryStream payload(data, QIODevice::ReadOnly);
    int lengths[5];
    for (int &length : lengths)
        length = asfIoReadUInt16_E(&payload);
    const TagItemType types[] = {TagItemType::Title, TagItemType::Artist, TagItemType::Copyright, TagItemType::Comment};
    for (int i = 0; i < 5; ++i) {
        const QString text = asfIoReadSizedText_E(payload, data, lengths[i]);
        if (i == 4 || text.trimmed().isEmpty())
            continue;
        auto *item = static_cast<StringTagItem *>(TagItem::create(types[i], nullptr));
        item->setText(text);
        if (types[i] == TagItemType::Comment)
            static_cast<LocalizedTextTagItem *>(item)->setLanguage(QLocale::English);
        tag->appendTagItem(item);
    }
}

// The banner image and the copyright URL of a Content Branding Object.
void asfIoReadBranding_E(IoStream *stream, const QByteArray &data, AudioTag *tag)
{
    MemoryStream payload(data, QIODevice::ReadOnly);
    payload.read_E(4); // banner image type
    const quint32 imageSize = asfIoReadUInt32_E(&payload);
    if (imageSize != 0) {
        const qint64 imageStart = payload.device()->pos();
        try {
            const CodedImage image(payload.read_E(qint64(imageSize)));
            if (image.isEmpty())
                Logger::warning(0xc2cf864d_msg, {stream->identifier()});
            else
                tag->appendTagItem(new ArtworkTagItem(image, ArtworkTagType::Media, QString()));
        } catch (const Exception &) {
            // The banner is not worth the rest of the tag; its extent still has to be there.
        }
        payload.seek_E(imageStart + qint64(imageSize));
    }
    payload.read_E(qint64(asfIoReadUInt32_E(&payload))); // banner image URL
    const QByteArray copyright = payload.read_E(qint64(asfIoReadUInt32_E(&payload)));
    auto *item = static_cast<StringTagItem *>(TagItem::create(TagItemType::Copyright, nullptr));
    item->setText(TextCodec::likelyCodecOfData(copyright)->decode_E(copyright, -1, false, TextCodec::Drop));
    tag->appendTagItem(item);
}

quint64 asfIoUInt64At(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint64>(data.constData() + offset);
}

quint32 asfIoUInt32At(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 asfIoUInt16At(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

const AsfCodec &asfIoCodecOf(int formatTag)
{
    const auto &codecs = asfCodecs();
    const auto found = std::find_if(codecs.begin(), codecs.end() - 1,
                                    [formatTag](const AsfCodec &codec) { return codec.formatTag == formatTag; });
    return *found; // the last row, for every other format tag, when no row names it
}

// The ASF tag of an object tree read with the tag objects unloaded: they are read here, each in
// turn, so that a cover's image bytes are read once, into the array the cover keeps.
QList<AudioTag *> asfIoReadTreeTags_E(IoStream *stream, const QList<AsfObject *> &tree, QObject *parent)
{
    ScopeOwner owner;
    auto *tag = new AudioTag(&owner);

    QList<const AsfObject *> read;
    // The payloads stay as they were read: joined only when someone asks for the tag's bytes.
    QList<QByteArray> payloads;
    const auto readObjects = [&](const QUuid &uuid, const std::function<void(const AsfIoTagPayload &)> &readTags) {
        for (const AsfObject *object : asfIoFindObjects(tree, uuid)) {
            const AsfIoTagPayload payload = asfIoReadTagPayload_E(stream, object);
            readTags(payload);
            read.append(object);
            payloads << payload.parts();
        }
    };
    // The Content Description Object first: a save puts the first title, author, copyright and
    // comment there and further ones into attributes, so the values come back in their order.
    readObjects(AsfUuids::uuidContentDescription,
                [&](const AsfIoTagPayload &payload) { asfIoReadContentDescription_E(payload.data, tag); });
    // Then the Metadata, Extended Content Description and Metadata Library Objects: writers put the
    // first value of a name into the former and its further values into the library, so the values
    // of a field come back in their order.
    readObjects(AsfUuids::uuidMetadata,
                [&](const AsfIoTagPayload &payload) { asfIoReadMetadataRecords_E(stream, payload, tag); });
    readObjects(AsfUuids::uuidExtendedContentDescription,
                [&](const AsfIoTagPayload &payload) { asfIoReadContentDescriptors_E(stream, payload.data, tag); });
    readObjects(AsfUuids::uuidMetadataLibrary,
                [&](const AsfIoTagPayload &payload) { asfIoReadMetadataRecords_E(stream, payload, tag); });
    readObjects(AsfUuids::uuidBranding,
                [&](const AsfIoTagPayload &payload) { asfIoReadBranding_E(stream, payload.data, tag); });
    if (tag->tagItems().isEmpty())
        return {};

    qint64 start = std::numeric_limits<qint64>::max();
    qint64 size = 0;
    for (const AsfObject *object : qAsConst(read)) {
        start = std::min(start, object->offset);
        size += object->size;
    }
    auto *info = new TagInfo;
    info->setTagType(int(AudioTagType::Asf));
    info->setOffset(start);
    info->setSize(int(std::min<qint64>(size, std::numeric_limits<int>::max())));
    info->setDataParts(payloads);
    if (const AsfObject *data = asfIoFirstObject(tree, AsfUuids::uuidData))
        info->setPrepended(start < data->offset);
    tag->setInfo(info);
    tag->setParent(parent);
    return {tag};
}

// The audio properties from the header objects of a tree.
AudioAttributes asfIoTreeAttributes(IoStream *stream, const QList<AsfObject *> &tree)
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.containerType = AudioContainerType::Asf;
    attributes.codec = AudioCodecType::WindowsMediaAudio;
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Unknown;

    // Play duration in 100 ns units less the preroll in milliseconds; a damaged or very short file
    // must not come out below 0.
    qint64 duration = 0;
    const AsfObject *fileProperties = asfIoFirstObject(tree, AsfUuids::uuidFileProperties);
    if (fileProperties && fileProperties->data.size() >= 64) {
        const qint64 playDuration = qint64(asfIoUInt64At(fileProperties->data, 40) / 10000);
        duration = std::max<qint64>(0, playDuration - qint64(quint32(asfIoUInt64At(fileProperties->data, 56))));
    }

    qint64 bitrate = 0;
    const AsfObject *streamProperties = asfIoFirstObject(tree, AsfUuids::uuidStreamProperties);
    if (streamProperties && streamProperties->data.size() >= 66) {
        MemoryStream data(streamProperties->data, QIODevice::ReadOnly);
        if (data.readUuid_E(QSysInfo::LittleEndian) == AsfUuids::uuidAudioMedia) {
            const QByteArray &bytes = streamProperties->data;
            const AsfCodec &codec = asfIoCodecOf(asfIoUInt16At(bytes, 54));
            attributes.codec = codec.codec;
            attributes.codecName = QString::fromLatin1(codec.name);
            attributes.codecFullName = QString::fromLatin1(codec.fullName);
            attributes.compressionType = codec.compressionType;
            attributes.bitrateType = codec.bitrateType;
            attributes.channels = asfIoUInt16At(bytes, 56);
            attributes.sampleRate = AudioAttributes::clampedInt(double(asfIoUInt32At(bytes, 58)));
            bitrate = qint64(asfIoUInt32At(bytes, 62)) * 8;
        }
    }

    attributes.streamSize = stream->device()->size();
    for (const AsfObject *data : asfIoFindObjects(tree, AsfUuids::uuidData))
        attributes.audioSize += data->dataSize;

    const AsfObject *bitrateProperties = asfIoFirstObject(tree, AsfUuids::uuidBitrateProperties);
    if (bitrateProperties && bitrateProperties->data.size() >= 2 && asfIoUInt16At(bitrateProperties->data, 0) != 0) {
        MemoryStream data(bitrateProperties->data, QIODevice::ReadOnly);
        data.seek_E(4);
        bitrate = asfIoReadUInt32_E(&data);
    }

    if (duration == 0) {
        const AsfObject *extended = asfIoFirstObject(tree, AsfUuids::uuidExtendedStreamProperties);
        if (extended && extended->data.size() >= 16) {
            const qint64 startTime = quint32(asfIoUInt64At(extended->data, 0));
            const qint64 endTime = quint32(asfIoUInt64At(extended->data, 8));
            duration = std::max<qint64>(0, endTime - startTime);
        }
    }

    attributes.duration = AudioAttributes::clampedInt(double(duration));
    attributes.bitrate = AudioAttributes::clampedInt(double(bitrate));
    const double audioBits = double(attributes.audioSize) * 8;
    if (attributes.bitrate == 0 && attributes.duration != 0 && attributes.audioSize != 0)
        attributes.bitrate = AudioAttributes::clampedInt(audioBits / (attributes.duration / 1000.0));
    else if (attributes.duration == 0 && attributes.bitrate != 0 && attributes.audioSize != 0)
        attributes.duration = AudioAttributes::clampedInt(audioBits / (attributes.bitrate / 1000.0));
    return attributes;
}

// The whole object tree with the tag objects unloaded, after the header check.
QList<AsfObject *> asfIoReadCheckedTree_E(IoStream *stream, QObject *owner)
{
    const QList<AsfObject *> tree = readAsfObjectTree_E(stream, stream->device()->size(), owner, true);
    checkAsfHeader_E(stream, tree);
    return tree;
}

} // namespace

AsfStreamIo *AsfStreamIo::instance()
{
    static AsfStreamIo *const object = new AsfStreamIo;
    return object;
}

QList<AudioTag *> AsfStreamIo::readTags_E(IoStream *stream, const QList<AudioTagType> &types,
                                          const AudioTaggingOptions *, QObject *parent) const
{
    if (!types.isEmpty() && !types.contains(AudioTagType::Asf))
        return {};
    ScopeOwner owner;
    const QList<AsfObject *> tree = asfIoReadCheckedTree_E(stream, &owner);
    return asfIoReadTreeTags_E(stream, tree, parent);
}

IAudioStreamIo::TagsAndAttributes AsfStreamIo::readTagsAndAudioAttributes_E(IoStream *stream,
                                                                            const QList<AudioTagType> &types,
                                                                            const AudioTaggingOptions *,
                                                                            QObject *parent, const ICodecIo *) const
{
    ScopeOwner owner;
    const QList<AsfObject *> tree = asfIoReadCheckedTree_E(stream, &owner);
    QList<AudioTag *> tags;
    if (types.isEmpty() || types.contains(AudioTagType::Asf))
        tags = asfIoReadTreeTags_E(stream, tree, parent);
    return withMeasuredAttributes(stream, tags, [&] { return asfIoTreeAttributes(stream, tree); });
}

void AsfStreamIo::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                              const AudioTaggingOptions *options) const
{
    AsfTagWriter::writeTags_E(stream, tag, types, options);
}

void AsfStreamIo::deleteTags_E(IoStream *stream, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options) const
{
    writeTags_E(stream, nullptr, types, options);
}

AudioAttributes AsfStreamIo::readAudioAttributes_E(IoStream *stream, const ICodecIo *) const
{
    ScopeOwner owner;
    const QList<AsfObject *> tree = asfIoReadCheckedTree_E(stream, &owner);
    return asfIoTreeAttributes(stream, tree);
}

QList<TagItemType> AsfStreamIo::supportedTags() const
{
    return AsfAttributeEncoding::supportedTags();
}
