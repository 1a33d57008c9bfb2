// The ASF object tree: reading byte-built streams (sizes, clipping, nesting, the end of a level),
// the header check, searching and deleting by GUID, and a prepared tree written and read back.
#include "support/TestMain.h"

#include "support/AsfTestBytes.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/AsfObject.h"
#include "tagutil/streamio/AsfUuids.h"

#include <QTemporaryDir>

#include <QPointer>

#include <iterator>

namespace AsfObjectTreeTests {

using namespace TestSupport;

namespace {

// Names the GUIDs the expected trees use. Every other GUID becomes "Other", so two different
// objects outside this list look the same in a description.
QString shortName(const QUuid &uuid)
{
    if (uuid == AsfUuids::uuidHeader)
        return QStringLiteral("Header");
    if (uuid == AsfUuids::uuidExtendedHeader)
        return QStringLiteral("Extension");
    if (uuid == AsfUuids::uuidData)
        return QStringLiteral("Data");
    if (uuid == AsfUuids::uuidPadding)
        return QStringLiteral("Padding");
    if (uuid == AsfUuids::uuidMetadata)
        return QStringLiteral("Metadata");
    if (uuid == AsfUuids::uuidContentDescription)
        return QStringLiteral("Content");
    return QStringLiteral("Other");
}

// "Name:size:dataSize" per node, children in brackets, siblings separated by blanks.
QString describe(const QList<AsfObject *> &objects)
{
    QStringList parts;
    for (const AsfObject *object : objects) {
        // size counts the 24-byte object header and any children, dataSize only the node's own
        // data. "Padding:34:10" is 24 + 10. The values are those stored in the node, so after a
        // deletion they can be out of step with the children shown.
        QString part = QStringLiteral("%1:%2:%3").arg(shortName(object->uuid)).arg(object->size).arg(object->dataSize);
        // A container without children is written without brackets, like a leaf.
        if (!object->childs.isEmpty())
            part += QLatin1Char('[') + describe(object->childs) + QLatin1Char(']');
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// With size left at -1 the object states its true size: 10 payload bytes give 34. Another value is
// written as the claimed size whatever the payload, which is how the rows get wrong sizes.
QByteArray padding(int payloadSize, qint64 size = -1)
{
    return asfObject(AsfUuids::uuidPadding, QByteArray(payloadSize, '\0'), size);
}

// A header has 6 bytes of its own after the 24-byte object header, so an empty one is 30 bytes
// long. A count other than -1 is written in place of the real number of children.
QByteArray header(const QList<QByteArray> &childs, int count = -1)
{
    return asfHeaderObject(AsfUuids::uuidHeader, childs, count);
}

// An extension has 22 bytes of its own, so its children start 46 bytes after its beginning.
QByteArray extension(const QList<QByteArray> &childs)
{
    return asfExtensionObject(AsfUuids::uuidExtendedHeader, childs);
}

QByteArray dataObject(int payloadSize)
{
    return asfObject(AsfUuids::uuidData, QByteArray(payloadSize, '\x55'));
}

// Wraps a 28-byte padding object in the given number of headers, each adding 30 bytes: depth 8
// gives 28 + 8 * 30 = 268 bytes.
QByteArray nestedHeaders(int depth)
{
    QByteArray bytes = padding(4);
    for (int i = 0; i < depth; ++i)
        bytes = header({bytes});
    return bytes;
}

// Reads from the stream's current position up to the end of the device and checks the header only
// once the tree is complete. An error in an object's size is therefore thrown before the check for
// a leading header object. The owner must live as long as the nodes are used.
QList<AsfObject *> readTree_E(IoStream *stream, QObject *owner)
{
    const QList<AsfObject *> tree = readAsfObjectTree_E(stream, stream->device()->size(), owner);
    checkAsfHeader_E(stream, tree);
    return tree;
}

// findObjects() appends to the list it is given, so the hits of all top-level objects gather in
// one list, in file order.
QList<AsfObject *> findAll(const QList<AsfObject *> &tree, const QUuid &uuid)
{
    QList<AsfObject *> result;
    for (const AsfObject *object : tree)
        object->findObjects(result, uuid);
    return result;
}

} // namespace

class TestAsfObjectTree : public QObject
{
    Q_OBJECT

private slots:
    void guidConstants();
    void readTree_data();
    void readTree();
    void largestLoadedObject_data();
    void largestLoadedObject();
    void findInPreOrder();
    void deleteByGuid();
    void preparedTreeReadsBack();
    void prepareWithoutData();
};

void TestAsfObjectTree::guidConstants()
{
    // The numeric constants are the text forms of the table.
#define CHECK_ASF_UUID(name, text, ...) QCOMPARE(AsfUuids::name, QUuid(QStringLiteral(text)));
    // The table macro applies the macro it is given to each entry, so an added GUID is compared
    // with its text form without a change here.
    QUAVERO_ASF_UUIDS(CHECK_ASF_UUID)
#undef CHECK_ASF_UUID
    const QUuid all[] = {
#define LIST_ASF_UUID(name, ...) AsfUuids::name,
        QUAVERO_ASF_UUIDS(LIST_ASF_UUID)
#undef LIST_ASF_UUID
    };
    // The list is built from the same table. The fixed count makes an added or removed entry show
    // up as a failure.
    QCOMPARE(int(std::size(all)), 14);
    // On disk the first three fields are little-endian.
    QCOMPARE(asfGuid(AsfUuids::uuidHeader).toHex(), QByteArray("3026b2758e66cf11a6d900aa0062ce6c"));
}

void TestAsfObjectTree::readTree_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("tree");
    // 0 means that reading succeeds and the tree is compared. With any other value that message
    // must be thrown, and the tree column is not looked at.
    QTest::addColumn<quint32>("error");

    const QByteArray tail(8, '\0'); // so that more than 24 bytes are left after an object header
    // The header is 24 + 6 + 34 = 64 bytes with its child, the data object 24 + 20 = 44.
    QTest::newRow("header, padding, data") << header({padding(10)}) + dataObject(20) << 0
                                           << "Header:64:6[Padding:34:10] Data:44:20" << 0u;
    // Sizes add up from the inside: metadata 24 + 2 = 26, extension 24 + 22 + 26 = 72, header 24 +
    // 6 + 72 = 102.
    QTest::newRow("extension inside the header")
        << header({extension({asfObject(AsfUuids::uuidMetadata, QByteArray(2, '\0'))})}) << 0
        << "Header:102:6[Extension:72:22[Metadata:26:2]]" << 0u;
    QTest::newRow("objects after the data object are held")
        << header({}) + dataObject(4) + padding(3) << 0 << "Header:30:6 Data:28:4 Padding:27:3" << 0u;
    // The padding is a bare 24-byte object header. Alone it would count as the end of the level
    // and its size would never be looked at; with the tail, 32 bytes are left and the size 0 is
    // rejected.
    QTest::newRow("size 0") << header({}) + padding(0, 0) + tail << 0 << "" << quint32(0x9c48bfed_msg);
    // 23 is one less than an object header needs. A size of exactly 24 is valid, as a row further
    // down shows.
    QTest::newRow("size 23") << header({}) + padding(0, 23) + tail << 0 << "" << quint32(0x9c48bfed_msg);
    // Put together by hand because padding() takes -1 as "no size given" and would write the true
    // size.
    QTest::newRow("negative size") << header({}) + asfGuid(AsfUuids::uuidPadding) + asfLe(quint64(-1), 8) + tail << 0
                                   << "" << quint32(0x9c48bfed_msg);
    // 28 is enough for a plain object but not for a header, which needs 24 + 6 = 30.
    QTest::newRow("header too small for its fields")
        << asfObject(AsfUuids::uuidHeader, QByteArray(), 28) + tail << 0 << "" << quint32(0x9c48bfed_msg);
    // The child claims 1000 bytes: it is cut to the header, and reading goes on after the header.
    QTest::newRow("child reaching past its container")
        << header({padding(10, 1000)}) + dataObject(4) << 0 << "Header:64:6[Padding:34:10] Data:28:4" << 0u;
    // Of the claimed 1000 bytes only 28 exist, so the object is cut to size 28 with 4 bytes of
    // data and no error is raised.
    QTest::newRow("object reaching past the stream") << header({}) + padding(4, 1000) << 0
                                                     << "Header:30:6 Padding:28:4" << 0u;
    // A level is read on only while more than 24 bytes are left. After the 26-byte padding exactly
    // 24 remain, so the second one is not listed, though the header still counts it in its 80
    // bytes.
    QTest::newRow("exactly 24 bytes left in a level") << header({padding(2), padding(0)}) << 0
                                                      << "Header:80:6[Padding:26:2]" << 0u;
    // The same two objects the other way round: 50 bytes are left before the first and 26 before
    // the second, so both are read.
    QTest::newRow("24-byte object followed by another") << header({padding(0), padding(2)}) << 0
                                                        << "Header:80:6[Padding:24:0 Padding:26:2]" << 0u;
    // The header claims 9 children and holds two. The bytes decide what is read, not the count: 24
    // + 6 + 25 + 26 = 81.
    QTest::newRow("count disagrees with the objects") << header({padding(1), padding(2)}, 9) << 0
                                                      << "Header:81:6[Padding:25:1 Padding:26:2]" << 0u;
    // Eight headers inside one another are the most that is accepted; the next row adds one more
    // and fails.
    QTest::newRow("eight nested containers") << nestedHeaders(8) << 0
                                             << "Header:268:6[Header:238:6[Header:208:6[Header:178:6[Header:148:6["
                                                "Header:118:6[Header:88:6[Header:58:6[Padding:28:4]]]]]]]]"
                                             << 0u;
    QTest::newRow("nine nested containers") << nestedHeaders(9) << 0 << "" << quint32(0x5b08aa86_msg);
    QTest::newRow("begins with the data object") << dataObject(10) + header({}) << 0 << ""
                                                 << quint32(0xca7a92a9_msg);
    // Nothing to read gives an empty tree, which fails the header check with the same message as a
    // wrong first object.
    QTest::newRow("empty stream") << QByteArray() << 0 << "" << quint32(0xca7a92a9_msg);
    // Another program's tag in front: the level still ends at the end of the stream.
    QTest::newRow("tag in front") << QByteArray(40, 'T') + header({padding(1)}) + dataObject(30) << 40
                                  << "Header:55:6[Padding:25:1] Data:54:30" << 0u;
}

void TestAsfObjectTree::readTree()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);
    QFETCH(QString, tree);
    QFETCH(quint32, error);

