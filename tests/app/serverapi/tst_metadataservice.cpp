// The metadata service stand-in itself: its catalogue (the releases, tracks, artists and covers
// that the lookups of the client are tested against), refused catalogues, the covers it serves, and
// its wait for the exchanges it has open.
#include "support/TestMain.h"

#include "metadataservice/MetadataService.h"
#include "metadataservice/XmlElement.h"

#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace MetadataServiceTests {

using metadataservice::MetadataService;
using metadataservice::ServiceCatalogue;
using metadataservice::ServiceFault;

namespace {

// Blocks until the exchange is over by running a local event loop. The status comes back through
// the pointer and is 0 when no HTTP answer arrived, because an unset attribute converts to 0.
QByteArray get(const QString &url, int *status)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed unless they lead from https to http. faultsOnDownloads() depends on
    // this: it expects the 404 of the redirect's target, not the status of the redirect itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    // The connection has to exist before the loop starts, since quit() is the only thing here that
    // ends it.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Status and body are copied out first, as both are read from the reply.
    delete reply;
    return body;
}

// Copies depth first and stops at the first entry that fails, leaving the part copied so far.
// QFile::copy() does not overwrite, so a file that already exists in the target counts as a
// failure.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(info.fileName());
        // A folder recurses and a file is copied; both branches yield true on failure, hence the
        // differing negations.
        if (info.isDir() ? !copyFolder(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

// One service is loaded and started for the whole class, and its log and fault plan are shared by
// the slots. A test that plans faults therefore has to use them up, or a later download of the
// same path would meet them.
class TestMetadataService : public QObject
{
    Q_OBJECT

    MetadataService _service;

    const ServiceCatalogue &catalogue() const { return _service.catalogue(); }

    // Compares the exact name and returns the first match, or null if there is none. Callers check
    // the pointer with QVERIFY before they use it, so a renamed group fails the test instead of
    // crashing it.
    const ServiceCatalogue::ReleaseGroup *groupNamed(const QString &name) const
    {
        for (const ServiceCatalogue::ReleaseGroup &group : catalogue().groups()) {
            if (group.name == name)
                return &group;
        }
        return nullptr;
    }

private slots:
    // Qt Test runs this before the other slots and skips them if a check here fails, so they can
    // rely on a loaded catalogue and a running service.
    void initTestCase()
    {
        QString error;
        QVERIFY2(_service.loadCatalogue(MetadataService::defaultCatalogueFolder(), &error), qPrintable(error));
        // Port 0 leaves the choice of a free port to the system. Tests therefore build their
        // addresses from baseUrl() or port() and cannot assume a fixed number.
        QVERIFY2(_service.start(0, true, &error), qPrintable(error));
    }

    // Pins the figures that other tests build on: the version call in tst_serverapicall.cpp
    // expects the same 3.5.0 and 2025-02-14. The five groups are the ones that the following tests
    // look up by name.
    void serviceData()
    {
        QCOMPARE(catalogue().versionMajor(), 3);
        QCOMPARE(catalogue().versionMinor(), 5);
        QCOMPARE(catalogue().versionMicro(), 0);
        QCOMPARE(catalogue().versionDate(), QDate(2025, 2, 14));
        QVERIFY(catalogue().tooManyResults() > 0);
        QCOMPARE(catalogue().groups().size(), 5);
    }

    void albumInThreeReleases()
    {
        const ServiceCatalogue::ReleaseGroup *group = groupNamed(QStringLiteral("Harbour Lights"));
        QVERIFY(group);
        // The group refers to its credit by id. The result can be dereferenced without a null
        // check because loading refuses a group whose credit is not listed, which the "unknown
        // credit" row of refusedCatalogues() covers.
        QCOMPARE(group->findCredit(group->credit)->text, QStringLiteral("The Lanterns"));
        QVERIFY(group->firstReleaseDate.startsWith(QLatin1String("2004")));
        QCOMPARE(group->releases.size(), 3);
        // Official CD, official digital release with a bonus track, bootleg record.
        QList<QList<int>> kinds;
        for (const ServiceCatalogue::Release &release : group->releases)
            kinds.append({release.status, release.mediums.first().format, int(release.tracks().size())});
        // Each row holds the status, the format of the first medium and the track count over the
        // release. The second, {1, 12, 11}, has one track more than the others. The order of the
        // releases in the catalogue matters too.
        QCOMPARE(kinds, (QList<QList<int>>{{1, 1, 10}, {1, 12, 11}, {3, 73, 10}}));
    }

    // The group's own credit names no artist, while the tracks carry the individual ones.
    void compilationOfVariousArtists()
    {
        const ServiceCatalogue::ReleaseGroup *group = groupNamed(QStringLiteral("Night Drive Sessions"));
        QVERIFY(group);
        QVERIFY(group->contentTypes.contains(1));
        QVERIFY(group->findCredit(group->credit)->artists.isEmpty());
        const QList<ServiceCatalogue::Track> tracks = group->releases.first().tracks();
        QCOMPARE(tracks.size(), 8);
        QSet<int> credits;
        for (const ServiceCatalogue::Track &track : tracks)
            credits.insert(track.credit);
        // The set drops duplicates, so 8 credits for 8 tracks means that no two tracks share a
        // credit.
        QCOMPARE(credits.size(), 8);
    }

    void liveAlbumOnTwoDiscs()
    {
        const ServiceCatalogue::ReleaseGroup *group = groupNamed(QStringLiteral("Live at the Granary"));
        QVERIFY(group);
        QVERIFY(group->contentTypes.contains(6));
        const ServiceCatalogue::Release &release = group->releases.first();
        // Tracks are counted per medium, since a total of 11 would not show how they are divided
        // between the two discs.
        QCOMPARE(release.mediums.size(), 2);
        QCOMPARE(release.mediums.at(0).tracks.size(), 6);
        QCOMPARE(release.mediums.at(1).tracks.size(), 5);
        QCOMPARE(group->findCredit(group->credit)->text, QStringLiteral("Ada Quill"));
    }

    // The English Ada Quill has a studio album beside her live album; it comes in three versions,
    // one on two discs of equal length. The Canadian one has a single studio release whose covers
    // include a tray image and a wide sticker.
    void studioAlbumInVersions()
    {
        const ServiceCatalogue::ReleaseGroup *studio = groupNamed(QStringLiteral("Lowland Songs"));
        const ServiceCatalogue::ReleaseGroup *live = groupNamed(QStringLiteral("Live at the Granary"));
        QVERIFY(studio && live);
        QVERIFY(studio->type == 1 && studio->contentTypes.isEmpty() && studio->status == 1);
        // Compares artist ids, not credit texts: two artists are called Ada Quill, so equal texts
        // would not prove that both groups belong to the same one.
        QCOMPARE(studio->findCredit(studio->credit)->artists, live->findCredit(live->credit)->artists);
        QList<QList<int>> versions;
        for (const ServiceCatalogue::Release &release : studio->releases) {
            // A version is flattened to its status followed by a format and a track count for each
            // medium. {1, 1, 4, 1, 4} thus reads as status 1 and two mediums of format 1 with 4
            // tracks each, while {1, 8, 7} has a single medium.
            QList<int> version{release.status};
            for (const ServiceCatalogue::Medium &medium : release.mediums)
                version << medium.format << int(medium.tracks.size());
            versions.append(version);
        }
        QCOMPARE(versions, (QList<QList<int>>{{1, 8, 7}, {1, 1, 4, 1, 4}, {1, 1, 7}}));

        const ServiceCatalogue::ReleaseGroup *canadian = groupNamed(QStringLiteral("Snowline"));
        QVERIFY(canadian);
        QCOMPARE(canadian->releases.size(), 1);
        // The artist's comment is what separates this Ada Quill from the English one. An empty
        // artist list would give id 0 here.
        QVERIFY(catalogue().findArtist(canadian->findCredit(canadian->credit)->artists.value(0))->comment.contains("Canadian"));
        QStringList kinds;
        // Describes a cover by its type and the first of its listed sizes, so the order of the
        // sizes in the catalogue counts. "10:800x400" is the sticker, twice as wide as it is high.
        for (const ServiceCatalogue::Cover &cover : canadian->releases.first().covers)
            kinds.append(QStringLiteral("%1:%2x%3").arg(cover.type).arg(cover.sizes.first().width).arg(cover.sizes.first().height));
        QCOMPARE(kinds, QStringList({"1:500x500", "9:500x500", "10:800x400"}));
    }

    void trackLengthsAreWholeSecondsFromTwoToNine()
    {
        for (const ServiceCatalogue::ReleaseGroup &group : catalogue().groups()) {
            for (const ServiceCatalogue::Release &release : group.releases) {
                for (const ServiceCatalogue::Track &track : release.tracks()) {
                    // Lengths are in milliseconds: 3000 passes, 3500 fails on the remainder and
                    // 10000 on the upper bound.
                    QVERIFY2(track.length % 1000 == 0 && track.length >= 2000 && track.length <= 9000,
                             qPrintable(QStringLiteral("%1: %2 ms").arg(track.name).arg(track.length)));
                }
            }
        }
    }

    void artists()
    {
        // A multi-hash keeps both ids of a repeated name; a plain hash would replace the first
        // with the second, and the count of 2 below could not be reached.
        QMultiHash<QString, int> byName;
        int theArtists = 0;
        for (const ServiceCatalogue::Artist &artist : catalogue().artists()) {
            byName.insert(artist.name, artist.id);
            theArtists += artist.name.startsWith(QLatin1String("The ")) ? 1 : 0;
        }
        // Like-named artists, told apart by their comments.
        QCOMPARE(byName.values(QStringLiteral("Ada Quill")).size(), 2);
        QVERIFY(byName.contains(QStringLiteral("Lanterns")) && byName.contains(QStringLiteral("The Lanterns")));
        // More artists begin with "The " than the limit for too many results, so a search for that
        // beginning has enough matches to exceed it.
        QVERIFY(theArtists > catalogue().tooManyResults());
    }

    void covers()
    {
        QSet<QString> providers;
        QSet<QString> listed;
        int marked = 0;
        for (const ServiceCatalogue::ReleaseGroup &group : catalogue().groups()) {
            for (const ServiceCatalogue::Release &release : group.releases) {
                for (const ServiceCatalogue::Cover &cover : release.covers) {
                    providers.insert(cover.provider);
                    marked += cover.marked ? 1 : 0;
                    for (const ServiceCatalogue::CoverSize &size : cover.sizes)
                        listed.insert(QStringLiteral("%1x%2").arg(size.width).arg(size.height));
                    // QFileInfo::size() is 0 for a missing file, so the lower bound also catches a
                    // source that does not exist. The upper bound is 30720 bytes.
                    const QFileInfo source(catalogue().folder() + QStringLiteral("/covers/") + cover.source);
                    QVERIFY2(source.size() > 0 && source.size() <= 30 * 1024, qPrintable(source.filePath()));
                }
            }
        }
        // The providers must match exactly, whereas the sizes below need only be present, so
        // further sizes may be added to the catalogue without touching this test.
        QCOMPARE(providers, (QSet<QString>{"301266ba", "4d7c3290"}));
        QVERIFY(marked > 0);
        QVERIFY(listed.contains("250x250") && listed.contains("500x500") && listed.contains("1200x1200"));
        QVERIFY(listed.contains("20x20"));
    }

    void servesScaledCovers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // Rows with status 404 leave the size invalid, as the test compares it for status 200
        // alone.
        QTest::addColumn<QSize>("size");
        QTest::newRow("listed size") << "/covers/harbour-lights-front/500x500.jpg" << 200 << QSize(500, 500);
        QTest::newRow("larger than the source") << "/covers/live-granary-front/1200x1200.jpg" << 200 << QSize(1200, 1200);
        QTest::newRow("wide sticker") << "/covers/snowline-sticker/800x400.jpg" << 200 << QSize(800, 400);
        // This size need not be listed for the cover: the service scales to what the path asks for
        // and picks the image format by the ending.
        QTest::newRow("any size, PNG") << "/covers/night-drive-front/33x20.png" << 200 << QSize(33, 20);
        QTest::newRow("unknown cover") << "/covers/nothing/500x500.jpg" << 404 << QSize();
        QTest::newRow("no size") << "/covers/harbour-lights-front/large.jpg" << 404 << QSize();
        QTest::newRow("too large") << "/covers/harbour-lights-front/9000x9000.jpg" << 404 << QSize();
        QTest::newRow("outside the covers") << "/covers/../service.xml" << 404 << QSize();
        // The catalogue's own description is not available for download, even though it lies
        // beside the folder of the covers.
        QTest::newRow("other path") << "/catalogue/service.xml" << 404 << QSize();
    }

    void servesScaledCovers()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QSize, size);
        int received = 0;
        const QByteArray body = get(_service.baseUrl() + path, &received);
        QCOMPARE(received, status);
        // The image is decoded from its content, so JPEG and PNG rows take the same path. Data
        // that cannot be decoded gives a null image, whose size matches none of the expected ones.
        if (status == 200)
            QCOMPARE(QImage::fromData(body).size(), size);
    }

    // Faults planned for a path are used up in the order they were added, one per request. The
    // first download meets the 503, the second the redirect, and the third is served normally
    // because the plan is empty.
    void faultsOnDownloads()
    {
        const QString path = ServiceCatalogue::coverPath(QStringLiteral("harbour-lights-front"), 250, 250);
        _service.faults().add(path, ServiceFault::httpStatus(503));
        _service.faults().add(path, ServiceFault::redirect(QStringLiteral("/covers/x/1x1.jpg")));
        QCOMPARE(_service.faults().pending(path), 2);
        int status = 0;
        get(_service.baseUrl() + path, &status);
        QCOMPARE(status, 503);
        get(_service.baseUrl() + path, &status);
        QCOMPARE(status, 404); // followed to a cover that does not exist
        QCOMPARE(QImage::fromData(get(_service.baseUrl() + path, &status)).size(), QSize(250, 250));
        // waitForExchanges() downloads the same path, so a fault left over here would spoil its
        // answer.
        QCOMPARE(_service.faults().pending(path), 0);
    }

    // The wait ends when the answers that are still going out have gone; an exchange that never
    // ends ends the wait at its limit, naming it, and is over once its client leaves.
    void waitForExchanges_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("fault"); // "trickle", "silence" or none
        QTest::addColumn<QString>("open");  // what the failed wait names; empty: it ends in time
        const QString path = ServiceCatalogue::coverPath(QStringLiteral("harbour-lights-front"), 250, 250);
        // Written out by hand for a bare socket. The empty line at the end completes the request
        // header.
        const QByteArray request = "GET " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        QTest::newRow("answer still trickling") << request << "trickle" << QString();
        QTest::newRow("answer withheld") << request << "silence" << QStringLiteral("GET %1: answer withheld").arg(path);
        // Twenty bytes end inside the request line, as the cover's name alone is that long. The
        // service keeps waiting for the rest and has no path to name yet.
        QTest::newRow("request never complete") << request.left(20) << QString() << "receiving a request";
    }

    void waitForExchanges()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, fault);
        QFETCH(QString, open);
        const QString path = ServiceCatalogue::coverPath(QStringLiteral("harbour-lights-front"), 250, 250);
        QString error;
        // Waits for earlier exchanges before the log is cleared; one that ended later would add
        // its entry to those counted below.
        QVERIFY2(_service.waitForExchanges(30000, &error), qPrintable(error));
        _service.log().clear();
        if (fault == QLatin1String("trickle"))
            _service.faults().add(path, ServiceFault::trickle(512, 10));
        else if (fault == QLatin1String("silence"))
            _service.faults().add(path, ServiceFault::silence());
        // A bare socket can send half a request and leave the answer unread, and it keeps the
        // connection open until the test closes it.
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), _service.port());
        QVERIFY(client.waitForConnected(30000));
        client.write(sent);
        QVERIFY(client.waitForBytesWritten(30000));
        // The request may still wait in the listen queue: the wait takes it from there.
        const bool ended = _service.waitForExchanges(open.isEmpty() ? 30000 : 300, &error);
        // Only the trickling answer is expected to end, and it has 30 seconds for that. The other
        // two rows wait for just 300 ms, since their exchange cannot finish by itself.
        if (open.isEmpty()) {
            QVERIFY2(ended, qPrintable(error));
            const auto entries = _service.log().entriesOf("GET", path);
            QCOMPARE(entries.size(), 1);
            // The log records the fault that was applied in the form describe() gives it, so an
            // equal description shows that the answer really went out in small pieces.
            QCOMPARE(entries.first().fault, ServiceFault::trickle(512, 10).describe());
            QVERIFY(entries.first().answeredAt >= entries.first().arrivedAt);
            return;
        }
        QVERIFY(!ended);
        QVERIFY2(error.startsWith(QStringLiteral("exchanges still open after 300 ms: ")), qPrintable(error));
        QVERIFY2(error.contains(open), qPrintable(error));
        // Once the client has left, the second wait must succeed. It also makes sure that the next
        // row does not begin with this exchange still open.
        client.disconnectFromHost();
        QVERIFY2(_service.waitForExchanges(30000, &error), qPrintable(error));
    }

    void refusedCatalogues_data()
    {
        QTest::addColumn<QString>("file");
        // Every row damages one file of an otherwise complete catalogue, so the expected problem
        // can come from that change alone.
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::addColumn<QString>("problem");
        QTest::newRow("no service file") << "service.xml" << QByteArray() << "service.xml";
        QTest::newRow("malformed group") << "group-the-lanterns-harbour-lights.xml" << QByteArray("<group id=\"1\">")
                                         << "group-the-lanterns-harbour-lights.xml";
        // Adds a file instead of replacing one: the group asks for credit 4 but lists only credit
        // 1.
        QTest::newRow("unknown credit") << "group-x.xml"
                                        << QByteArray("<group id=\"9\" name=\"X\" credit=\"4\"><credit id=\"1\" text=\"A\"/></group>")
                                        << "credit 4";
        // The id 1001 is already taken by a group of the default catalogue, and the clash shows
        // once both files are read.
        QTest::newRow("group id twice") << "group-x.xml" << QByteArray("<group id=\"1001\" name=\"X\" credit=\"1\"><credit id=\"1\" text=\"A\"/></group>")
                                        << "1001";
        QTest::newRow("missing image") << "covers/night-drive-front.jpg" << QByteArray() << "night-drive-front.jpg";
        QTest::newRow("entity declarations") << "service.xml"
                                             << QByteArray("<!DOCTYPE service [<!ENTITY a \"b\">]><service/>")
                                             << "document type";
    }

    void refusedCatalogues()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Works on a copy in a temporary folder, so the catalogue used by the running service and
        // by other tests stays as it is.
        QVERIFY(copyFolder(MetadataService::defaultCatalogueFolder(), dir.path()));
        QFile target(dir.filePath(file));
        if (content.isEmpty()) {
            // Removal has to succeed: if a catalogue file were renamed, the row would otherwise
            // test an undamaged catalogue.
            QVERIFY(target.remove());
        } else {
            QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            target.write(content);
            // Closing flushes the content to disk before load() reads the folder.
            target.close();
        }
        ServiceCatalogue refused;
        QString error;
        QVERIFY(!refused.load(dir.path(), &error));
        // The message must name the culprit, not merely report a failure, so that a broken
        // catalogue can be repaired from it.
        QVERIFY2(error.contains(problem), qPrintable(error));
    }
};

} // namespace MetadataServiceTests

QUAVERO_TEST_GUILESS_MAIN(MetadataServiceTests::TestMetadataService)
#include "tst_metadataservice.moc"
