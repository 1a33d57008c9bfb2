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

QImage CodedImage::image() const
{
    if (_bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        // Without a size from the header nothing bounds what decoding would allocate.
        if (reader.canRead())
            Logger::warning(0x7eb700c1_msg);
        return QImage();
    }
    if (qint64(size.width()) * size.height() > maxDecodedPixels) {
        Logger::warning(0xdaeaad1b_msg, {size.width(), size.height(), maxDecodedPixels});
        return QImage();
    }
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
        header.size = reader.size();
        header.format = QString::fromLatin1(reader.format()).toUpper();
        header.quality = reader.quality();
        header.supportsQuality = reader.supportsOption(QImageIOHandler::Quality);
        // The header is read already: its pixel format costs little now and spares saving a second
        // reader. Sizes that image() refuses are left to it.
        if (header.size.isValid() && !header.size.isEmpty()
            && qint64(header.size.width()) * header.size.height() <= maxDecodedPixels)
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
