#include "guiutil/CodedImage.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/Logger.h"
#include "coreutil/MessageId.h"

#include <QBuffer>
#include <QMultiHash>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMutexLocker>
#include <QXmlStreamReader>

#include <limits>
#include <mutex>

struct CodedImage::Header
{
    QSize size{-1, -1};
    // Upper case; empty where no reader knows the bytes.
    QString format;
    int quality = -1;
    bool supportsQuality = false;
    // Read only for images that image() would decode.
    QImage::Format pixelFormat = QImage::Format_Invalid;
};

CodedImage::CodedImage(const QString &path)
{
    try {
        _bytes = FileSystem::readFile_E(path);
    } catch (const Exception &) {
        // An unreadable file is an empty image; the exception has logged itself.
        _bytes.clear();
    }
    deDuplicateImageData();
}

CodedImage::CodedImage(const QByteArray &bytes) : _bytes(bytes)
{
    deDuplicateImageData();
}

CodedImage::CodedImage(const QImage &image, const QString &format, int quality)
    : _format(format), _quality(quality)
{
    encode(image);
}

void CodedImage::setImage(const QImage &image)
{
    // The new bytes are made in the format and with the quality of those they replace.
    if (_cacheEntry) {
        const QString format = this->format();
        const int quality = this->quality();
        _format = format;
        _quality = quality;
    }
    encode(image);
}

void CodedImage::setImage(const QImage &image, const QString &format, int quality)
{
    _format = format;
    _quality = quality;
    encode(image);
}

void CodedImage::encode(const QImage &image)
{
    _bytes.clear();
    if (!image.isNull()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const QByteArray format = (_format.isEmpty() ? QStringLiteral("JPEG") : _format).toUtf8();
        if (image.save(&buffer, format.constData(), _quality))
            _bytes = buffer.data();
    }
    deDuplicateImageData();
}

namespace {

quint16 codedImageLe16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

qint32 codedImageLe32(const QByteArray &bytes, int at)
{
    return qint32(quint32(codedImageLe16(bytes, at)) | quint32(codedImageLe16(bytes, at + 2)) << 16);
}

quint32 codedImageBe32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes.at(at))) << 24 | quint32(quint8(bytes.at(at + 1))) << 16
           | quint32(quint8(bytes.at(at + 2))) << 8 | quint32(quint8(bytes.at(at + 3)));
}

// GIF: the reader tells the first frame's size, but decoding makes the picture as large as the
// logical screen, or as the frame reaches past it; both come from the bytes.
QSize codedImageGifSize(const QByteArray &bytes)
{
    if (bytes.size() < 13)
        return QSize();
    const int screenWidth = codedImageLe16(bytes, 6);
    const int screenHeight = codedImageLe16(bytes, 8);
    const quint8 flags = quint8(bytes.at(10));
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    while (at < bytes.size()) {
        const char block = bytes.at(int(at));
        if (block == 0x2C) {
            if (at + 9 >= bytes.size())
                return QSize();
            const int left = codedImageLe16(bytes, int(at) + 1);
            const int top = codedImageLe16(bytes, int(at) + 3);
            const int width = codedImageLe16(bytes, int(at) + 5);
            const int height = codedImageLe16(bytes, int(at) + 7);
            return QSize(qMax(screenWidth, left + width), qMax(screenHeight, top + height));
        }
        if (block != 0x21 || at + 1 >= bytes.size())
            break;
        // An extension: its label, then sub-blocks up to an empty one. The reader takes the first
        // block of a graphic control or application extension by its size even where that is 0, so
        // an empty one ends nothing there: what follows is a block, whatever it looks like.
        const quint8 label = quint8(bytes.at(int(at) + 1));
        at += 2;
        if ((label == 0xF9 || label == 0xFF) && at < bytes.size())
            at += 1 + quint8(bytes.at(int(at)));
        while (at < bytes.size() && bytes.at(int(at)) != 0)
            at += 1 + quint8(bytes.at(int(at)));
        ++at;
    }
    // No frame: nothing decodes, but the screen is what it would take.
    return QSize(screenWidth, screenHeight);
}

