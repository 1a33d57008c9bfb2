/*
 * Fetches a cover in a size that suits the caller and compares covers by value. A download picks
 * an entry from the listed sizes, checks the pixels that really arrive, and either returns the
 * image or picks again with a raised wish. URLs that gave no usable image are remembered in the
 * object, so later picks and later calls pass over them. When no pick meets the wish, a second
 * loop takes whatever usable image is left.
 */
#include "app/serverapi/DbAlbumImage.h"

#include "guiutil/CodedImage.h"
#include "guiutil/ImageDownloader.h"
#include "tagutil/ArtworkTagType.h"

namespace {

bool hasListedSize(const DbAlbumImage::SizeEntry &entry)
{
    return entry.size.width() >= 0 && entry.size.height() >= 0;
}

qint64 listedArea(const DbAlbumImage::SizeEntry &entry)
{
    // Widening before the multiplication keeps large listings from overflowing int: 50000 x 50000
    // is 2500000000.
    return qint64(entry.size.width()) * entry.size.height();
}

bool isUsableImage(const CodedImage &image)
{
    return image.size().width() >= DbAlbumImage::minimumImageSide
           && image.size().height() >= DbAlbumImage::minimumImageSide;
}

} // namespace

ArtworkTagType DbAlbumImage::artworkType() const
{
    switch (type) {
    case DbAlbumImageType::FrontCover: return ArtworkTagType::FrontCover;
    case DbAlbumImageType::BackCover: return ArtworkTagType::BackCover;
    case DbAlbumImageType::LeafletPage: return ArtworkTagType::LeafletPage;
    case DbAlbumImageType::Medium: return ArtworkTagType::Media;
    // Kinds without a counterpart here, such as Tray or Sticker, are stored as Other.
    default: return ArtworkTagType::Other;
    }
}

CodedImage DbAlbumImage::download_E(const QSize &wanted) const
{
    auto usable = [this](int index) { return !_failedUrls.contains(sizes.at(index).url); };
    // Without a wish: the first usable entry without a listed size, else the largest listed one.
    auto chooseWithoutWish = [&]() {
        for (int i = 0; i < sizes.size(); ++i) {
            if (usable(i) && !hasListedSize(sizes.at(i)))
                return i;
        }
        // Each usable entry left at this point has a listed size, because the loop above returns
        // at the first one without.
        int best = -1;
        for (int i = 0; i < sizes.size(); ++i) {
            if (usable(i) && (best < 0 || listedArea(sizes.at(i)) > listedArea(sizes.at(best))))
                best = i;
        }
        return best;
    };

    int wantedWidth = wanted.width();
    int wantedHeight = wanted.height();
    // With a wish: the smallest listed size that reaches it, else the first without a listed size.
    auto choose = [&]() {
        if (wantedWidth < 0 || wantedHeight < 0)
            return chooseWithoutWish();
        int best = -1;
        for (int i = 0; i < sizes.size(); ++i) {
            const SizeEntry &entry = sizes.at(i);
            // An entry is passed over only when both sides fall short: for a wish of 400 x 400, a
            // listing of 500 x 300 still qualifies by its width.
            if (!usable(i) || !hasListedSize(entry)
                || (entry.size.width() < wantedWidth && entry.size.height() < wantedHeight))
                continue;
            if (best < 0 || listedArea(entry) < listedArea(sizes.at(best)))
                best = i;
        }
        if (best >= 0)
            return best;
        for (int i = 0; i < sizes.size(); ++i) {
            if (usable(i) && !hasListedSize(sizes.at(i)))
                return i;
        }
        return -1;
    };

    // Guards against endless repeats. With listings 500 x 500 and 600 x 300 that both deliver
    // less, the wish goes to 501 x 501, then 601 x 301, which 500 x 500 meets again by its height;
    // the loop then ends.
    QSet<int> tried;
    for (;;) {
        const int index = choose();
        if (index < 0 || tried.contains(index))
            break;
        tried.insert(index);
        const SizeEntry entry = sizes.at(index);
        const CodedImage image = ImageDownloader::downloadImage_E(entry.url);
        if (isUsableImage(image)) {
            if (image.size().width() >= wantedWidth || image.size().height() >= wantedHeight
                || !hasListedSize(entry))
                return image;
            // Smaller than listed: ask for something larger than this entry claimed to be.
        } else {
            // An exception from the download leaves before this line, so that URL stays eligible
            // for the next call.
            _failedUrls.insert(entry.url);
        }
        wantedWidth = hasListedSize(entry) ? entry.size.width() + 1 : 0;
        wantedHeight = hasListedSize(entry) ? entry.size.height() + 1 : 0;
    }

    // Last resort: the largest size (or one without a listed size) that still gives an image.
    for (;;) {
        // Entries that were merely smaller than listed are not in the failed set, so they can be
        // picked again here. Each pass returns, throws or adds a failed URL, which bounds the
        // loop.
        const int index = chooseWithoutWish();
        if (index < 0)
            return CodedImage();
        const QString url = sizes.at(index).url;
        const CodedImage image = ImageDownloader::downloadImage_E(url);
        if (isUsableImage(image))
            return image;
        _failedUrls.insert(url);
    }
}

bool DbAlbumImage::operator==(const DbAlbumImage &other) const
{
    return type == other.type && provider == other.provider && comment == other.comment
           && marked == other.marked && sizes == other.sizes;
}

// Exists because Qt's comparator registration needs operator< besides operator==.
bool DbAlbumImage::operator<(const DbAlbumImage &) const
{
    return false;
}

void DbAlbumImage::registerMetaType()
{
    // The static initializer runs once, so repeated calls register nothing again.
    static const bool registered = [] {
        qRegisterMetaType<DbAlbumImage>("DbAlbumImage");
        return QMetaType::registerComparators<DbAlbumImage>();
    }();
    Q_UNUSED(registered)
}
