// The body of a FLAC PICTURE block: what is written for embedded and linked covers, what is read
// back, and bodies made by metaflac and read by mutagen.
#include "support/TestMain.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/ThrownException.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/streamio/FlacStreamIo.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace FlacPictureTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// FLAC stores the numbers of a picture block most significant byte first, so 3 becomes 00 00 00 03
// whatever the byte order of the host.
QByteArray uint32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The prefix counts bytes, not characters: "Fr\xc3\xbcnt" shows five letters but gets a length of
// 6. Empty input gives four zero bytes and nothing more.
QByteArray sized(const QByteArray &bytes)
{
    return uint32(quint32(bytes.size())) + bytes;
}

// A body as the format lays it out.
QByteArray body(quint32 type, const QByteArray &mime, const QByteArray &description, const QByteArray &data,
                quint32 width = 0, quint32 height = 0, quint32 depth = 0, quint32 colours = 0)
{
    // The order here must match the order in which parse() takes the fields apart. Eight numbers
    // of four bytes make 32 bytes even when MIME type, description and data are all empty.
    return uint32(type) + sized(mime) + sized(description) + uint32(width) + uint32(height) + uint32(depth)
           + uint32(colours) + sized(data);
}

// The fields of a written body, taken apart again.
struct Fields
{
    quint32 type = 0;
    QByteArray mime;
    QByteArray description;
    quint32 width = 0;
    quint32 height = 0;
    quint32 depth = 0;
    quint32 colours = 0;
    QByteArray data;
    // Bytes left after the image data: 0 when the body ends exactly there, negative when the data
    // length claims more than follows.
    int trailing = 0;
};

// Walks the body with one running position that both lambdas share and move. It expects a complete
// body, since number() reads its four bytes without looking at how many are left.
Fields parse(const QByteArray &bytes)
{
    Fields f;
    int position = 0;
    const auto number = [&] {
        const quint32 value = qFromBigEndian<quint32>(bytes.constData() + position);
        position += 4;
        return value;
    };
    // The length has to be read first, because number() moves the position onto the first byte of
    // the content. mid() cuts at the end of the array, but the position still moves by the full
    // stated length, which is how trailing can turn negative.
    const auto field = [&] {
        const int size = int(number());
        const QByteArray value = bytes.mid(position, size);
        position += size;
        return value;
    };
    // Each call consumes bytes, so these statements must stay in the order of the format; swapping
    // two of them would shift every later field.
    f.type = number();
    f.mime = field();
    f.description = field();
    f.width = number();
    f.height = number();
    f.depth = number();
    f.colours = number();
    f.data = field();
    f.trailing = bytes.size() - position;
    return f;
}

// A plain area of one colour is enough, as the tests compare only the size, the format and the
// exact bytes. RGB32 has no alpha channel, which fits the depth of 24 that the writing test
// expects.
QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return CodedImage(image, QStringLiteral("JPEG"), -1).data();
}

// The bytes that writePictureBlock_E gives for an item, on a stream named after an audio file.
QByteArray written(ArtworkTagItem *item, const QString &audioPath = QString())
{
    // The stream has to be named before the write, because a linked cover is tied to the path of
    // its audio file. Embedded covers get by with the empty default.
    MemoryStream stream;
    stream.setName(audioPath);
    FlacStreamIo::instance()->writePictureBlock_E(&stream, item);
    return stream.data_E();
}

std::unique_ptr<ArtworkTagItem> read(const QByteArray &bytes, const QString &audioPath = QString())
{
    MemoryStream stream(bytes, QIODevice::ReadWrite);
    // The name given here comes back as the basePath() of a linked item, and a relative link is
    // resolved from it. The caller owns the returned item through the unique_ptr.
    stream.setName(audioPath);
    return std::unique_ptr<ArtworkTagItem>(FlacStreamIo::instance()->readPictureBlock_E(&stream, nullptr));
}

} // namespace

