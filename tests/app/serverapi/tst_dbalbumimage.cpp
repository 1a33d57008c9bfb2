// Album cover records of the metadata service: value semantics, picture types, display names, the
// artwork elements of answers, and downloads of the size that fits a wish from the service
// stand-in, whose request log shows which sizes were fetched.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/HttpTestServer.h"
#include "support/TestCatalogue.h"
#include "support/TestCertificates.h"
#include "support/ThrownException.h"

#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/ServerApiCall.h"
#include "coreutil/ExtNetworkAccessManager.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/CodedImage.h"
#include "guiutil/ImageDownloader.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/ArtworkTagType.h"

#include <QTemporaryDir>

namespace DbAlbumImageTests {

using metadataservice::MetadataService;
using metadataservice::ServiceFault;

namespace {

// Catalogue key shared by coverOf and the tests that build cover URLs; catalogueCoverSizes stops
// at its QVERIFY if the catalogue has no cover under it.
const QString coverId = QStringLiteral("harbour-lights-front");

// "WxH" of a size; "-" for a missing one.
QString sizeText(const QSize &size)
{
    // Only a negative side counts as missing, so 0 x 0 prints as "0x0" and stays distinct from "-"
    // in the expected lists.
    return size.width() < 0 || size.height() < 0 ? QStringLiteral("-")
                                                 : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Reverse of sizeText: "500x400" gives QSize(500, 400), while "-" splits into a single part and
// gives QSize(-1, -1), the value of an entry without a listed size.
QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize(-1, -1);
}

DbAlbumImage::SizeEntry sizeEntry(const QString &url, const QSize &listed, const QString &id = QString())
{
    DbAlbumImage::SizeEntry entry;
    entry.url = url;
    entry.size = listed;
    entry.id = id;
    return entry;
}

} // namespace

// All tests share one running service, so its request log, its faults and the static image cache
// carry over from test to test unless init resets them.
class TestDbAlbumImage : public QObject
{
    Q_OBJECT

    MetadataService _service;

    // A cover of the stand-in's catalogue whose entries are "listed@served" ("-@400x400": no
    // listed size): each entry's URL serves the catalogue image in the served size.
    DbAlbumImage coverOf(const QStringList &entries) const
    {
        DbAlbumImage image;
        for (const QString &entry : entries) {
            const QString listed = entry.section(QLatin1Char('@'), 0, 0);
            const QSize served = parseSize(entry.section(QLatin1Char('@'), 1, 1));
            // The URL asks for the served size while the entry claims the listed one, so the two
            // can disagree: "500x500@300x300" is chosen as a 500 x 500 image but arrives as 300 x
            // 300.
            image.sizes.append(sizeEntry(_service.coverUrl(coverId, served.width(), served.height()),
                                         parseSize(listed)));
        }
        return image;
    }

