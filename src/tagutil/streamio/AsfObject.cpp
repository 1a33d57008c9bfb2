/*
 * Reads the objects of an ASF stream into a tree of AsfObject nodes, lets callers search and
 * change the tree, and writes it back. readAsfObjectTree_E starts a recursive read that descends
 * into the two container objects and shares one object count over all levels. After a change,
 * prepareToWrite_E has to run before writeToStream_E, because the writer puts out the stored sizes
 * and counts as they are. isWhole tells beforehand whether a subtree lacks bytes that the file
 * has.
 */
#include "tagutil/streamio/AsfObject.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/ScopeOwner.h"
#include "tagutil/streamio/AsfUuids.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

// The number written into the data of a container, which grows to hold it when it is short.
void asfObjectPutUInt32(QByteArray &data, int offset, quint32 value)
{
    if (data.size() < offset + 4)
        data.append(offset + 4 - data.size(), '\0');
    qToLittleEndian(value, data.data() + offset);
}

// One level of the tree at the stream position; depth counts the containers around it and
// objectCount the objects of the whole tree.
bool asfObjectHoldsTags(const QUuid &uuid)
{
    return uuid == AsfUuids::uuidContentDescription || uuid == AsfUuids::uuidExtendedContentDescription
           || uuid == AsfUuids::uuidMetadata || uuid == AsfUuids::uuidMetadataLibrary || uuid == AsfUuids::uuidBranding;
}

