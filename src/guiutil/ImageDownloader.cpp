/*
 * Serves images by URL from a cache shared by the whole process and downloads those it lacks. One
 * recursive mutex guards the map, the byte total and the use counter, so the three stay in step.
 * The total must equal the encoded sizes of the entries in the map.
 */
#include "guiutil/ImageDownloader.h"

#include "coreutil/Exception.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/MessageId.h"

#include <QMutexLocker>

QMap<QString, ImageDownloader::CacheEntry> &ImageDownloader::_imageCache()
{
    static QMap<QString, CacheEntry> cache;
    return cache;
}

int &ImageDownloader::_totalCacheSize()
{
    static int total = 0;
    return total;
}

quint64 &ImageDownloader::_uses()
{
    static quint64 uses = 0;
    return uses;
}

QRecursiveMutex &ImageDownloader::_mutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

CodedImage ImageDownloader::downloadImage_E(const QString &url)
{
    // Held for the whole call, the transfer included. Lock order: this lock, then the shared
    // bytes of CodedImage.
    QMutexLocker locker(&_mutex());
    QMap<QString, CacheEntry> &cache = _imageCache();
    const auto cached = cache.find(url);
    if (cached != cache.end()) {
        cached->lastUse = ++_uses();
        return cached->image;
    }

    const CodedImage image(ExtNetworkAccessManager::download_E(url));
    // Checked before the insertion, so a body that cannot be decoded is never cached and the next
    // call downloads again.
    if (image.isEmpty() || image.image().isNull())
        throw Exception(0x99774a9f_msg, {url}, false);

    int &total = _totalCacheSize();
    total += image.data().size();
    cache.insert(url, CacheEntry{++_uses(), image});
    // With 60 MiB held, a new 10 MiB image makes 70, so old entries go until at most 64 remain.
    // The new entry has the highest use number and goes last; an image above the limit empties the
    // cache but is still returned.
    while (total > cacheLimit && !cache.isEmpty()) {
        // The least recently used.
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        total -= oldest->image.data().size();
        cache.erase(oldest);
    }
    CodedImage::purgeStaticCache();
    return image;
}

void ImageDownloader::purgeStaticCache()
{
    QMutexLocker locker(&_mutex());
    _imageCache().clear();
    _totalCacheSize() = 0;
    CodedImage::purgeStaticCache();
}

int ImageDownloader::totalCacheSize()
{
    QMutexLocker locker(&_mutex());
    return _totalCacheSize();
}

bool ImageDownloader::isCached(const QString &url)
{
    QMutexLocker locker(&_mutex());
    return _imageCache().contains(url);
}