    MemoryStream stream(bytes, QIODevice::ReadOnly);
    // readTree_E() starts where the stream stands, so the seek is what skips the bytes in front of
    // the header.
    stream.seek_E(start);
    QObject owner;
    if (error) {
        QUAVERO_COMPARE_THROWN(readTree_E(&stream, &owner), error);
        return;
    }
    QCOMPARE(describe(readTree_E(&stream, &owner)), tree);
}

void TestAsfObjectTree::largestLoadedObject_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("loaded");
    // 128 MiB are 134217728 bytes, and 24 more for the object header make 134217752. The limit
    // thus applies to the payload, and the next row goes over it by a single byte.
    QTest::newRow("128 MiB of payload") << qint64(134217752) << true;
    QTest::newRow("one byte more") << qint64(134217753) << false;
}

void TestAsfObjectTree::largestLoadedObject()
{
    QFETCH(qint64, size);
    QFETCH(bool, loaded);

    // A sparse file: the big payload and the data object after it read as zeros.
    QTemporaryDir dir;
    // Declared after the directory, so the stream is destroyed before the directory is removed.
    FileStream stream(dir.filePath(QStringLiteral("big.wma")));
    stream.open_E(QIODevice::ReadWrite);
    // Only the 24-byte object header of the padding is written here, with the big size as its
    // claim. The resize below makes the file as long as claimed: 30 bytes of header plus size.
    const QByteArray head = header({}) + padding(0, size);
    stream.write_E(head);
    stream.resize_E(30 + size);
    // Writing left the position behind the head, and reading starts at the current position.
    stream.seek_E(0);
    QObject owner;
    if (!loaded) {
        QUAVERO_COMPARE_THROWN(readTree_E(&stream, &owner), 0xe80d0207_msg);
        return;
    }
    const QList<AsfObject *> tree = readTree_E(&stream, &owner);
    QCOMPARE(tree.size(), 2);
    QCOMPARE(tree.at(1)->size, size);
    QCOMPARE(tree.at(1)->data.size(), size - 24);

    // A data object of any size stays unread.
    stream.seek_E(30);
    // Overwrites the padding's object header at offset 30 with a data object that claims the very
    // size that is refused for padding.
    stream.write_E(asfObject(AsfUuids::uuidData, QByteArray(), size + 1));
    stream.resize_E(30 + size + 1);
    stream.seek_E(0);
    // The payload is size + 1 - 24 = size - 23 bytes.
    QCOMPARE(describe(readTree_E(&stream, &owner)), QStringLiteral("Header:30:6 Data:%1:%2").arg(size + 1).arg(size - 23));
}

