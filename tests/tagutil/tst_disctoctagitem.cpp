// The disc table of contents: the binary form, the three text layouts, failing inputs and copies.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "tagutil/DiscTocTagItem.h"

#include <memory>

namespace DiscTocTagItemTests {

namespace {

using Entry = DiscTocTagItem::TrackEntry;

// address, track number, audio
using EntryRow = std::tuple<quint32, int, bool>;

// Keeps address, number and audio flag only, in stored order, so ADR, channel count and reserved
// bytes do not take part in comparisons made through it.
QList<EntryRow> rows(const DiscTocTagItem &item)
{
    QList<EntryRow> result;
    for (const Entry &entry : item.entries())
        result.append({entry.address, entry.trackNumber, entry.audio});
    return result;
}

// Parses with a null parent, which leaves the unique_ptr as the one owner. Malformed text leaves
// through an exception, so callers get no null check to do.
std::unique_ptr<DiscTocTagItem> fromText(const QString &text)
{
    return std::unique_ptr<DiscTocTagItem>(DiscTocTagItem::fromTocString_E(text, nullptr));
}

// Binary counterpart of fromText(), with the same ownership and the same failure by exception.
std::unique_ptr<DiscTocTagItem> fromBytes(const QByteArray &bytes)
{
    return std::unique_ptr<DiscTocTagItem>(DiscTocTagItem::fromBytes_E(bytes, nullptr));
}

// The 28 bytes of a two-track audio CD read from "2+96+5000+9000".
const QByteArray twoTrackBytes = QByteArray::fromHex("001a0102"
                                                     "0010010000000096"
                                                     "0010020000005000"
                                                     "0014aa0000009000");

} // namespace

} // namespace DiscTocTagItemTests
// The macro specialises a Qt template and must stand at global scope, hence the namespace closed
// above and reopened below. QFETCH needs the type registered to carry the expected rows.
Q_DECLARE_METATYPE(QList<DiscTocTagItemTests::EntryRow>)
namespace DiscTocTagItemTests {

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// slots build their own items and loggers, so they do not depend on running order.
class TestDiscTocTagItem : public QObject
{
    Q_OBJECT

private slots:
    void layoutsOfThreeDiscs_data()
    {
        QTest::addColumn<QString>("layout1");
        QTest::addColumn<QString>("layout0");
        QTest::addColumn<QString>("layout2");
        QTest::addColumn<QList<EntryRow>>("entries");
        // Both hex layouts put the count first and the lead-out address last. The decimal layout
        // puts identifier 0 and the lead-out before the count: 0x9000 is 36864, 0x96 is 150,
        // 0x5000 is 20480. The lead-out is stored as track 170 (0xAA).
        QTest::newRow("audio CD") << "2+96+5000+9000"
                                  << "2+96+5000+9000"
                                  << "0+36864+2+150+20480"
                                  << QList<EntryRow>{{0x96, 1, true}, {0x5000, 2, true}, {0x9000, 170, false}};
        // The hex count covers audio tracks only: 2 followed by four addresses makes the third one
        // a data track. Layout 0 ends with that track's start, 9000, and drops the lead-out b000,
        // while the decimal layout counts all 3 tracks.
        QTest::newRow("enhanced CD") << "2+96+5000+9000+b000"
                                     << "2+96+5000+9000"
                                     << "0+45056+3+150+20480+36864"
                                     << QList<EntryRow>{{0x96, 1, true},
                                                        {0x5000, 2, true},
                                                        {0x9000, 3, false},
                                                        {0xB000, 170, false}};
        // X marks a data track that comes before the audio. It is written last, but its address 0
        // sorts first and makes it track 1, moving the audio to tracks 2 and 3. Layout 0 omits it.
        QTest::newRow("mixed-mode CD") << "2+4000+8000+a000+X0"
                                       << "2+4000+8000+a000"
                                       << "0+40960+3+0+16384+32768"
                                       << QList<EntryRow>{{0, 1, false},
                                                          {0x4000, 2, true},
                                                          {0x8000, 3, true},
                                                          {0xA000, 170, false}};
    }

