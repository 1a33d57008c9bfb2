/*
 * Checks how ID3v2 tags are found in a stream and taken apart into frames, on byte arrays built in
 * memory and, in one case, a sparse file on disk. The low-level rules come first: identifiers,
 * unsynchronisation and sync-safe sizes, which the locator and body tests then build on.
 * Id3v2TagIo::locateTag_E turns stream bytes into a TagInfo, and Id3v2BodyReader::read_E turns a
 * body into frames with flags and a decoding state. Damaged input has distinct outcomes: a null
 * tag, a thrown message id, a frame kept undecoded, or a walk that stops with the frames read so
 * far. The slots share no state.
 */
#include "support/TestMain.h"
#include "support/Id3v2TestBytes.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/TagInfo.h"
#include "tagutil/tagio/Id3v2BodyReader.h"
#include "tagutil/tagio/Id3v2TagIo.h"

#include <QTemporaryDir>

#include <memory>

namespace Id3v2StructureTests {

using namespace TestSupport;

// Qt Test runs a slot once per row of the slot with the same name plus _data, and QFETCH finds a
// column by its name and exact type, so the two must change together. Q_OBJECT stands in a source
// file here, so the moc output has to be included at the end or the meta-object code is missing at
// link time.
class TestId3v2Structure : public QObject
{
    Q_OBJECT

private slots:
    void frameIdentifierTable();
    void frameIdentifierForVersion_data();
    void frameIdentifierForVersion();
    void unsynchronization_data();
    void unsynchronization();
    void syncSafeIntegers();
    void locate_data();
    void locate();
    void locateBackwards();
    void locateTagAboveTheLimit();
    void bodyFrames_data();
    void bodyFrames();
    void bodyFrameFlags();
    void encryptedAndCompressedFrames();
    void decompressionIsBounded();
    void extendedHeaders();
    void malformedFramesStopTheWalk_data();
    void malformedFramesStopTheWalk();
    void frameSizeCoding_data();
    void frameSizeCoding();
};

// Pins the size of the table and sample rows at its ends and at its gaps. The columns hold the
// 2.2, 2.3 and 2.4 identifier of a frame, with an empty string where a version has none.
void TestId3v2Structure::frameIdentifierTable()
{
    const auto &table = Id3v2TagIo::_frameIdentifiers();
    QCOMPARE(table.size(), 104);
    // Rows are numbered from 1 here, so row(104) reads table[103], the last one.
    const auto row = [&table](int number) { return QStringList{table[number - 1][0], table[number - 1][1], table[number - 1][2]}; };
    QCOMPARE(row(1), (QStringList{"CRA", "AENC", "AENC"}));
    QCOMPARE(row(6), (QStringList{"CRM", "", ""}));
    QCOMPARE(row(14), (QStringList{"IPL", "IPLS", "TIPL"}));
    QCOMPARE(row(61), (QStringList{"", "", "TMCL"}));
    QCOMPARE(row(91), (QStringList{"TYE", "TYER", "TYER"}));
    QCOMPARE(row(104), (QStringList{"WXX", "WXXX", "WXXX"}));
}

// The rows cover three rules: a known frame is translated through the table from any column, an
// unknown identifier passes only if its length suits the version, and an empty result means that
// the version has no such frame.
void TestId3v2Structure::frameIdentifierForVersion_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TYER to 2.2") << "TYER" << 2 << "TYE";
    // Blanks and lower case are forgiven for a known frame; the unknown "xabc" below is rejected,
    // although "XABC" passes.
    QTest::newRow("tyer with blanks") << "  tyer " << 2 << "TYE";
    QTest::newRow("TT2 to 2.3") << "TT2" << 3 << "TIT2";
    QTest::newRow("TIPL to 2.3") << "TIPL" << 3 << "IPLS";
    QTest::newRow("IPLS to 2.4") << "IPLS" << 4 << "TIPL";
    QTest::newRow("TDRC has no 2.2 form") << "TDRC" << 2 << "";
    QTest::newRow("EQU2 stays in 2.4") << "EQU2" << 4 << "EQU2";
    QTest::newRow("EQU2 has no 2.3 form") << "EQU2" << 3 << "";
    QTest::newRow("TMCL has no 2.3 form") << "TMCL" << 3 << "";
    QTest::newRow("PIC to 2.4") << "PIC" << 4 << "APIC";
    QTest::newRow("unknown 4 characters in 2.3") << "XABC" << 3 << "XABC";
    QTest::newRow("unknown 4 characters in 2.4") << "XABC" << 4 << "XABC";
    // An unknown identifier cannot be shortened or lengthened: 2.2 takes 3 characters, 2.3 and 2.4
    // take 4.
    QTest::newRow("unknown 4 characters in 2.2") << "XABC" << 2 << "";
    QTest::newRow("unknown 3 characters in 2.3") << "ABC" << 3 << "";
    QTest::newRow("unknown 3 characters in 2.2") << "ABC" << 2 << "ABC";
    QTest::newRow("unknown lower case") << "xabc" << 3 << "";
    // TXXX itself is known, so the empty result comes from the version alone.
    QTest::newRow("version 5") << "TXXX" << 5 << "";
    QTest::newRow("TSST has no 2.2 form") << "TSST" << 2 << "";
}