void TestAsfObjectTree::findInPreOrder()
{
    // The payload lengths 1 to 5 number the paddings in the order they must be found: before,
    // inside and after the nested header, then in a second header behind the data object.
    MemoryStream stream(header({padding(1), header({padding(2), padding(3)}), padding(4)}) + dataObject(1)
                            + header({padding(5)}),
                        QIODevice::ReadOnly);
    QObject owner;
    const QList<AsfObject *> tree = readTree_E(&stream, &owner);

    QList<int> sizes;
    for (const AsfObject *object : findAll(tree, AsfUuids::uuidPadding))
        sizes.append(int(object->dataSize));
    QCOMPARE(sizes, (QList<int>{1, 2, 3, 4, 5}));
    // A node comes before its descendants.
    const QList<AsfObject *> headers = findAll(tree, AsfUuids::uuidHeader);
    QCOMPARE(headers.size(), 3);
    QCOMPARE(headers.at(0), tree.first());
    QCOMPARE(headers.at(1), tree.first()->childs.at(1));
    // A GUID that occurs nowhere leaves the list as it was.
    QList<AsfObject *> result{tree.first()};
    tree.first()->findObjects(result, AsfUuids::uuidBranding);
    QCOMPARE(result, QList<AsfObject *>{tree.first()});
}

