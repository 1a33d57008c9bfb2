// The text codecs: byte budgets, byte order marks, terminators and error handling of encoding and
// decoding, the leniencies towards broken tag data, and every code point and every byte checked
// against Python's codecs.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodec.h"
#include "coreutil/TextCodecAdapter.h"
#include "support/ExternalTool.h"
#include "support/TestMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace TextCodecTests {

namespace {

// A surrogate handed in as a code point has to come out as that one unit, since the rows with
// unpaired surrogates build their texts this way. {0xD83D, 0xDE00} therefore gives the same two
// units as {0x1F600}, and the two notations can be mixed in the rows.
QString fromCodePoints(const QList<uint> &codePoints)
{
    QString text;
    for (uint codePoint : codePoints)
        UnicodeChar(codePoint).appendTo(text);
    return text;
}

// The code units of a text in hexadecimal, so that a failure shows what differs.
QString unitsHex(const QString &text)
{
    // Works on UTF-16 units, not on characters: U+1F600 shows as "d83d de00", and an unpaired
    // surrogate, a zero or a mark, which would be hard to tell in a printed string, shows as its
    // four digits.
    QStringList units;
    for (QChar unit : text)
        units.append(QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0')));
    return units.join(QLatin1Char(' '));
}

// QByteArray::fromHex skips whatever is not a hexadecimal digit, so the blanks in the rows only
// group the bytes: "6162 00" is the three bytes 61, 62 and 00. Digits have to come in pairs, as an
// odd count is not reported but shifts the pairing.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Every Unicode scalar value: all code points but the surrogates.
const QString &allScalarValues()
{
    // Built on the first call and kept, so that the rows of everyCodePoint share one text. The
    // reserve is an upper bound of two units for each code point, 2,228,224; the text really takes
    // 2,160,640, as the characters below U+10000 need only one.
    static const QString text = [] {
        QString all;
        all.reserve(0x110000 * 2);
        for (uint codePoint = 0; codePoint < 0x110000; ++codePoint) {
            // Left in, U+DBFF and U+DC00 would stand side by side and be read as one pair, and the
            // text would no longer match what the Python script builds, which skips the same
            // range.
            if (codePoint < 0xD800 || codePoint > 0xDFFF)
                UnicodeChar(codePoint).appendTo(all);
        }
        return all;
    }();
    return text;
}

} // namespace

// Each test with a _data slot runs once for every row of its table. The error handling travels
// through the tables as a plain int and is cast back to TextCodec::ErrorHandling in the test: 0
// drops what cannot be converted, 1 replaces it, 2 puts a zero in its place. In the decode rows 3
// stands only where all the bytes read are valid.
class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    // The last two columns belong together: byteOrder is 0 for big-endian and 1 for little-endian,
    // and it counts only where undetermined is false. In the rows with undetermined set to true
    // the 1 is a filler that is not compared.
    void sharedInstances_data()
    {
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<int>("unitSize");
        QTest::addColumn<bool>("undetermined");
        QTest::addColumn<int>("byteOrder");
        QTest::newRow("ascii") << TextCodec::ascii << "US-ASCII" << QByteArray() << 1 << true << 1;
        QTest::newRow("latin1") << TextCodec::latin1 << "ISO 8859-1" << QByteArray() << 1 << true << 1;
        QTest::newRow("cp1252") << TextCodec::cp1252 << "CP-1252" << QByteArray() << 1 << true << 1;
        QTest::newRow("utf8") << TextCodec::utf8 << "UTF-8" << hex("EFBBBF") << 1 << true << 1;
        // The only wide codec here without a fixed order. It still has a mark of its own, the
        // little-endian FF FE, because it writes little-endian; when it reads, the order comes
        // from the data.
        QTest::newRow("utf16") << TextCodec::utf16 << "UTF-16" << hex("FFFE") << 2 << true << 1;
        QTest::newRow("utf16Be") << TextCodec::utf16Be << "UTF-16BE" << hex("FEFF") << 2 << false << 0;
        QTest::newRow("utf16Le") << TextCodec::utf16Le << "UTF-16LE" << hex("FFFE") << 2 << false << 1;
        QTest::newRow("utf32Be") << TextCodec::utf32Be << "UTF-32BE" << hex("0000FEFF") << 4 << false << 0;
        QTest::newRow("utf32Le") << TextCodec::utf32Le << "UTF-32LE" << hex("FFFE0000") << 4 << false << 1;
    }