void TestId3v2Structure::frameIdentifierForVersion()
{
    QFETCH(QString, identifier);
    QFETCH(int, version);
    QFETCH(QString, expected);
    QCOMPARE(Id3v2TagIo::frameIdentifierForVersion(identifier, version), expected);
}

void TestId3v2Structure::unsynchronization_data()
{
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("changed");
    // One zero byte is dropped after each FF: FF 00 E0 becomes FF E0, and FF 00 00 becomes FF 00.
    QTest::newRow("remove") << false << hexBytes("ff00e0ff0000") << hexBytes("ffe0ff00") << true;
    QTest::newRow("remove nothing") << false << hexBytes("41ff42") << hexBytes("41ff42") << true;
    QTest::newRow("apply FF E0") << true << hexBytes("ffe0") << hexBytes("ff00e0") << true;
    // FF 00 alone does not call for the scheme, so the bytes stay as they are and the result is
    // false. A caller must then not mark them as unsynchronised, since removal would turn them
    // into FF 41.
    QTest::newRow("apply FF 00 41") << true << hexBytes("ff0041") << hexBytes("ff0041") << false;
    QTest::newRow("apply trailing FF") << true << hexBytes("41ff") << hexBytes("41ff00") << true;
    // Once FF E0 makes the scheme necessary, the earlier FF 00 needs its extra zero too. Otherwise
    // removal would eat the zero that belongs to the data.
    QTest::newRow("apply FF 00 FF E0") << true << hexBytes("ff00ffe0") << hexBytes("ff0000ff00e0") << true;
    QTest::newRow("apply empty") << true << QByteArray() << QByteArray() << false;
}

// Both functions work in place on a copy, so the input column stays available for the round trip.
void TestId3v2Structure::unsynchronization()
{
    QFETCH(bool, apply);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(bool, changed);
    QByteArray bytes = input;
    if (apply) {
        // The changed column is compared only here; for the removing rows it has no effect.
        QCOMPARE(Id3v2TagIo::applyUnsynchronization(bytes), changed);
        QCOMPARE(bytes.toHex(), expected.toHex());
        // Removing gives back the original.
        if (changed) {
            Id3v2TagIo::removeUnsynchronization(bytes);
            QCOMPARE(bytes.toHex(), input.toHex());
        }
    } else {
        Id3v2TagIo::removeUnsynchronization(bytes);
        QCOMPARE(bytes.toHex(), expected.toHex());
    }
}

// A sync-safe integer carries 7 bits in each of its 4 bytes, so 02 01 means 2 * 128 + 1 = 257 and
// the largest value is 2^28 - 1.
void TestId3v2Structure::syncSafeIntegers()
{
    QCOMPARE(Id3v2TagIo::fromSyncSafeInteger(hexBytes("00000201").constData()), 257u);
    // A byte with bit 7 set cannot be sync-safe, so the four bytes are read as a plain big-endian
    // number: 0x281 = 641.
    QCOMPARE(Id3v2TagIo::fromSyncSafeInteger(hexBytes("00000281").constData()), 641u);
    QCOMPARE(Id3v2TagIo::fromSyncSafeInteger(hexBytes("7f7f7f7f").constData()), 0x0FFFFFFFu);
    QCOMPARE(Id3v2TagIo::toSyncSafeInteger_E(0x0FFFFFFF), 0x7F7F7F7Fu);
    QCOMPARE(Id3v2TagIo::toSyncSafeInteger_E(257), 0x0201u);
    QCOMPARE(Id3v2TagIo::toSyncSafeInteger_E(0), 0u);
    BufferedLogger logger;
    // The first value that needs a 29th bit, and a negative one, are refused instead of being cut
    // to fit.
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::toSyncSafeInteger_E(0x10000000), 0x4c6520a6_msg);
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::toSyncSafeInteger_E(-1), 0x4c6520a6_msg);
}