void TestAsfObjectTree::deleteByGuid()
{
    MemoryStream stream(header({padding(1), extension({padding(2), asfObject(AsfUuids::uuidMetadata, "m")}),
                                asfObject(AsfUuids::uuidMetadata, "n")}),
                        QIODevice::ReadOnly);
    QObject owner;
    const QList<AsfObject *> tree = readTree_E(&stream, &owner);
    AsfObject *root = tree.first();

    // The node itself is the caller's to remove.
    QVERIFY(root->deleteObjects(AsfUuids::uuidHeader));
    QCOMPARE(root->childs.size(), 3);

    // A QPointer becomes null when its object is destroyed. It shows that a match inside the
    // extension is really deleted and not just taken out of the list.
    QPointer<AsfObject> nested = root->childs.at(1)->childs.at(0);
    // false means that the node it was called on doesn't match and stays, whether or not matches
    // below it were deleted. For the header GUID above, the result was true and the children were
    // left alone.
    QVERIFY(!root->deleteObjects(AsfUuids::uuidPadding));
    QVERIFY(nested.isNull());
    // The sizes 177 and 97 still include the deleted paddings: deleting only changes the lists of
    // children. New sizes come from prepareToWrite_E().
    QCOMPARE(describe(tree), QStringLiteral("Header:177:6[Extension:97:22[Metadata:25:1] Metadata:25:1]"));
    QVERIFY(!root->deleteObjects(AsfUuids::uuidMetadata));
    QCOMPARE(describe(tree), QStringLiteral("Header:177:6[Extension:97:22]"));
}