// Qt Test runs each private slot as a test of its own, so a new case only needs to be added among
// them.
class TestFlacPicture : public QObject
{
    Q_OBJECT

private slots:
    void writeOpaqueJpeg()
    {
        const QByteArray jpeg = jpegBytes(500, 500);
        ArtworkTagItem item(CodedImage(jpeg), ArtworkTagType::FrontCover, QStringLiteral("Front"));
        const Fields f = parse(written(&item));
        QCOMPARE(f.type, 3u);
        QCOMPARE(f.mime, QByteArray("image/jpeg"));
        QCOMPARE(f.description, QByteArray("Front"));
        QCOMPARE(f.width, 500u);
        QCOMPARE(f.height, 500u);
        QCOMPARE(f.depth, 24u);
        // The format keeps this count for indexed images; 0 stands for an image without a palette.
        QCOMPARE(f.colours, 0u);
        QCOMPARE(f.data, jpeg);
        QCOMPARE(f.trailing, 0);
    }

    void writeUndecodableBytes()
    {
        ArtworkTagItem item(CodedImage(QByteArray("no image at all")), ArtworkTagType::BackCover, QString());
        const Fields f = parse(written(&item));
        QCOMPARE(f.type, 4u);
        // No subtype can be told from bytes that do not decode, so the MIME type is the bare
        // "image".
        QCOMPARE(f.mime, QByteArray("image"));
        // Unknown, as other writers store it: 0, never a huge size.
        QCOMPARE(f.width, 0u);
        QCOMPARE(f.height, 0u);
        QCOMPARE(f.depth, 0u);
        QCOMPARE(f.colours, 0u);
        // Failing to decode costs only the attributes; the bytes themselves are stored unchanged.
        QCOMPARE(f.data, QByteArray("no image at all"));
    }