// A size of -1 marks the rows in which no tag may be found. In the others size counts header, body
// and footer, and bodySize the body alone.
void TestId3v2Structure::locate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bodySize");
    // 257 is above 127, so the size field is 00 00 02 01. A reader that took it as a plain number
    // would get 513 and fail the row.
    QByteArray body(257, '\0');
    QTest::newRow("2.3 tag") << id3Tag(3, body, 0) + "audio" << 0 << 267 << 257;
    QTest::newRow("2.3 tag after bytes") << "xx" + id3Tag(3, body, 0) << 2 << 267 << 257;
    QTest::newRow("2.2 tag") << id3Tag(2, body, 0) << 0 << 267 << 257;
    QByteArray plain = id3Tag(3, QByteArray(641, '\0'), 0);
    // Overwrites the size field at bytes 6 to 9 with 641 as a plain number. Its last byte, 0x81,
    // has bit 7 set, which triggers the plain reading.
    plain.replace(6, 4, hexBytes("00000281"));
    QTest::newRow("plain size fallback") << plain << 0 << 651 << 641;
    // The footer adds 10 bytes to the tag but not to the stated body size: 10 + 100 + 10 = 120.
    QTest::newRow("2.4 with footer") << id3Tag(4, QByteArray(100, '\0'), 0x10, true) << 0 << 120 << 100;
    QByteArray v5 = id3Tag(3, body, 0);
    // Byte 3 of the header holds the major version.
    v5[3] = 5;
    QTest::newRow("major version 5") << v5 << 0 << -1 << -1;
    QByteArray lower = id3Tag(3, body, 0);
    lower.replace(0, 3, "id3");
    QTest::newRow("lower-case marker") << lower << 0 << -1 << -1;
    // The header promises 267 bytes and only 200 are there: the tag is not found at all, rather
    // than returned cut short.
    QTest::newRow("stream smaller than tag") << id3Tag(3, body, 0).left(200) << 0 << -1 << -1;
    QTest::newRow("fewer than 10 bytes") << QByteArray("ID3\3\0\0\0\0\0") << 0 << -1 << -1;
}

// Searches forwards from the current stream position, so the seek decides where the tag must
// begin. Absence is reported by a null pointer, not by an exception.
void TestId3v2Structure::locate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(int, size);
    QFETCH(int, bodySize);
    MemoryStream stream(bytes);
    stream.seek_E(position);
    QObject parent;
    // The result becomes a child of the QObject passed in, which deletes it at the end of the
    // slot. The tests that pass nullptr hold it in a unique_ptr instead.
    TagInfo *info = Id3v2TagIo::instance()->locateTag_E(&stream, true, &parent);
    if (size < 0) {
        QVERIFY(!info);
        return;
    }
    QVERIFY(info);
    QCOMPARE(info->parent(), &parent);
    QCOMPARE(int(info->tagType()), 3);
    QCOMPARE(info->size(), size);
    QCOMPARE(info->bodySize(), bodySize);
    QCOMPARE(info->offset(), qint64(position));
    QCOMPARE(info->bodyOffset(), qint64(position + 10));
    // The data covers the whole tag with header and footer, not only the body.
    QCOMPARE(info->data(), bytes.mid(position, size));
    QVERIFY(info->isPrepended());
    QCOMPARE(info->version(), int(bytes.at(position + 3)));
    QVERIFY(info->hasHeader());
}

// Searching backwards starts at the end of the tag and relies on the footer, which repeats the
// header. The tag counts as not prepended when found this way.
void TestId3v2Structure::locateBackwards()
{
    // The header flags are 0x10 footer, 0x80 unsynchronised, 0x40 extended header and 0x20
    // experimental. The body is zeros, so the locator reports the flags without parsing what they
    // promise.
    const QByteArray v4 = id3Tag(4, QByteArray(100, '\0'), 0x10 | 0x80 | 0x40 | 0x20, true);
    const QByteArray bytes = "audio" + v4;
    MemoryStream stream(bytes);
    stream.seek_E(bytes.size());
    std::unique_ptr<TagInfo> info(Id3v2TagIo::instance()->locateTag_E(&stream, false, nullptr));
    QVERIFY(info);
    QCOMPARE(info->size(), 120);
    // The stream has 5 + 120 = 125 bytes, so the tag starts at 5 and its body at 15.
    QCOMPARE(info->offset(), qint64(bytes.size() - 120));
    QCOMPARE(info->bodyOffset(), qint64(bytes.size() - 110));
    QVERIFY(!info->isPrepended());
    QCOMPARE(info->data(), v4);
    QVERIFY(info->hasFooter());
    QVERIFY(info->hasExtendedHeader());
    QVERIFY(info->isUnsynchronised());
    QVERIFY(info->isExperimental());
    QVERIFY(!info->isCompressed());

    // A 2.3 tag has no footer, so it is not found from its end.
    const QByteArray v3 = "audio" + id3Tag(3, QByteArray(100, '\0'), 0);
    MemoryStream stream3(v3);
    stream3.seek_E(v3.size());
    QVERIFY(!Id3v2TagIo::instance()->locateTag_E(&stream3, false, nullptr));

    // A footer without its header is no tag.
    QByteArray orphan = "audio" + v4;
    // Overwrites the marker of the header at offset 5 and leaves the footer at the end intact.
    orphan.replace(5, 3, "XYZ");
    MemoryStream orphanStream(orphan);
    orphanStream.seek_E(orphan.size());
    QVERIFY(!Id3v2TagIo::instance()->locateTag_E(&orphanStream, false, nullptr));

    // The 2.2 compression flag is only recorded.
    MemoryStream compressed(id3Tag(2, QByteArray(10, '\0'), 0x40));
    std::unique_ptr<TagInfo> info2(Id3v2TagIo::instance()->locateTag_E(&compressed, true, nullptr));
    // Bit 0x40 means compression in 2.2 but an extended header in 2.4, as in the first case above,
    // so the version has to be known before the flag is read.
    QVERIFY(info2 && info2->isCompressed() && !info2->hasExtendedHeader());
}

