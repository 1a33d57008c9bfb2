/*
 * Applies the user's artwork settings to covers and turns the album images offered by a server
 * into artwork tag items. For each wanted type, downloadArtworkTagItems tries the providers in
 * order of preference and then falls back to all of them together. The helper for one type
 * downloads the candidates, keeps the largest (or every leaflet page) and, if the settings ask for
 * it, passes the result through processArtworkImage. Nothing is kept between calls; the settings
 * are read anew each time.
 */
#include "app/model/ImageHandler.h"

#include "app/serverapi/DbAlbumImage.h"
#include "coreutil/Exception.h"
#include "coreutil/Settings.h"
#include "guiutil/CodedImage.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"

#include <QImage>
#include <QSize>
#include <QVector>

#include <cstdlib>

const QString ImageHandler::reprocessFileArtworkSetting = QStringLiteral("artwork/reprocess/file");
const QString ImageHandler::reprocessDownloadedArtworkSetting = QStringLiteral("artwork/reprocess/download");
const QString ImageHandler::forceArtworkFormatSetting = QStringLiteral("artwork/format/forcedFormat");
const QString ImageHandler::forceArtworkQualitySetting = QStringLiteral("artwork/format/forcedQuality");
const QString ImageHandler::preferredArtworkSizeSetting = QStringLiteral("artwork/size/preferredSize");
const QString ImageHandler::forcePreferredArtworkSizeSetting = QStringLiteral("artwork/size/forcePreferredSize");
const QString ImageHandler::forceSquareArtworkSizeSetting = QStringLiteral("artwork/size/forceSquare");
const QString ImageHandler::distortArtworkSetting = QStringLiteral("artwork/size/distort");
const QString ImageHandler::downloadArtworkSetting = QStringLiteral("artwork/download/enabled");
const QString ImageHandler::preferredArtworkProvidersSetting = QStringLiteral("artwork/download/providers");
const QString ImageHandler::artworkDownloadTypesSetting = QStringLiteral("artwork/download/types");

namespace {

// The cast comes before the multiplication, which would overflow an int for large pictures: 50000
// x 50000 is 2500000000, above the limit of 2147483647.
qint64 imageHandlerArea(const CodedImage &image)
{
    return qint64(image.size().width()) * image.size().height();
}

} // namespace

