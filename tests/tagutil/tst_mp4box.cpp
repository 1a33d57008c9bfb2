// The MP4 box tree: reading levels from byte-built inputs (sizes, nesting, fixed fields, the two
// "meta" layouts), looking boxes up and removing them, the file type check, the layout and write
// passes, reloading, and the builders of the metadata boxes.
#include "support/TestMain.h"

#include "support/Mp4TestBytes.h"
#include "support/ThrownException.h"

#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/IntegerTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/streamio/Mp4Box.h"

#include <QImage>

#include <memory>

namespace Mp4BoxTests {

using namespace TestSupport;

namespace {

// A tree as text: type, "=" size, ":" data length when there is data, "!" when not loaded, the
// children in parentheses.
QString render(const QList<Mp4Box *> &boxes)
{
    QStringList parts;
    for (const Mp4Box *box : boxes) {
        // The size covers header, fixed data and children. A box that was built and not yet laid
        // out shows -1.
        QString part = box->type + QLatin1Char('=') + QString::number(box->size);
        // This counts only the box's own bytes, without header or children: a "meta" of 55 bytes
        // with its version field is "meta=55:4(...)".
        if (!box->data.isEmpty())
            part += QLatin1Char(':') + QString::number(box->data.size());
        if (!box->loaded)
            part += QLatin1Char('!');
        if (!box->children.isEmpty())
            part += QLatin1Char('(') + render(box->children) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Wraps from the inside out. The innermost box is an empty one of 8 bytes and each level adds a
// header, so depth 32 gives 256 bytes.
QByteArray nested(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes = mp4Box(QStringLiteral("moov"), bytes);
    return bytes;
}

// The root as the reader-writer makes it, over the stream from start to its end.
std::unique_ptr<Mp4Box> readRoot_E(MemoryStream &stream, qint64 start, Mp4ReadScope scope = Mp4ReadScope::Whole)
{
    // The root has neither type nor header of its own; the top-level boxes are its children. The
    // returned pointer keeps the tree alive, so box pointers taken from it must not outlive it.
    auto root = std::make_unique<Mp4Box>(QString(), QByteArray());
    // Reading starts where the stream stands, while the end passed next is an absolute position,
    // not a length.
    stream.seek_E(start);
    readMp4BoxTree_E(&stream, stream.device()->size(), root.get(), scope);
    return root;
}

// A built or edited box laid out from 0 and written into an empty stream.
QByteArray written(Mp4Box *box)
{
    qint64 offset = 0;
    // The layout has to come first: it sets the write offsets that writeToStream_E() checks
    // against the stream position. As the stream starts empty, this helper suits boxes whose data
    // is in memory.
    box->prepareToWrite(offset);
    MemoryStream stream;
    box->writeToStream_E(&stream);
    return stream.data_E();
}

// Called for both the input and the expected bytes of the cover test, so it has to encode the same
// image in the same way each time.
QByteArray jpegBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return CodedImage(image, QStringLiteral("PNG"), -1).data();
}

} // namespace

class TestMp4Box : public QObject
{
    Q_OBJECT

private slots:
    // Boxes that claim too much are cut, and leftovers that cannot form a header end the level
    // quietly. The sizes that throw are in malformedLevels_data().
    void readLevels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("tree");