void TestId3v2Structure::locateTagAboveTheLimit()
{
    // Only a plain size can state more than the sync-safe maximum; a sparse file large enough to
    // hold it must not make the locator read it into memory.
    QTemporaryDir dir;
    const QString path = dir.filePath("large.mp3");
    {
        // The inner block closes the file, and so flushes it, before FileStream opens the same
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second size byte, 0x80, forces the plain reading, which gives 0x10800000, above the
        // sync-safe maximum of 0x0FFFFFFF.
        file.write(bytesOf("ID3\3\0\0") + hexBytes("10800000"));
        // The file is made long enough for header and body. If it were shorter, the tag would be
        // turned down as larger than its stream, with a null result, and the limit would not be
        // reached.
        QVERIFY(file.resize(0x10800000 + 20));
    }
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    BufferedLogger logger;
    QUAVERO_COMPARE_THROWN(Id3v2TagIo::instance()->locateTag_E(&stream, true, nullptr), 0x60cc44c3_msg);
}

// Identifiers are expected in their 2.3 form whatever the version of the body, and none of these
// rows counts as an early stop: padding, garbage and a cut last frame are ordinary ends of the
// walk.
void TestId3v2Structure::bodyFrames_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QList<QByteArray>>("datas");
    QTest::newRow("2.2 frames") << 2 << id3Frame(2, "TT2", bytesOf("\0Title")) + id3Frame(2, "TP1", bytesOf("\0Artist")) + QByteArray(20, '\0')
                                << QStringList{"TIT2", "TPE1"} << QList<QByteArray>{QByteArray("\0Title", 6), QByteArray("\0Artist", 7)};
    // The literal is split because an octal escape takes up to three digits: "\02004" would begin
    // with the single character \020.
    QTest::newRow("2.3 frames and padding") << 3 << id3Frame(3, "TIT2", bytesOf("\0T")) + id3Frame(3, "TYER", bytesOf("\0" "2004")) + QByteArray(100, '\0')
                                            << QStringList{"TIT2", "TYER"} << QList<QByteArray>{QByteArray("\0T", 2), QByteArray("\0" "2004", 5)};
    // TMCL has no 2.3 form and XYZW is unknown, so both keep the identifier they were read with
    // instead of being lost.
    QTest::newRow("2.4 identifiers converted") << 4 << id3Frame(4, "TIPL", bytesOf("\0a")) + id3Frame(4, "TMCL", bytesOf("\0b")) + id3Frame(4, "XYZW", "c")
                                               << QStringList{"IPLS", "TMCL", "XYZW"} << QList<QByteArray>{QByteArray("\0a", 2), QByteArray("\0b", 2), "c"};
    // Only the empty frame is left out; the walk goes on to the next one.
    QTest::newRow("empty frame dropped") << 3 << id3Frame(3, "TIT1", "") + id3Frame(3, "TIT2", "x")
                                         << QStringList{"TIT2"} << QList<QByteArray>{"x"};
    // The reader does not search for the next valid header, so the intact TALB behind the garbage
    // is not returned.
    QTest::newRow("garbage ends the frames") << 3 << id3Frame(3, "TIT2", "x") + "tit2garbage" + id3Frame(3, "TALB", "y")
                                             << QStringList{"TIT2"} << QList<QByteArray>{"x"};
    // 13 bytes leave the 10-byte header and 3 of the 6 data bytes, and those 3 are kept.
    QTest::newRow("frame past the end is cut") << 3 << id3Frame(3, "TIT2", "x") + id3Frame(3, "TALB", "abcdef").left(13)
                                               << QStringList{"TIT2", "TALB"} << QList<QByteArray>{"x", "abc"};
    QTest::newRow("too short for a header") << 3 << id3Frame(3, "TIT2", "x") + "TALB\0\0"
                                            << QStringList{"TIT2"} << QList<QByteArray>{"x"};
    // Format flag 0x02 marks this one frame as unsynchronised, and its data comes back with the
    // zero after FF removed.
    QTest::newRow("frame unsynchronisation") << 4 << id3Frame(4, "PRIV", hexBytes("41ff00e042"), 0, 0x02)
                                             << QStringList{"PRIV"} << QList<QByteArray>{hexBytes("41ffe042")};
    // Format flag 0x01 puts a 4-byte sync-safe length before the data; it is not part of the data
    // returned.
    QTest::newRow("data length indicator") << 4 << id3Frame(4, "PRIV", syncSafeBytes(3) + "abc", 0, 0x01)
                                           << QStringList{"PRIV"} << QList<QByteArray>{"abc"};
}

