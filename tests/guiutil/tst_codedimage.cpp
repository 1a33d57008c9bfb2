// Album cover images: shared encoded bytes, attributes read from ImageMagick-made files, encoding,
// the decoding limit, the format lists, and the download cache against a server on 127.0.0.1.
#include "support/TestMain.h"

#include "support/ExternalTool.h"
#include "support/HttpTestServer.h"
#include "support/ThrownException.h"

#include "coreutil/BufferedLogger.h"
#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ImageDownloader.h"
#include "guiutil/ImageUtil.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <memory>

namespace CodedImageTests {

namespace {

// A deep copy, so that sharing can only come from CodedImage.
QByteArray copyOf(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

QByteArray littleEndian16(int value)
{
    return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff);
}

QByteArray littleEndian32(qint64 value)
{
    return littleEndian16(int(value & 0xffff)) + littleEndian16(int((value >> 16) & 0xffff));
}

QByteArray bigEndian32(quint32 value)
{
    return QByteArray(1, char(value >> 24)) + char(value >> 16) + char(value >> 8) + char(value);
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &body)
{
    return bigEndian32(quint32(body.size())) + type + body + bigEndian32(crc32(type + body));
}

// A PNG of the size whose image data is one compressed zero byte.
QByteArray pngHeader(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n")
           + pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x02\0\0\0", 5))
           + pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) + pngChunk("IEND", QByteArray());
}

// A GIF of one frame of width x height at (left, top) on a logical screen of the given size, after
// the extensions given.
QByteArray gif(int screenWidth, int screenHeight, int left, int top, int width, int height,
               const QByteArray &extensions = QByteArray())
{
    return "GIF89a" + littleEndian16(screenWidth) + littleEndian16(screenHeight) + QByteArray(3, '\0') + extensions + ','
           + littleEndian16(left) + littleEndian16(top) + littleEndian16(width) + littleEndian16(height)
           + QByteArray("\0\x02\x02\x44\x01\0;", 7);
}

// A graphic control extension whose first block is empty, then what looks like a frame of 1 x 1 but
// is a block of 44 bytes (its ',') to the reader, then the extension's end.
QByteArray gifDecoyFrame()
{
    return QByteArray("\x21\xf9\0", 3) + ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(1)
           + littleEndian16(1) + QByteArray(44 - 8, 'x') + '\0';
}

// An SVG of 16 x 16 whose content is given.
QByteArray svg(const QByteArray &content)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\">"
           + content + "</svg>";
}

// The bytes in a gzip member of one stored deflate block, as a compressed SVG holds its document.
QByteArray gzipStored(const QByteArray &bytes)
{
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\xff\x01", 11) + littleEndian16(bytes.size())
           + littleEndian16(~bytes.size() & 0xffff) + bytes + littleEndian32(crc32(bytes)) + littleEndian32(bytes.size());
}

// A BMP file header and a 40-byte information header of 24 bits per pixel.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    return "BM" + littleEndian32(54 + 4) + littleEndian32(0) + littleEndian32(54) + littleEndian32(40)
           + littleEndian32(width) + littleEndian32(height) + littleEndian16(1) + littleEndian16(24)
           + QByteArray(24, '\0') + QByteArray(4, '\0');
}

// An icon file (type 1) or cursor (type 2) whose one entry, 256 x 256 by its record, holds a PNG
// stored right after the directory; the record tells the PNG's length and place unless given others.
QByteArray iconWithPng(int type, const QByteArray &png, qint64 recordedSize = -1, qint64 recordedOffset = 22)
{
    return littleEndian16(0) + littleEndian16(type) + littleEndian16(1) + QByteArray(4, '\0') + littleEndian16(1)
           + littleEndian16(32) + littleEndian32(recordedSize < 0 ? png.size() : recordedSize)
           + littleEndian32(recordedOffset) + png;
}

} // namespace

