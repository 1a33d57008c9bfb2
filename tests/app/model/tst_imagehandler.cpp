// Album cover processing by the user's settings (squaring, scaling, re-encoding only when needed)
// and the download of an online album's covers from the metadata service stand-in: the order of
// the types setting, the provider preference, the size aim, leaflet pages, and downloads that fail.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/TestCatalogue.h"

#include "app/model/ImageHandler.h"
#include "app/serverapi/DbAlbumImage.h"
#include "coreutil/Settings.h"
#include "guiutil/CodedImage.h"
#include "guiutil/EnumSettingEditorWidget.h"
#include "guiutil/ImageDownloader.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"

#include <QPainter>

namespace ImageHandlerTests {

using metadataservice::MetadataService;
using metadataservice::ServiceFault;

namespace {

// The cover ids go into the URLs that cover() builds and come back in the paths that fetched()
// reads, and downloads_data() writes them out in full in its expected requests. An id changed here
// has to be changed in those rows as well.
const QString front = QStringLiteral("harbour-lights-front");
const QString bootleg = QStringLiteral("harbour-lights-bootleg-front");
const QString back = QStringLiteral("harbour-lights-back");
// defaults() expects these two ids, in this order, as the preferred providers after the default
// settings are loaded. The row that turns the preference round repeats both as plain text.
const QString preferredProvider = QStringLiteral("301266ba");
const QString secondProvider = QStringLiteral("4d7c3290");

// Every column of its own colour, so that a crop shows which columns (or rows) it kept.
QImage stripes(int width, int height, bool byColumn)
{
    // With byColumn the number is x, otherwise y. Red holds n % 256 and green n / 256, so column
    // 300 becomes red 44, green 1, and no two columns share a colour at the sizes used here.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = byColumn ? x : y;
            image.setPixel(x, y, qRgb(n % 256, n / 256, 77));
        }
    }
    return image;
}

// This has to stay the same formula as in stripes(), because cropKeepsTheMiddle() finds out which
// column or row a pixel came from by comparing it with this colour.
QRgb stripeColour(int n)
{
    return qRgb(n % 256, n / 256, 77);
}

// Builds an image of exactly the wanted size and encodes it in the named format. The yellow block
// covers the top left third, 100x100 of a 300x300 image, so the picture is not one flat colour.
CodedImage encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xff4477aa);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 3, height / 3, Qt::yellow);
    // The painter has to be finished before the image is handed on for encoding, since it still
    // works on that image while it is active.
    painter.end();
    return CodedImage(image, QString::fromLatin1(format), -1);
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

// The data rows state settings, input and expected outcome as text, and the test methods turn them
// into settings below "artwork/" and real images. Processing tests compare sizes, formats, bytes
// and pixels of the result. Download tests let ImageHandler fetch from the running local service,
// then read the service's request log through fetched() and the created items through describe().
// init() empties cache, log and faults before each row and cleanup() drops the changed settings
// after it, so a row does not depend on those before it.
class TestImageHandler : public QObject
{
    Q_OBJECT

    MetadataService _service;

    // A cover of the stand-in served in the sizes given as "WxH" (listed and served alike).
    DbAlbumImage cover(const QString &coverId, DbAlbumImageType type, const QString &provider,
                       const QStringList &sizes, const QString &comment = QString()) const
    {
        DbAlbumImage image;
        image.type = type;
        image.provider = provider;
        image.comment = comment;
        // The sizes keep the order of the list, which the "threeSizes" album needs. A size such as
        // "1200x500" is cut at the x, and the same two numbers go into both the URL and the listed
        // size.
        for (const QString &size : sizes) {
            const int width = size.section(QLatin1Char('x'), 0, 0).toInt();
            const int height = size.section(QLatin1Char('x'), 1, 1).toInt();
            DbAlbumImage::SizeEntry entry;
            entry.url = _service.coverUrl(coverId, width, height);
            entry.size = QSize(width, height);
            image.sizes.append(entry);
        }
        return image;
    }

