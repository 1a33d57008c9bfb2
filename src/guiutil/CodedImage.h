#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>

#include <memory>

// An album cover as the encoded bytes of its image file, exactly as a tag or a file holds them,
// with the format, pixel size and encoder quality read from them. Equal covers of many files share
// one byte buffer through a process-wide set, and its header is read once, when first asked for:
// loading files reads many covers whose size nobody asks for. The set refers to its covers weakly: a cover leaves
// it when the last image that holds it is gone, so that it never keeps covers of files that were
// closed. Made and copied on any thread.
class CodedImage
{
public:
    // Decoding stops before images of more pixels than this (8192 x 8192): the pixel size comes
    // from the file's header, and a few bytes can claim a picture of many gigabytes.
    static constexpr qint64 maxDecodedPixels = 0x4000000;

    CodedImage() = default;
    // The whole file; an unreadable file gives an empty image.
    explicit CodedImage(const QString &path);
    explicit CodedImage(const QByteArray &bytes);
    // The image encoded in the format ("JPEG" when empty) with the quality (-1: the writer's default).
    CodedImage(const QImage &image, const QString &format, int quality);

    const QByteArray &data() const { return _bytes; }
    QSize size() const;
    const QString &format() const;
    int quality() const;
    bool isEmpty() const { return _bytes.isEmpty(); }

    void setImage(const QImage &image);
    void setImage(const QImage &image, const QString &format, int quality);
    // The decoded picture; null when there are no bytes, they do not decode, the picture is larger
    // than maxDecodedPixels, or nothing bounds what decoding it would take.
    QImage image() const;
    // The same scaled to fit the box with its aspect kept (also up); null too where that leaves no
    // pixel. Cheaper than scaling image() for a large JPEG, which is decoded at a fraction.
    QImage image(const QSize &box) const;

    // The bits per pixel and the palette size of the decoded picture, as picture blocks store them;
    // both 0 where image() is null.
    struct PixelDepth
    {
        int bitPlanes = 0;
        int colors = 0;
    };
    // Taken from the pixel format that the header gave when the size was read, where it says it all
    // (every format without a palette), so that saving a cover needs no second reader and does not
    // decode it; decoded otherwise.
    PixelDepth pixelDepth() const;

    QString fileExtension() const { return fileExtension(format()); }
    QString mimeType() const { return mimeType(format()); }
    // The three-letter image type that ID3v2 picture frames and MP4 artwork store.
    QString shortMimeType() const { return shortMimeType(format()); }
    static QString fileExtension(const QString &format);
    static QString mimeType(const QString &format);
    static QString shortMimeType(const QString &format);

    // Equality and order are those of the bytes.
    bool operator==(const CodedImage &other) const { return _bytes == other._bytes; }
    bool operator!=(const CodedImage &other) const { return _bytes != other._bytes; }
    bool operator<(const CodedImage &other) const { return _bytes < other._bytes; }

    // Drops from the shared set every byte buffer that no image uses any more. Covers leave the set
    // by themselves when their last image goes; this only clears what a race left behind.
    static void purgeStaticCache();
    // How many distinct covers the shared set holds.
    static int cachedImageCount();
    // Registers the type as "CodedImage" with its comparison, so QVariants of covers compare.
    static void registerMetaType();

    // The step every constructor and setImage end with.
    void deDuplicateImageData();

private:
    // One cover of the shared set: the set's copy of the bytes. Every image holding these bytes holds
    // the entry too; the set only refers to it, and the last image to go takes it out of the set.
    struct CacheEntry;
    struct ImageCache;
    static ImageCache &_imageCache();
    static QRecursiveMutex &_mutex();
    static void releaseCacheEntry(const CacheEntry *entry);
    // What the image reader tells of the entry's bytes, read on the first call; null without bytes.
    struct Header;
    const Header *header() const;
    // image() with an empty box, else image(box).
    QImage decoded(const QSize &box) const;
    // Encodes the image in the format and with the quality it holds.
    void encode(const QImage &image);

    QByteArray _bytes;
    std::shared_ptr<const CacheEntry> _cacheEntry;
    // The format and quality the image was made with, which stand where its header tells none.
    QString _format;
    int _quality = -1;
};

Q_DECLARE_METATYPE(CodedImage)