// Gathers the frames into two lists, so that a mismatch in number, order or content shows up in
// one comparison each.
void TestId3v2Structure::bodyFrames()
{
    QFETCH(int, version);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, identifiers);
    QFETCH(QList<QByteArray>, datas);
    const Id3v2BodyReader::Result result = Id3v2BodyReader::read_E(body, version, false, "file.mp3");
    QStringList ids;
    QList<QByteArray> data;
    for (const Id3v2Frame &f : result.frames) {
        ids << f.identifier;
        data << f.data;
        QCOMPARE(f.state, Id3v2Frame::State::Decoded);
    }
    QCOMPARE(ids, identifiers);
    QCOMPARE(data, datas);
    QVERIFY(!result.stoppedEarly);
}

void TestId3v2Structure::bodyFrameFlags()
{
    // 2.3: every status flag, grouping with its byte.
    QByteArray body3 = id3Frame(3, "TIT2", QByteArray(1, char(0x33)) + bytesOf("\0x"), 0xE0, 0x20);
    auto result = Id3v2BodyReader::read_E(body3, 3, false, "f");
    QCOMPARE(result.frames.size(), 1);
    Id3v2FrameHeaderFlagData flags = result.frames[0].flags;
    QVERIFY(flags.tagAlterPreservation && flags.fileAlterPreservation && flags.readOnly && flags.grouping);
    QCOMPARE(flags.groupId, 0x33);
    QCOMPARE(result.frames[0].data, QByteArray("\0x", 2));

    // 2.4: status flags sit one bit lower; group byte first, then the data length.
    QByteArray body4 = id3Frame(4, "TIT2", QByteArray(1, char(0x44)) + syncSafeBytes(2) + QByteArray("\0y", 2), 0x70, 0x41);
    result = Id3v2BodyReader::read_E(body4, 4, false, "f");
    QCOMPARE(result.frames.size(), 1);
    flags = result.frames[0].flags;
    QVERIFY(flags.tagAlterPreservation && flags.fileAlterPreservation && flags.readOnly);
    QVERIFY(flags.grouping && flags.dataLengthIndicator && !flags.unsynchronisation);
    QCOMPARE(flags.groupId, 0x44);
    QCOMPARE(flags.dataLength, 2);
    QCOMPARE(result.frames[0].data, QByteArray("\0y", 2));
}