    // The sizes fetched from the stand-in since the last init, in order.
    QStringList fetchedSizes() const
    {
        QStringList sizes;
        // The size is taken from the last path segment: "500x500.jpg" is cut at the dot and leaves
        // "500x500". A download answered from the image cache makes no request and so does not
        // appear here.
        for (const auto &entry : TestSupport::settledLog(_service).entriesOf("GET", QStringLiteral("/covers/")))
            sizes.append(entry.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
        return sizes;
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QString error;
        // A failure here or in the next check makes Qt Test skip the test functions, which could
        // not work without the service.
        QVERIFY2(_service.loadCatalogue(MetadataService::defaultCatalogueFolder(), &error), qPrintable(error));
        QVERIFY2(_service.start(0, true, &error), qPrintable(error));
    }

    // Qt Test calls this before each test function and also before each data row, so every row
    // starts with an empty cache, log and fault list.
    void init()
    {
        // Rows reuse the same cover URLs. An image cached by an earlier row would be returned
        // without a request, and fetchedSizes would miss it.
        ImageDownloader::purgeStaticCache();
        // The wait has to precede the clearing: a request logged after the clear would be counted
        // for the next test.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        // Faults are attached to paths, and several tests fetch the same paths, so one left
        // pending would break an unrelated download.
        _service.faults().clear();
    }

    void defaults()
    {
        const DbAlbumImage image;
        QCOMPARE(image.type, DbAlbumImageType::Other);
        QVERIFY(image.provider.isEmpty());
        QVERIFY(image.comment.isEmpty());
        QVERIFY(!image.marked);
        QVERIFY(image.sizes.isEmpty());
        QVERIFY(image.failedUrls().isEmpty());
        // A negative size means "not listed", which download_E treats differently from a real
        // size.
        QCOMPARE(DbAlbumImage::SizeEntry().size, QSize(-1, -1));
    }

    void equalityAndOrder()
    {
        DbAlbumImage a;
        a.type = DbAlbumImageType::FrontCover;
        a.provider = QStringLiteral("301266ba");
        a.sizes.append(sizeEntry(QStringLiteral("http://127.0.0.1/a.jpg"), QSize(500, 500), QStringLiteral("id1")));
        DbAlbumImage b = a;
        QVERIFY(a == b);
        // Equal covers must also be equivalent in the ordering, with neither one less than the
        // other.
        QVERIFY(!(a < b) && !(b < a));

        // The failed URLs take no part.
        DbAlbumImage tiny;
        tiny.sizes.append(sizeEntry(_service.coverUrl(coverId, 20, 20), QSize(20, 20)));
        // The copy has to be taken before the download, since it is the download that adds a URL
        // to the set of failed ones.
        const DbAlbumImage tinyCopy = tiny;
        // With no wish the only size is fetched, but a 20 x 20 image is not accepted, so the
        // result is empty and the URL is recorded as failed.
        QVERIFY(tiny.download_E(QSize(-1, -1)).isEmpty());
        QCOMPARE(tiny.failedUrls().size(), 1);
        QVERIFY(tinyCopy.failedUrls().isEmpty()); // the copy kept its own set
        QVERIFY(tiny == tinyCopy);

        // One pixel in a nested size entry is enough to make two covers differ.
        b.sizes[0].size = QSize(500, 499);
        QVERIFY(a != b);
        // Going back to a before each change leaves one differing field per check; otherwise the
        // previous difference would satisfy the next one.
        b = a;
        b.marked = true;
        QVERIFY(a != b);
        b = a;
        b.comment = QStringLiteral("x");
        QVERIFY(a != b);

        // Registered at start-up: QVariants of covers compare.
        QCOMPARE(QMetaType::type("DbAlbumImage"), qMetaTypeId<DbAlbumImage>());
        // The two variants hold separately built covers, so they are equal only if the values are
        // compared and not their addresses.
        QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(DbAlbumImage(a)));
        QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(DbAlbumImage()));
    }

    void artworkType_data()
    {
        // The columns are plain numbers: the service's picture type and the tag picture type it
        // becomes. Types 1 to 4 map to 3 to 6; the other types listed here, including the unlisted
        // 0, fall back to 0.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("expected");
        QTest::newRow("front") << 1 << 3;
        QTest::newRow("back") << 2 << 4;
        QTest::newRow("leaflet page") << 3 << 5;
        QTest::newRow("medium") << 4 << 6;
        QTest::newRow("spine strip") << 5 << 0;
        QTest::newRow("track artwork") << 7 << 0;
        QTest::newRow("other") << 8 << 0;
        QTest::newRow("watermarked") << 13 << 0;
        QTest::newRow("not listed") << 0 << 0;
    }

    void artworkType()
    {
        QFETCH(int, type);
        QFETCH(int, expected);
        DbAlbumImage image;
        image.type = DbAlbumImageType(type);
        QCOMPARE(int(image.artworkType()), expected);
    }

    void displayNames_data()
    {
        // Covers each named type from 1 to 13 and the values just outside, 0 and 14, which must
        // give an empty text.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "front cover";
        QTest::newRow("2") << 2 << "back cover";
        QTest::newRow("3") << 3 << "page of CD leaflet";
        QTest::newRow("4") << 4 << "media";
        QTest::newRow("5") << 5 << "paper strip around CD spine";
        QTest::newRow("6") << 6 << "CD spine";
        QTest::newRow("7") << 7 << "track-level artwork";
        QTest::newRow("8") << 8 << "other";
        QTest::newRow("9") << 9 << "tray artwork (image behind the medium tray)";
        QTest::newRow("10") << 10 << "sticker";
        QTest::newRow("11") << 11 << "poster";
        QTest::newRow("12") << 12 << "liner (protective sleeve surrounding the medium)";
        QTest::newRow("13") << 13 << "watermarked artwork";
        QTest::newRow("0 unlisted") << 0 << "";
        QTest::newRow("14 unlisted") << 14 << "";
    }