void TestAsfObjectTree::preparedTreeReadsBack()
{
    // The length is given because a C string would end at the first zero byte.
    const QByteArray metadata = asfObject(AsfUuids::uuidMetadata, QByteArray("\x00\x00", 2));
    // The 7 is a wrong count on purpose; the written header must say 2, the children left after
    // the deletion.
    const QByteArray original = header({asfObject(AsfUuids::uuidContentDescription, QByteArray(12, '\x07')),
                                        extension({padding(8), metadata}), padding(16)},
                                       7);
    MemoryStream stream(original + dataObject(4), QIODevice::ReadOnly);
    QObject owner;
    QList<AsfObject *> tree = readTree_E(&stream, &owner);
    AsfObject *root = tree.first();
    QVERIFY(!root->deleteObjects(AsfUuids::uuidPadding));

    // The paddings took 24 + 16 = 40 bytes in the header and 24 + 8 = 32 in the extension. Of the
    // original 210 bytes 138 remain, which is also the size the root node must now carry.
    QCOMPARE(root->prepareToWrite_E(&stream), qint64(original.size() - 40 - 32));
    MemoryStream written(QByteArray(), QIODevice::ReadWrite);
    root->writeToStream_E(&written);
    const QByteArray bytes = written.data_E();
    QCOMPARE(qint64(bytes.size()), root->size);
    // The count of direct children and the size of the extension's children are up to date; the
    // reserved fields stay.
    QCOMPARE(bytes.mid(24, 6).toHex(), QByteArray("020000000102"));
    // The extension follows the header's 30 bytes and the content description's 24 + 12 = 36.
    const int extensionStart = 30 + 36;
    // Behind the 24-byte object header and 18 reserved bytes come four bytes with the total size
    // of the children, here the 26 of the metadata object alone.
    QCOMPARE(bytes.mid(extensionStart + 24 + 18, 4), asfLe(quint32(metadata.size()), 4));
    QCOMPARE(bytes.mid(extensionStart + 24, 18), QByteArray(16, '\x11') + asfLe(6, 2));

    MemoryStream reread(bytes, QIODevice::ReadOnly);
    QObject owner2;
    const QList<AsfObject *> again = readTree_E(&reread, &owner2);
    // Not only the bytes but also the sizes held in the nodes were brought up to date, so the old
    // tree and the reread one describe alike.
    QCOMPARE(describe(again), describe({root}));
    QCOMPARE(describe(again), QStringLiteral("Header:138:6[Content:36:12 Extension:72:22[Metadata:26:2]]"));
    QCOMPARE(again.first()->childs.at(0)->data, QByteArray(12, '\x07'));
    QCOMPARE(again.first()->childs.at(1)->childs.at(0)->data, QByteArray(2, '\0'));
    QCOMPARE(again.first()->data, root->data);
}

void TestAsfObjectTree::prepareWithoutData()
{
    MemoryStream stream;
    // A header node of 30 bytes without its 6 bytes of data. The number of children is kept in
    // those bytes, so preparing must fail instead of writing a header without them.
    AsfObject headerNode(AsfUuids::uuidHeader, 0, 30, nullptr);
    QUAVERO_COMPARE_THROWN(headerNode.prepareToWrite_E(&stream), 0x7812e766_msg);
    // The same for the extension, whose 46 bytes include 22 of data. It has a message of its own,
    // which tells the two cases apart.
    AsfObject extensionNode(AsfUuids::uuidExtendedHeader, 0, 46, nullptr);
    QUAVERO_COMPARE_THROWN(extensionNode.prepareToWrite_E(&stream), 0x0d33e4c1_msg);
    // Inside a header, the extension fails the whole preparation.
    AsfObject withData(AsfUuids::uuidHeader, 0, 30, QByteArray(6, '\0'), nullptr);
    // The outer header has its data, so the error can only come from the child: preparing a node
    // prepares its children too.
    withData.appendChild(new AsfObject(AsfUuids::uuidExtendedHeader, 0, 46, nullptr));
    QUAVERO_COMPARE_THROWN(withData.prepareToWrite_E(&stream), 0x0d33e4c1_msg);
}

} // namespace AsfObjectTreeTests

QUAVERO_TEST_GUILESS_MAIN(AsfObjectTreeTests::TestAsfObjectTree)
#include "tst_asfobjecttree.moc"