class TestCodedImage : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QHash<QString, QByteArray> _files; // by format

    QByteArray makeImage(const QString &name)
    {
        bool ok = false;
        TestSupport::runTool(QStringLiteral("convert"),
                             {QStringLiteral("-size"), QStringLiteral("12x8"), QStringLiteral("gradient:red-blue"),
                              _dir.filePath(name)},
                             &ok);
        QFile file(_dir.filePath(name));
        return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        for (const QString &format : {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"), QStringLiteral("ico")}) {
            const QByteArray bytes = makeImage(QStringLiteral("cover.") + format);
            QVERIFY2(!bytes.isEmpty(), qPrintable(format));
            _files.insert(format, bytes);
        }
    }

    void attributesOfFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("JPEG") << "jpg" << "JPEG" << "jpg" << "image/jpeg";
        QTest::newRow("PNG") << "png" << "PNG" << "png" << "image/png";
        QTest::newRow("GIF") << "gif" << "GIF" << "gif" << "image/gif";
        QTest::newRow("BMP") << "bmp" << "BMP" << "bmp" << "image/bmp";
        QTest::newRow("ICO") << "ico" << "ICO" << "ico" << "image/x-icon";
    }

    void attributesOfFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        const CodedImage fromPath(_dir.filePath(QStringLiteral("cover.") + suffix));
        const CodedImage fromBytes(_files.value(suffix));
        for (const CodedImage &image : {fromPath, fromBytes}) {
            QCOMPARE(image.format(), format);
            QCOMPARE(image.size(), QSize(12, 8));
            QCOMPARE(image.quality(), -1); // made from bytes: the encoder's quality is unknown
            QCOMPARE(image.fileExtension(), extension);
            QCOMPARE(image.mimeType(), mimeType);
            QCOMPARE(image.image().size(), QSize(12, 8));
        }
        QCOMPARE(fromPath, fromBytes);
    }

    void unreadableFileIsEmpty()
    {
        const CodedImage image(_dir.filePath(QStringLiteral("missing.jpg")));
        QVERIFY(image.isEmpty());
        QCOMPARE(image.size(), QSize(-1, -1));
        QVERIFY(image.format().isEmpty());
        QCOMPARE(image.quality(), -1);
        QVERIFY(image.image().isNull());
    }

    void undecodableBytesAreKept()
    {
        const QByteArray garbage("<html><body>Not found</body></html>");
        const CodedImage image(garbage);
        QCOMPARE(image.data(), garbage);
        QCOMPARE(image.size(), QSize(-1, -1));
        QVERIFY(image.format().isEmpty());
        QVERIFY(image.image().isNull());
    }

    void equalBytesShareOneBuffer()
    {
        const QByteArray png = _files.value(QStringLiteral("png"));
        QByteArray later = copyOf(png);
        {
            auto first = std::make_unique<CodedImage>(copyOf(png));
            const CodedImage second(copyOf(png));
            QCOMPARE(second.data().constData(), first->data().constData());
            first.reset();
            // One image still uses the bytes: they stay shared.
            CodedImage::purgeStaticCache();
            const CodedImage third(copyOf(png));
            QCOMPARE(third.data().constData(), second.data().constData());
        }
        // No image uses them any more: the purge drops them, and new bytes become the shared copy.
        CodedImage::purgeStaticCache();
        const CodedImage fourth(later);
        QCOMPARE(fourth.data().constData(), later.constData());
    }

    // The shared set refers to its covers weakly: a cover stays while an image holds it (copies and
    // assignments included) and leaves when the last image holding it goes, also when images of
    // the same bytes come and go on several threads at once.
    void sharedSetHoldsOnlyCoversInUse()
    {
        const int before = CodedImage::cachedImageCount();
        const QByteArray png = _files.value(QStringLiteral("png"));
        {
            auto first = std::make_unique<CodedImage>(copyOf(png));
            QCOMPARE(CodedImage::cachedImageCount(), before + 1);
            CodedImage copy = *first;
            first.reset();
            QCOMPARE(CodedImage::cachedImageCount(), before + 1);
            QCOMPARE(CodedImage(copyOf(png)).data().constData(), copy.data().constData());
            copy = CodedImage(copyOf(png) + "trailing bytes");
            QCOMPARE(CodedImage::cachedImageCount(), before + 1);
            copy.setImage(QImage());
            QVERIFY(copy.isEmpty());
            QCOMPARE(CodedImage::cachedImageCount(), before);
        }

        const QList<QByteArray> covers = {copyOf(png), QByteArray("not an image"), QByteArray(300, 'z')};
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([&covers, t] {
                QList<CodedImage> held;
                for (int i = 0; i < 500; ++i) {
                    held << CodedImage(copyOf(covers.at((i + t) % covers.size())));
                    if (held.size() > 5)
                        held.removeFirst();
                }
            });
            threads.last()->start();
        }
        for (QThread *thread : qAsConst(threads)) {
            QVERIFY(thread->wait());
            delete thread;
        }
        QCOMPARE(CodedImage::cachedImageCount(), before);
        CodedImage::purgeStaticCache();
        QCOMPARE(CodedImage::cachedImageCount(), before);
    }

    void encoding()
    {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);

        const CodedImage defaultFormat(picture, QString(), -1);
        QCOMPARE(defaultFormat.format(), QStringLiteral("JPEG"));
        QCOMPARE(defaultFormat.size(), QSize(20, 10));

        const CodedImage jpeg(picture, QStringLiteral("JPEG"), 85);
        QCOMPARE(jpeg.quality(), 85);
        QCOMPARE(CodedImage(jpeg.data()).quality(), -1);

        CodedImage png(picture, QStringLiteral("png"), -1);
        QCOMPARE(png.format(), QStringLiteral("PNG"));
        QCOMPARE(png.image().pixelColor(3, 3), QColor(Qt::darkGreen));

        png.setImage(QImage());
        QVERIFY(png.isEmpty());
        QVERIFY(png.format().isEmpty());
        QCOMPARE(png.quality(), -1);

        CodedImage unknown(picture, QStringLiteral("NOSUCHFORMAT"), 50);
        QVERIFY(unknown.isEmpty());
        QVERIFY(unknown.format().isEmpty());
        QCOMPARE(unknown.quality(), -1);
    }

    void formatNames_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("shortMimeType");
        QTest::newRow("BMP") << "BMP" << "bmp" << "image/bmp" << "BMP";
        QTest::newRow("GIF") << "GIF" << "gif" << "image/gif" << "GIF";
        QTest::newRow("ICO") << "ICO" << "ico" << "image/x-icon" << "ICO";
        QTest::newRow("JPG") << "JPG" << "jpg" << "image/jpeg" << "JPG";
        QTest::newRow("JPEG") << "JPEG" << "jpg" << "image/jpeg" << "JPG";
        QTest::newRow("PNG") << "PNG" << "png" << "image/png" << "PNG";
        QTest::newRow("TIFF") << "TIFF" << "tif" << "image/tiff" << "TIF";
        QTest::newRow("lower case") << "png" << "" << "image" << "";
        QTest::newRow("empty") << "" << "" << "image" << "";
        QTest::newRow("other") << "WEBP" << "" << "image" << "";
    }

    void formatNames()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        QFETCH(QString, shortMimeType);
        QCOMPARE(CodedImage::fileExtension(format), extension);
        QCOMPARE(CodedImage::mimeType(format), mimeType);
        QCOMPARE(CodedImage::shortMimeType(format), shortMimeType);
    }

    void comparison()
    {
        const CodedImage a(QByteArray("abc"));
        const CodedImage b(QByteArray("abd"));
        const CodedImage prefix(QByteArray("ab"));
        QVERIFY(a == CodedImage(QByteArray("abc")));
        QVERIFY(a != b);
        QVERIFY(a < b);
        QVERIFY(prefix < a);
        QVERIFY(CodedImage(QByteArray("\x7f")) < CodedImage(QByteArray("\x80")));
        // Registered at start-up: QVariants of covers compare by their bytes.
        QCOMPARE(QMetaType::type("CodedImage"), qMetaTypeId<CodedImage>());
        QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(CodedImage(QByteArray("abc"))));
        QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));
    }

    // Saving a cover reads its depth from the header where it can: the same figures as decoding.
    void pixelDepthAgreesWithDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto encoded = [](QImage::Format format, const char *type) {
            QImage image(6, 4, format);
            if (format == QImage::Format_Indexed8)
                image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
            else if (format == QImage::Format_Mono)
                image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            image.fill(1);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, type);
            return buffer.data();
        };
        QTest::newRow("jpeg colour") << encoded(QImage::Format_RGB32, "JPEG");
        QTest::newRow("jpeg grey") << encoded(QImage::Format_Grayscale8, "JPEG");
        QTest::newRow("png opaque") << encoded(QImage::Format_RGB32, "PNG");
        QTest::newRow("png alpha") << encoded(QImage::Format_ARGB32, "PNG");
        QTest::newRow("png palette") << encoded(QImage::Format_Indexed8, "PNG");
        QTest::newRow("png grey") << encoded(QImage::Format_Grayscale8, "PNG");
        QTest::newRow("png one bit") << encoded(QImage::Format_Mono, "PNG");
        QTest::newRow("bmp") << encoded(QImage::Format_RGB32, "BMP");
        QTest::newRow("gif from a file") << _files.value(QStringLiteral("gif"));
        QTest::newRow("jpeg from a file") << _files.value(QStringLiteral("jpg"));
        QTest::newRow("not an image") << QByteArray("plain text");
    }

    void pixelDepthAgreesWithDecoding()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const CodedImage image(bytes);
        const QImage decoded = image.image();
        const CodedImage::PixelDepth depth = image.pixelDepth();
        QCOMPARE(depth.bitPlanes, decoded.isNull() ? 0 : decoded.bitPlaneCount());
        QCOMPARE(depth.colors, decoded.isNull() ? 0 : decoded.colorCount());
    }

    // A thumbnail is decoded to fit its box with the aspect kept, by every reader: straight at a
    // fraction for JPEG, scaled after decoding for the others.
    void scaledDecodingFitsTheBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("size");
        const auto encoded = [](int width, int height, const char *type) {
            // Red above, blue below.
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::red);
            for (int y = height / 2; y < height; ++y)
                std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), width, qRgb(0, 0, 255));
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, type);
            return buffer.data();
        };
        QTest::newRow("large wide JPEG") << encoded(800, 400, "JPEG") << QSize(32, 32) << QSize(32, 16);
        QTest::newRow("large tall JPEG") << encoded(300, 600, "JPEG") << QSize(32, 32) << QSize(16, 32);
        QTest::newRow("JPEG into a wide box") << encoded(400, 400, "JPEG") << QSize(64, 16) << QSize(16, 16);
        QTest::newRow("PNG") << encoded(100, 50, "PNG") << QSize(32, 32) << QSize(32, 16);
        QTest::newRow("small JPEG grows") << encoded(12, 8, "JPEG") << QSize(32, 32) << QSize(32, 21);
        QTest::newRow("BMP grows") << encoded(8, 12, "BMP") << QSize(32, 32) << QSize(21, 32);
        // A sliver whose narrow side scales to nothing: no image.
        QTest::newRow("sliver") << encoded(1, 400, "PNG") << QSize(32, 32) << QSize();
        QTest::newRow("empty box") << encoded(100, 50, "PNG") << QSize(0, 32) << QSize();
        QTest::newRow("not an image") << QByteArray("plain text") << QSize(32, 32) << QSize();
    }

    void scaledDecodingFitsTheBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, box);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        const QImage thumbnail = CodedImage(bytes).image(box);
        if (!size.isValid()) {
            QVERIFY(thumbnail.isNull());
            return;
        }
        QCOMPARE(thumbnail.size(), size);
        const QColor top = thumbnail.pixelColor(size.width() / 2, 0);
        const QColor bottom = thumbnail.pixelColor(size.width() / 2, size.height() - 1);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    // Tiny files whose headers claim pictures of gigabytes, one or more per format that the
    // installed readers decode: each is refused before decoding, by the size decoding would take.
    void oversizedImageIsNotDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<quint32>("messageId");
        // A JPEG whose frame header claims 20000 x 20000 pixels (1.6 GB decoded) over 12 x 8 of data.
        QByteArray jpeg = _files.value(QStringLiteral("jpg"));
        const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(frame > 0);
        const QByteArray side("\x4e\x20", 2); // 20000, big-endian
        jpeg.replace(frame + 5, 2, side);
        jpeg.replace(frame + 7, 2, side);
        QTest::newRow("JPEG") << jpeg << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("PNG") << pngHeader(20000, 20000) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        // The reader tells the frame's size; decoding takes the logical screen's.
        QTest::newRow("GIF screen around a small frame") << gif(20000, 20000, 0, 0, 1, 1) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        // The screen's height is 0: decoding makes it as tall as the frame reaches.
        QTest::newRow("GIF frame below an empty screen") << gif(2586, 0, 31, 0, 0, 59889) << QSize(2586, 59889) << 0xdaeaad1b_msg;
        // An empty first block does not end a graphic control extension to the reader: the frame it
        // decodes is the one after the extension, not the one the block seems to hold.
        QTest::newRow("GIF frame behind a decoy in an extension")
            << gif(0, 0, 0, 0, 9000, 9000, gifDecoyFrame()) << QSize(9000, 9000) << 0xdaeaad1b_msg;
        // Under the cap, but the reader clears the whole screen first, whatever the data: a screen
        // larger than the data's codes can fill is refused, here one pixel row past the limit.
        QTest::newRow("GIF screen under the cap from a few bytes")
            << gif(8180, 8180, 0, 0, 1, 1) << QSize(8180, 8180) << 0x3b2a0f8e_msg;
        QTest::newRow("GIF screen just past what its data fills")
            << gif(562, 564, 0, 0, 1, 1) << QSize(562, 564) << 0x3b2a0f8e_msg;
        QTest::newRow("BMP bottom-up") << bmpHeader(20000, 20000) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("BMP top-down") << bmpHeader(20000, -20000) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        // The directory record says 256 x 256; the PNG inside decodes at its own size.
        QTest::newRow("ICO holding a PNG") << iconWithPng(1, pngHeader(20000, 20000)) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("CUR holding a PNG") << iconWithPng(2, pngHeader(20000, 20000)) << QSize(20000, 20000) << 0xdaeaad1b_msg;
        // The reader takes a PNG entry in one read of the length its record gives (2 GB here), and
        // reads from where it stands when the record's offset lies past the end.
        QTest::newRow("ICO whose PNG record is longer than the data")
            << iconWithPng(1, pngHeader(16, 16), 0x7ffffffe) << QSize() << 0x7eb700c1_msg;
        QTest::newRow("ICO whose PNG record lies past the end")
            << iconWithPng(1, pngHeader(16, 16), 0x7ffffffe, 0x2820d7) << QSize() << 0x7eb700c1_msg;
        QTest::newRow("CUR whose bitmap record lies past the end")
            << iconWithPng(2, bmpHeader(16, 16), -1, 0x2820d7) << QSize() << 0x7eb700c1_msg;
        QTest::newRow("PBM") << QByteArray("P4\n20000 20000\n\0\0") << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("PGM") << QByteArray("P5\n20000 20000\n255\n\0\0") << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("PPM") << QByteArray("P6\n20000 20000\n255\n\0\0\0") << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("XBM") << QByteArray("#define c_width 20000\n#define c_height 20000\nstatic char c_bits[] = {\n0x00};\n")
                             << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("XPM") << QByteArray("/* XPM */\nstatic char *c[] = {\n\"20000 20000 1 1\",\n\". c #000000\",\n\".\"};\n")
                             << QSize(20000, 20000) << 0xdaeaad1b_msg;
        QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\"/>")
                             << QSize(20000, 20000) << 0xdaeaad1b_msg;
        // The SVG reader decodes a picture that the document holds or names, at whatever size that
        // claims, already when it tells the document's size; a compressed document it inflates whole.
        const QByteArray picture = "data:image/gif;base64," + gif(1, 1, 0, 0, 1, 1).toBase64();
        QTest::newRow("SVG holding a picture")
            << svg("<image width=\"16\" height=\"16\" xlink:href=\"" + picture + "\"/>") << QSize() << 0x7eb700c1_msg;
        QTest::newRow("SVG holding a picture under a prefix")
            << svg("<q:image xmlns:q=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" xlink:href=\"" + picture
                   + "\"/>")
            << QSize() << 0x7eb700c1_msg;
        QTest::newRow("SVG naming a picture file")
            << svg("<image width=\"16\" height=\"16\" xlink:href=\"" + _dir.filePath(QStringLiteral("cover.gif")).toUtf8()
                   + "\"/>")
            << QSize() << 0x7eb700c1_msg;
        QTest::newRow("compressed SVG") << gzipStored(svg(QByteArray())) << QSize() << 0x7eb700c1_msg;
    }

    void oversizedImageIsNotDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(quint32, messageId);
        BufferedLogger logger;
        const CodedImage image(bytes);
        QCOMPARE(image.size(), size);
        QVERIFY(image.image().isNull());
        QVERIFY(logger.containsId(messageId));
        // A thumbnail of it is refused the same way, before anything is decoded.
        logger.reset();
        QVERIFY(image.image(QSize(32, 32)).isNull());
        QVERIFY(logger.containsId(messageId));
        const CodedImage::PixelDepth depth = image.pixelDepth();
        QCOMPARE(depth.bitPlanes, 0);
    }

    // A screen that 29 bytes of GIF can just fill decodes.
    void gifScreenItsDataFillsDecodes()
    {
        BufferedLogger logger;
        const CodedImage image(gif(562, 563, 0, 0, 1, 1));
        QCOMPARE(image.image().size(), QSize(562, 563));
        QVERIFY(!logger.containsId(0x3b2a0f8e_msg));
    }

    // Every reader installed here is one the table above covers.
    void everyInstalledFormatIsCovered()
    {
        const QStringList covered{"bmp", "cur", "gif", "ico", "jpeg", "jpg", "pbm", "pgm", "png", "ppm",
                                  "svg", "svgz", "xbm", "xpm"};
        for (const QString &format : ImageUtil::supportedReadFormats())
            QVERIFY2(covered.contains(format.toLower()), qPrintable(format));
    }

    void topDownBitmapDecodes()
    {
        // A bottom-up BMP turned top-down by the sign of its height: its rows read in reverse.
        QByteArray bmp = _files.value(QStringLiteral("bmp"));
        const CodedImage bottomUp(bmp);
        const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
        bmp.replace(22, 4, littleEndian32(-qint64(height)));
        const CodedImage topDown(bmp);
        QCOMPARE(topDown.size(), QSize(12, 8));
        QCOMPARE(topDown.image().mirrored().convertToFormat(QImage::Format_RGB32),
                 bottomUp.image().convertToFormat(QImage::Format_RGB32));
    }

    void formatLists()
    {
        QVERIFY(ImageUtil::supportedReadFormats().contains(QStringLiteral("jpeg")));
        QVERIFY(ImageUtil::supportedReadFormats().contains(QStringLiteral("png")));
        QVERIFY(ImageUtil::supportedWriteFormats().contains(QStringLiteral("png")));
        const QStringList common = ImageUtil::supportedCommonWriteFormats();
        QVERIFY(common.size() >= 3);
        QCOMPARE(common.mid(0, 2), (QStringList{QStringLiteral("JPEG"), QStringLiteral("PNG")}));
        const QStringList order = {QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("TIFF"),
                                   QStringLiteral("GIF"), QStringLiteral("BMP")};
        int last = -1;
        for (const QString &format : common) {
            QVERIFY(ImageUtil::supportedWriteFormats().contains(format, Qt::CaseInsensitive));
            QVERIFY(order.indexOf(format) > last);
            last = order.indexOf(format);
        }
        QCOMPARE(&ImageUtil::supportedCommonWriteFormats(), &ImageUtil::supportedCommonWriteFormats());
    }

    void downloadCache()
    {
        ImageDownloader::purgeStaticCache();
        HttpTestServer server;
        QVERIFY(server.isListening());
        HttpTestResponse cover;
        cover.body = _files.value(QStringLiteral("jpg"));
        server.setResponse(QStringLiteral("/cover.jpg"), cover);
        const QString url = server.url(QStringLiteral("/cover.jpg")).toString();

        const CodedImage first = ImageDownloader::downloadImage_E(url);
        QCOMPARE(first.format(), QStringLiteral("JPEG"));
        QCOMPARE(ImageDownloader::totalCacheSize(), cover.body.size());
        const CodedImage second = ImageDownloader::downloadImage_E(url);
        QCOMPARE(second, first);
        QCOMPARE(server.events().count(QStringLiteral("begin /cover.jpg")), 1); // from the cache
        QCOMPARE(ImageDownloader::totalCacheSize(), cover.body.size());
    }

    void downloadFailures()
    {
        ImageDownloader::purgeStaticCache();
        HttpTestServer server;
        HttpTestResponse html;
        html.body = "<!DOCTYPE html><html><head><title>404</title></head><body>Not here</body></html>";
        server.setResponse(QStringLiteral("/error.jpg"), html);
        const QString url = server.url(QStringLiteral("/error.jpg")).toString();
        BufferedLogger logger;
        const auto thrown = TestSupport::thrownBy([&] { ImageDownloader::downloadImage_E(url); });
        QVERIFY(thrown);
        QCOMPARE(thrown->id(), 0x99774a9f_msg);
        QCOMPARE(thrown->arguments(), QList<QVariant>{url});
        QVERIFY(!logger.containsId(0x99774a9f_msg)); // the caller decides whether to log it
        QVERIFY(!ImageDownloader::isCached(url));
        QCOMPARE(ImageDownloader::totalCacheSize(), 0);

        // A failed transfer passes its own exception through.
        QUAVERO_COMPARE_THROWN(ImageDownloader::downloadImage_E(server.url(QStringLiteral("/missing.jpg")).toString()), 0x1f8f85e4_msg);
        QCOMPARE(ImageDownloader::totalCacheSize(), 0);
    }

    void leastRecentlyUsedGoFirst()
    {
        ImageDownloader::purgeStaticCache();
        HttpTestServer server;
        // Small JPEGs padded after their end marker: decodable, and as large as needed.
        const QByteArray jpeg = _files.value(QStringLiteral("jpg"));
        const int big = 22 * 1024 * 1024; // three make more than the 64 MiB limit
        for (const QString &name : {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}) {
            HttpTestResponse response;
            response.body = jpeg + QByteArray(big - jpeg.size(), name.at(1).toLatin1());
            server.setResponse(name, response);
        }
        HttpTestResponse huge;
        huge.body = jpeg + QByteArray(ImageDownloader::cacheLimit + 1024 - jpeg.size(), 'h');
        server.setResponse(QStringLiteral("/huge"), huge);
        const QString a = server.url(QStringLiteral("/a")).toString();
        const QString b = server.url(QStringLiteral("/b")).toString();
        const QString c = server.url(QStringLiteral("/c")).toString();

        ImageDownloader::downloadImage_E(a);
        ImageDownloader::downloadImage_E(b);
        ImageDownloader::downloadImage_E(a); // a is now more recent than b
        QCOMPARE(ImageDownloader::totalCacheSize(), 2 * big);
        ImageDownloader::downloadImage_E(c);
        QVERIFY(ImageDownloader::isCached(a));
        QVERIFY(!ImageDownloader::isCached(b));
        QVERIFY(ImageDownloader::isCached(c));
        QCOMPARE(ImageDownloader::totalCacheSize(), 2 * big);
        QVERIFY(ImageDownloader::totalCacheSize() <= ImageDownloader::cacheLimit);

        // One image over the limit is returned but not kept, and it pushes out everything older.
        const CodedImage image = ImageDownloader::downloadImage_E(server.url(QStringLiteral("/huge")).toString());
        QCOMPARE(image.data().size(), huge.body.size());
        QVERIFY(!ImageDownloader::isCached(server.url(QStringLiteral("/huge")).toString()));
        QCOMPARE(ImageDownloader::totalCacheSize(), 0);
        ImageDownloader::purgeStaticCache();
    }
};

} // namespace CodedImageTests

QUAVERO_TEST_MAIN(CodedImageTests::TestCodedImage)
#include "tst_codedimage.moc"