CodedImage ImageHandler::processArtworkImage(const CodedImage &image)
{
    QImage picture = image.image();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return CodedImage();

    bool changed = false;
    const int width = picture.width();
    const int height = picture.height();
    if (width != height && Settings::boolValue(forceSquareArtworkSizeSetting)) {
        const int longer = qMax(width, height);
        const int difference = std::abs(width - height);
        // Only nearly square pictures are made square, up to a twentieth of the longer side,
        // rounded down. At 1000 x 960 the difference of 40 is within 50; at 1000 x 940 it is 60
        // and the picture stays. Below 20 pixels the limit is 0, so nothing changes.
        if (longer / 20 >= difference) {
            // Distorting stretches 1000 x 960 to 1000 x 1000. Otherwise the longer side is cropped
            // about its middle: the same picture loses 20 columns on the left and 20 on the right,
            // leaving 960 x 960.
            if (Settings::boolValue(distortArtworkSetting))
                picture = picture.scaled(longer, longer, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            else if (height > width)
                picture = picture.copy(0, difference / 2, width, width);
            else
                picture = picture.copy(difference / 2, 0, height, height);
            changed = true;
        }
    }

    const int preferred = Settings::intValue(preferredArtworkSizeSetting);
    // Measured after the squaring, and only ever shrinking: with 600 preferred, 1200 x 900 becomes
    // 600 x 450, while 500 x 400 is left alone.
    if (Settings::boolValue(forcePreferredArtworkSizeSetting) && preferred > 0
        && (picture.width() > preferred || picture.height() > preferred)) {
        picture = picture.scaled(preferred, preferred, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        changed = true;
    }

    QString format = Settings::stringValue(forceArtworkFormatSetting);
    if (format.isEmpty())
        format = image.format();
    int quality = Settings::intValue(forceArtworkQualitySetting);
    if (quality == -1)
        quality = image.quality();

    // With nothing to change, the given image goes back as it is instead of being built again from
    // its pixels.
    if (!changed && format == image.format() && quality == image.quality())
        return image;
    return CodedImage(picture, format, quality);
}

QSize ImageHandler::preferredSize()
{
    const int size = Settings::intValue(preferredArtworkSizeSetting);
    return size > 0 ? QSize(size, size) : QSize(-1, -1);
}

QStringList ImageHandler::preferredProviders()
{
    QStringList providers;
    const QList<QVariant> values =
        EnumSettingEditorWidget::readSelectedValues(preferredArtworkProvidersSetting, EnumSettingEditorWidget::OrderedList);
    for (const QVariant &value : values) {
        // An empty setting reads as one empty value, which names no provider.
        const QString provider = value.toString();
        if (!provider.isEmpty())
            providers.append(provider);
    }
    return providers;
}

QList<TagItem *> ImageHandler::downloadArtworkTagItems(const QList<DbAlbumImage> &images, QObject *parent)
{
    QList<TagItem *> result;
    if (images.isEmpty())
        return result;

    const QSize size = preferredSize();
    QList<int> types;
    const QList<QVariant> typeValues =
        EnumSettingEditorWidget::readSelectedValues(artworkDownloadTypesSetting, EnumSettingEditorWidget::OrderedList);
    for (const QVariant &value : typeValues) {
        // An empty setting reads as one empty value, which toInt would turn into type 0; the check
        // leaves it out.
        if (value.userType() == QMetaType::Int)
            types.append(value.toInt());
    }
    QStringList providers = preferredProviders();
    // Providers the user did not list come after the preferred ones, each once, in the order of
    // the images. With A preferred and images from B, A and B, the list is A, B.
    for (const DbAlbumImage &image : images) {
        if (!providers.contains(image.provider, Qt::CaseSensitive))
            providers.append(image.provider);
    }

    const bool sizeIsValid = size.width() >= 0 && size.height() >= 0;
    for (const int type : qAsConst(types)) {
        QList<TagItem *> items;
        if (sizeIsValid) {
            for (const QString &provider : qAsConst(providers)) {
                items = downloadArtworkTagItemsForType(images, DbAlbumImageType(type), provider, size, parent);
                if (!items.isEmpty())
                    break;
            }
        }
        // Reached when no provider gave an item, and also when no preferred size is set; the
        // provider order then plays no part, and all images of the type compete.
        if (items.isEmpty())
            items = downloadArtworkTagItemsForType(images, DbAlbumImageType(type), QString(), QSize(-1, -1), parent);
        result += items;
    }
    return result;
}

QList<TagItem *> ImageHandler::downloadArtworkTagItemsForType(const QList<DbAlbumImage> &images, DbAlbumImageType type,
                                                              const QString &provider, const QSize &size,
                                                              QObject *parent)
{
    QList<TagItem *> items;
    if (images.isEmpty())
        return items;

    // One slot per image at the same index, so the type and comment can be read from images at the
    // end. Skipped and failed downloads leave their slot empty.
    QVector<CodedImage> downloads(images.size());
    const bool leafletPages = type == DbAlbumImageType::LeafletPage;
    // Leaflet pages are all wanted, so their downloads do not stop at the first one that is large
    // enough.
    const bool aimAtSize = !leafletPages && size.width() >= 0 && size.height() >= 0;
    for (int i = 0; i < images.size(); ++i) {
        const DbAlbumImage &image = images.at(i);
        if (image.type != type || (!provider.isEmpty() && image.provider != provider))
            continue;
        try {
            downloads[i] = image.download_E(size);
        } catch (const Exception &) {
            continue;
        }
        const CodedImage &downloaded = downloads.at(i);
        if (aimAtSize && !downloaded.isEmpty()
            && (downloaded.size().width() >= size.width() || downloaded.size().height() >= size.height()))
            break;
    }

    if (!leafletPages) {
        int best = -1;
        for (int i = 0; i < downloads.size(); ++i) {
            if (downloads.at(i).isEmpty())
                continue;
            // Compared by area, so 500 x 500 beats 600 x 400. On a tie the earlier image stays,
            // and each loser's slot is emptied, leaving one image at most.
            if (best < 0 || imageHandlerArea(downloads.at(i)) > imageHandlerArea(downloads.at(best))) {
                if (best >= 0)
                    downloads[best] = CodedImage();
                best = i;
            } else {
                downloads[i] = CodedImage();
            }
        }
    }

    const bool reprocess = Settings::boolValue(reprocessDownloadedArtworkSetting);
    for (int i = 0; i < downloads.size(); ++i) {
        CodedImage image = downloads.at(i);
        if (image.isEmpty())
            continue;
        if (reprocess)
            image = processArtworkImage(image);
        // An image that does not decode must not become a cover without picture.
        if (image.isEmpty() || image.image().isNull())
            continue;
        items.append(new ArtworkTagItem(image, images.at(i).artworkType(), images.at(i).comment, parent));
    }
    return items;
}