    // "<cover id>/<WxH>" of every cover fetched since the last init, in order.
    QStringList fetched() const
    {
        QStringList result;
        // The path starts with a slash, so section 0 is empty, section 1 is "covers" and section 2
        // the cover id. The last section up to its first dot is the size. Requests that were
        // answered with a fault are listed too, as the "failures" row shows.
        for (const auto &entry : TestSupport::settledLog(_service).entriesOf("GET", QStringLiteral("/covers/")))
            result.append(entry.path.section(QLatin1Char('/'), 2, 2) + QLatin1Char('/')
                          + entry.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
        return result;
    }

    // "<artwork type>:<WxH>:<description>" of each item.
    static QStringList describe(const QList<TagItem *> &items)
    {
        QStringList result;
        for (const TagItem *item : items) {
            // The cast is unchecked, so the list may hold nothing but artwork items.
            const auto cover = static_cast<const ArtworkTagItem *>(item);
            // The number is filled in first, then size and description in one call, so a percent
            // sign with a digit in a description is not taken for a place to fill. The rows show
            // type 3 for a front cover, 4 for a back cover and 5 for a leaflet page.
            result.append(QStringLiteral("%1:%2:%3")
                              .arg(int(cover->artworkType()))
                              .arg(sizeText(cover->image().size()), cover->description()));
        }
        return result;
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        QString error;
        // Qt Test runs none of the tests when initTestCase() fails, so a service without its
        // catalogue or one that does not start shows up here with its error text and not as a
        // series of failed downloads.
        QVERIFY2(_service.loadCatalogue(MetadataService::defaultCatalogueFolder(), &error), qPrintable(error));
        QVERIFY2(_service.start(0, true, &error), qPrintable(error));
    }

    void init()
    {
        // Qt Test calls init() before each data row. Several rows fetch the same URL, such as the
        // front cover in 500x500, and one answered from the cache would leave no request in the
        // log for fetched() to find.
        ImageDownloader::purgeStaticCache();
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // The log is cleared after the wait, so that entries left from before do not count as
        // requests of the coming row. The faults go as well, or a 404 set up for "failures" could
        // hit a later row that loads the same cover.
        _service.log().clear();
        _service.faults().clear();
    }

    void cleanup()
    {
        // Removes the whole group, including the key that readSelectedValues() makes up below
        // "artwork/". Qt Test calls this after a failed row too, so the next one starts from the
        // loaded defaults again.
        Settings::remove(QStringLiteral("artwork"));
    }

    void defaults()
    {
        // The values are read before this test writes any setting. The other rows build on them: a
        // row without settings of its own runs with JPEG as the forced format, squaring on, and
        // 500 as the preferred size.
        QCOMPARE(Settings::boolValue(ImageHandler::reprocessFileArtworkSetting), false);
        QCOMPARE(Settings::boolValue(ImageHandler::reprocessDownloadedArtworkSetting), true);
        QCOMPARE(Settings::stringValue(ImageHandler::forceArtworkFormatSetting), QStringLiteral("JPEG"));
        QCOMPARE(Settings::intValue(ImageHandler::forceArtworkQualitySetting), -1);
        QCOMPARE(Settings::intValue(ImageHandler::preferredArtworkSizeSetting), 500);
        QCOMPARE(Settings::boolValue(ImageHandler::forcePreferredArtworkSizeSetting), true);
        QCOMPARE(Settings::boolValue(ImageHandler::forceSquareArtworkSizeSetting), true);
        QCOMPARE(Settings::boolValue(ImageHandler::distortArtworkSetting), false);
        QCOMPARE(Settings::boolValue(ImageHandler::downloadArtworkSetting), false);
        QCOMPARE(ImageHandler::preferredProviders(), (QStringList{preferredProvider, secondProvider}));
        QCOMPARE(EnumSettingEditorWidget::readSelectedValues(ImageHandler::artworkDownloadTypesSetting,
                                                             EnumSettingEditorWidget::OrderedList),
                 (QList<QVariant>{1, 2}));
        QCOMPARE(ImageHandler::preferredSize(), QSize(500, 500));
        // Zero and negative numbers both give the invalid size -1x-1, which stands for no size
        // aim. The download rows with size 0 rely on this: they fetch all fronts and keep the
        // largest.
        Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, 0);
        QCOMPARE(ImageHandler::preferredSize(), QSize(-1, -1));
        Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, -3);
        QCOMPARE(ImageHandler::preferredSize(), QSize(-1, -1));
        Settings::setValue(ImageHandler::preferredArtworkProvidersSetting, QString());
        QVERIFY(ImageHandler::preferredProviders().isEmpty());
    }

    void readSelectedValues_data()
    {
        QTest::addColumn<QString>("text");
        // The number is cast to EnumSettingEditorWidget::Type. In these rows type 0 takes the
        // whole text as one value, commas included, while types 1 and 2 split it at commas.
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QVariant>>("values");
        QTest::newRow("numbers and text") << "5,x" << 1 << QList<QVariant>{5, "x"};
        // A part that reads as a number becomes an int, so the leading zero is lost and "05" comes
        // back as 5.
        QTest::newRow("leading zero") << "05" << 2 << QList<QVariant>{5};
        // After the C++ escapes the setting holds a\,b,c\\d. A backslash takes the next character
        // as it is, so the first comma does not split and the double backslash gives a single one,
        // which leaves "a,b" and "c\d".
        QTest::newRow("escaped comma and backslash") << "a\\,b,c\\\\d" << 1 << QList<QVariant>{"a,b", "c\\d"};
        QTest::newRow("empty text") << "" << 1 << QList<QVariant>{""};
        QTest::newRow("trailing comma") << "1," << 1 << QList<QVariant>{1, ""};
        // A backslash with nothing after it to escape is dropped.
        QTest::newRow("lone backslash at the end") << "a\\" << 1 << QList<QVariant>{"a"};
        QTest::newRow("one value, commas and all") << "a,b" << 0 << QList<QVariant>{"a,b"};
        QTest::newRow("one number") << "12" << 0 << QList<QVariant>{12};
    }

    void readSelectedValues()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QList<QVariant>, values);
        const QString key = QStringLiteral("artwork/test/values");
        Settings::setValue(key, text);
        const QList<QVariant> result =
            EnumSettingEditorWidget::readSelectedValues(key, EnumSettingEditorWidget::Type(type));
        QCOMPARE(result, values);
        // Variants of different types can compare equal, an int and a long long of the same number
        // for example, so the types are compared as well. The lists are known to be equally long
        // by now, which keeps values.at(i) in range.
        for (int i = 0; i < result.size(); ++i)
            QCOMPARE(result.at(i).userType(), values.at(i).userType());
    }

    void processArtworkImage_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("settings"); // key=value pairs under "artwork/"
        QTest::addColumn<QSize>("output");
        QTest::addColumn<QString>("outputFormat");
        QTest::addColumn<bool>("sameBytes");
        // The default forced format is JPEG, so a PNG input is encoded again in any case. The
        // sides differ by 20, which is 4% of the longer one, and the excess is cut off to leave
        // 480x480.
        QTest::newRow("500x480 squared by cropping") << QSize(500, 480) << "PNG" << "" << QSize(480, 480) << "JPEG" << false;
        QTest::newRow("500x480 squared by stretching") << QSize(500, 480) << "PNG" << "size/distort=true" << QSize(500, 500) << "JPEG" << false;
        // Together with the 20x19 row this places the limit for squaring: a difference of 1 in 20,
        // or 5% of the longer side, is still squared, while 30 in 500, or 6%, is left alone.
        QTest::newRow("500x470 too far from square") << QSize(500, 470) << "JPEG" << "" << QSize(500, 470) << "JPEG" << true;
        QTest::newRow("20x19 squared") << QSize(20, 19) << "JPEG" << "" << QSize(19, 19) << "JPEG" << false;
        QTest::newRow("11x10 not squared") << QSize(11, 10) << "JPEG" << "" << QSize(11, 10) << "JPEG" << true;
        QTest::newRow("squaring off") << QSize(500, 480) << "JPEG" << "size/forceSquare=false" << QSize(500, 480) << "JPEG" << true;
        // The sides are 20% apart, so there is no squaring. The longer side goes from 1000 to 500
        // and the shorter one is halved with it, to 400.
        QTest::newRow("1000x800 scaled down") << QSize(1000, 800) << "JPEG" << "" << QSize(500, 400) << "JPEG" << false;
        QTest::newRow("400x300 never enlarged") << QSize(400, 300) << "JPEG" << "" << QSize(400, 300) << "JPEG" << true;
        QTest::newRow("preferred size 0") << QSize(1000, 800) << "JPEG" << "size/preferredSize=0" << QSize(1000, 800) << "JPEG" << true;
        QTest::newRow("scaling off") << QSize(1000, 800) << "JPEG" << "size/forcePreferredSize=false" << QSize(1000, 800) << "JPEG" << true;
        // The order of the steps shows in the result. Cutting first gives 990x990, which scales to
        // 500x500; scaling first would give 500x495 and a square of 495x495.
        QTest::newRow("squared, then scaled") << QSize(1000, 990) << "JPEG" << "" << QSize(500, 500) << "JPEG" << false;
        QTest::newRow("JPEG needing no change") << QSize(300, 300) << "JPEG" << "" << QSize(300, 300) << "JPEG" << true;
        QTest::newRow("forced PNG") << QSize(300, 300) << "JPEG" << "format/forcedFormat=PNG" << QSize(300, 300) << "PNG" << false;
        QTest::newRow("no forced format keeps PNG") << QSize(300, 300) << "PNG" << "format/forcedFormat=" << QSize(300, 300) << "PNG" << true;
        // A forced quality leads to a new encoding even though size and format already fit.
        QTest::newRow("forced quality") << QSize(300, 300) << "JPEG" << "format/forcedQuality=30" << QSize(300, 300) << "JPEG" << false;
        QTest::newRow("portrait scaled") << QSize(600, 1200) << "PNG" << "format/forcedFormat=" << QSize(250, 500) << "PNG" << false;
    }

    void processArtworkImage()
    {
        QFETCH(QSize, input);
        QFETCH(QString, format);
        QFETCH(QString, settings);
        QFETCH(QSize, output);
        QFETCH(QString, outputFormat);
        QFETCH(bool, sameBytes);
        // Pairs are separated by spaces, so a value cannot contain one. The key ends at the first
        // equals sign and the value is all that follows it, possibly nothing, as in
        // "format/forcedFormat=".
        for (const QString &pair : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            Settings::setValue(QStringLiteral("artwork/") + pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        const CodedImage image = encoded(input.width(), input.height(), qPrintable(format));
        QCOMPARE(image.size(), input);
        const CodedImage result = ImageHandler::processArtworkImage(image);
        QCOMPARE(result.size(), output);
        QCOMPARE(result.format(), outputFormat);
        QCOMPARE(result.data() == image.data(), sameBytes);
        // An unchanged image has to share the buffer of the input, so the data pointers are
        // compared and not just the bytes. A changed one is decoded, which checks the real picture
        // and not only the size it reports.
        if (sameBytes)
            QCOMPARE(result.data().constData(), image.data().constData()); // not even copied
        else
            QCOMPARE(result.image().size(), output);
    }

    void cropKeepsTheMiddle_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("landscape keeps columns 10 to 489") << QSize(500, 480) << 10 << 489;
        QTest::newRow("portrait keeps rows 10 to 489") << QSize(480, 500) << 10 << 489;
        // The excess is 9, and 9 / 2 gives 4 columns cut on the left and 5 on the right. Columns 4
        // to 294 remain, which are 291.
        QTest::newRow("odd difference rounds down") << QSize(300, 291) << 4 << 294;
    }

    void cropKeepsTheMiddle()
    {
        QFETCH(QSize, input);
        QFETCH(int, first);
        QFETCH(int, last);
        // PNG is lossless, so the pixels can be compared exactly; the default JPEG would shift the
        // colours. The squares also stay below the preferred size of 500, so no scaling blends
        // neighbouring stripes.
        Settings::setValue(ImageHandler::forceArtworkFormatSetting, QStringLiteral("PNG"));
        const bool landscape = input.width() > input.height();
        const CodedImage image(stripes(input.width(), input.height(), landscape), QStringLiteral("PNG"), -1);
        const QImage result = ImageHandler::processArtworkImage(image).image();
        const int side = qMin(input.width(), input.height());
        QCOMPARE(result.size(), QSize(side, side));
        // The top left and bottom right corners hold the first and last kept stripe in both
        // directions, so the same two checks serve landscape and portrait.
        QCOMPARE(result.pixel(0, 0), stripeColour(first));
        QCOMPARE(result.pixel(side - 1, side - 1), stripeColour(last));
    }

    void undecodableImages()
    {
        // An empty image stays empty. Data that does not decode is not passed through either: the
        // result is an empty image with size -1x-1, no format and quality -1.
        QVERIFY(ImageHandler::processArtworkImage(CodedImage()).isEmpty());
        const CodedImage broken(QByteArray("\xff\xd8\xff\xe0 not really a JPEG"));
        const CodedImage result = ImageHandler::processArtworkImage(broken);
        QVERIFY(result.isEmpty());
        QCOMPARE(result.size(), QSize(-1, -1));
        QVERIFY(result.format().isEmpty());
        QCOMPARE(result.quality(), -1);
    }

    void downloads_data()
    {
        // The album name selects the list of images that downloads() builds. The requests are
        // expected in the order they were made and the items in the order they are returned, in
        // the formats of fetched() and describe().
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("front, then back")
            << "" << "frontAndBack"
            << QStringList{"harbour-lights-front/500x500", "harbour-lights-back/500x500"}
            << QStringList{"3:500x500:", "4:500x500:track list"};
        QTest::newRow("types 2,1: back first")
            << "download/types=2,1" << "frontAndBack"
            << QStringList{"harbour-lights-back/500x500", "harbour-lights-front/500x500"}
            << QStringList{"4:500x500:track list", "3:500x500:"};
        // The list starts with the cover of the second provider, yet only the one of the preferred
        // provider is requested.
        QTest::newRow("preferred provider first, whatever the list order")
            << "" << "twoProviders"
            << QStringList{"harbour-lights-front/500x500"} << QStringList{"3:500x500:"};
        QTest::newRow("preference turned round")
            << "download/providers=4d7c3290,301266ba" << "twoProviders"
            << QStringList{"harbour-lights-bootleg-front/500x500"} << QStringList{"3:500x500:photocopied sleeve"};
        // The front cover comes from a provider that is not among the preferred ones and is still
        // used, since neither of those has a front. It is fetched before the back cover although
        // it stands after it in the list.
        QTest::newRow("other provider when the preferred have none")
            << "" << "unknownProvider"
            << QStringList{"harbour-lights-bootleg-front/500x500", "harbour-lights-back/500x500"}
            << QStringList{"3:500x500:photocopied sleeve", "4:500x500:"};
        // The first 600x600 image meets the aim of 500, so the second one is never requested. The
        // download is then scaled to 500x500.
        QTest::newRow("size 500: the first big enough ends the walk")
            << "" << "twoFronts600"
            << QStringList{"harbour-lights-front/600x600"} << QStringList{"3:500x500:"};
        // Without an aim no image is big enough to stop at, so both are fetched. A later image
        // replaces the kept one only when it is larger, so of two equal ones the first stays.
        QTest::newRow("size 0: all downloaded, the first of equal size stays")
            << "size/preferredSize=0" << "twoFronts600"
            << QStringList{"harbour-lights-front/600x600", "harbour-lights-bootleg-front/600x600"}
            << QStringList{"3:600x600:"};
        QTest::newRow("size 0: the largest stays")
            << "size/preferredSize=0" << "smallThenLarge"
            << QStringList{"harbour-lights-front/300x300", "harbour-lights-bootleg-front/700x700"}
            << QStringList{"3:700x700:photocopied sleeve"};
        QTest::newRow("size aim picks the listed size")
            << "" << "threeSizes"
            << QStringList{"harbour-lights-front/500x500"} << QStringList{"3:500x500:"};
        // 300 and 400 are both below the aim of 500, so the walk reaches the end of the list. The
        // larger one is kept at 400x400, because processing does not enlarge.
        QTest::newRow("too small images are all fetched, the largest kept")
            << "" << "smallThenLarger"
            << QStringList{"harbour-lights-front/300x300", "harbour-lights-bootleg-front/400x400"}
            << QStringList{"3:400x400:photocopied sleeve"};
        QTest::newRow("reprocessing on scales down")
            << "" << "large" << QStringList{"harbour-lights-front/1200x1200"} << QStringList{"3:500x500:"};
        QTest::newRow("reprocessing off keeps the download")
            << "reprocess/download=false" << "large" << QStringList{"harbour-lights-front/1200x1200"}
            << QStringList{"3:1200x1200:"};
        // For front and back one image is kept, for leaflet pages all of them, in list order. The
        // pages are fetched in 1200x1200 and scaled to 500x500 afterwards like any other download.
        QTest::newRow("leaflet pages all kept, without size aim")
            << "download/types=1,2,3" << "withPages"
            << QStringList{"harbour-lights-front/500x500", "harbour-lights-back/500x500", "harbour-lights-back/1200x1200",
                           "harbour-lights-front/1200x1200", "live-granary-front/1200x1200"}
            << QStringList{"3:500x500:", "4:500x500:track list", "5:500x500:page 1", "5:500x500:page 2", "5:500x500:page 3"};
        QTest::newRow("type without images") << "download/types=4" << "frontAndBack" << QStringList{} << QStringList{};
        QTest::newRow("failed downloads are skipped")
            << "" << "failures"
            << QStringList{"harbour-lights-front/500x500", "harbour-lights-deluxe-front/500x500",
                           "harbour-lights-bootleg-front/500x500"}
            << QStringList{"3:500x500:photocopied sleeve"};
        // The album lists one back cover, but its URL is requested twice when it fails. In
        // "failures", where a later cover of the same provider succeeds, each URL is requested
        // once.
        QTest::newRow("every download failing gives no item")
            << "download/types=2" << "backFails"
            << QStringList{"harbour-lights-back/500x500", "harbour-lights-back/500x500"} << QStringList{};
    }

    void downloads()
    {
        QFETCH(QString, settings);
        QFETCH(QString, album);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, items);
        for (const QString &pair : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            Settings::setValue(QStringLiteral("artwork/") + pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));

        const auto Front = DbAlbumImageType::FrontCover;
        const auto Back = DbAlbumImageType::BackCover;
        QList<DbAlbumImage> images;
        // A name that no branch knows leaves the list empty, so a new album in the rows needs its
        // branch here.
        if (album == QLatin1String("frontAndBack")) {
            images = {cover(front, Front, preferredProvider, {"250x250", "500x500", "1200x1200"}),
                      cover(back, Back, secondProvider, {"500x500"}, QStringLiteral("track list"))};
        } else if (album == QLatin1String("twoProviders")) {
            images = {cover(bootleg, Front, secondProvider, {"500x500"}, QStringLiteral("photocopied sleeve")),
                      cover(front, Front, preferredProvider, {"500x500"})};
        } else if (album == QLatin1String("unknownProvider")) {
            images = {cover(back, Back, secondProvider, {"500x500"}),
                      cover(bootleg, Front, QStringLiteral("0badc0de"), {"500x500"}, QStringLiteral("photocopied sleeve"))};
        } else if (album == QLatin1String("twoFronts600")) {
            images = {cover(front, Front, preferredProvider, {"600x600"}),
                      cover(bootleg, Front, preferredProvider, {"600x600"}, QStringLiteral("photocopied sleeve"))};
        } else if (album == QLatin1String("smallThenLarge")) {
            images = {cover(front, Front, preferredProvider, {"300x300"}),
                      cover(bootleg, Front, preferredProvider, {"700x700"}, QStringLiteral("photocopied sleeve"))};
        } else if (album == QLatin1String("threeSizes")) {
            images = {cover(front, Front, preferredProvider, {"1200x1200", "250x250", "500x500"})};
        } else if (album == QLatin1String("smallThenLarger")) {
            images = {cover(front, Front, preferredProvider, {"300x300"}),
                      cover(bootleg, Front, preferredProvider, {"400x400"}, QStringLiteral("photocopied sleeve"))};
        } else if (album == QLatin1String("large")) {
            images = {cover(front, Front, preferredProvider, {"1200x1200"})};
        } else if (album == QLatin1String("withPages")) {
            const auto Page = DbAlbumImageType::LeafletPage;
            // Every page is fetched, each in its one listed size.
            images = {cover(front, Front, preferredProvider, {"500x500", "1200x1200"}),
                      cover(back, Page, preferredProvider, {"1200x1200"}, QStringLiteral("page 1")),
                      cover(back, Back, preferredProvider, {"500x500"}, QStringLiteral("track list")),
                      cover(front, Page, preferredProvider, {"1200x1200"}, QStringLiteral("page 2")),
                      cover(QStringLiteral("live-granary-front"), Page, preferredProvider, {"1200x1200"},
                            QStringLiteral("page 3"))};
        } else if (album == QLatin1String("failures")) {
            // A refused download, then a body that is no image, then a cover.
            images = {cover(front, Front, preferredProvider, {"500x500"}),
                      cover(QStringLiteral("harbour-lights-deluxe-front"), Front, preferredProvider, {"500x500"}),
                      cover(bootleg, Front, preferredProvider, {"500x500"}, QStringLiteral("photocopied sleeve"))};
            // The fault is tied to the path of the cover, so id and size have to be those given to
            // cover() above, or the download would succeed.
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(front, 500, 500), ServiceFault::httpStatus(404));
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(QStringLiteral("harbour-lights-deluxe-front"), 500, 500),
                                  ServiceFault::nonXmlBody());
        } else if (album == QLatin1String("backFails")) {
            images = {cover(back, Back, secondProvider, {"500x500"})};
            // The count of 2 goes with the two requests that the row expects for this single
            // cover.
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(back, 500, 500), ServiceFault::nonXmlBody(), 2);
        }

        // The items become children of this object and are deleted with it at the end of the row,
        // so it has to outlive the checks on them.
        QObject parent;
        const QList<TagItem *> result = ImageHandler::downloadArtworkTagItems(images, &parent);
        QCOMPARE(fetched(), requests);
        QCOMPARE(describe(result), items);
        for (const TagItem *item : result) {
            QCOMPARE(item->parent(), &parent);
            QVERIFY(!static_cast<const ArtworkTagItem *>(item)->isLinked());
        }
        // The same number of children and items means that images fetched and then passed over,
        // such as the 300x300 one of "smallThenLarge", leave no item behind in the parent.
        QCOMPARE(parent.children().size(), result.size());
    }

    void noImagesNoDownloads()
    {
        // With nothing to choose from, both the call for all types and the one for a single type
        // return an empty list, send no request and create no child.
        QObject parent;
        QVERIFY(ImageHandler::downloadArtworkTagItems({}, &parent).isEmpty());
        QVERIFY(ImageHandler::downloadArtworkTagItemsForType({}, DbAlbumImageType::FrontCover, QString(),
                                                             QSize(-1, -1), &parent)
                    .isEmpty());
        QVERIFY(fetched().isEmpty());
        QVERIFY(parent.children().isEmpty());
    }
};

} // namespace ImageHandlerTests

QUAVERO_TEST_APP_MAIN(ImageHandlerTests::TestImageHandler)
#include "tst_imagehandler.moc"
