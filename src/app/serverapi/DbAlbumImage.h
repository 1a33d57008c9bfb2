#pragma once

#include "app/serverapi/DbAlbumImageType.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSize>
#include <QString>

class CodedImage;
enum class ArtworkTagType : int;

// One album cover of a release as the metadata service describes it: what it shows, who provides
// it and the sizes in which it can be fetched, each with its own URL. A value; copies share the
// set of failed URLs until one of them changes it. One object is used by one thread at a time.
class DbAlbumImage
{
public:
    struct SizeEntry
    {
        QString url;
        QString text;
        // The service's artwork id of the image.
        QString id;
        // The listed pixel size; -1 x -1 when the service gave no width or no height.
        QSize size{-1, -1};

        bool operator==(const SizeEntry &other) const
        {
            return url == other.url && text == other.text && id == other.id && size == other.size;
        }
        bool operator!=(const SizeEntry &other) const { return !(*this == other); }
    };

    // Images smaller than this on either side are never returned.
    static constexpr int minimumImageSide = 32;

    DbAlbumImage() = default;

    DbAlbumImageType type = DbAlbumImageType::Other;
    // Eight hexadecimal digits naming the cover provider.
    QString provider;
    QString comment;
    bool marked = false;
    QList<SizeEntry> sizes;

    // The URLs of sizes that gave no usable image; download_E skips them from then on.
    const QSet<QString> &failedUrls() const { return _failedUrls; }

    // The picture type under which the cover is stored in a tag.
    ArtworkTagType artworkType() const;

    // The cover in the smallest listed size that reaches the wish (a negative side: no wish),
    // stepping up when an image turns out smaller than listed and falling back to the largest size;
    // an empty image when no size gives one of at least 32 x 32 pixels. Throws the download's
    // exception (network failure, refused URL, data that is no image) at once.
    CodedImage download_E(const QSize &wanted) const;

    // Failed URLs take no part; covers have no order (operator< is false for every pair).
    bool operator==(const DbAlbumImage &other) const;
    bool operator!=(const DbAlbumImage &other) const { return !(*this == other); }
    bool operator<(const DbAlbumImage &other) const;

    // Registers the type as "DbAlbumImage" with its comparators, so QVariants of covers compare.
    static void registerMetaType();

private:
    mutable QSet<QString> _failedUrls;
};

Q_DECLARE_METATYPE(DbAlbumImage)
