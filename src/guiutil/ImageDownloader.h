#pragma once

#include "guiutil/CodedImage.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>

// Album covers from the metadata service's image URLs through a process-wide cache of at most
// 64 MiB of encoded bytes, from which the least recently used covers go first. Downloads of all
// threads run one after another.
class ImageDownloader
{
public:
    struct CacheEntry
    {
        quint64 lastUse = 0; // the number of the cache's last use that took it
        CodedImage image;
    };

    static constexpr int cacheLimit = 0x4000000;

    ImageDownloader() = delete;

    // The cover at the URL, from the cache or downloaded. A body that is empty or is no image the
    // toolkit decodes throws (unlogged); a failed download throws as download_E does.
    static CodedImage downloadImage_E(const QString &url);
    static void purgeStaticCache();

    static int totalCacheSize();
    static bool isCached(const QString &url);

private:
    static QMap<QString, CacheEntry> &_imageCache();
    static int &_totalCacheSize();
    // Counts the cache's uses: the order of uses, which a clock of milliseconds cannot tell apart.
    static quint64 &_uses();
    static QRecursiveMutex &_mutex();
};