// BMP: a picture stored bottom-up or top-down by the sign of its height.
QSize codedImageBmpSize(const QByteArray &bytes)
{
    if (bytes.size() < 18 + 4)
        return QSize();
    const qint32 headerSize = codedImageLe32(bytes, 14);
    if (headerSize == 12)
        return QSize(codedImageLe16(bytes, 18), codedImageLe16(bytes, 20));
    if (bytes.size() < 18 + 8)
        return QSize();
    const qint64 width = codedImageLe32(bytes, 18);
    const qint64 height = qAbs(qint64(codedImageLe32(bytes, 22)));
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    return QSize(int(width), int(height));
}

// ICO and CUR: the reader tells the size of the first entry's directory record, but a PNG stored
// in the entry decodes at the size of its own header. Bitmap entries beyond 256 pixels the icon
// reader refuses by itself. The reader takes a PNG entry's data in one read of the length its
// record gives, and reads from wherever it stands when the record's offset lies past the end:
// such entries have no size that bounds what decoding would take.
QSize codedImageIconSize(const QByteArray &bytes, const QSize &told)
{
    if (bytes.size() < 6 + 16)
        return QSize();
    const qint64 dataSize = quint32(codedImageLe32(bytes, 6 + 8));
    const qint64 offset = quint32(codedImageLe32(bytes, 6 + 12));
    static const QByteArray pngSignature("\x89PNG\r\n\x1A\n");
    if (offset + pngSignature.size() > bytes.size())
        return QSize();
    if (bytes.mid(int(offset), pngSignature.size()) != pngSignature)
        return told;
    if (offset + 24 > bytes.size() || offset + dataSize > bytes.size())
        return QSize();
    const quint32 width = codedImageBe32(bytes, int(offset) + 16);
    const quint32 height = codedImageBe32(bytes, int(offset) + 20);
    constexpr quint32 most = std::numeric_limits<int>::max();
    return QSize(int(qMin(width, most)), int(qMin(height, most)));
}

// SVG: the reader decodes the picture that an image element holds or names (any file) already
// while it tells the size, at whatever size that picture claims. The document is read as the reader
// reads it, a name's prefix dropped.
bool codedImageSvgHoldsPicture(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("image"))
            return true;
    }
    return false;
}

// The pixel size that decoding these bytes allocates, from the format's own header: the reader's
// size where it tells exactly that (PNG, JPEG, the portable any-maps, XBM, XPM, SVG), parsed here
// where it does not. Invalid where the header is unreadable or no size bounds what decoding takes:
// an SVG holding a picture, and a compressed SVG, which the reader inflates whole, to any size,
// before it tells one. The format is the reader's, asked before its size: the icon reader no
// longer recognises its data once it has told a size.
QSize codedImageDecodedSize(const QByteArray &bytes, QImageReader &reader, const QByteArray &format)
{
    if (format == "gif")
        return codedImageGifSize(bytes);
    if (format == "bmp")
        return codedImageBmpSize(bytes);
    if (format == "svgz" || (format == "svg" && codedImageSvgHoldsPicture(bytes)))
        return QSize();
    const QSize told = reader.size();
    if (format == "ico" || format == "cur")
        return codedImageIconSize(bytes, told);
    return told;
}

// Qt's GIF reader clears the whole logical screen before it decodes the first frame: a cost that
// grows with the screen and not with the data (a minute under the sanitizers for a screen near the
// cap, from a hundred bytes). Image data fills at most 4096 pixels per code, and a code takes at
// least 3 bits; a screen larger than that is not what the bytes hold.
constexpr qint64 gifPixelsPerByte = 4096 * 8 / 3;

bool codedImageExceedsGifData(const QByteArray &bytes, const QByteArray &format, const QSize &size)
{
    return format == "gif" && qint64(size.width()) * size.height() > gifPixelsPerByte * bytes.size();
}

} // namespace

QImage CodedImage::image() const
{
    return decoded(QSize());
}

QImage CodedImage::image(const QSize &box) const
{
    return box.isEmpty() ? QImage() : decoded(box);
}