// A frame that cannot be decoded is not thrown away: its state says why, and its data stays as
// stored, so that it is not mistaken for text.
void TestId3v2Structure::encryptedAndCompressedFrames()
{
    BufferedLogger logger;
    // 2.3 zlib-compressed frame: 4-byte decompressed size, then the zlib stream.
    const QByteArray text = QByteArray("\0", 1) + QByteArray(300, 'a');
    // qCompress puts its own 4-byte length before the zlib stream; mid(4) removes it, as the frame
    // states the length in its own way.
    const QByteArray zlib = qCompress(text).mid(4);
    auto result = Id3v2BodyReader::read_E(id3Frame(3, "TIT2", bigEndianBytes(text.size(), 4) + zlib, 0, 0x80), 3, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].state, Id3v2Frame::State::Decoded);
    QCOMPARE(result.frames[0].data, text);
    // 2.3 has no data length flag, but the size before a compressed frame plays the same part, so
    // the reader sets both fields.
    QVERIFY(result.frames[0].flags.compression && result.frames[0].flags.dataLengthIndicator);
    QCOMPARE(result.frames[0].flags.dataLength, text.size());

    // 2.4 compressed with data length indicator.
    result = Id3v2BodyReader::read_E(id3Frame(4, "TIT2", syncSafeBytes(text.size()) + zlib, 0, 0x09), 4, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].data, text);
    QVERIFY(!logger.containsId(0x3b0b82c9_msg));

    // 2.4 compressed without it: kept compressed under the identifier as read, with a warning.
    result = Id3v2BodyReader::read_E(id3Frame(4, "TIT2", zlib, 0, 0x08), 4, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].state, Id3v2Frame::State::Compressed);
    QCOMPARE(result.frames[0].identifier, QString("TIT2"));
    QCOMPARE(result.frames[0].data, zlib);
    QVERIFY(result.frames[0].flags.compression);
    QVERIFY(logger.containsId(0x3b0b82c9_msg));

    // A corrupt zlib stream likewise.
    logger.reset();
    result = Id3v2BodyReader::read_E(id3Frame(3, "TT2 ", bigEndianBytes(10, 4) + "notzlib", 0, 0x80), 3, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].state, Id3v2Frame::State::Compressed);
    QVERIFY(logger.containsId(0x3b0b82c9_msg));

    // Encrypted: never decrypted, kept with its method byte under the identifier as read.
    result = Id3v2BodyReader::read_E(id3Frame(3, "TT2 ", QByteArray(1, char(0x81)) + "secret", 0, 0x40), 3, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].state, Id3v2Frame::State::Encrypted);
    // The trailing blank proves that the identifier was not converted; a lookup for 2.3 would trim
    // "TT2 " and give TIT2.
    QCOMPARE(result.frames[0].identifier, QString("TT2 "));
    QCOMPARE(result.frames[0].data, QByteArray("secret"));
    QVERIFY(result.frames[0].flags.encryption);
    QCOMPARE(result.frames[0].flags.encryptionMethod, 0x81);

    // Encrypted with empty data: dropped.
    result = Id3v2BodyReader::read_E(id3Frame(3, "TIT2", QByteArray(1, char(0x81)), 0, 0x40), 3, false, "f");
    QCOMPARE(result.frames.size(), 0);

    // 2.4 encryption with data length: either order, told apart by bit 7 of the method byte.
    result = Id3v2BodyReader::read_E(id3Frame(4, "PRIV", QByteArray(1, char(0x90)) + syncSafeBytes(5) + "12345", 0, 0x05)
                                         + id3Frame(4, "PRIV", syncSafeBytes(5) + QByteArray(1, char(0x91)) + "abcde", 0, 0x05),
                                     4, false, "f");
    QCOMPARE(result.frames.size(), 2);
    QCOMPARE(result.frames[0].flags.encryptionMethod, 0x90);
    QCOMPARE(result.frames[0].flags.dataLength, 5);
    QCOMPARE(result.frames[0].data, QByteArray("12345"));
    QCOMPARE(result.frames[1].flags.encryptionMethod, 0x91);
    QCOMPARE(result.frames[1].flags.dataLength, 5);
    QCOMPARE(result.frames[1].data, QByteArray("abcde"));
}

void TestId3v2Structure::decompressionIsBounded()
{
    // A zlib stream of a few kilobytes that inflates to 64 MiB, stating a size of 100 bytes.
    const QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, '\0'), 9).mid(4);
    // Makes sure that the ratio case below applies: 64 * 200000 is 12.8 million, far less than the
    // 64 MiB the stream holds.
    QVERIFY(bomb.size() < 200000);
    // The stated size is the ceiling for the output. A stream that holds more yields nothing, not
    // its first 100 bytes.
    QVERIFY(Id3v2TagIo::uncompress(bomb, 100).isEmpty());
    QVERIFY(Id3v2TagIo::uncompress(bomb, 0).isEmpty());
    // The stated size itself is capped: no sync-safe size can state more.
    QVERIFY(Id3v2TagIo::uncompress(bomb, 0x10000000).isEmpty());
    // Nor is a true size far beyond what such few bytes plausibly hold: more than 64-fold and over
    // 1 MiB, the frame stays compressed. Up to 1 MiB any ratio inflates.
    QVERIFY(Id3v2TagIo::uncompress(bomb, 64 * 1024 * 1024).isEmpty());
    const QByteArray megabyte(1024 * 1024, '\0');
    // The ratio here is far above 64 as well, but the size is exactly at the 1 MiB limit, which is
    // still allowed.
    QCOMPARE(Id3v2TagIo::uncompress(qCompress(megabyte, 9).mid(4), megabyte.size()), megabyte);
    // A truthful small stream inflates; a stream that ends early does not.
    const QByteArray small = qCompress(QByteArray("hello")).mid(4);
    QCOMPARE(Id3v2TagIo::uncompress(small, 5), QByteArray("hello"));
    // The stated size is an upper bound, not a promise: 5 bytes come back although 1000 were
    // stated.
    QCOMPARE(Id3v2TagIo::uncompress(small, 1000), QByteArray("hello"));
    // A zlib stream ends with a 4-byte checksum, so this cut damages only the checksum. The text
    // could be inflated in full, yet it is refused because the stream does not finish.
    QVERIFY(Id3v2TagIo::uncompress(small.left(small.size() - 3), 5).isEmpty());

    BufferedLogger logger;
    // The same refusal seen through the reader: an empty result from the inflating step leaves the
    // frame compressed and logs the warning.
    const auto result =
        Id3v2BodyReader::read_E(id3Frame(3, "PRIV", bigEndianBytes(100, 4) + bomb, 0, 0x80), 3, false, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].state, Id3v2Frame::State::Compressed);
    QVERIFY(logger.containsId(0x3b0b82c9_msg));
}