    void layoutsOfThreeDiscs()
    {
        QFETCH(QString, layout1);
        QFETCH(QString, layout0);
        QFETCH(QString, layout2);
        QFETCH(QList<EntryRow>, entries);
        const auto item = fromText(layout1);
        QCOMPARE(rows(*item), entries);
        QCOMPARE(item->toTocString(DiscTocTagItem::HexAllTracks), layout1);
        QCOMPARE(item->toTocString(DiscTocTagItem::HexAudioTracks), layout0);
        QCOMPARE(item->toTocString(DiscTocTagItem::DecimalWithDiscId), layout2);
        // A layout number outside the three known ones gives an empty string and no exception.
        QCOMPARE(item->toTocString(3), QString());
        QCOMPARE(item->firstTrack(), 1);
        // The lead-out is an entry but not a track, so three entries mean last track 2.
        QCOMPARE(item->lastTrack(), entries.size() - 1);

        // The binary form must carry everything that the rows and isEqual() look at, including the
        // data tracks.
        const auto fromBinary = fromBytes(item->toBytes());
        QCOMPARE(rows(*fromBinary), entries);
        QVERIFY(fromBinary->isEqual(item.get()));
    }

    // The leading 001a is 26, the size without the two length bytes themselves: first and last
    // track take 2 bytes and three descriptors take 8 each. Comparing whole entries also covers
    // the fields that rows() leaves out.
    void binaryFormOfTheAudioCd()
    {
        const auto item = fromText(QStringLiteral("2+96+5000+9000"));
        QCOMPARE(item->toBytes(), twoTrackBytes);
        const auto read = fromBytes(twoTrackBytes);
        QCOMPARE(read->firstTrack(), 1);
        QCOMPARE(read->lastTrack(), 2);
        QCOMPARE(read->entries(), item->entries());
        QCOMPARE(read->toBytes(), twoTrackBytes);
    }

    void binaryDescriptorBits()
    {
        // Four channels, copy permitted and pre-emphasis on track 1, ADR 2, reserved bytes kept;
        // descriptors stored out of order come back sorted by track number.
        const QByteArray bytes = QByteArray::fromHex("001a0102"
                                                     "0010aa00000090ff"
                                                     "07220203000050ff"
                                                     "052b0109000000ff");
        // In 2b the high half is ADR 2 and the low half is binary 1011: bit 0 is pre-emphasis, bit
        // 1 copy permitted, bit 3 four channels. Bit 2, clear here, would mean a data track. The
        // 22 of track 2 sets copy permitted alone.
        const auto item = fromBytes(bytes);
        QCOMPARE(item->entries().size(), 3);
        const Entry &first = item->entries().at(0);
        QCOMPARE(first.trackNumber, 1);
        QCOMPARE(first.reserved1, 5);
        QCOMPARE(first.reserved2, 9);
        QCOMPARE(first.adr, 2);
        QCOMPARE(first.channelCount, 4);
        QVERIFY(first.audio);
        QVERIFY(first.copyPermitted);
        QVERIFY(first.preEmphasis);
        QCOMPARE(first.address, quint32(0xff));
        const Entry &second = item->entries().at(1);
        QCOMPARE(second.trackNumber, 2);
        QCOMPARE(second.channelCount, 2);
        QVERIFY(second.copyPermitted);
        QVERIFY(!second.preEmphasis);
        QCOMPARE(item->entries().at(2).trackNumber, 170);
        QCOMPARE(item->toBytes(), QByteArray::fromHex("001a0102"
                                                      "052b0109000000ff"
                                                      "07220203000050ff"
                                                      "0010aa00000090ff"));
    }

    // Bytes that hold a text layout instead of descriptors are accepted by the binary reader too.
    void textStoredInBytes()
    {
        const auto item = fromBytes(QByteArray("2+96+5000+9000"));
        QCOMPARE(item->toTocString(DiscTocTagItem::HexAllTracks), QStringLiteral("2+96+5000+9000"));
        // Little-endian UTF-16 with byte order mark and closing null, spelling 2+96+A0. Two
        // addresses are one track and a lead-out, so the count is written back as 1, whatever the
        // text claimed.
        const auto utf16 = fromBytes(QByteArray::fromHex("fffe32002b00390036002b00410030000000"));
        QCOMPARE(utf16->toTocString(DiscTocTagItem::HexAllTracks), QStringLiteral("1+96+a0"));
    }

    void textLayoutsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("layout1");
        QTest::addColumn<quint64>("discIdentifier");
        QTest::newRow("upper case") << "2+96+5000+B000" << "2+96+5000+b000" << quint64(0);
        QTest::newRow("blanks around") << "  2+96+5000+9000\n" << "2+96+5000+9000" << quint64(0);
        // Hex 64 is 100, more than the 99 tracks a disc can have, so it is taken as an identifier
        // and the rest as decimal: lead-out 1, count 2, address 3. Sorted by address, 1 becomes
        // the track and 3 the lead-out.
        QTest::newRow("100 is an identifier") << "64+1+2+3" << "1+1+3" << quint64(0x64);
        // The identifier is hex but the parts after it are decimal: 205447 is 0x32287. Layout 1
        // has no place for the identifier, so it is checked separately.
        QTest::newRow("disc identifier") << "b30e4c0d+205447+2+150+20480" << "2+96+5000+32287"
                                         << quint64(0xb30e4c0d);
        // Entries are unique by address; the second 96 adds nothing and the count falls to 1.
        QTest::newRow("repeated address") << "2+96+96+5000" << "1+96+5000" << quint64(0);
        // The plain 96 replaces the marked one, so the track ends up as audio and no X part is
        // written.
        QTest::newRow("marked twice, last mark wins") << "2+X96+96+5000" << "1+96+5000" << quint64(0);
        // The mark is read in either case and with a blank after it, and written back as a capital
        // X at the end.
        QTest::newRow("x mark with blank") << "1+x 0+4000+a000" << "1+4000+a000+X0" << quint64(0);
    }