QImage CodedImage::decoded(const QSize &box) const
{
    if (_bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QSize size = codedImageDecodedSize(_bytes, reader, format);
    if (!size.isValid() || size.isEmpty()) {
        // Without a size from the header nothing bounds what decoding would allocate.
        if (!format.isEmpty())
            Logger::warning(0x7eb700c1_msg);
        return QImage();
    }
    if (qint64(size.width()) * size.height() > maxDecodedPixels) {
        Logger::warning(0xdaeaad1b_msg, {size.width(), size.height(), maxDecodedPixels});
        return QImage();
    }
    if (codedImageExceedsGifData(_bytes, format, size)) {
        Logger::warning(0x3b2a0f8e_msg, {size.width(), size.height(), _bytes.size()});
        return QImage();
    }
    if (box.isEmpty())
        return reader.read();
    const QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
    if (scaled.isEmpty())
        return QImage();
    // The JPEG reader decodes straight at a fraction of the size, which is most of the work saved
    // for a large scan; other readers decode whole and scale smoothly.
    reader.setScaledSize(scaled);
    return reader.read();
}

CodedImage::PixelDepth CodedImage::pixelDepth() const
{
    PixelDepth depth;
    if (_bytes.isEmpty())
        return depth;
    // Sizes that image() refuses have no pixel format and go its way, with its warnings.
    const QImage::Format pixelFormat = header()->pixelFormat;
    if (pixelFormat != QImage::Format_Invalid
        && QImage::toPixelFormat(pixelFormat).colorModel() != QPixelFormat::Indexed) {
        depth.bitPlanes = QImage(1, 1, pixelFormat).bitPlaneCount();
        return depth;
    }
    const QImage decoded = image();
    depth.bitPlanes = decoded.isNull() ? 0 : decoded.bitPlaneCount();
    depth.colors = decoded.isNull() ? 0 : decoded.colorCount();
    return depth;
}

namespace {

struct FormatNames
{
    const char *format;
    const char *extension;
    const char *mimeType;
    const char *shortMimeType;
};

// Matched case-sensitively against the upper-case format names the image reader gives.
const FormatNames *formatNames(const QString &format)
{
    static const FormatNames table[] = {
        {"BMP", "bmp", "image/bmp", "BMP"},     {"GIF", "gif", "image/gif", "GIF"},
        {"ICO", "ico", "image/x-icon", "ICO"},  {"JPG", "jpg", "image/jpeg", "JPG"},
        {"JPEG", "jpg", "image/jpeg", "JPG"},   {"PNG", "png", "image/png", "PNG"},
        {"TIFF", "tif", "image/tiff", "TIF"},
    };
    for (const FormatNames &names : table) {
        if (format == QLatin1String(names.format))
            return &names;
    }
    return nullptr;
}

} // namespace

QString CodedImage::fileExtension(const QString &format)
{
    const FormatNames *names = formatNames(format);
    return names ? QString::fromLatin1(names->extension) : QString();
}

QString CodedImage::mimeType(const QString &format)
{
    const FormatNames *names = formatNames(format);
    return QString::fromLatin1(names ? names->mimeType : "image");
}

QString CodedImage::shortMimeType(const QString &format)
{
    const FormatNames *names = formatNames(format);
    return names ? QString::fromLatin1(names->shortMimeType) : QString();
}

struct CodedImage::CacheEntry
{
    CacheEntry(const QByteArray &bytes, uint hash) : bytes(bytes), hash(hash) {}

    QByteArray bytes;
    uint hash;
    mutable std::once_flag headerRead;
    mutable Header header;
};

// By the hash of the bytes; the raw pointer names an entry whose last image is going while the
// weak reference can no longer tell it.
struct CodedImage::ImageCache
{
    struct Slot
    {
        const CacheEntry *entry;
        std::weak_ptr<const CacheEntry> reference;
    };
    QMultiHash<uint, Slot> entries;
};

CodedImage::ImageCache &CodedImage::_imageCache()
{
    // Never destroyed: images that outlive the other statics at exit still leave it.
    static ImageCache *const cache = new ImageCache;
    return *cache;
}

QRecursiveMutex &CodedImage::_mutex()
{
    static QRecursiveMutex *const mutex = new QRecursiveMutex;
    return *mutex;
}

void CodedImage::releaseCacheEntry(const CacheEntry *entry)
{
    {
        QMutexLocker locker(&_mutex());
        QMultiHash<uint, ImageCache::Slot> &entries = _imageCache().entries;
        for (auto it = entries.find(entry->hash); it != entries.end() && it.key() == entry->hash; ++it) {
            if (it->entry == entry) {
                entries.erase(it);
                break;
            }
        }
    }
    delete entry;
}

namespace {

// The key of a cover in the shared set: its size, head and tail. Covers are tens of kilobytes and
// every file loaded brings its own copy to look up; two covers that share these but differ inside
// are told apart by comparing their bytes.
uint codedImageSampledHash(const QByteArray &bytes)
{
    constexpr int sample = 4096;
    const int size = bytes.size();
    if (size <= 2 * sample)
        return qHash(bytes);
    const char *data = bytes.constData();
    return qHashBits(data, sample, qHashBits(data + size - sample, sample, uint(size)));
}

} // namespace

void CodedImage::deDuplicateImageData()
{
    QMutexLocker locker(&_mutex());
    _cacheEntry.reset();
    if (_bytes.isEmpty()) {
        // No bytes, no format nor quality to make new ones with.
        _format.clear();
        _quality = -1;
        return;
    }
    QMultiHash<uint, ImageCache::Slot> &entries = _imageCache().entries;
    const uint hash = codedImageSampledHash(_bytes);
    for (auto it = entries.find(hash); it != entries.end() && it.key() == hash; ++it) {
        // An entry whose last image is going cannot be taken up again; its bytes are looked for
        // no further.
        std::shared_ptr<const CacheEntry> entry = it->reference.lock();
        if (entry && entry->bytes == _bytes) {
            _bytes = entry->bytes;
            _cacheEntry = std::move(entry);
            return;
        }
    }
    std::shared_ptr<const CacheEntry> entry(new CacheEntry(_bytes, hash), &CodedImage::releaseCacheEntry);
    entries.insert(hash, {entry.get(), entry});
    _cacheEntry = std::move(entry);
}

const CodedImage::Header *CodedImage::header() const
{
    if (!_cacheEntry)
        return nullptr;
    const CacheEntry &entry = *_cacheEntry;
    std::call_once(entry.headerRead, [&entry] {
        Header &header = entry.header;
        QBuffer buffer;
        buffer.setData(entry.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format().toLower();
        header.size = codedImageDecodedSize(entry.bytes, reader, format);
        header.format = QString::fromLatin1(format).toUpper();
        header.quality = reader.quality();
        header.supportsQuality = reader.supportsOption(QImageIOHandler::Quality);
        // The header is read already: its pixel format costs little now and spares saving a second
        // reader. Sizes that image() refuses are left to it.
        if (header.size.isValid() && !header.size.isEmpty()
            && qint64(header.size.width()) * header.size.height() <= maxDecodedPixels
            && !codedImageExceedsGifData(entry.bytes, format, header.size))
            header.pixelFormat = reader.imageFormat();
    });
    return &entry.header;
}

QSize CodedImage::size() const
{
    const Header *read = header();
    return read ? read->size : QSize(-1, -1);
}

namespace {

// The format that the image reader tells by these bytes' signature, for the two formats covers
// come in: saving a cover asks for it, and needs no reader then. Empty for any other bytes.
const QString &formatBySignature(const QByteArray &bytes)
{
    static const QString jpeg = QStringLiteral("JPEG");
    static const QString png = QStringLiteral("PNG");
    static const QString none;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return png;
    return none;
}

} // namespace

const QString &CodedImage::format() const
{
    static const QString none;
    if (!_cacheEntry)
        return none;
    const QString &known = formatBySignature(_bytes);
    if (!known.isEmpty())
        return known;
    const Header *read = header();
    return read->format.isEmpty() ? _format : read->format;
}

int CodedImage::quality() const
{
    const Header *read = header();
    if (!read)
        return -1;
    if (read->quality != -1)
        return read->quality;
    return read->supportsQuality ? _quality : -1;
}

void CodedImage::purgeStaticCache()
{
    QMutexLocker locker(&_mutex());
    QMultiHash<uint, ImageCache::Slot> &entries = _imageCache().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->reference.expired())
            it = entries.erase(it);
        else
            ++it;
    }
}

int CodedImage::cachedImageCount()
{
    QMutexLocker locker(&_mutex());
    return _imageCache().entries.size();
}

void CodedImage::registerMetaType()
{
    static const bool registered = [] {
        qRegisterMetaType<CodedImage>("CodedImage");
        QMetaType::registerComparators<CodedImage>();
        return true;
    }();
    Q_UNUSED(registered);
}