void TestId3v2Structure::extendedHeaders()
{
    // 2.3: the size does not count its own 4 bytes.
    const QByteArray ext3 = bigEndianBytes(6, 4) + QByteArray(6, '\x01');
    auto result = Id3v2BodyReader::read_E(ext3 + id3Frame(3, "TIT2", "x"), 3, true, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].identifier, QString("TIT2"));
    // 2.4: the sync-safe size counts itself.
    const QByteArray ext4 = syncSafeBytes(6) + hexBytes("0100");
    result = Id3v2BodyReader::read_E(ext4 + id3Frame(4, "TIT2", "x"), 4, true, "f");
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].identifier, QString("TIT2"));
    // 2.2 has none: the flag is not acted on.
    result = Id3v2BodyReader::read_E(id3Frame(2, "TT2", "x"), 2, true, "f");
    QCOMPARE(result.frames.size(), 1);

    BufferedLogger logger;
    // A size that counts its own 4 bytes cannot be 3. This is an error that ends the reading,
    // unlike a size that is too large, which is taken as no extended header.
    QUAVERO_COMPARE_THROWN(Id3v2BodyReader::read_E(syncSafeBytes(3) + id3Frame(4, "TIT2", "x"), 4, true, "f"), 0x5f1c3982_msg);
    // A flag that promises an extended header larger than the body promises none: the frames start
    // at once.
    result = Id3v2BodyReader::read_E(id3Frame(3, "TIT2", "x"), 3, true, "f");
    QCOMPARE(result.frames.size(), 1);
    // 2.4 flags byte 0xFF before "TIT2", taken as a sync-safe size, claimed 177 MB.
    result = Id3v2BodyReader::read_E(id3Frame(4, "TIT2", "x") + id3Frame(4, "TPE1", "y"), 4, true, "f");
    QCOMPARE(result.frames.size(), 2);
}

// Each body begins with a good TIT2 frame, which shows that what was read before the damage is
// kept.
void TestId3v2Structure::malformedFramesStopTheWalk_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("body");
    QByteArray negative = id3Frame(3, "TALB", "y");
    // Bytes 4 to 7 of a 2.3 frame header hold the size; with the top bit set it is negative as a
    // signed 32-bit number.
    negative.replace(4, 4, hexBytes("80000001"));
    QTest::newRow("negative size") << 3 << id3Frame(3, "TIT2", "x") + negative + QByteArray(10, 'z');
    // The flag calls for a 4-byte size, but the frame holds only 2 bytes.
    QTest::newRow("compressed frame without its size") << 3 << id3Frame(3, "TIT2", "x") + id3Frame(3, "TALB", "ab", 0, 0x80);
    // The frame is empty while "TPE1" follows it, so a byte is there to be read, but it lies
    // outside the frame and must not be taken as the group byte.
    QTest::newRow("grouped frame without its byte") << 4 << id3Frame(4, "TIT2", "x") + id3Frame(4, "TALB", "", 0, 0x40) + "TPE1";
    QTest::newRow("data length without its bytes") << 4 << id3Frame(4, "TIT2", "x") + id3Frame(4, "TALB", "abc", 0, 0x01);
}

// Damage inside the body is reported by stoppedEarly and a logged message, not by an exception, so
// a caller has to look at the flag to know that frames may be absent.
void TestId3v2Structure::malformedFramesStopTheWalk()
{
    QFETCH(int, version);
    QFETCH(QByteArray, body);
    BufferedLogger logger;
    const auto result = Id3v2BodyReader::read_E(body, version, false, "f");
    QVERIFY(result.stoppedEarly);
    QCOMPARE(result.frames.size(), 1);
    QCOMPARE(result.frames[0].identifier, QString("TIT2"));
    QVERIFY(logger.containsId(0x5987215e_msg));
}