    void writeIndexedPng()
    {
        QImage image(8, 4, QImage::Format_Indexed8);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)});
        // For an indexed image the argument is a palette index, here the second entry, white.
        image.fill(1);
        ArtworkTagItem item(CodedImage(image, QStringLiteral("PNG"), -1), ArtworkTagType::Media, QString());
        const Fields f = parse(written(&item));
        QCOMPARE(f.mime, QByteArray("image/png"));
        QCOMPARE(f.width, 8u);
        QCOMPARE(f.height, 4u);
        // Only a count other than 0 is asked for, so the test does not depend on how many palette
        // entries the encoder stores for the three given.
        QVERIFY(f.colours > 0);
    }

    void writeDescriptionWithLineFeeds()
    {
        ArtworkTagItem item(CodedImage(jpegBytes(4, 4)), ArtworkTagType::FrontCover,
                            QStringLiteral("line one\r\nline two\rthree"));
        MemoryStream stream;
        // The stream is set to the opposite of what the block needs, so the test shows that the
        // writer does not follow the caller's setting for the description.
        stream.setWriteLineBreakType(LineBreakType::CrLf);
        FlacStreamIo::instance()->writePictureBlock_E(&stream, &item);
        QCOMPARE(parse(stream.data_E()).description, QByteArray("line one\nline two\nthree"));
        // The caller's line break type must be back in place after the write, since the same
        // stream may go on to write other text.
        QCOMPARE(stream.writeLineBreakType(), LineBreakType::CrLf);
    }

    void writeWithoutBytesThrowsBeforeWriting()
    {
        BufferedLogger logger;
        ArtworkTagItem item(CodedImage(), ArtworkTagType::FrontCover, QStringLiteral("empty"));
        MemoryStream stream;
        stream.setName(QStringLiteral("/music/song.flac"));
        QUAVERO_COMPARE_THROWN(FlacStreamIo::instance()->writePictureBlock_E(&stream, &item), 0x9cad1826_msg);
        // The missing image must be noticed before the type number goes out; otherwise the stream
        // would be left with half a block.
        QCOMPARE(stream.data_E().size(), 0);
    }

    void readEmbedded()
    {
        const QByteArray jpeg = jpegBytes(16, 16);
        // The eight bytes behind the body stand for whatever follows in a stream; they must not
        // end up in the image data compared below.
        const auto item = read(body(3, "image/jpeg", "Fr\xc3\xbcnt", jpeg, 16, 16, 24, 0) + "trailing");
        QCOMPARE(item->artworkType(), ArtworkTagType::FrontCover);
        QCOMPARE(item->description(), QStringLiteral("Fr\u00fcnt"));
        QCOMPARE(item->image().data(), jpeg);
        QCOMPARE(item->image().format(), QStringLiteral("JPEG"));
        QVERIFY(item->link().isEmpty());
    }

    // The stored sizes and MIME type are not trusted: the image says what it is.
    void readIgnoresStoredAttributes()
    {
        const QByteArray jpeg = jpegBytes(10, 20);
        const auto item = read(body(99, "image/png", "", jpeg, 1, 1, 1, 1));
        // The type number cannot be learned from the image, so unlike the other attributes it is
        // taken as stored, even when it is 99. The cast allows comparing a value without a named
        // constant.
        QCOMPARE(int(item->artworkType()), 99);
        QCOMPARE(item->image().size(), QSize(10, 20));
        QCOMPARE(item->image().format(), QStringLiteral("JPEG"));
    }

    void readUndecodableBytes()
    {
        const auto item = read(body(0, "image/x-weird", "", "garbage"));
        QCOMPARE(item->image().data(), QByteArray("garbage"));
        // The stored "image/x-weird" is not used as a substitute for the format that could not be
        // found.
        QVERIFY(item->image().format().isEmpty());
    }

    void readStopsAfterData()
    {
        const QByteArray bytes = body(3, "image/jpeg", "", "abc") + "more";
        MemoryStream stream(bytes, QIODevice::ReadOnly);
        delete FlacStreamIo::instance()->readPictureBlock_E(&stream, nullptr);
        // The body takes 32 + 10 + 3 = 45 bytes, so the position must be 45 of 49, with "more"
        // still unread for the next reader.
        QCOMPARE(stream.device()->pos(), qint64(bytes.size() - 4));
    }

    void readEmptyDataWarns()
    {
        // The logger has to exist before the read, so that it is there to receive the warning.
        BufferedLogger logger;
        MemoryStream stream(body(3, "image/jpeg", "", ""), QIODevice::ReadOnly);
        stream.setName(QStringLiteral("/music/song.flac"));
        const auto thrown = TestSupport::thrownBy([&] { FlacStreamIo::instance()->readPictureBlock_E(&stream, nullptr); });
        QVERIFY(thrown.has_value());
        // The exception itself carries no message id; what went wrong is told by the single logged
        // warning checked below.
        QCOMPARE(thrown->id(), 0u);
        QCOMPARE(logger.events().size(), 1);
        QCOMPARE(logger.events().first().id(), 0xddf40070_msg);
        QCOMPARE(logger.events().first().type(), MessageType::Warning);
    }

    // Every cut of a body and every length that claims more than follows ends in an Exception.
    void readTruncated()
    {
        BufferedLogger logger;
        const QByteArray whole = body(3, "image/png", "desc", "0123456789");
        // The body has 32 + 9 + 4 + 10 = 55 bytes, so the cuts run from 0 to 54 and fall inside
        // every number and every field. The complete body is left out.
        for (int size = 0; size < whole.size(); ++size) {
            MemoryStream stream(whole.left(size), QIODevice::ReadOnly);
            const auto thrown = TestSupport::thrownBy([&] { FlacStreamIo::instance()->readPictureBlock_E(&stream, nullptr); });
            QVERIFY2(thrown.has_value(), qPrintable(QString::number(size)));
        }
        QByteArray huge = whole;
        // Offset 4 is the length of the MIME type, right behind the type number. The value is far
        // beyond the body and would be -16 if taken as a signed 32-bit number, so both readings of
        // it must be refused.
        huge.replace(4, 4, uint32(0xFFFFFFF0u));
        MemoryStream stream(huge, QIODevice::ReadOnly);
        QVERIFY(TestSupport::thrownBy([&] { FlacStreamIo::instance()->readPictureBlock_E(&stream, nullptr); }));
    }

    void readLinked()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("covers")));
        const QByteArray jpeg = jpegBytes(12, 12);
        QFile file(dir.filePath(QStringLiteral("covers/front.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        // Closing flushes the buffered bytes; the read below opens the file by its path and must
        // find all of them.
        file.close();
        const QString audio = dir.filePath(QStringLiteral("song.flac"));
        // The MIME type "-->" marks the data as a link instead of image bytes. The backslash comes
        // back as a forward slash, and the base path is the audio file itself, not its folder.
        const auto item = read(body(4, "-->", "linked", "covers\\front.jpg"), audio);
        QCOMPARE(item->link(), QStringLiteral("covers/front.jpg"));
        QCOMPARE(item->basePath(), audio);
        QCOMPARE(item->artworkType(), ArtworkTagType::BackCover);
        QCOMPARE(item->description(), QStringLiteral("linked"));
        QCOMPARE(item->image().data(), jpeg);
    }

    // A linked cover is written as its link; its image goes into a file next to the audio file.
    void writeLinkedRoundTrip()
    {
        QTemporaryDir dir;
        const QByteArray jpeg = jpegBytes(6, 6);
        const QString audio = dir.filePath(QStringLiteral("song.flac"));
        ArtworkTagItem item(audio, QStringLiteral("cover.jpg"), ArtworkTagType::FrontCover, QString());
        item.setValue(CodedImage(jpeg));
        const Fields f = parse(written(&item, audio));
        QCOMPARE(f.mime, QByteArray("-->"));
        QCOMPARE(f.data, QByteArray("cover.jpg"));
        // The size describes the linked image, although the data holds nothing but the link.
        QCOMPARE(f.width, 6u);
        QFile file(dir.filePath(QStringLiteral("cover.jpg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), jpeg);

        // This second write meets the cover file left by the first and must still give the same
        // link. Reading needs the same audio path to find the image again.
        const auto back = read(written(&item, audio), audio);
        QCOMPARE(back->link(), QStringLiteral("cover.jpg"));
        QCOMPARE(back->image().data(), jpeg);
    }

    void roundTrip()
    {
        const QByteArray jpeg = jpegBytes(30, 20);
        ArtworkTagItem item(CodedImage(jpeg), ArtworkTagType::LeadArtist, QStringLiteral("caf\u00e9"));
        const auto back = read(written(&item));
        QVERIFY(back->isEqual(&item));
    }

    // A body that metaflac made reads into the cover it was given.
    void readMetaflacBody()
    {
        const QString flac = Fixtures::path(QStringLiteral("flac/tagged.flac"));
        QVERIFY2(!flac.isEmpty(), qPrintable(Fixtures::lastError()));
        // The script's standard output is taken as the raw body, so it must print nothing else
        // there.
        const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"),
                                                  {helper(), QStringLiteral("picture"), flac});
        QVERIFY2(result.ok(), result.err.constData());
        QFile cover(Fixtures::path(QStringLiteral("source/cover.jpg")));
        QVERIFY(cover.open(QIODevice::ReadOnly));
        const auto item = read(result.out);
        QCOMPARE(item->artworkType(), ArtworkTagType::FrontCover);
        QCOMPARE(item->description(), QStringLiteral("Front"));
        QCOMPARE(item->image().data(), cover.readAll());
    }

    // mutagen reads what we write.
    void mutagenReadsOurBody()
    {
        QTemporaryDir dir;
        const QByteArray jpeg = jpegBytes(40, 30);
        ArtworkTagItem item(CodedImage(jpeg), ArtworkTagType::BackCover, QStringLiteral("Bäck"));
        QFile file(dir.filePath(QStringLiteral("body.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written(&item));
        // The file must be closed before the other process starts, or it could miss bytes that are
        // still buffered.
        file.close();
        const Oracle::Result result = Oracle::run(QStringLiteral("/usr/bin/python3"),
                                                  {helper(), QStringLiteral("pictureinfo"), file.fileName()});
        QVERIFY2(result.ok(), result.err.constData());
        const QJsonObject seen = QJsonDocument::fromJson(result.out).object();
        QCOMPARE(seen.value(QStringLiteral("type")).toInt(), 4);
        QCOMPARE(seen.value(QStringLiteral("mime")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(seen.value(QStringLiteral("desc")).toString(), QStringLiteral("Bäck"));
        QCOMPARE(seen.value(QStringLiteral("width")).toInt(), 40);
        QCOMPARE(seen.value(QStringLiteral("height")).toInt(), 30);
        QCOMPARE(seen.value(QStringLiteral("depth")).toInt(), 24);
        // JSON strings cannot carry raw bytes, so the image travels as base64, which is plain
        // ASCII and survives toLatin1().
        QCOMPARE(QByteArray::fromBase64(seen.value(QStringLiteral("data")).toString().toLatin1()), jpeg);
    }

private:
    // QUAVERO_SOURCE_DIR must be a string literal, as it is joined with the path at compile time.
    // The function stands outside the slots so that Qt Test does not run it as a test.
    static QString helper() { return QStringLiteral(QUAVERO_SOURCE_DIR "/tests/support/metadata-blocks.py"); }
};

} // namespace FlacPictureTests

// This stands outside the namespace, hence the full class name. The moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file, and it must come after that class.
QUAVERO_TEST_GUILESS_MAIN(FlacPictureTests::TestFlacPicture)
#include "tst_flacpicture.moc"
