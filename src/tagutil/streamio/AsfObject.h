#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUuid>

class IoStream;

// One object of an ASF file as read into memory: a 16-byte GUID and a 64-bit size (the 24-byte
// object header included) on disk, then the payload. The Header Object and the Header Extension
// Object hold only their fixed fields in data and their child objects in childs; the Data Object
// holds nothing (its payload stays in the file); every other object holds its whole payload.
//
// A tree lives in the QObject parent tree: each child belongs to its container, so deleting a node
// deletes its subtree. Trees are built, used and freed inside one call on one thread.
class AsfObject : public QObject
{
public:
    // A node with loaded payload; dataSize is the size of data.
    AsfObject(const QUuid &uuid, qint64 offset, qint64 size, const QByteArray &data, QObject *parent);
    // A node without payload (the Data Object); dataSize is size less the object header.
    AsfObject(const QUuid &uuid, qint64 offset, qint64 size, QObject *parent);

    static constexpr qint64 headerSize = 24;
    // The fixed payload held for the two container objects.
    static constexpr int headerObjectDataSize = 6;
    static constexpr int extendedHeaderDataSize = 22;
    // The largest object whose payload is loaded: 128 MiB of payload and the object header.
    static constexpr qint64 maximumLoadedSize = 134217752;
    // The deepest nesting of containers a reader accepts; the format itself nests one.
    static constexpr int maximumNestingDepth = 8;
    // The most objects a tree may hold, at all levels together: each costs far more memory than
    // its 24 header bytes. Real files hold a few dozen.
    static constexpr int maximumObjectCount = 262144;

    // Appends the child (or each of the list, in order) and becomes its QObject parent.
    void appendChild(AsfObject *child);
    void appendChilds(const QList<AsfObject *> &childs);
    // Appends every node of this subtree with the GUID to result, in pre-order.
    void findObjects(QList<AsfObject *> &result, const QUuid &uuid) const;
    // True when this node has the GUID (the caller then removes and deletes it; nothing below is
    // looked at). Otherwise deletes every child subtree whose call answers true and returns false.
    bool deleteObjects(const QUuid &uuid);
    // Recomputes the sizes of this subtree bottom-up, the object count of a Header Object and the
    // extension data size of a Header Extension Object; returns the new size. The stream only
    // names the file in messages.
    qint64 prepareToWrite_E(IoStream *stream);
    // Whether this subtree holds what the file gives it: no object was cut to its container and
    // every payload is loaded. Only such a subtree can be written back without losing bytes it did
    // not parse (bytes too few for an object at the end of a container are its own).
    bool isWhole() const;
    // Writes the object header, data and every child at the stream position: only for nodes whose
    // whole payload is in memory (the Header Object and everything inside it).
    void writeToStream_E(IoStream *stream) const;

    QUuid uuid;
    qint64 offset = 0;
    qint64 size = 0;
    qint64 dataSize = 0;
    QByteArray data;
    QList<AsfObject *> childs;
    // Whether the object's stated size reached beyond its container and was cut to it.
    bool cut = false;
};

// The objects that lie in the size bytes from the stream position (never beyond the end of the
// stream), children of parent. Containers are read with their children; an object that reaches
// beyond its container is cut to it; 24 bytes or fewer at the end of a level are not read. More
// than AsfObject::maximumObjectCount objects are refused.
// With tagsUnloaded, the objects that hold tags (content descriptions, metadata, branding) come
// without payload, as the Data Object does: for readers of the audio properties, which need none of
// it (a cover of megabytes is not read for them).
QList<AsfObject *> readAsfObjectTree_E(IoStream *stream, qint64 size, QObject *parent, bool tagsUnloaded = false);
// Throws unless the list begins with a Header Object.
void checkAsfHeader_E(IoStream *stream, const QList<AsfObject *> &objects);