// 2.4 asks for sync-safe frame sizes, but plain ones occur too, and the reader has to find out
// which it has. Sizes below 128 look the same in both codings, so for those rows only what follows
// the frames decides the answer.
void TestId3v2Structure::frameSizeCoding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("syncSafe");
    QTest::addColumn<QList<int>>("sizes");
    // Where the padding of the whole tag begins, as a save finds it.
    QTest::addColumn<int>("padding");
    // 200 bytes as a plain size: 00 00 00 C8, a byte with bit 7 set.
    QTest::newRow("plain sizes") << id3Frame(4, "PRIV", QByteArray(200, 'a'), 0, 0, true) << false << QList<int>{200} << 220;
    QTest::newRow("sync-safe to the end") << id3Frame(4, "PRIV", QByteArray(200, 'a')) << true << QList<int>{200} << 220;
    QTest::newRow("sync-safe into padding") << id3Frame(4, "PRIV", QByteArray(200, 'a')) + QByteArray(30, '\0') << true << QList<int>{200} << 220;
    // 0x100 plain, read sync-safe as 0x80, lands inside the frame: the sizes are plain.
    const QByteArray two = id3Frame(4, "PRIV", QByteArray(256, 'a'), 0, 0, true) + id3Frame(4, "TIT2", bytesOf("\0x"), 0, 0, true);
    // The second frame ends at 10 + 266 + 12 = 288.
    QTest::newRow("plain sizes found by the walk") << two << false << QList<int>{256, 2} << 288;
    // Sync-safe is accepted only if the walk ends at the end of the body or in zeros. Garbage
    // fails that, so the answer is plain, though the size 20 reads the same.
    QTest::newRow("garbage after the frames") << id3Frame(4, "PRIV", QByteArray(20, 'a')) + "garbage!!!!" << false << QList<int>{20} << 40;
    // Padding counts only when every byte of it is zero, the first, the last, and in a tail
    // shorter than a frame header.
    const QByteArray small = id3Frame(4, "PRIV", QByteArray(20, 'a'));
    QTest::newRow("zeros after the frames") << small + QByteArray(30, '\0') << true << QList<int>{20} << 40;
    QTest::newRow("a stray first byte of padding") << small + '\x01' + QByteArray(29, '\0') << false << QList<int>{20} << 40;
    QTest::newRow("padding of another byte") << small + QByteArray(30, '\x01') << false << QList<int>{20} << 40;
    QTest::newRow("a stray last byte of padding") << small + QByteArray(29, '\0') + '\x01' << false << QList<int>{20} << 40;
    // 9 zeros cannot hold a frame header of 10 bytes, but they still count as padding.
    QTest::newRow("a short tail of zeros") << small + QByteArray(9, '\0') << true << QList<int>{20} << 40;
    // A size of 200 sync-safe (00 00 01 48) is 328 plain, past the end: with a stray byte in the
    // padding the sizes are plain, the frame is cut, and no frame lies whole in the body.
    QTest::newRow("a stray byte behind a large frame")
        << id3Frame(4, "PRIV", QByteArray(200, 'a')) + QByteArray(29, '\0') + '\x01' << false << QList<int>{230} << 10;
    QTest::newRow("a stray byte in a short tail") << small + QByteArray(8, '\0') + 'x' << false << QList<int>{20} << 40;
}

// Checks the same bytes in three ways: the decision itself, the sizes of the frames read, and the
// padding offset of a complete tag.
void TestId3v2Structure::frameSizeCoding()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, syncSafe);
    QFETCH(QList<int>, sizes);
    MemoryStream stream(body, QIODevice::ReadOnly);
    QCOMPARE(Id3v2BodyReader::usesSyncSafeFrameSizes_E(&stream, 0), syncSafe);
    const auto result = Id3v2BodyReader::read_E(body, 4, false, "f");
    QList<int> read;
    for (const Id3v2Frame &f : result.frames)
        read << f.data.size();
    QCOMPARE(read, sizes);
    // The walk of a save to the padding decides the size coding as the reader does.
    QFETCH(int, padding);
    // Wraps the body in a 2.4 header with a sync-safe size, because paddingOffset works on a
    // located tag and not on a bare body.
    MemoryStream tag(QByteArray("ID3\x04\0\0", 6) + syncSafeBytes(body.size()) + body, QIODevice::ReadOnly);
    const std::unique_ptr<TagInfo> info(Id3v2TagIo::instance()->locateTag_E(&tag, true, nullptr));
    QVERIFY(info);
    // If the two walks disagreed about the coding, a save could take frame data for padding, or
    // padding for frames.
    QCOMPARE(Id3v2TagIo::paddingOffset(*info), qint64(padding));
}

} // namespace Id3v2StructureTests

QUAVERO_TEST_GUILESS_MAIN(Id3v2StructureTests::TestId3v2Structure)
#include "tst_id3v2structure.moc"