    void sharedInstances()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, name);
        QFETCH(QByteArray, bom);
        QFETCH(int, unitSize);
        QFETCH(bool, undetermined);
        QFETCH(int, byteOrder);
        QCOMPARE(codec->name(), name);
        QCOMPARE(codec->bom(), bom);
        QCOMPARE(codec->codeUnitSize(), unitSize);
        // Asked about bytes without a mark and without statistics to go on.
        const TextCodec::ByteOrder order = codec->byteOrder(QByteArray());
        // The first member of the pair tells that the order could not be determined, so true means
        // there is no answer and the second member must not be relied on.
        QCOMPARE(order.first, undetermined);
        if (!undetermined)
            QCOMPARE(int(order.second), byteOrder);
    }

    // A minBytes or maxBytes of -1 means no limit, while 0 is a real limit. Mark and terminator
    // are reserved from the maximum before any text is placed, and the minimum is filled up with
    // zero bytes but never beyond the maximum.
    void encode_data()
    {
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minBytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<int>("handling");
        QTest::addColumn<QByteArray>("expected");

        const TextCodec *le = TextCodec::utf16Le;
        // Two bytes of mark, three units of two bytes and a terminator as wide as one unit make
        // ten bytes.
        QTest::newRow("mark, text, terminator") << le << "abc" << -1 << -1 << true << true << 0
                                                << hex("FFFE 6100 6200 6300 0000");
        // Of the 5 bytes the mark and the terminator reserve 4. The one that remains cannot hold
        // the two bytes of "a", so the text is left out and the result stays at 4 bytes; without a
        // minimum the spare byte is not filled.
        QTest::newRow("budget too small for a character") << le << "abc" << -1 << 5 << true << true << 0
                                                           << hex("FFFE 0000");
        // The mark needs 2 bytes and only 1 is allowed. Half a mark is never written: the result
        // is a zero byte filling the maximum, with neither mark nor text.
        QTest::newRow("reserved bytes above the maximum")
            << TextCodec::utf16 << "abc" << -1 << 1 << true << false << 0 << hex("00");
        // The border case of the row before: 2 bytes of mark and 2 of terminator use up the 4
        // exactly, so both are written whole and no text fits between them.
        QTest::newRow("reserved bytes equal the maximum") << le << "abc" << -1 << 4 << true << true << 0
                                                          << hex("FFFE 0000");
        QTest::newRow("padded to the minimum") << TextCodec::latin1 << "ab" << 8 << -1 << false << false << 0
                                               << hex("6162 0000 0000 0000");
        // The minimum of 8 gives way to the maximum of 4: two bytes of text and two zeros, not
        // six.
        QTest::newRow("minimum above the maximum pads to the maximum")
            << TextCodec::latin1 << "ab" << 8 << 4 << false << false << 0 << hex("6162 0000");
        QTest::newRow("maximum cuts, minimum pads") << TextCodec::latin1 << "abcdef" << 3 << 3 << false
                                                    << false << 0 << hex("616263");
        // Tells 0 apart from -1: no byte at all may be written, whereas -1 would let the whole
        // text through.
        QTest::newRow("maximum 0") << TextCodec::utf8 << "abc" << -1 << 0 << false << false << 0 << QByteArray();
        // The terminator is one code unit wide, so UTF-32 ends with four zero bytes even where
        // there is no text before it.
        QTest::newRow("empty text, terminator") << TextCodec::utf32Be << "" << -1 << -1 << false << true << 0
                                                << hex("00000000");
        QTest::newRow("empty text, mark") << TextCodec::utf8 << "" << -1 << -1 << true << false << 0
                                          << hex("EFBBBF");

        // Never a character in part: a multi-byte character that does not fit ends the text.
        QTest::newRow("utf8 cut before a two-byte character")
            << TextCodec::utf8 << QString::fromUtf8("a\xC3\xA9z") << -1 << 3 << false << true << 0 << hex("6100");
        // U+1F600 takes four bytes in UTF-8. After "a" only 3 of the 4 bytes are left, so the
        // character is dropped whole and the result is shorter than the maximum.
        QTest::newRow("utf8 cut before a four-byte character")
            << TextCodec::utf8 << fromCodePoints({0x61, 0x1F600}) << -1 << 4 << false << false << 0 << hex("61");
        QTest::newRow("utf8 four-byte character that fits")
            << TextCodec::utf8 << fromCodePoints({0x61, 0x1F600}) << -1 << 5 << false << false << 0
            << hex("61 F09F9880");
        // A pair counts as one character of 4 bytes. With 3 allowed, not even its first half may
        // be written, as that would leave an unpaired surrogate in the output.
        QTest::newRow("utf16 pair that does not fit")
            << le << fromCodePoints({0x1F600}) << -1 << 3 << false << false << 0 << QByteArray();
        // The pair takes 4 of the 5 bytes and the "A" no longer fits. The minimum of 10 is lowered
        // to 5 and one zero byte fills the gap, so the output may end in half a code unit.
        QTest::newRow("utf16 pair, padded") << TextCodec::utf16Be << fromCodePoints({0x1F600, 0x41}) << 10 << 5
                                            << false << false << 0 << hex("D83D DE00 00");

        // Runs of ASCII are taken whole: the budget still cuts them character by character, and a
        // zero or a character outside ASCII ends a run.
        QTest::newRow("utf8 run cut by the budget, terminator")
            << TextCodec::utf8 << "abcdef" << -1 << 4 << false << true << 0 << hex("616263 00");
        // The length 4 is given because the zero inside the literal would otherwise end the string
        // after "ab".
        QTest::newRow("utf8 runs around a zero")
            << TextCodec::utf8 << QString::fromLatin1("ab\0c", 4) << -1 << -1 << false << false << 0
            << hex("6162 00 63");
        // The run of three letters leaves 1 byte of the 4, and é needs two. The check after a run
        // has to count the bytes the run has already used.
        QTest::newRow("utf8 run, then a character that does not fit")
            << TextCodec::utf8 << QString::fromUtf8("abc\xC3\xA9") << -1 << 4 << false << false << 0
            << hex("616263");
        QTest::newRow("cp1252 run of control characters and delete")
            << TextCodec::cp1252 << QString::fromLatin1("\x01\x1f\x7f") << -1 << -1 << false << false << 0
            << hex("011F7F");
        // The literal is split before "cd" because c and d are hexadecimal digits and would be
        // taken as part of the \xA9 escape.
        QTest::newRow("ascii runs around a replaced character")
            << TextCodec::ascii << QString::fromUtf8("ab\xC3\xA9" "cd") << -1 << -1 << false << false << 1
            << hex("6162 3F 6364");
        QTest::newRow("utf16 encodes little-endian")
            << TextCodec::utf16 << "A" << -1 << -1 << true << false << 0 << hex("FFFE 4100");
        QTest::newRow("utf16be with mark") << TextCodec::utf16Be << "A" << -1 << -1 << true << false << 0
                                           << hex("FEFF 0041");
        QTest::newRow("utf32be with mark") << TextCodec::utf32Be << "A" << -1 << -1 << true << false << 0
                                           << hex("0000FEFF 00000041");
        // The highest code point, 0x0010FFFF, written with the lowest byte first: FF FF 10 00.
        QTest::newRow("utf32le with mark") << TextCodec::utf32Le << fromCodePoints({0x10FFFF}) << -1 << -1
                                           << true << false << 0 << hex("FFFE0000 FFFF1000");

        const QString eAcute = QString(QChar(0xE9));
        QTest::newRow("ascii unencodable, drop") << TextCodec::ascii << eAcute << -1 << -1 << false << false << 0
                                                 << QByteArray();
        QTest::newRow("ascii unencodable, replace") << TextCodec::ascii << eAcute << -1 << -1 << false << false
                                                    << 1 << hex("3F");
        QTest::newRow("ascii unencodable, zero") << TextCodec::ascii << eAcute << -1 << -1 << false << false << 2
                                                 << hex("00");
        QTest::newRow("replacement inside the text")
            << TextCodec::ascii << QString::fromUtf8("a\xC3\xA9 b") << -1 << -1 << false << false << 1
            << hex("613F2062");
        // Each é turns into one "?", so two of the 3 bytes are used up by replacements, "a" takes
        // the third and "b" is cut.
        QTest::newRow("replacement counts against the budget")
            << TextCodec::ascii << QString::fromUtf8("\xC3\xA9\xC3\xA9" "ab") << -1 << 3 << false << false << 1
            << hex("3F3F61");
        QTest::newRow("cp1252 euro sign") << TextCodec::cp1252 << QString(QChar(0x20AC)) << -1 << -1 << false
                                          << false << 0 << hex("80");
        // The byte 80 means the euro sign in CP-1252, so U+0080 has no byte there. Passing the
        // code point through as its own byte, which is right for Latin-1, would turn it into
        // another character.
        QTest::newRow("cp1252 U+0080 unencodable") << TextCodec::cp1252 << QString(QChar(0x80)) << -1 << -1
                                                   << false << false << 1 << hex("3F");
        // Latin-1 ends at U+00FF; U+0100 is the first code point outside it. Cut down to its low
        // byte it would wrongly become a zero, hence the empty result.
        QTest::newRow("latin1 U+0100 unencodable") << TextCodec::latin1 << QString(QChar(0x100)) << -1 << -1
                                                   << false << false << 0 << QByteArray();

        // A high surrogate joins only a low surrogate that follows it; an unpaired one becomes
        // U+FFFD and the character after it is kept.
        QTest::newRow("utf8 high surrogate before a letter")
            << TextCodec::utf8 << fromCodePoints({0xD800, 0x41}) << -1 << -1 << false << false << 0
            << hex("EFBFBD 41");
        QTest::newRow("utf8 high surrogate at the end")
            << TextCodec::utf8 << fromCodePoints({0x41, 0xD800}) << -1 << -1 << false << false << 0
            << hex("41 EFBFBD");
        // The first high surrogate is followed by another high one and becomes U+FFFD alone. The
        // second must still be free to join the low surrogate after it, which gives U+1F600.
        QTest::newRow("utf8 two high surrogates, then a low one")
            << TextCodec::utf8 << fromCodePoints({0xD800, 0xD83D, 0xDE00}) << -1 << -1 << false << false << 0
            << hex("EFBFBD F09F9880");
        // A low surrogate without a high one before it is not replaced as an unpaired high one is,
        // but written as the three bytes of its own value: 0xDC00 gives ED B0 80. The decode row
        // "utf8 encoded surrogate" reads the same bytes back.
        QTest::newRow("utf8 lone low surrogate") << TextCodec::utf8 << fromCodePoints({0xDC00, 0x41}) << -1 << -1
                                                 << false << false << 0 << hex("EDB080 41");
        // U+FFFD in little-endian order is FD FF, which is easily mistaken for the mark FF FE. The
        // "A" after it has to survive.
        QTest::newRow("utf16le high surrogate before a letter")
            << le << fromCodePoints({0xDBFF, 0x41}) << -1 << -1 << false << false << 0 << hex("FDFF 4100");
        QTest::newRow("utf32be high surrogate before a high surrogate at the end")
            << TextCodec::utf32Be << fromCodePoints({0xDBFF, 0xDBFF}) << -1 << -1 << false << false << 0
            << hex("0000FFFD 0000FFFD");
        // The unpaired surrogate stands for U+FFFD, which Latin-1 cannot hold, so the error
        // handling applies to it as to any other character and gives one "?".
        QTest::newRow("latin1 high surrogate before a letter")
            << TextCodec::latin1 << fromCodePoints({0xD800, 0x41}) << -1 << -1 << false << false << 1
            << hex("3F41");
    }

    void encode()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, text);
        QFETCH(int, minBytes);
        QFETCH(int, maxBytes);
        QFETCH(bool, byteOrderMark);
        QFETCH(bool, terminated);
        QFETCH(int, handling);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = codec->encode_E(text, minBytes, maxBytes, byteOrderMark, terminated,
                                                 TextCodec::ErrorHandling(handling));
        // Compared as hexadecimal text, since a failure then prints readable bytes where raw ones
        // would hold zeros and unprintable values.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    // Encoding in place gives what encode_E gives without limits, after what the array held, and
    // tells whether the codec could hold every character.
    void appendEncoded_data()
    {
        // There is no column for the expected bytes: the test takes them from encode_E, which the
        // rows of encode_data pin down, so a new row needs only a codec and a text.
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin-1 ASCII") << TextCodec::latin1 << "Title";
        QTest::newRow("Latin-1 accents inside") << TextCodec::latin1 << QStringLiteral("Caf\u00e9 na\u00efve");
        QTest::newRow("Latin-1 CJK dropped") << TextCodec::latin1 << QStringLiteral("a\u4e2db");
        QTest::newRow("Latin-1 accent after CJK") << TextCodec::latin1 << QStringLiteral("\u00e9\u4e2d\u00e9a");
        QTest::newRow("Latin-1 lone high surrogate") << TextCodec::latin1 << fromCodePoints({0x41, 0xD800});
        QTest::newRow("ASCII accent dropped") << TextCodec::ascii << QStringLiteral("\u00e9t\u00e9");
        QTest::newRow("UTF-8 empty") << TextCodec::utf8 << "";
        QTest::newRow("UTF-8 zero and emoji") << TextCodec::utf8 << fromCodePoints({0x61, 0x0, 0x1F600, 0x62});
        QTest::newRow("UTF-16BE emoji") << TextCodec::utf16Be << fromCodePoints({0x61, 0x1F600, 0x62});
        QTest::newRow("UTF-16LE CJK, zero, U+FFFF")
            << TextCodec::utf16Le << fromCodePoints({0x4E2D, 0x0, 0x41, 0xFFFF});
        QTest::newRow("UTF-16BE lone low surrogate") << TextCodec::utf16Be << fromCodePoints({0x41, 0xDC00, 0x42});
        QTest::newRow("UTF-16LE lone high surrogate") << TextCodec::utf16Le << fromCodePoints({0xDBFF, 0x41});
        QTest::newRow("UTF-16 CJK") << TextCodec::utf16 << QStringLiteral("\u4e2d\u6587");
        QTest::newRow("CP-1252 euro, Latin-1 sign") << TextCodec::cp1252 << QStringLiteral("5\u20ac \u00a9");
    }

    void appendEncoded()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, text);
        // Mark and terminator are tried in all four combinations on every text, as both are
        // written around the same encoding loop's result and must not disturb what the array held
        // before.
        for (const bool byteOrderMark : {false, true}) {
            for (const bool terminated : {false, true}) {
                QByteArray bytes("held");
                const bool complete = codec->appendEncoded(bytes, text, byteOrderMark, terminated);
                // Drop is the handling that matches: appendEncoded leaves out what the codec
                // cannot hold and tells so in its result instead of throwing or replacing.
                const QByteArray expected = codec->encode_E(text, -1, -1, byteOrderMark, terminated, TextCodec::Drop);
                QCOMPARE(bytes.toHex(' '), ("held" + expected).toHex(' '));
                // The flag has to agree with canEncodeString, so a caller can learn from one pass
                // whether something was lost: true for "Title" in Latin-1, false once a CJK
                // character was dropped.
                QCOMPARE(complete, codec->canEncodeString(text));
            }
        }
    }

    // maxBytes counts bytes, not characters, with -1 for no limit. stopAtZero ends the text before
    // the first zero that was really in the data.
    void decode_data()
    {
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<bool>("stopAtZero");
        QTest::addColumn<int>("handling");
        QTest::addColumn<QString>("expected");

        QTest::newRow("latin1 every byte, zeros kept") << TextCodec::latin1 << hex("41 00 E9 FF 80 00") << -1 << false << 3
                                                       << fromCodePoints({0x41, 0, 0xE9, 0xFF, 0x80, 0});
        const TextCodec *utf8 = TextCodec::utf8;
        QTest::newRow("utf8 two bytes") << utf8 << hex("C3A9") << -1 << false << 1 << fromCodePoints({0xE9});
        // C3 announces a second byte, but 41 is not a continuation. Only the lead is replaced and
        // reading goes on at 41; skipping both bytes would swallow the letter.
        QTest::newRow("utf8 lead before a letter") << utf8 << hex("C341") << -1 << false << 1
                                                   << fromCodePoints({0xFFFD, 0x41});
        // C0 80 is a two-byte spelling of U+0000 that strict UTF-8 forbids. It is read as a zero
        // here, and the next row shows that it ends the text like a plain zero byte when
        // stopAtZero is set.
        QTest::newRow("utf8 overlong zero") << utf8 << hex("C080 41") << -1 << false << 1
                                            << fromCodePoints({0, 0x41});
        QTest::newRow("utf8 overlong zero stops") << utf8 << hex("C080 41") << -1 << true << 1 << QString();
        QTest::newRow("utf8 leading mark dropped") << utf8 << hex("EFBBBF 61") << -1 << false << 1 << "a";
        QTest::newRow("utf8 later mark kept") << utf8 << hex("61 EFBBBF") << -1 << false << 1
                                              << fromCodePoints({0x61, 0xFEFF});
        // The FF is dropped, so nothing has been decoded when the mark comes and it still counts
        // as leading. In the next row the FF leaves a U+FFFD in the text, and the same mark is
        // kept as U+FEFF.
        QTest::newRow("utf8 mark after dropped data") << utf8 << hex("FF EFBBBF 61") << -1 << false << 0 << "a";
        QTest::newRow("utf8 mark after replaced data") << utf8 << hex("FF EFBBBF 61") << -1 << false << 1
                                                       << fromCodePoints({0xFFFD, 0xFEFF, 0x61});
        QTest::newRow("utf8 stray continuation") << utf8 << hex("80 41") << -1 << false << 1
                                                 << fromCodePoints({0xFFFD, 0x41});
        QTest::newRow("utf8 F8 lead") << utf8 << hex("F8 41") << -1 << false << 1 << fromCodePoints({0xFFFD, 0x41});
        // The two bytes of the unfinished character give one U+FFFD together, not one each.
        QTest::newRow("utf8 cut by the end") << utf8 << hex("41 E282") << -1 << false << 1
                                             << fromCodePoints({0x41, 0xFFFD});
        // The third byte is there but lies beyond the limit, so the character counts as cut, just
        // as at the end of the data.
        QTest::newRow("utf8 cut by maxBytes") << utf8 << hex("E282AC") << 2 << false << 1
                                              << fromCodePoints({0xFFFD});
        // F4 90 80 80 is well formed but works out to 0x110000, one past the last code point. All
        // four bytes are consumed as one error, which leaves a single U+FFFD before the "A".
        QTest::newRow("utf8 above U+10FFFF") << utf8 << hex("F4908080 41") << -1 << false << 1
                                             << fromCodePoints({0xFFFD, 0x41});
        QTest::newRow("utf8 four bytes") << utf8 << hex("F09F9880") << -1 << false << 3
                                         << fromCodePoints({0x1F600});
        QTest::newRow("utf8 encoded surrogate") << utf8 << hex("EDB080") << -1 << false << 3
                                                << fromCodePoints({0xDC00});
        QTest::newRow("utf8 invalid dropped") << utf8 << hex("61 FF 62") << -1 << false << 0 << "ab";
        // Runs of plain ASCII are taken whole; zero bytes, limits and other bytes still end them.
        QTest::newRow("utf8 run stops at zero") << utf8 << hex("61 62 00 63") << -1 << true << 1 << "ab";
        QTest::newRow("utf8 run keeps zero") << utf8 << hex("61 62 00 63") << -1 << false << 1
                                             << fromCodePoints({0x61, 0x62, 0, 0x63});
        QTest::newRow("utf8 run cut by maxBytes") << utf8 << hex("61 62 63") << 2 << false << 1 << "ab";
        QTest::newRow("utf8 runs around a character") << utf8 << hex("61 C3A9 62 7F") << -1 << false << 1
                                                      << fromCodePoints({0x61, 0xE9, 0x62, 0x7F});
        QTest::newRow("cp1252 runs around the euro") << TextCodec::cp1252 << hex("41 80 42") << -1 << false << 1
                                                     << fromCodePoints({0x41, 0x20AC, 0x42});
        // The zero in the result replaces the FF and was not in the data, so it does not end the
        // text although stopAtZero is set: "b" is still read.
        QTest::newRow("utf8 invalid as zero") << utf8 << hex("61 FF 62") << -1 << true << 2
                                              << fromCodePoints({0x61, 0, 0x62});

        const TextCodec *be = TextCodec::utf16Be;
        QTest::newRow("utf16be pair") << be << hex("D83D DE00") << -1 << false << 3 << fromCodePoints({0x1F600});
        QTest::newRow("utf16be high before a letter") << be << hex("D83D 0041") << -1 << false << 1
                                                      << fromCodePoints({0xFFFD, 0x41});
        // After the first D83D the decoder must not consume the second one as a failed partner. It
        // is looked at afresh and pairs with DE00.
        QTest::newRow("utf16be high before a high") << be << hex("D83D D83D DE00") << -1 << false << 1
                                                    << fromCodePoints({0xFFFD, 0x1F600});
        QTest::newRow("utf16be low first") << be << hex("DE00 0041") << -1 << false << 1
                                           << fromCodePoints({0xFFFD, 0x41});
        QTest::newRow("utf16be high at the end") << be << hex("0041 D83D") << -1 << false << 1
                                                 << fromCodePoints({0x41, 0xFFFD});
        // The byte left over is too short for a unit. It becomes one U+FFFD, although its value is
        // zero.
        QTest::newRow("utf16be odd byte at the end") << be << hex("0041 00") << -1 << false << 1
                                                     << fromCodePoints({0x41, 0xFFFD});
        // A zero is looked for by unit, not by byte: the 00 in 0041 does not stop the text, the
        // unit 0000 does.
        QTest::newRow("utf16be zero stops") << be << hex("0041 0000 0042") << -1 << true << 3 << "A";
        QTest::newRow("utf16le maxBytes") << TextCodec::utf16Le << hex("4100 4200 4300") << 4 << false << 3
                                          << "AB";
        QTest::newRow("utf16le maxBytes 0") << TextCodec::utf16Le << hex("4100") << 0 << false << 3 << QString();
        QTest::newRow("utf16le mark dropped") << TextCodec::utf16Le << hex("FFFE 4100") << -1 << false << 3 << "A";
        // A mark is dropped while nothing is decoded yet, also behind dropped invalid data.
        QTest::newRow("utf16be mark behind a dropped low") << be << hex("DC00 FEFF 0041") << -1 << false << 0 << "A";
        QTest::newRow("utf16be mark behind a replaced low") << be << hex("DC00 FEFF 0041") << -1 << false << 1
                                                            << fromCodePoints({0xFFFD, 0xFEFF, 0x41});
        // DC00 has no high surrogate before it and D800 nothing after it, so both become zeros.
        // Neither of them stops the text, as they were put in by the error handling.
        QTest::newRow("utf16le invalid as zero does not stop") << TextCodec::utf16Le << hex("00DC 4100 00D8") << -1
                                                               << true << 2 << fromCodePoints({0, 0x41, 0});

        QTest::newRow("utf32be above U+10FFFF") << TextCodec::utf32Be << hex("00110000 00000041") << -1 << false
                                                << 1 << fromCodePoints({0xFFFD, 0x41});
        // Two bytes are left where a unit needs four; together they make one error and one U+FFFD.
        QTest::newRow("utf32le short tail") << TextCodec::utf32Le << hex("41000000 4200") << -1 << false << 1
                                            << fromCodePoints({0x41, 0xFFFD});
        QTest::newRow("utf32le astral") << TextCodec::utf32Le << hex("00F60100") << -1 << false << 3
                                        << fromCodePoints({0x1F600});

        QTest::newRow("ascii high byte") << TextCodec::ascii << hex("41 80") << -1 << false << 1
                                         << fromCodePoints({0x41, 0xFFFD});
        QTest::newRow("replacement zero does not stop") << TextCodec::ascii << hex("80 41") << -1 << true << 2
                                                        << fromCodePoints({0, 0x41});
        QTest::newRow("latin1 every byte") << TextCodec::latin1 << hex("80 FF") << -1 << false << 3
                                           << fromCodePoints({0x80, 0xFF});
        // 81 is one of the bytes CP-1252 leaves undefined, while 80 and 9F on either side have
        // characters far outside Latin-1. The undefined byte is an error and not U+0081.
        QTest::newRow("cp1252 euro and undefined") << TextCodec::cp1252 << hex("80 81 9F") << -1 << false << 1
                                                   << fromCodePoints({0x20AC, 0xFFFD, 0x178});

        // The utf16 instance finds the byte order in the data.
        const TextCodec *utf16 = TextCodec::utf16;
        QTest::newRow("utf16 big-endian mark") << utf16 << hex("FEFF 0041") << -1 << false << 3 << "A";
        QTest::newRow("utf16 little-endian mark") << utf16 << hex("FFFE 4100") << -1 << false << 3 << "A";
        // Without a mark the order has to come from the bytes themselves: here the zeros stand
        // first in each unit, in the next row they stand second.
        QTest::newRow("utf16 big-endian by statistics") << utf16 << hex("0041 0042") << -1 << false << 3 << "AB";
        QTest::newRow("utf16 little-endian by statistics") << utf16 << hex("4100 4200 4300") << -1 << false << 3
                                                           << "ABC";
        // Three bytes cannot be whole UTF-16 units. The first two are read little-endian as "A"
        // and the last one is replaced.
        QTest::newRow("utf16 odd size reads little-endian") << utf16 << hex("4100 42") << -1 << false << 1
                                                            << fromCodePoints({0x41, 0xFFFD});
    }

    void decode()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxBytes);
        QFETCH(bool, stopAtZero);
        QFETCH(int, handling);
        QFETCH(QString, expected);
        const QString text = codec->decode_E(bytes, maxBytes, stopAtZero, TextCodec::ErrorHandling(handling));
        QCOMPARE(unitsHex(text), unitsHex(expected));
        // Bytes where they lie decode the same, however they are taken.
        if (maxBytes < 0 && !stopAtZero) {
            // This overload takes neither a limit nor stopAtZero, so it can be compared only in
            // rows that use none of the two.
            const QString inPlace = codec->decode_E(bytes.constData(), int(bytes.size()), TextCodec::ErrorHandling(handling));
            QCOMPARE(unitsHex(inPlace), unitsHex(expected));
        }
    }

    void errorHandlingThrows()
    {
        // Has to exist before the first codec call, since the messages of all three failures are
        // looked up in it at the end.
        BufferedLogger logger;
        try {
            // QFAIL after the call returns from the test and is reached only if nothing was
            // thrown. The exception carries the whole text and the codec's name, not just the é
            // that could not be encoded.
            TextCodec::ascii->encode_E(QString::fromUtf8("caf\xC3\xA9"), -1, -1, false, false, TextCodec::Throw);
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.id(), 0x647bc7b0_msg);
            QCOMPARE(e.arguments().value(0).toString(), QString::fromUtf8("caf\xC3\xA9"));
            QCOMPARE(e.arguments().value(1).toString(), QStringLiteral("US-ASCII"));
        }
        try {
            TextCodec::cp1252->decode_E(hex("61 81"), -1, false, TextCodec::Throw);
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.id(), 0x8b11183f_msg);
            QCOMPARE(e.arguments().value(0).toByteArray(), hex("61 81"));
            QCOMPARE(e.arguments().value(1).toString(), QStringLiteral("CP-1252"));
        }
        // The limit of 4 bytes ends right after the unpaired DC00, so the failure lies inside the
        // part that is read, while 0042 behind it is never decoded.
        try {
            // The message holds all the data, not only the part decoded.
            TextCodec::utf16Be->decode_E(hex("0041 DC00 0042"), 4, false, TextCodec::Throw);
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.id(), 0x8b11183f_msg);
            QCOMPARE(e.arguments().value(0).toByteArray(), hex("0041 DC00 0042"));
            QCOMPARE(e.arguments().value(1).toString(), QStringLiteral("UTF-16BE"));
        }
        QVERIFY(logger.containsId(0x647bc7b0_msg));
        QVERIFY(logger.containsId(0x8b11183f_msg));
        // Valid data never throws, whatever the handling.
        QCOMPARE(TextCodec::utf8->decode_E(hex("C3A9"), -1, false, TextCodec::Throw), QString(QChar(0xE9)));
    }

    // Each row asks two separate questions: text and encodable belong together, bytes and
    // decodable do too, but the bytes need not be the encoding of the text. "x" is merely a filler
    // where only the bytes matter.
    void canEncodeAndDecode_data()
    {
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encodable");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodable");
        QTest::newRow("empty") << TextCodec::ascii << "" << true << QByteArray() << true;
        QTest::newRow("ascii") << TextCodec::ascii << QString::fromUtf8("ab\xC3\xA9") << false << hex("61 80")
                               << false;
        QTest::newRow("cp1252") << TextCodec::cp1252 << QString(QChar(0x20AC)) << true << hex("61 9D") << false;
        QTest::newRow("utf8 astral") << TextCodec::utf8 << fromCodePoints({0x1F600}) << true << hex("F09F98")
                                     << false;
        QTest::newRow("utf16 odd size") << TextCodec::utf16Le << "x" << true << hex("410042") << false;
        // decode_E can read past a lone low surrogate by dropping or replacing it; canDecodeString
        // answers whether that would be needed, so the bytes count as not decodable.
        QTest::newRow("utf16 lone low") << TextCodec::utf16Be << "x" << true << hex("DC00") << false;
        QTest::newRow("utf32 size") << TextCodec::utf32Be << "x" << true << hex("00000041 00") << false;
        QTest::newRow("utf32 valid") << TextCodec::utf32Be << "x" << true << hex("0010FFFF") << true;
        // Shows that the two answers are independent: the surrogate has no place in Latin-1, while
        // every single byte, FF included, has a character.
        QTest::newRow("latin1 lone high surrogate") << TextCodec::latin1 << fromCodePoints({0xD800}) << false
                                                    << hex("FF") << true;
    }

    void canEncodeAndDecode()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, text);
        QFETCH(bool, encodable);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodable);
        QCOMPARE(codec->canEncodeString(text), encodable);
        QCOMPARE(codec->canDecodeString(bytes), decodable);
    }

    // Every scalar value through each UTF codec and back, the bytes checked against Python.
    void everyCodePoint_data()
    {
        // The utf16 instance is compared with Python's utf-16-le because it writes little-endian
        // and no mark is asked for; Python's plain "utf-16" would put a mark in front.
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("pythonName");
        QTest::newRow("utf8") << TextCodec::utf8 << "utf-8";
        QTest::newRow("utf16") << TextCodec::utf16 << "utf-16-le";
        QTest::newRow("utf16Be") << TextCodec::utf16Be << "utf-16-be";
        QTest::newRow("utf16Le") << TextCodec::utf16Le << "utf-16-le";
        QTest::newRow("utf32Be") << TextCodec::utf32Be << "utf-32-be";
        QTest::newRow("utf32Le") << TextCodec::utf32Le << "utf-32-le";
    }

    void everyCodePoint()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, pythonName);
        bool ok = false;
        // The script writes to sys.stdout.buffer, so the encoded bytes arrive as they are, without
        // the text layer's own encoding or line end conversion.
        const QByteArray expected = TestSupport::runTool(
            TestSupport::systemPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys; sys.stdout.buffer.write(''.join(chr(c) for c in range(0x110000) "
                            "if not 0xD800 <= c <= 0xDFFF).encode('%1'))")
                 .arg(pythonName)},
            &ok);
        QVERIFY(ok);
        const QString &text = allScalarValues();
        const QByteArray bytes = codec->encode_E(text, -1, -1, false, false, TextCodec::Throw);
        // Sizes are compared first and the content with QVERIFY, as the data runs to megabytes,
        // 4,382,592 bytes in UTF-8: a difference in size shows as a number, and one in content
        // does not print the arrays.
        QCOMPARE(bytes.size(), expected.size());
        QVERIFY(bytes == expected);
        QVERIFY(codec->canDecodeString(bytes));
        // U+0000 and the leading U+FEFF test are no concern here: the text starts with U+0000.
        const QString decoded = codec->decode_E(bytes, -1, false, TextCodec::Throw);
        QCOMPARE(decoded.size(), text.size());
        QVERIFY(decoded == text);
    }

    // Every byte and every code point of the one-byte codecs against Python's tables.
    void oneByteCodecs_data()
    {
        // invalidBytes is the number of bytes without a character. It is stated here by hand, so a
        // table from Python that went wrong cannot pass merely by agreeing with itself: none for
        // Latin-1, the upper 128 for ASCII, five for CP-1252.
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<QString>("pythonName");
        QTest::addColumn<int>("invalidBytes");
        QTest::newRow("ascii") << TextCodec::ascii << "ascii" << 128;
        QTest::newRow("latin1") << TextCodec::latin1 << "latin-1" << 0;
        QTest::newRow("cp1252") << TextCodec::cp1252 << "cp1252" << 5;
    }

    void oneByteCodecs()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(QString, pythonName);
        QFETCH(int, invalidBytes);
        // The script prints two tables as JSON: for each of the 256 bytes its code point, or -1 if
        // undefined, and the pairs of code point and byte for all that can be encoded. Pairs are
        // used because the keys of a JSON object would become strings.
        const QString script = QStringLiteral(
            "import json\n"
            "name = '%1'\n"
            "def dec(b):\n"
            "    try:\n"
            "        return ord(bytes([b]).decode(name))\n"
            "    except UnicodeDecodeError:\n"
            "        return -1\n"
            "enc = {}\n"
            "for c in range(0x110000):\n"
            "    try:\n"
            "        enc[c] = chr(c).encode(name)[0]\n"
            "    except UnicodeEncodeError:\n"
            "        pass\n"
            "print(json.dumps({'decode': [dec(b) for b in range(256)],\n"
            "                  'encode': [[c, b] for c, b in sorted(enc.items())]}))\n")
                                   .arg(pythonName);
        bool ok = false;
        const QByteArray output = TestSupport::runTool(TestSupport::systemPython(), {"-c", script}, &ok);
        QVERIFY(ok);
        const QJsonObject table = QJsonDocument::fromJson(output).object();
        const QJsonArray decodeTable = table.value("decode").toArray();
        // Output that is not valid JSON gives an empty object and so an empty array; the size
        // check stops the test here, before at() is called with indexes the array does not have.
        QCOMPARE(decodeTable.size(), 256);

        int invalid = 0;
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray data(1, char(byte));
            const int expected = decodeTable.at(byte).toInt();
            // Adds 1 for each byte that Python marks with -1; the sum is held against the row's
            // invalidBytes after the loop.
            invalid += expected < 0;
            QVERIFY2(codec->canDecodeString(data) == (expected >= 0), qPrintable(QString::number(byte, 16)));
            const QString text = codec->decode_E(data, -1, false, TextCodec::Replace);
            // QChar holds one unit, which is enough as the characters of these three codecs and
            // U+FFFD all lie below U+10000.
            QCOMPARE(text, QString(QChar(expected < 0 ? 0xFFFD : expected)));
        }
        QCOMPARE(invalid, invalidBytes);

        QHash<uint, int> encodeTable;
        for (const QJsonValue &pair : table.value("encode").toArray())
            encodeTable.insert(uint(pair.toArray().at(0).toInt()), pair.toArray().at(1).toInt());
        // Each defined byte comes from exactly one code point, so the encode table has as many
        // entries as there are valid bytes: 128 for ASCII, 256 for Latin-1, 251 for CP-1252.
        QCOMPARE(encodeTable.size(), 256 - invalidBytes);
        // Surrogates are included: Python refuses to encode them, so they are missing from the
        // table and the codec has to refuse them too. A plain comparison keeps the loop over more
        // than a million code points light, and QFAIL builds its text only on a difference.
        for (uint codePoint = 0; codePoint < 0x110000; ++codePoint) {
            const bool encodable = encodeTable.contains(codePoint);
            if (codec->canEncodeCharacter(UnicodeChar(codePoint)) != encodable)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(codePoint, 4, 16, QLatin1Char('0'))));
        }
        for (auto it = encodeTable.constBegin(); it != encodeTable.constEnd(); ++it) {
            const QByteArray bytes = codec->encode_E(fromCodePoints({it.key()}), -1, -1, false, false,
                                                     TextCodec::Throw);
            QCOMPARE(bytes, QByteArray(1, char(it.value())));
        }
    }

    // Runs of plain ASCII are taken several units at a time: one other character at any place of a
    // short text must end the run exactly there, in both directions.
    void asciiRunsAroundOtherCharacters_data()
    {
        // The values lie at the borders that matter to a run: zero and U+007F are still ASCII,
        // U+0080 is the first that is not, and U+00E9, U+20AC and U+1F600 take two, three and four
        // bytes in UTF-8, the last one also two units in the text.
        QTest::addColumn<const TextCodec *>("codec");
        QTest::addColumn<uint>("other");
        for (uint other : {0x0u, 0x7Fu, 0x80u, 0xE9u, 0x20ACu, 0x1F600u})
            QTest::addRow("UTF-8 U+%04X", other) << TextCodec::utf8 << other;
        for (uint other : {0x0u, 0x80u, 0xFFu})
            QTest::addRow("Latin-1 U+%04X", other) << TextCodec::latin1 << other;
        // The u suffix is needed: Qt Test checks the type of each value against its column, and an
        // int would not match uint.
        QTest::newRow("CP-1252 euro") << TextCodec::cp1252 << 0x20ACu;
        QTest::newRow("ASCII zero") << TextCodec::ascii << 0x0u;
    }

    void asciiRunsAroundOtherCharacters()
    {
        QFETCH(const TextCodec *, codec);
        QFETCH(uint, other);
        // Lengths up to 20 with the other character at each place give 210 texts for a row, so
        // that it falls at the start, the middle and the end of whatever group of units is taken
        // at once, and in the rest behind the last group.
        for (int length = 1; length <= 20; ++length) {
            for (int position = 0; position < length; ++position) {
                QList<uint> codePoints;
                for (int i = 0; i < length; ++i)
                    codePoints.append(i == position ? other : uint('a' + i));
                const QString text = fromCodePoints(codePoints);
                // One character at a time is never a run: the reference.
                QByteArray expected;
                // The letters run from a to t and all differ within a text, so a unit that is
                // lost, doubled or moved shows in the comparison. Throw is fitting, as each row's
                // character can be held by its codec.
                for (uint codePoint : qAsConst(codePoints))
                    expected += codec->encode_E(fromCodePoints({codePoint}), -1, -1, false, false, TextCodec::Throw);
                QCOMPARE(codec->encode_E(text, -1, -1, false, false, TextCodec::Throw), expected);
                QByteArray appended("x");
                // The leading "x" shifts the place where the output begins, so the run is also
                // written at an offset other than 0 in the array.
                QVERIFY(codec->appendEncoded(appended, text, false, false));
                QCOMPARE(appended, "x" + expected);
                QCOMPARE(unitsHex(codec->decode_E(expected, -1, false, TextCodec::Throw)), unitsHex(text));
            }
        }
    }

    void adapter()
    {
        // The adapter puts a QTextCodec behind the same interface, so it is held to the same rules
        // on budget, terminator, mark and errors as the own codecs above.
        const TextCodecAdapter adapter(QTextCodec::codecForName("UTF-8"));
        QCOMPARE(adapter.name(), QStringLiteral("UTF-8"));
        QCOMPARE(adapter.codeUnitSize(), 1);
        // One character each of one, two, three and four bytes. With 5 bytes allowed, "a" and é
        // take 3 and the euro sign would need 3 more, so the text ends after é.
        const QString text = fromCodePoints({0x61, 0xE9, 0x20AC, 0x1F600});
        const QByteArray bytes = hex("61 C3A9 E282AC F09F9880");
        QCOMPARE(adapter.encode_E(text, -1, -1, false, true, TextCodec::Throw), bytes + QByteArray(1, '\0'));
        // Never a character in part, here as in the own codecs.
        QCOMPARE(adapter.encode_E(text, -1, 5, false, false, TextCodec::Throw), hex("61 C3A9"));
        QCOMPARE(adapter.decode_E(bytes, -1, false, TextCodec::Throw), text);
        // Qt swallows a leading mark; the adapter reports it, and decode_E drops it.
        QCOMPARE(adapter.decode_E(hex("EFBBBF 61"), -1, false, TextCodec::Throw), QStringLiteral("a"));
        QCOMPARE(adapter.decode_E(hex("61 FF 62"), -1, false, TextCodec::Replace),
                 fromCodePoints({0x61, 0xFFFD, 0x62}));
        // Bytes missing at the end are noticed only when the input is over, unlike the FF in the
        // row above. The unfinished character must still give one U+FFFD and not vanish.
        QCOMPARE(adapter.decode_E(hex("61 E282"), -1, false, TextCodec::Replace), fromCodePoints({0x61, 0xFFFD}));
        QVERIFY(adapter.canDecodeString(bytes));
        QVERIFY(!adapter.canDecodeString(hex("61 FF")));

        const TextCodecAdapter latin(QTextCodec::codecForName("ISO-8859-15"));
        // ISO-8859-15 has the euro sign at A4, where Latin-1 has another character, so a correct
        // answer has to come from the wrapped codec's table and not from the size of the code
        // point.
        QVERIFY(latin.canEncodeCharacter(UnicodeChar(0x20AC)));
        QVERIFY(!latin.canEncodeCharacter(UnicodeChar(0x0100)));
        QCOMPARE(latin.encode_E(fromCodePoints({0x20AC, 0x100, 0x41}), -1, -1, false, false, TextCodec::Replace),
                 hex("A4 3F 41"));
        // A one-byte character set has no byte order mark, so the adapter gives an empty array.
        QCOMPARE(latin.bom(), QByteArray());

        const TextCodecAdapter wide(QTextCodec::codecForName("UTF-16BE"));
        // The unit size differs with the wrapped codec: 1 for UTF-8 above, 2 here. The order is
        // fixed by the codec's name, and no mark is written unless asked for.
        QCOMPARE(wide.codeUnitSize(), 2);
        QCOMPARE(wide.encode_E(QStringLiteral("A"), -1, -1, false, false, TextCodec::Throw), hex("0041"));
        // The pair has to come back as one character through the adapter as well, next to a plain
        // letter.
        QCOMPARE(wide.decode_E(hex("0041 D83D DE00"), -1, false, TextCodec::Throw), fromCodePoints({0x41, 0x1F600}));
    }
};

} // namespace TextCodecTests

// The class is declared in this source file and not in a header, so the output of moc is included
// below it; without that include the functions that Q_OBJECT declares would have no definition and
// the test would not link.
QUAVERO_TEST_GUILESS_MAIN(TextCodecTests::TestTextCodec)
#include "tst_textcodec.moc"