    void textLayoutsRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, layout1);
        QFETCH(quint64, discIdentifier);
        const auto item = fromText(text);
        QCOMPARE(item->toTocString(DiscTocTagItem::HexAllTracks), layout1);
        QCOMPARE(item->discIdentifier(), discIdentifier);
    }

    void malformedTextFails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no address") << "5";
        QTest::newRow("empty part") << "2+96++9000";
        QTest::newRow("not a number") << "2+96+zz+9000";
        QTest::newRow("sign") << "2+-96+9000";
        // 100000000 is 2 to the power of 32, one more than an address can hold. The next row does
        // the same for the leading part with 2 to the power of 64.
        QTest::newRow("address above 32 bits") << "1+96+100000000";
        QTest::newRow("leading part above 64 bits") << "10000000000000000+1+2";
        // A leading 0 selects the decimal layout, which needs a count after the lead-out.
        QTest::newRow("identifier without count") << "0+36864";
        QTest::newRow("decimal layout with hex digits") << "0+36864+2+9a+5000";
        // Text of blanks is an error, unlike empty text, which emptyInputsGiveEmptyItems() expects
        // to succeed.
        QTest::newRow("only blanks") << "   ";
        // Hex 63 is 99, a permitted count, but 101 addresses make 100 tracks and a lead-out, so
        // the addresses decide.
        QTest::newRow("more than 99 tracks") << "63+" + [] {
            QStringList parts;
            for (int i = 1; i <= 101; ++i)
                parts.append(QString::number(i * 0x100, 16));
            return parts.join(QLatin1Char('+'));
        }();
    }

    void malformedTextFails()
    {
        QFETCH(QString, text);
        // Must exist before the parse to catch what is logged during it.
        BufferedLogger logger;
        try {
            fromText(text);
            QFAIL("no exception");
        } catch (const Exception &e) {
            // The exception itself carries id 0 and is not marked as logged; the details are in
            // the separate log message checked below.
            QCOMPARE(e.id(), 0u);
            QVERIFY(!e.isLogged());
        }
        QVERIFY(logger.containsId(0xc398c533_msg));
        // The message quotes the text untrimmed, as the row of blanks shows.
        QCOMPARE(logger.lastEvent().arguments().value(0).toString(), text);
    }

    void malformedBytesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one byte") << QByteArray::fromHex("00");
        // The length is right, 2 + 8 = 10, yet a single descriptor is refused.
        QTest::newRow("one descriptor (length 10)") << QByteArray::fromHex("000a01010010010000000096");
        // 0x1b claims 27 bytes after the length field, but only 26 follow.
        QTest::newRow("length beyond the bytes") << QByteArray(twoTrackBytes).replace(1, 1, "\x1b");
        // The length 0x13 (19) matches the bytes; the fault lies in the 17 bytes after the track
        // range, two descriptors of 8 and one byte over.
        QTest::newRow("partial descriptor") << QByteArray::fromHex("00130102001001000000009600100200000050" "0000");
        QTest::newRow("last below first") << QByteArray(twoTrackBytes).replace(2, 2, QByteArray::fromHex("0201"));
        // Byte 14 is the track number of the second descriptor: 4 header bytes, 8 of the first
        // descriptor, then offset 2. Track 5 is outside 1 to 2.
        QTest::newRow("track outside first..last") << QByteArray(twoTrackBytes).replace(14, 1, "\x05");
        QTest::newRow("long garbage") << QByteArray(200, '\xee');
    }

    void malformedBytesFail()
    {
        QFETCH(QByteArray, bytes);
        BufferedLogger logger;
        QVERIFY_EXCEPTION_THROWN(fromBytes(bytes), Exception);
        QVERIFY(logger.containsId(0x7464c75d_msg));
        const QString digits = logger.lastOfType({MessageType::Warning}).arguments().value(0).toString();
        // The warning quotes at most 64 bytes, that is 128 hex digits, and adds dots only when
        // something was cut.
        const QString hex = QStringLiteral("0x") + QString::fromLatin1(bytes.left(64).toHex());
        QCOMPARE(digits, bytes.size() > 64 ? hex + QStringLiteral("...") : hex);
    }

    // Empty input is no failure: the item has no entries, reports -1 for both track numbers and
    // writes no bytes, not even a header. The owner deletes both items.
    void emptyInputsGiveEmptyItems()
    {
        QObject owner;
        DiscTocTagItem *fromNoBytes = DiscTocTagItem::fromBytes_E(QByteArray(), &owner);
        DiscTocTagItem *fromNoText = DiscTocTagItem::fromTocString_E(QString(), &owner);
        for (DiscTocTagItem *item : {fromNoBytes, fromNoText}) {
            QCOMPARE(item->parent(), &owner);
            QVERIFY(item->isEmpty());
            QCOMPARE(item->firstTrack(), -1);
            QCOMPARE(item->lastTrack(), -1);
            QVERIFY(item->toBytes().isEmpty());
            QVERIFY(item->toTocString(DiscTocTagItem::HexAllTracks).isEmpty());
        }
        QVERIFY(fromNoBytes->isEqual(fromNoText));
    }

    // Two items are equal when their layout 1 texts match, so a different identifier, channel
    // count or copy flag does not separate them, while a different lead-out does.
    void equalityIgnoresWhatLayoutOneOmits()
    {
        const auto a = fromText(QStringLiteral("b30e4c0d+205447+2+150+20480"));
        const auto b = fromText(QStringLiteral("2+96+5000+32287"));
        QVERIFY(a->discIdentifier() != b->discIdentifier());
        QVERIFY(a->isEqual(b.get()));
        QByteArray bytes = twoTrackBytes;
        bytes[5] = char(0x1a); // four channels and copy permitted on track 1
        QVERIFY(fromBytes(bytes)->isEqual(fromBytes(twoTrackBytes).get()));
        QVERIFY(!fromText(QStringLiteral("2+96+5000+9001"))->isEqual(b.get()));
    }

    void cloneCopiesEveryField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("disc identifier") << "b30e4c0d+205447+2+150+20480";
        QTest::newRow("single entry") << "1+96";
        QTest::newRow("mixed mode") << "2+4000+8000+a000+X0";
    }

    // Compares field by field, since isEqual() would miss a lost identifier.
    void cloneCopiesEveryField()
    {
        QFETCH(QString, text);
        QObject owner;
        const auto item = fromText(text);
        // Created after the parse, so that only messages from cloning and the reads after it
        // count.
        BufferedLogger logger;
        // Declared after the owner and so destroyed before it, even when a failed check returns
        // early. The copy has both a parent and this pointer, and a parent going first could leave
        // the pointer dangling.
        std::unique_ptr<TagItem> copy(item->clone(&owner));
        QCOMPARE(copy->parent(), &owner);
        QCOMPARE(copy->type(), item->type());
        const auto *toc = static_cast<const DiscTocTagItem *>(copy.get());
        QCOMPARE(toc->discIdentifier(), item->discIdentifier());
        QCOMPARE(toc->entries(), item->entries());
        QCOMPARE(toc->firstTrack(), item->firstTrack());
        QCOMPARE(toc->lastTrack(), item->lastTrack());
        QCOMPARE(toc->toTocString(DiscTocTagItem::DecimalWithDiscId), item->toTocString(DiscTocTagItem::DecimalWithDiscId));
        QVERIFY(logger.events().isEmpty());
        copy.reset();
    }

    void noTextAndNoValue()
    {
        const auto item = fromText(QStringLiteral("2+96+5000+9000"));
        QVERIFY(!item->hasStringRepresentation());
        QVERIFY(!item->hasValue());
        QVERIFY(!item->value().isValid());
        // The text is a valid table of contents, so the refusal is not about its content. The last
        // check of this test confirms that the item kept its entries.
        QVERIFY(!item->setValue(QVariant(QStringLiteral("1+96+a0"))));
        QVERIFY(item->toString(QString()).isEmpty());
        QVERIFY(item->toString(TagItem::dataFormat).isEmpty());
        QVERIFY(!item->isTruncationOf(item.get()));
        QCOMPARE(item->toTocString(DiscTocTagItem::HexAllTracks), QStringLiteral("2+96+5000+9000"));
    }
};

} // namespace DiscTocTagItemTests

QUAVERO_TEST_GUILESS_MAIN(DiscTocTagItemTests::TestDiscTocTagItem)
#include "tst_disctoctagitem.moc"
