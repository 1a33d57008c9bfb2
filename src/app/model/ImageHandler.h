#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CodedImage;
class DbAlbumImage;
class QObject;
class QSize;
class TagItem;
enum class DbAlbumImageType : int;

// The user's album cover settings applied: bringing an image into the preferred shape, and
// downloading the covers of an online album as tag items. Static functions only; the downloads
// block and may run in a worker thread.
class ImageHandler
{
public:
    ImageHandler() = delete;

    // Process covers taken from image files or the clipboard (bool).
    static const QString reprocessFileArtworkSetting;
    // Process covers downloaded from the metadata service (bool).
    static const QString reprocessDownloadedArtworkSetting;
    // The image format to encode in (upper-case reader name); empty keeps the image's format.
    static const QString forceArtworkFormatSetting;
    // The encoder quality; -1 keeps the image's quality.
    static const QString forceArtworkQualitySetting;
    // Preferred width and height in pixels; 0 or less for none.
    static const QString preferredArtworkSizeSetting;
    // Scale larger images down to the preferred size (bool).
    static const QString forcePreferredArtworkSizeSetting;
    // Make nearly square images square (bool).
    static const QString forceSquareArtworkSizeSetting;
    // Square by stretching instead of cropping (bool).
    static const QString distortArtworkSetting;
    // Download covers during identification and lookups (bool; read by the callers).
    static const QString downloadArtworkSetting;
    // Cover provider identifiers in the order of preference, comma-separated.
    static const QString preferredArtworkProvidersSetting;
    // The cover types of the online database to download, in this order, comma-separated.
    static const QString artworkDownloadTypesSetting;

    // The image squared when nearly square, scaled down to the preferred size and re-encoded in the
    // forced format and quality, all as the settings say; the image itself, bytes untouched, when
    // nothing needs to change; an empty image when it does not decode.
    static CodedImage processArtworkImage(const CodedImage &image);
    // (s, s) for a preferred size s above 0, else (-1, -1).
    static QSize preferredSize();
    static QStringList preferredProviders();

    // Cover tag items, children of parent, for the types of the settings in their order: per type
    // from the first preferred provider that has one, aiming at the preferred size, the largest
    // image kept (every page of the CD leaflet). Blocks while it downloads; failed downloads and
    // images that do not decode give no item.
    static QList<TagItem *> downloadArtworkTagItems(const QList<DbAlbumImage> &images, QObject *parent);
    // The items of one type; an empty provider means any, a size of (-1, -1) no size aim.
    static QList<TagItem *> downloadArtworkTagItemsForType(const QList<DbAlbumImage> &images, DbAlbumImageType type,
                                                           const QString &provider, const QSize &size,
                                                           QObject *parent);
};