        // With its header this box takes 33 bytes. The list below also takes 33: one byte of text
        // in a data box of 17, in an item of 25.
        const QByteArray hdlr = mp4Box(QStringLiteral("hdlr"), QByteArray(25, 'h'));
        const QByteArray ilst = mp4Box(QStringLiteral("ilst"), mp4TextItem(QStringLiteral("©nam"), QStringLiteral("T")));
        // The size becomes 8 + 10 = 18, the rest of the stream. Media data stays unloaded, hence
        // the "!".
        QTest::newRow("size 0 runs to the end of the stream")
            << mp4Box(QStringLiteral("ftyp"), "M4A ") + mp4Header(0, QStringLiteral("mdat")) + QByteArray(10, 'x') << 0
            << "ftyp=12:4 mdat=18!";
        // The long header takes 16 bytes, so moov measures 16 + 8 = 24.
        QTest::newRow("64-bit size") << mp4Box64(QStringLiteral("moov"), mp4Box(QStringLiteral("udta"))) << 0
                                     << "moov=24(udta=8)";
        // Size 1 announces eight more bytes of size, but four are left. The level ends without an
        // error and the box before it is kept.
        QTest::newRow("64-bit size field at the level end ends the level")
            << mp4Box(QStringLiteral("wide")) + mp4Header(1, QStringLiteral("mdat")) + QByteArray(4, '\0') << 0
            << "wide=8";
        // The inner box claims 40 bytes where its parent has 16. It is cut to those 16, and the
        // next top-level box is still found at offset 24.
        QTest::newRow("box cut to its parent")
            << mp4Box(QStringLiteral("moov"), mp4Header(40, QStringLiteral("hdlr")) + QByteArray(8, 'h'))
                   + mp4Box(QStringLiteral("free"), "ab")
            << 0 << "moov=24(hdlr=16:8) free=10!";
        QTest::newRow("box cut to the end of the stream")
            << mp4Header(100, QStringLiteral("ftyp")) + QByteArray("M4A ") << 0 << "ftyp=12:4";
        QString deepest = QStringLiteral("moov=8");
        // Builds the expected text from the inside out, the box at each level being 8 bytes
        // larger. The row itself uses a literal 32, so it also breaks when the constant changes.
        for (int level = 2; level <= Mp4Box::maxNestingDepth; ++level)
            deepest = QStringLiteral("moov=%1(%2)").arg(level * 8).arg(deepest);
        QTest::newRow("32 levels") << nested(32) << 0 << deepest;
        // A "stsd" needs 8 fixed bytes before its children. With four it cannot be opened, and its
        // body is kept as plain data.
        QTest::newRow("short fixed-field box is a leaf")
            << mp4Box(QStringLiteral("stbl"), mp4Box(QStringLiteral("stsd"), "abcd") + mp4Box(QStringLiteral("stts"), "12345678"))
            << 0 << "stbl=36(stsd=12:4 stts=16:8)";
        // Each box counts its own fixed bytes: 8 + 28 + 9 = 45 for mp4a, and 8 + 8 + 45 = 61 for
        // stsd.
        QTest::newRow("sample entry after its 28 fixed bytes")
            << mp4Box(QStringLiteral("stsd"), QByteArray(8, '\0') + mp4Box(QStringLiteral("mp4a"), QByteArray(28, 'f') + mp4Box(QStringLiteral("esds"), "e")))
            << 0 << "stsd=61:8(mp4a=45:28(esds=9:1))";
        // The four bytes of version and flags become data of the box, and the children start
        // behind them.
        QTest::newRow("meta with version and flags")
            << mp4Box(QStringLiteral("meta"), QByteArray(4, '\0') + hdlr + ilst) << 0
            << "meta=78:4(hdlr=33:25 ilst=33(©nam=25(data=17:9)))";
        // Here the first child follows the header directly. The reader has to tell the layouts
        // apart from the bytes; skipping four bytes regardless would misread the size of hdlr.
        QTest::newRow("meta in the QuickTime layout")
            << mp4Box(QStringLiteral("meta"), hdlr + ilst) << 0 << "meta=74(hdlr=33:25 ilst=33(©nam=25(data=17:9)))";
        QTest::newRow("item boxes are containers whatever their type")
            << mp4Box(QStringLiteral("ilst"), mp4Box(QStringLiteral("xyz1"), mp4Box(QStringLiteral("name"), "nm"))) << 0
            << "ilst=26(xyz1=18(name=10:2))";
        // Starts behind the ten bytes in front, which would otherwise be taken for a box header.
        QTest::newRow("tree behind a tag in front")
            << QByteArray(10, 'I') + mp4Box(QStringLiteral("ftyp"), "M4A ") + mp4Box(QStringLiteral("moov")) << 10
            << "ftyp=12:4 moov=8";
        QTest::newRow("trailing bytes shorter than a header")
            << mp4Box(QStringLiteral("ftyp"), "M4A ") + QByteArray(7, '\0') << 0 << "ftyp=12:4";
    }

