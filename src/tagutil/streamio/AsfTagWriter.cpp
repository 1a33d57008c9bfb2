#include "tagutil/streamio/AsfTagWriter.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/streamio/AsfAttributeEncoding.h"
#include "tagutil/streamio/AsfObject.h"
#include "tagutil/streamio/AsfUuids.h"
#include "tagutil/streamio/ChangedBytes.h"
#include "tagutil/streamio/StreamPartName.h"

#include <QUuid>

namespace {

constexpr qint64 asfWriterObjectHeaderSize = AsfObject::headerSize;

QList<AsfObject *> asfWriterFind(const QList<AsfObject *> &objects, const QUuid &uuid)
{
    QList<AsfObject *> found;
    for (AsfObject *object : objects)
        object->findObjects(found, uuid);
    return found;
}

// A 16-bit entry count, then the entries.
QByteArray asfWriterCountedEntries(const QList<QByteArray> &entries)
{
    QByteArray data;
    data.append(char(entries.size() & 0xff));
    data.append(char((entries.size() >> 8) & 0xff));
    for (const QByteArray &entry : entries)
        data.append(entry);
    return data;
}

AsfObject *asfWriterNewObject(const QUuid &uuid, const QByteArray &data, QObject *parent)
{
    return new AsfObject(uuid, -1, data.size() + asfWriterObjectHeaderSize, data, parent);
}

} // namespace

void AsfTagWriter::writeTags_E(IoStream *stream, const AudioTag *tag, const QList<AudioTagType> &types,
                               const AudioTaggingOptions *options)
{
    if (!types.isEmpty() && !types.contains(AudioTagType::Asf))
        return;
    const AudioTaggingOptions &effective = options ? *options : AudioTaggingOptions::defaultOptions();

    ScopeOwner owner;
    QList<AsfObject *> objects = readAsfObjectTree_E(stream, stream->device()->size(), &owner);
    checkAsfHeader_E(stream, objects);
    const QList<AsfObject *> headers = asfWriterFind(objects, AsfUuids::uuidHeader);
    const QList<AsfObject *> extensions = asfWriterFind(objects, AsfUuids::uuidExtendedHeader);
    if (headers.isEmpty() || extensions.isEmpty())
        throw Exception(0xd62d688e_msg, {stream->identifier()});
    AsfObject *header = headers.first();
    AsfObject *extension = extensions.first();
    // The header is written anew from what was parsed of it: bytes it holds beyond that (the audio,
    // when its size reaches past its objects) would be lost. The Data Object, when anything follows,
    // begins where the header ends, or the header's size lies.
    const int headerIndex = objects.indexOf(header);
    const bool dataFollows = headerIndex + 1 >= objects.size() || objects.at(headerIndex + 1)->uuid == AsfUuids::uuidData;
    if (!header->isWhole() || !dataFollows)
        throw Exception(0x4caf34e2_msg, {stream->identifier(), StreamPartName::asfHeaderObject(), header->offset});
    const qint64 oldSize = header->size;
    const qint64 headerOffset = header->offset;

    for (const QUuid &uuid : {AsfUuids::uuidContentDescription, AsfUuids::uuidExtendedContentDescription,
                              AsfUuids::uuidBranding, AsfUuids::uuidMetadata, AsfUuids::uuidMetadataLibrary,
                              AsfUuids::uuidPadding})
        deleteAsfObjects(objects, uuid);

    if (tag) {
        AsfAttributeEncoding::Lists lists;
        AsfAttributeEncoding::ContentDescription description;
        AsfAttributeEncoding::appendAsfTagAttributes(tag, effective, lists, &description);
        if (lists.contentList().size() > 0xffff || lists.libraryList().size() > 0xffff)
            throw Exception(0xab55e71f_msg, {stream->identifier()});
        // The Content Description Object goes first: it holds the first value of each of its
        // fields, and readers (ours too) take it before the attributes.
        if (!description.isEmpty())
            header->appendChild(asfWriterNewObject(AsfUuids::uuidContentDescription, description.toPayload(), header));
        if (!lists.contentList().isEmpty())
            header->appendChild(asfWriterNewObject(AsfUuids::uuidExtendedContentDescription,
                                                   asfWriterCountedEntries(lists.contentList()), header));
        if (!lists.libraryList().isEmpty())
            extension->appendChild(asfWriterNewObject(AsfUuids::uuidMetadataLibrary,
                                                      asfWriterCountedEntries(lists.libraryList()), extension));
    }

    const qint64 newSize = header->prepareToWrite_E(stream);
    const qint64 padding = paddingSize(oldSize, newSize, effective.asf.maximumPaddingSize,
                                       effective.asf.preferredPaddingSize);
    qint64 expectedSize = newSize;
    if (padding > 0) {
        const QByteArray zeros(int(qMax<qint64>(padding - asfWriterObjectHeaderSize, 0)), '\0');
        header->appendChild(asfWriterNewObject(AsfUuids::uuidPadding, zeros, header));
        expectedSize = header->prepareToWrite_E(stream);
    }

    MemoryStream bytes(QByteArray(), QIODevice::ReadWrite);
    header->writeToStream_E(&bytes);
    const QByteArray encoded = bytes.data_E();
    // The parsed objects hold the new values once more: they go before the edit takes its own
    // copy of the changed bytes, so that a long comment is held twice at most.
    qDeleteAll(objects);
    objects.clear();
    if (encoded.size() != expectedSize)
        throw Exception(0x36b1a1f5_msg, {stream->identifier(), qint64(encoded.size()), expectedSize});

    stream->seek_E(headerOffset);
    replaceChangedBytes_E(stream, oldSize, encoded);
}

void AsfTagWriter::deleteAsfObjects(QList<AsfObject *> &objects, const QUuid &uuid)
{
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (objects.at(i)->deleteObjects(uuid))
            delete objects.takeAt(i);
    }
}

qint64 AsfTagWriter::paddingSize(qint64 oldSize, qint64 newSize, int maximum, int preferred)
{
    if (oldSize >= newSize + asfWriterObjectHeaderSize) {
        const qint64 leftover = oldSize - newSize;
        if (leftover <= maximum)
            return leftover;
    } else if (oldSize == newSize) {
        return 0;
    }
    return qMax(preferred, 0);
}