// Objects read so far belong to parent from their creation, so when a later one throws, parent
// still frees them and only the list is lost.
QList<AsfObject *> asfObjectReadLevel_E(IoStream *stream, qint64 size, QObject *parent, int depth, int &objectCount,
                                        bool tagsUnloaded)
{
    QIODevice *device = stream->device();
    // The size is compared with the bytes left in the stream before it is added to the position,
    // so a huge size cannot overflow the sum.
    const qint64 position = device->pos();
    // A tag in front of the header moves the start, never the end of the stream.
    const qint64 end = size > device->size() - position ? device->size() : position + size;

    QList<AsfObject *> result;
    while (device->pos() + AsfObject::headerSize < end) {
        const qint64 start = device->pos();
        if (++objectCount > AsfObject::maximumObjectCount)
            throw Exception(0x48596f43_msg, {stream->identifier(), AsfObject::maximumObjectCount});
        // The GUID and the size in one read: a tree read makes one per object.
        uchar objectHeader[AsfObject::headerSize];
        stream->read_E(reinterpret_cast<char *>(objectHeader), AsfObject::headerSize);
        const uchar *g = objectHeader;
        const QUuid uuid(qFromLittleEndian<quint32>(g), qFromLittleEndian<quint16>(g + 4),
                         qFromLittleEndian<quint16>(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
        // The size is read as signed, so one with its top bit set turns negative and is refused by
        // the check below. That check also keeps the loop moving: a size of 0 would seek back to
        // the same object again and again.
        const auto sizeRead = qFromLittleEndian<qint64>(objectHeader + 16);
        const qint64 payloadStart = start + AsfObject::headerSize;
        if (sizeRead < AsfObject::headerSize)
            throw Exception(0x9c48bfed_msg, {stream->identifier(), sizeRead, payloadStart});
        const qint64 objectSize = std::min(sizeRead, end - start);

        const bool header = uuid == AsfUuids::uuidHeader;
        if (header || uuid == AsfUuids::uuidExtendedHeader) {
            // The smallest accepted sizes follow from this: 24 + 6 = 30 bytes for a Header Object
            // and 24 + 22 = 46 for a Header Extension Object.
            const int fixedSize = header ? AsfObject::headerObjectDataSize : AsfObject::extendedHeaderDataSize;
            // The fixed fields must lie inside the object, or they would be taken from the next one.
            if (objectSize < AsfObject::headerSize + fixedSize)
                throw Exception(0x9c48bfed_msg, {stream->identifier(), sizeRead, payloadStart});
            if (depth >= AsfObject::maximumNestingDepth)
                throw Exception(0x5b08aa86_msg, {stream->identifier(), AsfObject::maximumNestingDepth, payloadStart});
            auto *object = new AsfObject(uuid, start, objectSize, stream->read_E(fixedSize), parent);
            // Holds the children until appendChilds hands them to object. If the nested read
            // throws, they are freed with this owner, while object itself already belongs to
            // parent.
            ScopeOwner childOwner;
            object->appendChilds(asfObjectReadLevel_E(stream, objectSize - AsfObject::headerSize - fixedSize,
                                                      &childOwner, depth + 1, objectCount, tagsUnloaded));
            result.append(object);
        } else if (uuid == AsfUuids::uuidData || (tagsUnloaded && asfObjectHoldsTags(uuid))) {
            result.append(new AsfObject(uuid, start, objectSize, parent));
        } else {
            // The size comes from the file, so it is checked before the payload is allocated and
            // read.
            if (objectSize > AsfObject::maximumLoadedSize)
                throw Exception(0xe80d0207_msg, {stream->identifier(), objectSize, payloadStart});
            result.append(new AsfObject(uuid, start, objectSize, stream->read_E(objectSize - AsfObject::headerSize),
                                        parent));
        }
        // With 100 bytes left and a stated size of 500, objectSize is 100 and the object counts as
        // cut.
        result.last()->cut = objectSize != sizeRead;
        // The next object is found by the size, not by where reading stopped: an unloaded payload
        // has not been read, and a container may end with bytes too few for an object.
        stream->seek_E(start + objectSize);
    }
    return result;
}

} // namespace

AsfObject::AsfObject(const QUuid &uuid, qint64 offset, qint64 size, const QByteArray &data, QObject *parent)
    : QObject(parent), uuid(uuid), offset(offset), size(size), dataSize(data.size()), data(data)
{
}

// dataSize is set although data stays empty; isWhole recognises an unloaded payload by this
// difference.
AsfObject::AsfObject(const QUuid &uuid, qint64 offset, qint64 size, QObject *parent)
    : QObject(parent), uuid(uuid), offset(offset), size(size), dataSize(size - headerSize)
{
}

void AsfObject::appendChild(AsfObject *child)
{
    // This takes the child from its former QObject parent, but not from the childs list of a
    // former container; the caller has to see to that.
    child->setParent(this);
    childs.append(child);
}

void AsfObject::appendChilds(const QList<AsfObject *> &list)
{
    for (AsfObject *child : list)
        appendChild(child);
}

void AsfObject::findObjects(QList<AsfObject *> &result, const QUuid &id) const
{
    // The search goes on below a match. The cast lets callers change the nodes that a const search
    // finds.
    if (uuid == id)
        result.append(const_cast<AsfObject *>(this));
    for (const AsfObject *child : childs)
        child->findObjects(result, id);
}

bool AsfObject::deleteObjects(const QUuid &id)
{
    if (uuid == id)
        return true;
    // Going backwards keeps the indexes still to be visited valid when takeAt shortens the list.
    // The node leaves childs before it is deleted, so no dangling pointer remains there.
    for (int i = childs.size() - 1; i >= 0; --i) {
        if (childs.at(i)->deleteObjects(id))
            delete childs.takeAt(i);
    }
    return false;
}

qint64 AsfObject::prepareToWrite_E(IoStream *stream)
{
    // Only bytes in memory are counted, so a node with an unloaded payload would shrink to its
    // bare header. The children come first because their new sizes enter the sum.
    qint64 newSize = data.size() + headerSize;
    for (AsfObject *child : childs)
        newSize += child->prepareToWrite_E(stream);
    size = newSize;

    if (uuid == AsfUuids::uuidHeader) {
        if (data.isEmpty())
            throw Exception(0x7812e766_msg, {stream->identifier()});
        // The count covers the direct children only, not the objects inside a Header Extension
        // Object.
        asfObjectPutUInt32(data, 0, quint32(childs.size()));
    } else if (uuid == AsfUuids::uuidExtendedHeader) {
        if (data.isEmpty())
            throw Exception(0x0d33e4c1_msg, {stream->identifier()});
        // What remains after the fixed fields and the object header is the children: a size of 146
        // gives 146 - 22 - 24 = 100. The field is the last four of the 22 fixed bytes, so a sum of
        // 4 GiB or more cannot be stored and is refused.
        const qint64 childsSize = size - data.size() - headerSize;
        if (childsSize >= Q_INT64_C(4294967296))
            throw Exception(0x4a974d5b_msg, {stream->identifier(), childsSize});
        asfObjectPutUInt32(data, 18, quint32(childsSize));
    }
    return size;
}

bool AsfObject::isWhole() const
{
    // For a container, data and dataSize cover the fixed fields alone, and the children answer for
    // themselves.
    return !cut && data.size() == dataSize
           && std::all_of(childs.cbegin(), childs.cend(), [](const AsfObject *child) { return child->isWhole(); });
}

void AsfObject::writeToStream_E(IoStream *stream) const
{
    // The GUID and the size in one write, as the reader takes them: a header of a few dozen
    // objects made three arrays and three writes of each.
    uchar objectHeader[headerSize];
    // The first three GUID fields are little-endian and the last eight bytes go as they are,
    // mirroring asfObjectReadLevel_E.
    qToLittleEndian<quint32>(uuid.data1, objectHeader);
    qToLittleEndian<quint16>(uuid.data2, objectHeader + 4);
    qToLittleEndian<quint16>(uuid.data3, objectHeader + 6);
    std::copy(std::begin(uuid.data4), std::end(uuid.data4), objectHeader + 8);
    qToLittleEndian<qint64>(size, objectHeader + 16);
    stream->write_E(reinterpret_cast<const char *>(objectHeader), headerSize);
    stream->write_E(data);
    for (const AsfObject *child : childs)
        child->writeToStream_E(stream);
}

QList<AsfObject *> readAsfObjectTree_E(IoStream *stream, qint64 size, QObject *parent, bool tagsUnloaded)
{
    int objectCount = 0;
    return asfObjectReadLevel_E(stream, size, parent, 0, objectCount, tagsUnloaded);
}

void checkAsfHeader_E(IoStream *stream, const QList<AsfObject *> &objects)
{
    // Only the first object is looked at, and the test for an empty list must come before first(),
    // which needs an element.
    if (objects.isEmpty() || objects.first()->uuid != AsfUuids::uuidHeader)
        throw Exception(0xca7a92a9_msg, {stream->identifier()});
}