    void readLevels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start);
        QFETCH(QString, tree);

        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QCOMPARE(render(readRoot_E(stream, start)->children), tree);
    }

    // A size smaller than the header that carries it cannot be repaired by cutting, since reading
    // could not move forward, so it must throw. The columns give the input and the message id of
    // the exception.
    void malformedLevels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("id");

        QTest::newRow("size below the header") << mp4Header(4, QStringLiteral("moov")) + QByteArray(8, '\0')
                                               << quint32(0x0f9146c4_msg);
        // 12 would do for a short header, but the long one alone takes 16 bytes.
        QTest::newRow("64-bit size below its header")
            << mp4Header(1, QStringLiteral("moov")) + mp4UInt64(12) + QByteArray(8, '\0') << quint32(0x0f9146c4_msg);
        // As a signed number this is -32. It must be refused as too small, not taken for a huge
        // size and cut to the stream.
        QTest::newRow("negative 64-bit size")
            << mp4Header(1, QStringLiteral("moov")) + mp4UInt64(quint64(-32)) + QByteArray(8, '\0')
            << quint32(0x0f9146c4_msg);
        // The error comes from a nested level and has to reach the caller with the same id.
        QTest::newRow("size below the header inside a container")
            << mp4Box(QStringLiteral("moov"), mp4Header(7, QStringLiteral("udta")) + QByteArray(4, '\0'))
            << quint32(0x0f9146c4_msg);
        // One level more than the deepest tree that readLevels_data() accepts.
        QTest::newRow("33 levels") << nested(33) << quint32(0xf9abdb99_msg);
        QByteArray many;
        // The <= makes one box more than the cap. They lie side by side, so the nesting limit
        // cannot be what stops the read.
        for (int i = 0; i <= Mp4Box::maxBoxCount; ++i)
            many += mp4Box(QStringLiteral("wide"));
        QTest::newRow("more boxes than the cap") << many << quint32(0x5d3e8a71_msg);
    }

    void malformedLevels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, id);

        MemoryStream stream(bytes, QIODevice::ReadOnly);
        QUAVERO_COMPARE_THROWN(readRoot_E(stream, 0), id);
        // What was read before the throw does not reach the parent.
        Mp4Box parent(QStringLiteral("moov"), QByteArray());
        parent.appendChild(new Mp4Box(QStringLiteral("mvhd"), QByteArray("x")));
        // The failed read above has moved the stream, so it must go back for the same bytes to be
        // read again.
        stream.seek_E(0);
        QUAVERO_COMPARE_THROWN(readMp4BoxTree_E(&stream, bytes.size(), &parent), id);
        QCOMPARE(render(parent.children), QStringLiteral("mvhd=-1:1"));
    }

    // Reads the same bytes in both scopes. The tree shape and the sizes have to agree; just the
    // loaded state and the data may differ.
    void readScopeLeavesUnreadBoxesInTheStream()
    {
        const auto box = [](const char *type, const QByteArray &body) {
            return mp4Box(QString::fromLatin1(type), body);
        };
        // The one-letter bodies make leaves of 9 bytes, so the nested sizes can be added by hand:
        // stbl is 8 + 9 + 9 = 26 and minf is 8 + 9 + 26 = 43.
        const QByteArray stbl = box("stbl", box("stts", "t") + box("stsz", "z"));
        const QByteArray track = box("trak", box("tkhd", "k") + box("mdia", box("mdhd", "d") + box("hdlr", "r")
                                                                             + box("minf", box("smhd", "s") + stbl)));
        // An item may have any type: its boxes are read whatever it is called.
        const QByteArray items = box("ilst", box("moov", box("data", "v")));
        const QByteArray meta = box("meta", QByteArray(4, '\0') + box("hdlr", "r") + items + box("ID32", "i"));
        const QByteArray bytes = box("ftyp", "M4A ") + box("uuid", "u")
                                 + box("moov", box("mvhd", "h") + track + box("udta", box("chpl", "c") + meta));
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        // The narrow scope still descends into containers, but of the leaves it loads ftyp, mdhd,
        // stts, the item data and ID32. The others keep their place and size and are marked "!".
        // The item called "moov" must not be judged by its type, or its value would be missing.
        QCOMPARE(render(readRoot_E(stream, 0, Mp4ReadScope::TagsAndAttributes)->children),
                 QStringLiteral("ftyp=12:4 uuid=9! moov=175(mvhd=9! trak=86(tkhd=9! mdia=69(mdhd=9:1 hdlr=9! "
                                "minf=43(smhd=9! stbl=26(stts=9:1 stsz=9!)))) udta=72(chpl=9! meta=55:4(hdlr=9! "
                                "ilst=25(moov=17(data=9:1)) ID32=9:1)))"));
        // The whole scope loads these leaves too, even the unknown "uuid".
        QCOMPARE(render(readRoot_E(stream, 0)->children),
                 QStringLiteral("ftyp=12:4 uuid=9:1 moov=175(mvhd=9:1 trak=86(tkhd=9:1 mdia=69(mdhd=9:1 hdlr=9:1 "
                                "minf=43(smhd=9:1 stbl=26(stts=9:1 stsz=9:1)))) udta=72(chpl=9:1 meta=55:4(hdlr=9:1 "
                                "ilst=25(moov=17(data=9:1)) ID32=9:1)))"));
    }

    void findAndRemove()
    {
        // The track takes 8 + 9 = 17 bytes, which makes moov 8 + 17 + 8 + 17 = 50.
        const QByteArray track = mp4Box(QStringLiteral("trak"), mp4Box(QStringLiteral("mdia"), "m"));
        const QByteArray bytes = mp4Box(QStringLiteral("moov"), track + mp4Box(QStringLiteral("udta")) + track);
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const std::unique_ptr<Mp4Box> tree = readRoot_E(stream, 0);
        Mp4Box *root = tree.get();

        // The path starts below the root and collects the matches of both tracks, not just the
        // first.
        const QList<Mp4Box *> media = findMp4Boxes(root, QStringLiteral("moov.trak.mdia"));
        QCOMPARE(media.size(), 2);
        QVERIFY(media.at(0) != media.at(1));
        // The offset is that of the box header: 8 bytes of moov and 8 of trak come before it.
        QCOMPARE(media.at(0)->streamOffset, qint64(16));
        QCOMPARE(findMp4Boxes(root, QStringLiteral("moov.trak")).size(), 2);
        // Types are compared whole, so a prefix finds nothing. Nor may a path skip a level, as the
        // next line checks.
        QVERIFY(findMp4Boxes(root, QStringLiteral("moo")).isEmpty());
        QVERIFY(findMp4Boxes(root, QStringLiteral("moov.mdia")).isEmpty());

        // The two boxes have different parents, so the removal has to search the tree and not one
        // level.
        removeMp4Boxes(root, {media.at(1), findMp4Boxes(root, QStringLiteral("moov.udta")).first()});
        // Sizes stay as they were read, 50 and 17, although children are gone. They are correct
        // again only after prepareToWrite().
        QCOMPARE(render(root->children), QStringLiteral("moov=50(trak=17(mdia=9) trak=17)"));
    }

    // An id of 0 marks an accepted file. The check looks for ftyp among the top-level boxes at any
    // position and compares its first four bytes, case included.
    void fileType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("id");

        QTest::newRow("M4A") << mp4Ftyp("M4A ") << quint32(0);
        QTest::newRow("F4A") << mp4Ftyp("F4A ") << quint32(0);
        QTest::newRow("isom after another box") << mp4Box(QStringLiteral("wide")) + mp4Ftyp("isom") << quint32(0);
        QTest::newRow("lower case") << mp4Ftyp("m4a ") << quint32(0xb97a0c5f_msg);
        // The major brand decides. A suitable name further back in the list does not help.
        QTest::newRow("accepted only among the compatible brands")
            << mp4Box(QStringLiteral("ftyp"), "3gp4" + mp4UInt32(0) + "M4A isom") << quint32(0xb97a0c5f_msg);
        QTest::newRow("brand cut short") << mp4Box(QStringLiteral("ftyp"), "M4") << quint32(0xb97a0c5f_msg);
        // A nested ftyp counts as missing, which has its own message id, apart from the one for a
        // wrong brand.
        QTest::newRow("no ftyp at the top level")
            << mp4Box(QStringLiteral("moov"), mp4Box(QStringLiteral("ftyp"), "M4A ")) << quint32(0xaf0eddf5_msg);
    }

    void fileType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, id);

        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const std::unique_ptr<Mp4Box> tree = readRoot_E(stream, 0);
        const Mp4Box *root = tree.get();
        // No assertion is needed for an accepted file: an exception would fail the test.
        if (id == 0)
            checkMp4FileType_E(&stream, root);
        else
            QUAVERO_COMPARE_THROWN(checkMp4FileType_E(&stream, root), id);
    }

    void brandOutsideAsciiIsRefused()
    {
        // The literal is split because A is a hex digit and would otherwise be read as part of the
        // escape.
        MemoryStream stream(mp4Ftyp("M\xc4" "A "), QIODevice::ReadOnly);
        const std::unique_ptr<Mp4Box> tree = readRoot_E(stream, 0);
        const Mp4Box *root = tree.get();
        // Any exception will do here, as no message id is compared.
        QVERIFY(thrownBy([&] { checkMp4FileType_E(&stream, root); }).has_value());
    }

    void rewriteKeepsUnloadedBoxesAndShortensHeaders()
    {
        // A loaded box read with a 16-byte header comes back with an 8-byte one; the media data
        // that follows moves 8 bytes forward, which the write pass must not do on its own.
        const QByteArray media = mp4Box(QStringLiteral("mdat"), "media");
        // The media data starts at 12 + 25 = 37 here, since moov takes 16 + 9 bytes.
        const QByteArray bytes = mp4Box(QStringLiteral("ftyp"), "M4A ") + mp4Box64(QStringLiteral("moov"), mp4Box(QStringLiteral("hdlr"), "u")) + media;
        MemoryStream stream(bytes);
        const std::unique_ptr<Mp4Box> tree = readRoot_E(stream, 0);
        Mp4Box *root = tree.get();
        // One offset runs through the top-level boxes in order. The root is left out, having no
        // header to write.
        const auto layOut = [root] {
            qint64 offset = 0;
            for (Mp4Box *box : root->children)
                box->prepareToWrite(offset);
        };
        // The write offsets count from 0, so the stream must start there too.
        const auto write = [root, &stream] {
            stream.seek_E(0);
            for (const Mp4Box *box : root->children)
                box->writeToStream_E(&stream);
        };
        layOut();
        // 8 + 9 = 17: the long header is given up, and the media data would move from 37 to 29.
        // Therefore nothing is written at this point.
        QCOMPARE(root->children.at(1)->size, qint64(17));
        QCOMPARE(root->children.at(2)->writeOffset, qint64(12 + 17));

        // With 8 more bytes the media data keeps its place: it is skipped over and the rest is
        // rewritten around it.
        root->children.at(1)->setData(QByteArray(8, 'p'));
        // setData() already adjusts the size, 17 + 8 = 25, without a new layout. The offsets of
        // the boxes behind are still stale until layOut() runs.
        QCOMPARE(root->children.at(1)->size, qint64(25));
        layOut();
        // 37 is where the media data was read, so its unloaded bytes can stay in the stream.
        QCOMPARE(root->children.at(2)->writeOffset, qint64(12 + 25));
        write();
        // The new data comes before the children, and the total is again 50 bytes, so nothing old
        // is left at the end.
        QCOMPARE(stream.data_E(), mp4Box(QStringLiteral("ftyp"), "M4A ")
                                      + mp4Box(QStringLiteral("moov"), QByteArray(8, 'p') + mp4Box(QStringLiteral("hdlr"), "u"))
                                      + media);

        // A box whose write offset is not where the stream stands is refused.
        root->children.at(1)->writeOffset = 13;
        // The stream stands at 12 after ftyp, one byte before the offset set above. Writing on
        // would put the box in the wrong place.
        QUAVERO_COMPARE_THROWN(write(), 0x104419c0_msg);
    }

    // A header has room for exactly four bytes of type, whatever string the box was given.
    void writtenTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("header");

        QTest::newRow("four characters") << QStringLiteral("udta") << QByteArray("udta");
        QTest::newRow("Latin-1") << QStringLiteral("\u00a9nam") << QByteArray("\xa9nam");
        QTest::newRow("short, filled up with spaces") << QStringLiteral("ab") << QByteArray("ab  ");
        QTest::newRow("long, cut") << QStringLiteral("abcdef") << QByteArray("abcd");
        // A character without a Latin-1 form becomes a question mark and still takes one place, so
        // the other three letters keep theirs.
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u4e00xyz") << QByteArray("?xyz");
    }

    void writtenTypes()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, header);

        Mp4Box box(type, QByteArray("x"));
        QCOMPARE(written(&box), mp4UInt32(9) + header + "x");
    }

    void layoutAbove32Bits()
    {
        auto moov = std::make_unique<Mp4Box>(QStringLiteral("moov"), QByteArray("abc"));
        // An unloaded box stands for almost 4 GiB by its size alone, so the arithmetic is tested
        // without allocating the data.
        auto *media = new Mp4Box(QStringLiteral("mdat"), QByteArray(), false, 100, 0xFFFFFFF0LL, 8);
        moov->appendChild(new Mp4Box(QStringLiteral("udta"), QByteArray()));
        moov->appendChild(media);
        qint64 offset = 1000;
        // With a short header the total would be 8 + 3 + 8 + 0xFFFFFFF0 = 0x100000003, more than
        // 32 bits hold. The header grows to 16 bytes, which also moves the children.
        QCOMPARE(moov->prepareToWrite(offset), qint64(16 + 3 + 8 + 0xFFFFFFF0LL));
        QCOMPARE(moov->children.at(0)->writeOffset, qint64(1000 + 16 + 3));
        QCOMPARE(media->writeOffset, qint64(1000 + 16 + 3 + 8));
        // The offset is passed by reference and ends behind the box, ready for the next sibling.
        QCOMPARE(offset, qint64(1000 + 16 + 3 + 8 + 0xFFFFFFF0LL));

        // Just below the limit the header stays 8 bytes.
        media->size = 0xFFFFFFFFLL - 8 - 3 - 8;
        offset = 0;
        // 0xFFFFFFFF is the largest size a short header can hold. The same box was laid out with a
        // long header before, so the header size has to be decided anew on each pass.
        QCOMPARE(moov->prepareToWrite(offset), qint64(0xFFFFFFFFLL));
        QCOMPARE(media->writeOffset, qint64(8 + 3 + 8));
    }

    // Boxes of type "free" and "skip" are left unloaded by the reader, which makes them fit to
    // show loading on demand.
    void reload()
    {
        const QByteArray bytes = mp4Box(QStringLiteral("free"), "abc") + mp4Box64(QStringLiteral("skip"), "xy");
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const std::unique_ptr<Mp4Box> tree = readRoot_E(stream, 0);
        Mp4Box *root = tree.get();
        for (Mp4Box *box : root->children) {
            QVERIFY(!box->loaded);
            // Data set on an unloaded box is dropped, so its bytes in the stream stay the ones
            // that count.
            box->setData("ignored");
            QVERIFY(box->data.isEmpty());
            // The box finds its bytes by its own stream offset, so no seek is needed before the
            // call.
            box->reLoadDataFromStream_E(&stream);
            QVERIFY(box->loaded);
        }
        QCOMPARE(root->children.at(0)->data, QByteArray("abc"));
        QCOMPARE(root->children.at(1)->data, QByteArray("xy"));
        // The header length is remembered from reading. With 8 instead of 16 the data would begin
        // inside the 64-bit size.
        QCOMPARE(root->children.at(1)->headerSize, 16);

        // The body is 0x80000008 - 8 = 2^31 bytes, one more than a signed 32-bit length can
        // express. The box is refused and must stay marked as unloaded.
        Mp4Box huge(QStringLiteral("mdat"), QByteArray(), false, 0, 0x80000008LL, 8);
        QUAVERO_COMPARE_THROWN(huge.reLoadDataFromStream_E(&stream), 0xb4642359_msg);
        QVERIFY(!huge.loaded);
    }

    void children()
    {
        // Children can be handed over as raw or as unique pointers. The test frees none of them
        // afterwards.
        Mp4Box box(QStringLiteral("ilst"), QByteArray());
        box.appendChild(new Mp4Box(QStringLiteral("aaaa"), QByteArray()));
        box.appendChild(std::make_unique<Mp4Box>(QStringLiteral("cccc"), QByteArray()));
        box.insertChild(1, new Mp4Box(QStringLiteral("bbbb"), QByteArray()));
        // With three children the valid positions are 0 to 2. Positions outside are ignored and
        // leave the list as it is.
        box.removeChild(3);
        box.removeChild(-1);
        QCOMPARE(render(box.children), QStringLiteral("aaaa=-1 bbbb=-1 cccc=-1"));
        box.removeChild(2);
        QCOMPARE(render(box.children), QStringLiteral("aaaa=-1 bbbb=-1"));
    }

    // The first column selects the case of the switch in builders(), so the numbers in both places
    // must match.
    void builders_data()
    {
        QTest::addColumn<int>("builder");
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray text300 = QByteArray(300, 'a');
        // 0x10D is cut to its low byte, 0D; the four bytes after it are zero.
        QTest::newRow("data box") << 0 << mp4Box(QStringLiteral("data"), QByteArray::fromHex("0000000D00000000") + "img");
        // The argument is the size of the whole box, so 16 leaves a body of 8 zero bytes.
        QTest::newRow("free box") << 1 << mp4Box(QStringLiteral("free"), QByteArray(8, '\0'));
        // Two zero bytes, the number 3, the count 10, and zeros up to the requested 8 bytes. A
        // part that is not given is written as 0, as the next rows show.
        QTest::newRow("track number and count")
            << 2 << mp4Item(QStringLiteral("trkn"), 0, QByteArray::fromHex("00000003000A0000"));
        QTest::newRow("track number alone")
            << 3 << mp4Item(QStringLiteral("trkn"), 0, QByteArray::fromHex("0000000300000000"));
        // With 6 bytes the body ends right after the count.
        QTest::newRow("disc count alone") << 4 << mp4Item(QStringLiteral("disk"), 0, QByteArray::fromHex("000000000002"));
        QTest::newRow("16-bit value") << 5 << mp4Item(QStringLiteral("tmpo"), 21, QByteArray::fromHex("0102"));
        QTest::newRow("byte value") << 6 << mp4Item(QStringLiteral("rtng"), 21, QByteArray::fromHex("02"));
        QTest::newRow("text cut to 255 bytes") << 7 << mp4Item(QStringLiteral("©nam"), 1, QByteArray(255, 'a'));
        // The text is 200 characters of two bytes each. Byte 255 would be the first half of the
        // 128th, so the cut falls back to 254 bytes, 127 whole characters.
        QTest::newRow("text cut before a split character")
            << 8 << mp4Item(QStringLiteral("©nam"), 1, QString(200, QChar(0xE9)).toUtf8().left(254));
        // A CR with its LF becomes one line break, not two, and a single CR becomes LF as well.
        // The limit -1 switches the cut off.
        QTest::newRow("line breaks as LF without limit")
            << 9 << mp4Item(QStringLiteral("©lyr"), 1, QByteArray("one\ntwo\nthree"));
        QTest::newRow("freeform")
            << 10
            << mp4FreeformItem(QStringLiteral("com.apple.iTunes"), QStringLiteral("MOOD"), 1, QByteArray("calm"));
        // The overload with three arguments takes the mean first, and an empty name is accepted.
        QTest::newRow("freeform with an own mean")
            << 11 << mp4FreeformItem(QStringLiteral("org.example"), QString(), 1, QByteArray("x"));
        // The data type follows the image format, 13 for JPEG and 14 for PNG.
        QTest::newRow("covers, JPEG then PNG")
            << 12
            << mp4Box(QStringLiteral("covr"), mp4DataBox(13, jpegBytes()) + mp4DataBox(14, pngBytes()));
    }

    void builders()
    {
        QFETCH(int, builder);
        QFETCH(QByteArray, bytes);

        TrackNumberTagItem number(3);
        TrackCountTagItem count(10);
        DiscCountTagItem discCount(2);
        TitleTagItem notACover(QStringLiteral("x"));
        // Neither the picture type nor the description shows up in the expected bytes.
        ArtworkTagItem jpeg{CodedImage(jpegBytes()), ArtworkTagType::BackCover, QStringLiteral("ignored"), nullptr};
        ArtworkTagItem png{CodedImage(pngBytes()), ArtworkTagType::FrontCover, QString(), nullptr};
        ArtworkTagItem empty{CodedImage(QByteArray()), ArtworkTagType::FrontCover, QString(), nullptr};
        std::unique_ptr<Mp4Box> box;
        // A number without a case would leave the box null, and written() uses it unchecked.
        switch (builder) {
        case 0: box = Mp4Box::createDataBox_E("img", 0x10D); break;
        case 1: box = Mp4Box::createFreeBox_E(16); break;
        case 2: box = Mp4Box::createNumberBox_E(QStringLiteral("trkn"), &number, &count, 8); break;
        case 3: box = Mp4Box::createNumberBox_E(QStringLiteral("trkn"), &number, nullptr, 8); break;
        case 4: box = Mp4Box::createNumberBox_E(QStringLiteral("disk"), nullptr, &discCount, 6); break;
        case 5: box = Mp4Box::createUInt16Box_E(QStringLiteral("tmpo"), 0x0102); break;
        case 6: box = Mp4Box::createByteBox_E(QStringLiteral("rtng"), 2); break;
        case 7: box = Mp4Box::createTextBox_E(QStringLiteral("©nam"), QString(300, QLatin1Char('a')), 255); break;
        case 8: box = Mp4Box::createTextBox_E(QStringLiteral("©nam"), QString(200, QChar(0xE9)), 255); break;
        case 9: box = Mp4Box::createTextBox_E(QStringLiteral("©lyr"), QStringLiteral("one\r\ntwo\rthree"), -1); break;
        case 10: box = Mp4Box::createReverseDnsBox_E(QStringLiteral("MOOD"), QStringLiteral("calm")); break;
        case 11:
            box = Mp4Box::createReverseDnsBox_E(QStringLiteral("org.example"), QString(), QStringLiteral("x"));
            break;
        case 12:
            // The title and the cover without bytes are skipped, and the two real covers keep
            // their order.
            box = Mp4Box::createArtworkBox_E(QStringLiteral("covr"), {&jpeg, &notACover, &empty, &png});
            break;
        }
        // Compared as hex so that a difference in binary data can be read in the test output.
        QCOMPARE(written(box.get()).toHex(), bytes.toHex());
    }

    void builderFailures_data()
    {
        QTest::addColumn<int>("builder");
        QTest::addColumn<quint32>("id");

        QTest::newRow("free box below its header") << 0 << quint32(0x92bf632b_msg);
        // 0x100000008 less the 8 bytes of header is 2^32, one above the largest unsigned 32-bit
        // number.
        QTest::newRow("free box of 2^32 body bytes") << 1 << quint32(0x92bf632b_msg);
        QTest::newRow("number box without number and count") << 2 << quint32(0x18858296_msg);
        // One empty cover among others is skipped in builders(), but when nothing is left the
        // builder must throw instead of returning an empty box.
        QTest::newRow("covers without image bytes") << 3 << quint32(0xb7f44ab6_msg);
    }

    void builderFailures()
    {
        QFETCH(int, builder);
        QFETCH(quint32, id);

        ArtworkTagItem empty{CodedImage(QByteArray()), ArtworkTagType::FrontCover, QString(), nullptr};
        // The lambda turns the switch into the single expression the macro takes. The boxes it
        // might return are discarded, since only the exception matters.
        const auto build = [&] {
            switch (builder) {
            case 0: Mp4Box::createFreeBox_E(7); break;
            case 1: Mp4Box::createFreeBox_E(0x100000008LL); break;
            case 2: Mp4Box::createNumberBox_E(QStringLiteral("trkn"), nullptr, nullptr, 8); break;
            case 3: Mp4Box::createArtworkBox_E(QStringLiteral("covr"), {&empty}); break;
            }
        };
        QUAVERO_COMPARE_THROWN(build(), id);
    }
};

} // namespace Mp4BoxTests

QUAVERO_TEST_GUILESS_MAIN(Mp4BoxTests::TestMp4Box)
#include "tst_mp4box.moc"