    void displayNames()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(toUiString(DbAlbumImageType(type)).toString(false), text);
    }

    void readArtworkElement_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QStringList>("sizes"); // "url|text|id|WxH" per entry

        // The attribute d has two meanings: on the outer element "1" marks the cover, on a size
        // element it is the entry's text. The second entry has none, which leaves the gap in
        // "||id2". Entries keep their document order.
        QTest::newRow("full") << R"(<a t="2" p="4d7c3290" c="back" d="1"><i u="http://h/1.jpg" d="x" i="id1" w="500" h="400"/><i u="http://h/2.jpg" i="id2" w="1200" h="1200"/></a>)"
                              << 2 << "4d7c3290" << "back" << true
                              << QStringList{"http://h/1.jpg|x|id1|500x400", "http://h/2.jpg||id2|1200x1200"};
        // A missing type is read as 0, and so is one that is not a number, as in the next row. The
        // element replaces the default type of a new record in both cases.
        QTest::newRow("no type") << R"(<a p="301266ba"/>)" << 0 << "301266ba" << "" << false << QStringList();
        QTest::newRow("type not a number") << R"(<a t="front"/>)" << 0 << "" << "" << false << QStringList();
        QTest::newRow("marked only by 1") << R"(<a t="1" d="true"/>)" << 1 << "" << "" << false << QStringList();
        // One side alone is not a size: the entry is kept, but with both sides at -1 and not as
        // 500 x -1 or 500 x 0.
        QTest::newRow("width without height") << R"(<a t="1"><i u="u" w="500"/></a>)" << 1 << "" << ""
                                              << false << QStringList{"u|||-"};
        // An unreadable height discards the readable width too. A plain toInt would have turned
        // "big" into 0 and the size into 500 x 0.
        QTest::newRow("size not a number") << R"(<a t="1"><i u="u" w="500" h="big"/></a>)" << 1 << "" << ""
                                           << false << QStringList{"u|||-"};
        // Unknown elements between the entries do not end the reading. The explicit 0 x 0 of u2 is
        // kept as a listed size, whereas u1 without sides has none.
        QTest::newRow("other children skipped") << R"(<a t="9"><x/><i u="u1"/><j/><i u="u2" w="0" h="0"/></a>)" << 9
                                                << "" << "" << false << QStringList{"u1|||-", "u2|||0x0"};
    }

    void readArtworkElement()
    {
        QFETCH(QString, xml);
        QFETCH(int, type);
        QFETCH(QString, provider);
        QFETCH(QString, comment);
        QFETCH(bool, marked);
        QFETCH(QStringList, sizes);
        const QDomDocument document = XmlUtil::createDocumentFromByteArray_E(xml.toUtf8());
        const DbAlbumImage image = ServerApiCall::readArtworkElement(document.documentElement());
        QCOMPARE(int(image.type), type);
        QCOMPARE(image.provider, provider);
        QCOMPARE(image.comment, comment);
        QCOMPARE(image.marked, marked);
        QStringList read;
        // Each entry is flattened to one string so that a whole list is compared at once; an
        // absent attribute shows as nothing between two bars, as in "u|||-".
        for (const DbAlbumImage::SizeEntry &entry : image.sizes)
            read.append(QStringList{entry.url, entry.text, entry.id, sizeText(entry.size)}.join(QLatin1Char('|')));
        QCOMPARE(read, sizes);
    }

    // Each row checks both the returned image and the requests that led to it, because a right
    // result could still hide needless downloads.
    void download_data()
    {
        QTest::addColumn<QStringList>("entries");  // "listed@served"
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QStringList>("fetched");  // served sizes, in the order of the requests
        QTest::addColumn<QString>("result");       // the size of the image returned; "-" for none

        // 250 falls short of the wish and 500 meets it exactly, so 1200 is never requested.
        QTest::newRow("smallest that reaches the wish")
            << QStringList{"250x250@250x250", "500x500@500x500", "1200x1200@1200x1200"} << QSize(500, 500)
            << QStringList{"500x500"} << "500x500";
        QTest::newRow("next larger than the wish")
            << QStringList{"500x500@500x500", "1200x1200@1200x1200"} << QSize(600, 600)
            << QStringList{"1200x1200"} << "1200x1200";
        QTest::newRow("nothing reaches the wish: the largest")
            << QStringList{"500x500@500x500"} << QSize(600, 600) << QStringList{"500x500"} << "500x500";
        // The listed 500 x 500 is chosen first, but the bytes turn out to be 300 x 300. The
        // received size decides, so the next larger entry is fetched as well.
        QTest::newRow("smaller than listed: steps up")
            << QStringList{"500x500@300x300", "1200x1200@1200x1200"} << QSize(500, 500)
            << QStringList{"300x300", "1200x1200"} << "1200x1200";
        // An image below the wish is still better than none: with no larger entry to try, the 300
        // x 300 one is returned.
        QTest::newRow("smaller than listed, nothing larger: kept")
            << QStringList{"500x500@300x300"} << QSize(500, 500) << QStringList{"300x300"} << "300x300";
        // The largest entry sits in the middle of the list, so it has to be found by size and not
        // by position.
        QTest::newRow("no wish: the largest")
            << QStringList{"250x250@250x250", "1200x1200@1200x1200", "500x500@500x500"} << QSize(-1, -1)
            << QStringList{"1200x1200"} << "1200x1200";
        // One negative side is enough to make it no wish at all, so the 500 is ignored. The entry
        // of unknown size goes before the listed 1200, and its 400 x 400 image is accepted without
        // another request.
        QTest::newRow("no wish: an unlisted size first")
            << QStringList{"1200x1200@1200x1200", "-@400x400"} << QSize(-1, 500)
            << QStringList{"400x400"} << "400x400";
        // The listed 250 cannot meet 500, so the entry of unknown size is tried. Its 300 x 300
        // also falls short, but it is returned and 250 is not fetched.
        QTest::newRow("unlisted size when no listed one reaches")
            << QStringList{"250x250@250x250", "-@300x300"} << QSize(500, 500) << QStringList{"300x300"}
            << "300x300";
        QTest::newRow("tiny image is never returned")
            << QStringList{"500x500@20x20"} << QSize(500, 500) << QStringList{"20x20"} << "-";
        // The first entry meets the wish of 20 x 20 exactly, yet the image is too small to be
        // accepted at all, so the search goes on to 250.
        QTest::newRow("tiny image, then the next size")
            << QStringList{"20x20@20x20", "250x250@250x250"} << QSize(20, 20)
            << QStringList{"20x20", "250x250"} << "250x250";
        // No listed size reaches 900, so the unknown one goes first. Once its 20 x 20 image is
        // rejected, the listed 250 serves as the fallback although it is below the wish.
        QTest::newRow("tiny unlisted image, then a listed one")
            << QStringList{"-@20x20", "250x250@250x250"} << QSize(900, 900)
            << QStringList{"20x20", "250x250"} << "250x250";
        QTest::newRow("no sizes: nothing fetched") << QStringList() << QSize(500, 500) << QStringList() << "-";
    }

    void download()
    {
        QFETCH(QStringList, entries);
        QFETCH(QSize, wanted);
        QFETCH(QStringList, fetched);
        QFETCH(QString, result);
        const DbAlbumImage image = coverOf(entries);
        const CodedImage downloaded = image.download_E(wanted);
        QCOMPARE(fetchedSizes(), fetched);
        QCOMPARE(sizeText(downloaded.size()), result);
        // "No image" is an empty result and not an exception; its format is empty and its quality
        // is -1.
        if (result == QLatin1String("-")) {
            QVERIFY(downloaded.isEmpty());
            QVERIFY(downloaded.format().isEmpty());
            QCOMPARE(downloaded.quality(), -1);
        } else {
            QCOMPARE(downloaded.format(), QStringLiteral("JPEG"));
        }
    }

    void catalogueCoverSizes()
    {
        // The catalogue's covers as an answer lists them: 250, 500 and 1200, and one of 20 x 20.
        const auto &groups = _service.catalogue().groups();
        const metadataservice::ServiceCatalogue::Cover *front = _service.catalogue().findCover(coverId);
        const metadataservice::ServiceCatalogue::Cover *bootleg =
            _service.catalogue().findCover(QStringLiteral("harbour-lights-bootleg-front"));
        // Both pointers are dereferenced below, so a catalogue without these covers must stop the
        // test here.
        QVERIFY(front && bootleg && !groups.isEmpty());
        // The element is written out by the service and parsed again, so writer and reader are
        // checked against each other.
        const QDomDocument document = XmlUtil::createDocumentFromByteArray_E(_service.artworkElement(*front).toDocument());
        const DbAlbumImage image = ServerApiCall::readArtworkElement(document.documentElement());
        QCOMPARE(image.type, DbAlbumImageType::FrontCover);
        QCOMPARE(image.provider, QStringLiteral("301266ba"));
        QVERIFY(image.marked);
        QCOMPARE(image.sizes.size(), 3);
        QCOMPARE(image.download_E(QSize(500, 500)).size(), QSize(500, 500));
        QCOMPARE(fetchedSizes(), QStringList{"500x500"});

        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // Cleared midway so that the last comparison sees only the requests for the second cover.
        _service.log().clear();
        const QDomDocument bootlegDocument =
            XmlUtil::createDocumentFromByteArray_E(_service.artworkElement(*bootleg).toDocument());
        const DbAlbumImage bootlegImage = ServerApiCall::readArtworkElement(bootlegDocument.documentElement());
        QCOMPARE(bootlegImage.sizes.first().size, QSize(20, 20));
        QCOMPARE(bootlegImage.download_E(QSize(500, 500)).size(), QSize(250, 250));
        // The wish of 10 x 10 selects the 20 x 20 entry, which is fetched and rejected, and the
        // search moves on to 250 x 250. That image is still cached from the line above, so the log
        // ends with "20x20" and has no second "250x250".
        QCOMPARE(bootlegImage.download_E(QSize(10, 10)).size(), QSize(250, 250));
        QCOMPARE(fetchedSizes(), (QStringList{"250x250", "20x20"}));
    }

    void failedUrlsAreNotFetchedAgain()
    {
        const DbAlbumImage image = coverOf({"500x500@20x20"});
        QVERIFY(image.download_E(QSize(500, 500)).isEmpty());
        QCOMPARE(image.failedUrls(), QSet<QString>{image.sizes.first().url});
        // With the cache emptied, only the cover's own record of failed URLs can explain why no
        // second request is made.
        ImageDownloader::purgeStaticCache();
        QVERIFY(image.download_E(QSize(500, 500)).isEmpty());
        // The record applies whatever the wish is: asking for the largest size skips the URL too.
        QVERIFY(image.download_E(QSize(-1, -1)).isEmpty());
        QCOMPARE(fetchedSizes(), QStringList{"20x20"});
    }

    void downloadFailureReachesTheCaller()
    {
        // The first size fails; the other sizes are not tried after it.
        DbAlbumImage image = coverOf({"250x250@250x250", "500x500@500x500"});
        // Entry 1 is the 500 x 500 one, the first choice for the wish below, so the fault hits the
        // very first request.
        _service.faults().add(QUrl(image.sizes.at(1).url).path(), ServiceFault::httpStatus(404));
        QUAVERO_COMPARE_THROWN(image.download_E(QSize(500, 500)), 0x1f8f85e4_msg);
        QCOMPARE(fetchedSizes(), QStringList{"500x500"});

        // Bytes that are no image.
        _service.faults().add(QUrl(image.sizes.at(1).url).path(), ServiceFault::nonXmlBody());
        // The same cover object requests the 500 x 500 URL again and now gets a different error. A
        // download that throws is therefore not remembered as failed, unlike an image that is too
        // small.
        QUAVERO_COMPARE_THROWN(image.download_E(QSize(500, 500)), 0x99774a9f_msg);
    }

    // Only absolute http and https URLs may be downloaded. The last row has the path of a cover
    // but no scheme or host.
    void refusedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("ftp") << "ftp://127.0.0.1/cover.jpg";
        QTest::newRow("no scheme") << "/covers/harbour-lights-front/500x500.jpg";
    }

    void refusedUrls()
    {
        QFETCH(QString, url);
        DbAlbumImage image;
        image.sizes.append(sizeEntry(url, QSize(500, 500)));
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { image.download_E(QSize(500, 500)); });
        QVERIFY(thrown.has_value());
        // Compared as hexadecimal text so that a mismatch is reported in the form in which message
        // ids are written in the source.
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(0x717fc1e9_msg, 16));
        // The whole log must be empty, not just its cover requests: the URL is refused before
        // anything is sent.
        QVERIFY(TestSupport::settledLog(_service).entries().isEmpty());
    }

    void redirectFromHttpsToHttpIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool ok = false;
        TestSupport::makeTestCertificates(dir.path(), &ok);
        QVERIFY(ok);
        // A second service speaks https and has its own log and faults, while the shared plain one
        // is the target of the redirect.
        MetadataService secure;
        QString error;
        QVERIFY2(TestSupport::startTlsService(&secure, dir.path(), &error), qPrintable(error));
        // The certificates folder is a process-wide setting, so the old value is kept to be put
        // back after the downloads.
        const QString previousFolder = ExtNetworkAccessManager::certificatesFolder();
        ExtNetworkAccessManager::setCertificatesFolder(dir.path() + QStringLiteral("/authorities"));

        DbAlbumImage image;
        image.sizes.append(sizeEntry(secure.coverUrl(coverId, 300, 300), QSize(300, 300)));
        QCOMPARE(image.download_E(QSize(300, 300)).size(), QSize(300, 300)); // https itself is fine

        // The same URL was downloaded just above. Without the purge the cached image would be
        // returned and the redirect never met.
        ImageDownloader::purgeStaticCache();
        secure.faults().add(metadataservice::ServiceCatalogue::coverPath(coverId, 300, 300), ServiceFault::redirect(_service.coverUrl(coverId, 300, 300)));
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { image.download_E(QSize(300, 300)); });
        // Restored before the checks that follow, because a failing QVERIFY leaves the function at
        // once and later tests would inherit the temporary folder.
        ExtNetworkAccessManager::setCertificatesFolder(previousFolder);
        QVERIFY(thrown.has_value());
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(0x717fc1e9_msg, 16));
        QVERIFY(fetchedSizes().isEmpty()); // the plain server was never asked
        // One request for the successful download and one that was answered with the redirect.
        QCOMPARE(TestSupport::settledLog(secure).entries().size(), 2);
    }

    void imageClaimingTooManyPixelsIsRefused()
    {
        // A served cover whose frame header claims 20000 x 20000 pixels.
        QByteArray jpeg = _service.catalogue().coverImage(coverId, 40, 40, QStringLiteral("jpg"));
        // FF C0 is the JPEG marker that starts a baseline frame header. A real image is patched so
        // that everything but the claimed dimensions stays as it was.
        const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        // indexOf gives -1 when the marker is absent, and a JPEG starts with a different marker,
        // so a genuine match lies above 0.
        QVERIFY(frame > 0);
        // Big-endian 0x4E20 is 20000. The length is passed explicitly because these are raw bytes
        // and not text.
        const QByteArray side("\x4e\x20", 2);
        // After the two marker bytes come two for the length and one for the precision, so the
        // height is at offset 5 and the width at offset 7.
        jpeg.replace(frame + 5, 2, side);
        jpeg.replace(frame + 7, 2, side);
        HttpTestServer server;
        HttpTestResponse response;
        response.body = jpeg;
        server.setResponse(QStringLiteral("/huge.jpg"), response);
        DbAlbumImage image;
        image.sizes.append(sizeEntry(server.url(QStringLiteral("/huge.jpg")).toString(), QSize(500, 500)));
        // 20000 x 20000 would be 400 million pixels. The error has the same id as the one for
        // bytes that are no image, and the listed 500 x 500 does not prevent it.
        QUAVERO_COMPARE_THROWN(image.download_E(QSize(500, 500)), 0x99774a9f_msg);
    }
};

} // namespace DbAlbumImageTests

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the definition.
QUAVERO_TEST_APP_MAIN(DbAlbumImageTests::TestDbAlbumImage)
#include "tst_dbalbumimage.moc"
