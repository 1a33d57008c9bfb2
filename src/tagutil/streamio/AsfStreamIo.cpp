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
#include <limits>

namespace {

quint16 asfIoReadUInt16_E(IoStream *stream)
{
    return qFromLittleEndian<quint16>(stream->read_E(2).constData());
}

quint32 asfIoReadUInt32_E(IoStream *stream)
{
    return qFromLittleEndian<quint32>(stream->read_E(4).constData());
}

// UTF-16LE text of a known byte length, ending early at a zero code unit; the position moves past
// the whole length.
QString asfIoReadSizedText_E(IoStream *stream, int length)
{
    const QByteArray bytes = stream->read_E(length);
    return StringUtil::convertNewlines(TextCodec::utf16Le->decode_E(bytes, -1, true, TextCodec::Drop),
                                       LineBreakType::Lf);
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

// The records of a Metadata or Metadata Library Object.
void asfIoReadMetadataRecords_E(IoStream *stream, const AsfObject *object, AudioTag *tag)
{
    MemoryStream payload(object->data, QIODevice::ReadOnly);
    const int count = asfIoReadUInt16_E(&payload);
    for (int i = 0; i < count; ++i) {
        AsfAttribute attribute;
        attribute.languageIndex = asfIoReadUInt16_E(&payload);
        attribute.streamNumber = asfIoReadUInt16_E(&payload);
        const int nameLength = asfIoReadUInt16_E(&payload);
        attribute.dataType = asfIoReadUInt16_E(&payload);
        const quint32 valueLength = asfIoReadUInt32_E(&payload);
        attribute.name = asfIoReadSizedText_E(&payload, nameLength);
        attribute.value = asfIoPayloadView_E(payload, object->data, qint64(valueLength));
        readAsfTagItems_E(stream, attribute, tag);
    }
}

// The content descriptors of an Extended Content Description Object.
void asfIoReadContentDescriptors_E(IoStream *stream, const AsfObject *object, AudioTag *tag)
{
    MemoryStream payload(object->data, QIODevice::ReadOnly);
    const int count = asfIoReadUInt16_E(&payload);
    for (int i = 0; i < count; ++i) {
        AsfAttribute attribute;
        const int nameLength = asfIoReadUInt16_E(&payload);
        attribute.name = asfIoReadSizedText_E(&payload, nameLength);
        attribute.dataType = asfIoReadUInt16_E(&payload);
        const int valueLength = asfIoReadUInt16_E(&payload);
        attribute.value = asfIoPayloadView_E(payload, object->data, valueLength);
        readAsfTagItems_E(stream, attribute, tag);
    }
}

// The title, author, copyright and description of a Content Description Object; the rating is
// read and not used.
void asfIoReadContentDescription_E(const AsfObject *object, AudioTag *tag)
{
    MemoryStream payload(object->data, QIODevice::ReadOnly);
    int lengths[5];
    for (int &length : lengths)
        length = asfIoReadUInt16_E(&payload);
    const TagItemType types[] = {TagItemType::Title, TagItemType::Artist, TagItemType::Copyright, TagItemType::Comment};
    for (int i = 0; i < 5; ++i) {
        const QString text = asfIoReadSizedText_E(&payload, lengths[i]);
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
void asfIoReadBranding_E(IoStream *stream, const AsfObject *object, AudioTag *tag)
{
    MemoryStream payload(object->data, QIODevice::ReadOnly);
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
    auto *tag = new AudioTag(&owner);
    const QList<AsfObject *> tree = readAsfObjectTree_E(stream, stream->device()->size(), &owner);
    checkAsfHeader_E(stream, tree);

    QList<const AsfObject *> read;
    // The Content Description Object first: a save puts the first title, author, copyright and
    // comment there and further ones into attributes, so the values come back in their order.
    for (const AsfObject *object : asfIoFindObjects(tree, AsfUuids::uuidContentDescription)) {
        asfIoReadContentDescription_E(object, tag);
        read.append(object);
    }
    // Then the Metadata, Extended Content Description and Metadata Library Objects: writers put the
    // first value of a name into the former and its further values into the library, so the values
    // of a field come back in their order.
    for (const AsfObject *object : asfIoFindObjects(tree, AsfUuids::uuidMetadata)) {
        asfIoReadMetadataRecords_E(stream, object, tag);
        read.append(object);
    }
    for (const AsfObject *object : asfIoFindObjects(tree, AsfUuids::uuidExtendedContentDescription)) {
        asfIoReadContentDescriptors_E(stream, object, tag);
        read.append(object);
    }
    for (const AsfObject *object : asfIoFindObjects(tree, AsfUuids::uuidMetadataLibrary)) {
        asfIoReadMetadataRecords_E(stream, object, tag);
        read.append(object);
    }
    for (const AsfObject *object : asfIoFindObjects(tree, AsfUuids::uuidBranding)) {
        asfIoReadBranding_E(stream, object, tag);
        read.append(object);
    }
    if (tag->tagItems().isEmpty())
        return {};

    qint64 start = std::numeric_limits<qint64>::max();
    qint64 size = 0;
    // The payloads stay as they were read: joined only when someone asks for the tag's bytes.
    QList<QByteArray> payloads;
    for (const AsfObject *object : qAsConst(read)) {
        start = std::min(start, object->offset);
        size += object->size;
        payloads << object->data;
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
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.containerType = AudioContainerType::Asf;
    attributes.codec = AudioCodecType::WindowsMediaAudio;
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Unknown;

    ScopeOwner owner;
    const QList<AsfObject *> tree = readAsfObjectTree_E(stream, stream->device()->size(), &owner, true);
    checkAsfHeader_E(stream, tree);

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

QList<TagItemType> AsfStreamIo::supportedTags() const
{
    return AsfAttributeEncoding::supportedTags();
}
