// The database tagger's lookups against the service stand-in: free-text search of artists and
// release groups, cover search with its downloads, and loading the releases of a group; plus
// answers with missing and malformed attributes served by a handler of the test.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "app/model/ImageHandler.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "app/serverapi/ManualImageLookupApiCall.h"
#include "app/serverapi/ManualLookupApiCall.h"
#include "app/serverapi/ReleaseGroupLookupApiCall.h"
#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/ImageDownloader.h"
#include "metadataservice/CatalogueLookups.h"
#include "metadataservice/MetadataService.h"

namespace ManualLookupsTests {

using metadataservice::MetadataService;
using metadataservice::ServiceFault;
namespace CatalogueLookups = metadataservice::CatalogueLookups;

class TestManualLookups : public QObject
{
    Q_OBJECT

    MetadataService _service;

    // Makes the stand-in answer the API with the data element given as XML.
    void serveData(const QString &apiId, const QByteArray &data)
    {
        metadataservice::XmlElement parsed;
        QString error;
        // On a parse error this returns from serveData() alone: the test is marked as failed, but
        // the caller carries on with the handler that was set before.
        QVERIFY2(metadataservice::XmlElement::parse(data, &parsed, &error), qPrintable(error));
        // The parsed element is captured by value because the handler outlives this function. It
        // ignores the call, so whatever a test searches for gets the same answer until init() or
        // another serveData() replaces the handler.
        _service.setCallHandler(apiId, [parsed](const metadataservice::ServiceCall &, const MetadataService &) {
            MetadataService::CallResult result;
            result.data = parsed;
            return result;
        });
    }

    // Every size of a catalogue cover fails to download (HTTP 404), a few times over.
    void failCover(const QString &coverId)
    {
        const metadataservice::ServiceCatalogue::Cover *cover = _service.catalogue().findCover(coverId);
        QVERIFY(cover);
        // Faults are set by path, and a path holds the size, so one is needed for each size in the
        // catalogue. The failure then doesn't depend on which size the downloader asks for.
        for (const auto &size : cover->sizes)
            _service.faults().add(metadataservice::ServiceCatalogue::coverPath(coverId, size.width, size.height),
                                  ServiceFault::httpStatus(404), 5);
    }

    // Gives the ids in the order of their first request. A cover whose download failed is listed
    // too, since its request was logged; tests with failing covers take those ids out before they
    // compare.
    QStringList fetchedCovers() const
    {
        QStringList ids;
        for (const auto &entry : TestSupport::settledLog(_service).entriesOf("GET", QStringLiteral("/covers/"))) {
            // The leading slash makes section 0 empty and section 1 "covers", so the id is section
            // 2: "/covers/harbour-lights-back/..." gives "harbour-lights-back".
            const QString id = entry.path.section(QLatin1Char('/'), 2, 2);
            // One cover may be requested several times, in other sizes or after a failure, and
            // counts once here.
            if (!ids.contains(id))
                ids.append(id);
        }
        return ids;
    }

    // Keeps order and repeats, so a comparison also shows a wrong order or an artist listed twice.
    static QStringList artistNames(const QList<DbArtist *> &artists)
    {
        QStringList names;
        for (const DbArtist *artist : artists)
            names.append(artist->name);
        return names;
    }

    // The data element of an answer given as XML, for the readers alone.
    static QDomElement answerData(QDomDocument &document, const QString &xml)
    {
        // The document belongs to the caller, so that it lives as long as the returned element,
        // which points into it.
        document = XmlUtil::createDocumentFromByteArray_E(xml.toUtf8());
        return document.documentElement();
    }

    // The call has no result of its own to hand over: it fills the group it was given. When
    // execute_E() throws, the group stays behind as a child of the parent.
    DbAlbumGroup *lookUpGroup(int id, const PartialDateTime &firstReleaseDate, QObject *parent)
    {
        auto *group = new DbAlbumGroup(parent);
        group->id = id;
        // Has to be set before the call runs, because the reader falls back on this date for
        // releases that come without a usable one.
        group->firstReleaseDate = firstReleaseDate;
        ReleaseGroupLookupApiCall call({group}, nullptr);
        call.execute_E(nullptr);
        return group;
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QString error;
        // When initTestCase() fails, Qt Test runs none of the test functions, so they can rely on
        // a running service.
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
    }

    // Qt Test calls this before each test function and again before each data row, so rows don't
    // see one another's requests or faults.
    void init()
    {
        // A cover kept from an earlier test would be served without a request, and fetchedCovers()
        // would miss it.
        ImageDownloader::purgeStaticCache();
        // The wait comes before the clearing, so that a request still under way from the previous
        // test doesn't land in the fresh log.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.faults().clear();
        // serveData() replaces these handlers for good, so the catalogue's own ones are put back
        // for the three APIs used here.
        _service.setCallHandler(CatalogueLookups::manualSearchApiId(), &CatalogueLookups::manualSearch);
        _service.setCallHandler(CatalogueLookups::coverSearchApiId(), &CatalogueLookups::coverSearch);
        _service.setCallHandler(CatalogueLookups::releaseGroupLookupApiId(), &CatalogueLookups::releaseGroupLookup);
    }

    void searchRequest_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("children");
        // The last column lists the expected child elements as tag=text in document order. An
        // empty field must leave its element out, not send an empty one, so the last row expects
        // an empty text.
        QTest::newRow("all") << "A" << "R" << "T" << "a=A r=R t=T";
        QTest::newRow("release only") << "" << "R" << "" << "r=R";
        QTest::newRow("none") << "" << "" << "" << "";
    }

    void searchRequest()
    {
        QFETCH(QString, artist);
        QFETCH(QString, release);
        QFETCH(QString, title);
        QFETCH(QString, children);
        // Neither call is executed. The request element is built from the search fields alone, so
        // this needs no exchange.
        const ManualLookupApiCall tags({artist, release, title, nullptr}, nullptr);
        const ManualImageLookupApiCall covers({artist, release, title}, nullptr);
        QCOMPARE(tags.apiId(), QStringLiteral("267fd81c"));
        QCOMPARE(covers.apiId(), QStringLiteral("75e5f6f5"));
        // Both searches must send the same elements for the same fields, so one expectation serves
        // the two requests.
        for (const QDomElement &data : {tags.requestDataElement(), covers.requestDataElement()}) {
            QStringList found;
            for (QDomElement e = data.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                found.append(e.tagName() + QLatin1Char('=') + e.text());
            // Joining the parts makes order count as well: "r=R a=A" would not match. A request
            // without children joins to an empty text.
            QCOMPARE(found.join(QLatin1Char(' ')), children);
        }
    }

    void searchByArtist()
    {
        // Declared before the calls, so it is destroyed after them, and the artists and groups it
        // owns stay valid while a call's result still points to them.
        QObject owner;
        CombinedProgressObject progress;
        ManualLookupApiCall call({QStringLiteral("lanterns"), QString(), QString(), &owner}, nullptr);
        call.execute_E(&progress);
        QVERIFY(progress.isFinished());
        const ManualLookupApiCall::Result &result = call.result();
        QVERIFY(!result.tooManyResults);
        QCOMPARE(artistNames(result.artists), QStringList({QStringLiteral("Lanterns"), QStringLiteral("The Lanterns")}));
        QCOMPARE(result.artists.at(1)->comment, QStringLiteral("British indie band"));
        QCOMPARE(result.artists.at(1)->score, 100);
        QCOMPARE(result.artists.at(1)->parent(), &owner);
        QCOMPARE(result.albumGroups.size(), 1);
        const DbAlbumGroup *group = result.albumGroups.at(0);
        QCOMPARE(group->parent(), &owner);
        QCOMPARE(group->id, 1001);
        QCOMPARE(group->name, QStringLiteral("Harbour Lights"));
        QCOMPARE(group->type, DbAlbumGroupType::Album);
        QVERIFY(group->contentTypes.isEmpty());
        QCOMPARE(group->status, DbAlbumStatus::Official);
        QCOMPARE(group->firstReleaseDate, PartialDateTime(QStringLiteral("2004-03-15"), QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(group->artistCredit, QStringLiteral("The Lanterns"));
        // The list compares pointers: the group refers to the very artist object in the result,
        // not to a second one with the same id.
        QCOMPARE(group->artists, QList<DbArtist *>({result.artists.at(1)}));
        QVERIFY(group->albums().isEmpty());

        // The live album by its release name: its content type, and its artist is not among the
        // answer's artists, so the group counts as various artists.
        ManualLookupApiCall live({QString(), QStringLiteral("granary"), QString(), &owner}, nullptr);
        // Progress is optional: a null pointer is accepted here, while the first search checks
        // that a given object ends up finished.
        live.execute_E(nullptr);
        QCOMPARE(live.result().albumGroups.size(), 1);
        QCOMPARE(live.result().albumGroups.at(0)->contentTypes, QList<DbAlbumGroupContentType>({DbAlbumGroupContentType::Live}));
        QVERIFY(live.result().albumGroups.at(0)->isVariousArtistsAlbum());
    }

    void tooManyAndEmpty()
    {
        QObject owner;
        // The word matches more of the catalogue than the service is willing to list, so it
        // answers with the flag in place of records.
        ManualLookupApiCall many({QStringLiteral("the"), QString(), QString(), &owner}, nullptr);
        many.execute_E(nullptr);
        QVERIFY(many.result().tooManyResults);
        QVERIFY(many.result().artists.isEmpty());
        QVERIFY(many.result().albumGroups.isEmpty());
        // Not even a discarded object may be left on the owner, which would otherwise collect them
        // search after search.
        QVERIFY(owner.children().isEmpty());

        // Finding nothing looks the same as finding too much in both lists; the flag alone tells
        // them apart.
        ManualLookupApiCall none({QStringLiteral("nobody of that name"), QString(), QString(), &owner}, nullptr);
        none.execute_E(nullptr);
        QVERIFY(!none.result().tooManyResults);
        QVERIFY(none.result().artists.isEmpty() && none.result().albumGroups.isEmpty());

        // "tmr" with records beside it: nothing else is read.
        serveData(CatalogueLookups::manualSearchApiId(),
                  "<d><tmr>1</tmr><a i=\"1\" n=\"X\"/><rg i=\"2\" n=\"Y\"/></d>");
        ManualLookupApiCall flagged({QStringLiteral("x"), QString(), QString(), &owner}, nullptr);
        flagged.execute_E(nullptr);
        QVERIFY(flagged.result().tooManyResults);
        QVERIFY(flagged.result().artists.isEmpty() && flagged.result().albumGroups.isEmpty());

        // A failed exchange leaves the result reset.
        _service.faults().add(CatalogueLookups::manualSearchApiId(), ServiceFault::httpStatus(500));
        // The same call object runs again on purpose. Its first run left tooManyResults true, so
        // the check below passes only when the result is reset before the exchange fails.
        QVERIFY(TestSupport::thrownBy([&] { flagged.execute_E(nullptr); }).has_value());
        QVERIFY(!flagged.result().tooManyResults);
    }

    // The numbers are the enum values after reading. The artist ids in "ai" refer to the two
    // artists malformedGroups() puts into the answer, 7 for Seven and 8 for Eight.
    void malformedGroups_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("contentTypes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("artists");
        // Entries that are empty or no number are dropped and the rest keep their order: "1,,x,6"
        // gives 1 and 6.
        QTest::newRow("content types with gaps") << QByteArray("t=\"1\" ct=\"1,,x,6\" s=\"1\" y=\"2001\" ai=\"7,8\"") << 1
                                                 << QList<int>({1, 6}) << 1 << "2001" << QStringList({"Seven", "Eight"});
        // A missing type and a malformed one differ: without "t" the type is 11, while "x" in the
        // next row gives 0.
        QTest::newRow("nothing given") << QByteArray() << 11 << QList<int>() << 0 << "" << QStringList();
        // Of "9,x,,8" only 8 remains: no artist of the answer has the id 9, and the two in between
        // are no ids. Month 13 makes the whole date invalid; the year 2001 is not saved from it.
        QTest::newRow("unknown and bad ids") << QByteArray("t=\"x\" ai=\"9,x,,8\" y=\"2001-13\"") << 0 << QList<int>() << 0
                                             << "" << QStringList({"Eight"});
        // The time after the date doesn't spoil it. The test formats the year alone, hence "1999".
        QTest::newRow("full date") << QByteArray("y=\"1999-05-06T07:08:09:010\"") << 11 << QList<int>() << 0
                                   << "1999" << QStringList();
    }

    void malformedGroups()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(int, type);
        QFETCH(QList<int>, contentTypes);
        QFETCH(int, status);
        QFETCH(QString, date);
        QFETCH(QStringList, artists);
        // The row's attributes go into the group only. The second artist has the score "x", which
        // must read as 0 and must not cost the artist its place in the list.
        serveData(CatalogueLookups::manualSearchApiId(), "<d><a i=\"7\" n=\"Seven\"/><a i=\"8\" n=\"Eight\" p=\"x\"/><rg i=\"5\" n=\"G\" "
                                                             + attributes + "/></d>");
        QObject owner;
        ManualLookupApiCall call({QStringLiteral("x"), QString(), QString(), &owner}, nullptr);
        call.execute_E(nullptr);
        QCOMPARE(call.result().artists.size(), 2);
        QCOMPARE(call.result().artists.at(1)->score, 0);
        QCOMPARE(call.result().albumGroups.size(), 1);
        const DbAlbumGroup *group = call.result().albumGroups.at(0);
        QCOMPARE(int(group->type), type);
        QList<int> foundTypes;
        for (DbAlbumGroupContentType contentType : group->contentTypes)
            foundTypes.append(int(contentType));
        QCOMPARE(foundTypes, contentTypes);
        QCOMPARE(int(group->status), status);
        QCOMPARE(artistNames(group->artists), artists);
        // A group counts as various artists exactly when none of its ids led to an artist, whether
        // "ai" was missing or named nobody known.
        QCOMPARE(group->isVariousArtistsAlbum(), artists.isEmpty());
        const PartialDateTime &found = group->firstReleaseDate;
        // An invalid date is turned into an empty text here, so the rows can write "" for no date.
        const QString dateText = found.isValid() ? found.toString(QStringLiteral("yyyy")) : QString();
        QCOMPARE(dateText, date);
    }

    void artistAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<int>("score");
        // The display name adds the comment in brackets. Rows with a missing or empty comment
        // expect the bare name, without empty brackets.
        QTest::newRow("all given") << "i=\"7\" n=\"Ada Quill\" c=\"pianist\" p=\"50\"" << 7 << "Ada Quill (pianist)" << 50;
        QTest::newRow("nothing given") << "" << 0 << "" << 0;
        // The whole text has to be a number: "7x" gives 0 and not 7, "4.5" gives 0 and not 4.
        QTest::newRow("numbers malformed") << "i=\"7x\" n=\"N\" p=\"4.5\"" << 0 << "N" << 0;
        // These are 2^32 + 7 and 2^32 + 50. Cut down to 32 bits they would pass as 7 and 50, so
        // the expected zeros show that an overflowing number is refused and not wrapped.
        QTest::newRow("numbers beyond int") << "i=\"4294967303\" n=\"N\" p=\"4294967346\"" << 0 << "N" << 0;
        // A minus sign is accepted and the score isn't clamped to zero.
        QTest::newRow("negative score") << "i=\"7\" n=\"N\" c=\"\" p=\"-3\"" << 7 << "N" << -3;
    }

    // The reader alone: an artist's attributes, and the group that names it by id.
    void artistAttributes()
    {
        QFETCH(QString, attributes);
        QFETCH(int, id);
        QFETCH(QString, displayName);
        QFETCH(int, score);
        QDomDocument document;
        // The group names the artist by the id expected after reading. In the rows where that is
        // 0, the group says "0" and must still find the artist whose own id was missing or
        // malformed. The attributes are inserted first, so they must not contain a place marker
        // such as %1, which the second arg() would fill.
        const QDomElement data = answerData(document, QStringLiteral("<d><a %1/><rg ai=\"%2\"/></d>").arg(attributes).arg(id));
        QObject owner;
        const ManualLookupApiCall::Result result = ManualLookupApiCall::readDataElement(data, &owner, nullptr);
        QCOMPARE(result.artists.size(), 1);
        const DbArtist *artist = result.artists.at(0);
        QCOMPARE(artist->parent(), &owner);
        QCOMPARE(artist->id, id);
        QCOMPARE(artist->displayName(), displayName);
        QCOMPARE(artist->score, score);
        QCOMPARE(result.albumGroups.size(), 1);
        // Compares pointers, so the group must hold the same object the list holds, also under id
        // 0.
        QCOMPARE(result.albumGroups.at(0)->artists, QList<DbArtist *>({result.artists.at(0)}));
    }

    void repeatedArtistIds()
    {
        // Both artists stay in the list; a group naming the id gets the later one, once per mention.
        QDomDocument document;
        // The two artists share id 7, and the group names that id twice.
        const QDomElement data = answerData(
            document, QStringLiteral("<d><a i=\"7\" n=\"First\"/><a i=\"7\" n=\"Second\"/><rg ai=\"7,7\"/></d>"));
        QObject owner;
        LinearProgressObject progress;
        const ManualLookupApiCall::Result result = ManualLookupApiCall::readDataElement(data, &owner, &progress);
        QCOMPARE(artistNames(result.artists), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
        QCOMPARE(artistNames(result.albumGroups.at(0)->artists), QStringList({QStringLiteral("Second"), QStringLiteral("Second")}));
        // One step for each record read: two artists and one group. The progress must also arrive
        // at its target, not just have it set.
        QCOMPARE(progress.targetValue(), 3);
        QCOMPARE(progress.currentValue(), 3);
    }

    void coverSearch()
    {
        // The marked front cover of the one-artist album, in the preferred size, reprocessed.
        Settings::setIntValue(ImageHandler::preferredArtworkSizeSetting, 500);
        Settings::setBoolValue(ImageHandler::reprocessDownloadedArtworkSetting, true);
        CombinedProgressObject progress;
        // Given without an artist, so the release name alone selects the covers.
        ManualImageLookupApiCall call({QString(), QStringLiteral("harbour lights"), QString()}, nullptr);
        call.execute_E(&progress);
        QVERIFY(progress.isFinished());
        // Not const, because downloadImage_E() below stores the image in the result itself.
        ManualImageLookupApiResult &result = call.result();
        QVERIFY(!result.tooManyResults);
        // The search finds four covers but fetches one. The others stay in the list with their
        // sizes, ready for a later download, and aren't counted as downloaded.
        QCOMPARE(result.covers.size(), 4);
        QCOMPARE(result.downloadedImageCount(), 1);
        QVERIFY(result.covers.at(0).first.marked);
        QCOMPARE(fetchedCovers(), QStringList({QStringLiteral("harbour-lights-front")}));
        // Downloads the same cover directly from its entry, which gives the image as served.
        // Processing it here by hand gives what the call should have stored with the reprocessing
        // setting on.
        const CodedImage plain = result.covers.at(0).first.download_E(QSize(500, 500));
        QCOMPARE(result.covers.at(0).second, ImageHandler::processArtworkImage(plain));

        // A second download of a downloaded cover fetches nothing.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        // Cleared after the wait, so that the check below sees only requests made by the repeated
        // download.
        _service.log().clear();
        result.downloadImage_E(0);
        QVERIFY(fetchedCovers().isEmpty());
        // The wizard's later download of another cover.
        result.downloadImage_E(1);
        // The image from the search is still there, so one more makes two.
        QCOMPARE(result.downloadedImageCount(), 2);
        QCOMPARE(fetchedCovers(), QStringList({QStringLiteral("harbour-lights-back")}));
    }

    void coverSearchFallbacks_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QStringList>("failing");
        // The expected length of the cover list, which is not the number of downloads: with one
        // failure among four, the failed cover stays listed and three images are there.
        QTest::addColumn<int>("covers");
        QTest::addColumn<QStringList>("downloaded");
        QTest::newRow("marked fails, others downloaded")
            << "harbour lights" << QStringList({"harbour-lights-front"}) << 4
            << QStringList({"harbour-lights-back", "harbour-lights-deluxe-front", "harbour-lights-bootleg-front"});
        // When no cover at all could be downloaded, the list itself is emptied, so the result
        // looks like a search that found nothing.
        QTest::newRow("all fail") << "night drive" << QStringList({"night-drive-front"}) << 0 << QStringList();
    }

    void coverSearchFallbacks()
    {
        QFETCH(QString, release);
        QFETCH(QStringList, failing);
        QFETCH(int, covers);
        QFETCH(QStringList, downloaded);
        // The faults must be in place before the call runs, since it downloads within execute_E().
        for (const QString &coverId : failing)
            failCover(coverId);
        ManualImageLookupApiCall call({QString(), release, QString()}, nullptr);
        call.execute_E(nullptr);
        QCOMPARE(call.result().covers.size(), covers);
        QCOMPARE(call.result().downloadedImageCount(), downloaded.size());
        // The attempts on the failing covers were logged as well. With their ids removed, what is
        // left must be the fallback covers in the order in which they were tried.
        QStringList fetched = fetchedCovers();
        for (const QString &coverId : failing)
            fetched.removeAll(coverId);
        QCOMPARE(fetched, downloaded);
    }

    // A cancel during the downloads stops them before the next cover: each may take long, and a
    // wizard closed meanwhile waits for the search to end.
    void coverSearchCanceled()
    {
        // With the marked front cover failing, the call goes on to the unmarked ones. Without this
        // it would stop after one download and there would be nothing to cancel.
        failCover(QStringLiteral("harbour-lights-front"));
        CombinedProgressObject progress;
        // The direct connection runs the lambda inside the emitting call, so the cancel is in
        // force before the loop gets to its next cover. A queued one would wait for an event loop
        // and could come too late.
        connect(&progress, &ProgressObject::progressUpdated, this, [this, &progress] {
            for (const auto &entry : _service.log().entriesOf("GET", QStringLiteral("/covers/"))) {
                // Cancels once the second cover has been requested, so that its download is the
                // last one to start.
                if (entry.path.contains(QLatin1String("harbour-lights-back")))
                    progress.cancel();
            }
        }, Qt::DirectConnection);
        ManualImageLookupApiCall call({QString(), QStringLiteral("harbour lights"), QString()}, nullptr);
        call.execute_E(&progress);
        QVERIFY(progress.isCanceled());
        QStringList fetched = fetchedCovers();
        fetched.removeAll(QStringLiteral("harbour-lights-front"));
        // The deluxe and bootleg covers would be next, as the fallback rows show; no request for
        // them may appear.
        QCOMPARE(fetched, QStringList({QStringLiteral("harbour-lights-back")}));
    }

    void coverSearchMarkedPair()
    {
        // Two marked covers, one of which downloads: the unmarked one is left alone.
        const QString url = _service.coverUrl(QStringLiteral("harbour-lights-front"), 500, 500);
        // The catalogue has no such cover, so this download fails without a fault being set.
        const QString broken = _service.coverUrl(QStringLiteral("no-such-cover"), 500, 500);
        const QString other = _service.coverUrl(QStringLiteral("harbour-lights-back"), 500, 500);
        // Builds one artwork entry with a single size; "d" is what marks a cover.
        const auto artwork = [](const QString &u, bool marked) {
            return QStringLiteral("<a t=\"1\" p=\"301266ba\" d=\"%1\"><i u=\"%2\" w=\"500\" h=\"500\"/></a>")
                .arg(marked ? 1 : 0)
                .arg(u);
        };
        // The unmarked cover comes first in the answer, so taking covers simply in their order
        // would fetch it. The broken marked one comes before the good one, so its failure must not
        // end the downloads.
        serveData(CatalogueLookups::coverSearchApiId(),
                  QStringLiteral("<d>%1%2%3</d>").arg(artwork(other, false), artwork(broken, true), artwork(url, true)).toUtf8());
        ManualImageLookupApiCall call({QStringLiteral("x"), QString(), QString()}, nullptr);
        call.execute_E(nullptr);
        QCOMPARE(call.result().covers.size(), 3);
        QCOMPARE(call.result().downloadedImageCount(), 1);
        // All three covers keep their places in the list; index 2 is the marked one that exists.
        QVERIFY(!call.result().covers.at(2).second.isEmpty());
        QVERIFY(!fetchedCovers().contains(QStringLiteral("harbour-lights-back")));

        _service.faults().clear();
        ManualImageLookupApiCall many({QStringLiteral("the"), QString(), QString()}, nullptr);
        // Setting the handler after the call was constructed is early enough, as the request goes
        // out in execute_E().
        serveData(CatalogueLookups::coverSearchApiId(), "<d><tmr>1</tmr></d>");
        many.execute_E(nullptr);
        QVERIFY(many.result().tooManyResults);
        QVERIFY(many.result().covers.isEmpty());
    }

    void releaseGroupLookup()
    {
        QObject owner;
        // Only asked for its id and never executed, so it can do without a group.
        const ReleaseGroupLookupApiCall request({nullptr}, nullptr);
        QCOMPARE(request.apiId(), QStringLiteral("b38ea9cf"));

        // The live album: two CDs of 6 and 5 tracks, two countries listed once each.
        DbAlbumGroup *live = lookUpGroup(1003, PartialDateTime(QStringLiteral("2012"), QStringLiteral("yyyy")), &owner);
        // Selects by API id, so other requests to the service don't count. Exactly one means the
        // lookup didn't repeat itself.
        const QList<metadataservice::RequestLog::Entry> entries = TestSupport::settledLog(_service).entriesOf(QStringLiteral("b38ea9cf"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).call.data.child(QStringLiteral("i"))->text, QStringLiteral("1003"));
        QCOMPARE(live->albums().size(), 1);
        const DbAlbum *album = live->albums().at(0);
        // Ownership runs down the tree: the group owns its releases, and a medium owns its tracks.
        // Deleting the group therefore frees everything read into it.
        QCOMPARE(album->parent(), live);
        QCOMPARE(album->group, live);
        QCOMPARE(album->name, QStringLiteral("Live at the Granary"));
        QCOMPARE(album->artistCredit, QStringLiteral("Ada Quill"));
        QCOMPARE(album->mediumDescription(), QString::fromUtf8("2×CD"));
        QCOMPARE(album->trackCountDescription(), QStringLiteral("6 + 5"));
        QCOMPARE(album->releaseEvents.keys(), QStringList({QStringLiteral("DE"), QStringLiteral("GB")}));
        QCOMPARE(album->mediums().at(1)->title, QStringLiteral("Second Set"));
        QCOMPARE(album->mediums().at(1)->album, album);
        // Index 2 on the second disc is the track with position 3, as positions start at 1 within
        // a medium.
        const DbTrack *track = album->mediums().at(1)->tracks().at(2);
        QCOMPARE(track->id, 300213);
        QCOMPARE(track->name, QStringLiteral("Copper Kettle"));
        QCOMPARE(track->position, 3);
        QCOMPARE(track->length, 5000);
        QCOMPARE(track->artistCredit, QStringLiteral("Ada Quill"));
        QCOMPARE(track->parent(), album->mediums().at(1));
        QCOMPARE(album->images.size(), 2);
        QVERIFY(album->images.at(0).marked);

        // The one-artist album: the official CD for ten tracks, the digital release with the
        // bonus track for eleven.
        DbAlbumGroup *harbour = lookUpGroup(1001, PartialDateTime(), &owner);
        QCOMPARE(harbour->albums().size(), 3);
        // The track count of the files decides: 10 leads to the first release and 11 to the
        // second.
        QCOMPARE(harbour->preferredAlbum(10), harbour->albums().at(0));
        QCOMPARE(harbour->albums().at(0)->mediums().at(0)->format, DbMediumFormat::Cd);
        QCOMPARE(harbour->preferredAlbum(11), harbour->albums().at(1));

        // A second run replaces the list; the first run's releases stay children of the group.
        const QList<DbAlbum *> first = harbour->albums();
        ReleaseGroupLookupApiCall again({harbour}, nullptr);
        again.execute_E(nullptr);
        QCOMPARE(harbour->albums().size(), 3);
        // Different addresses prove new objects only because the old releases are still alive, so
        // their memory can't have been used again.
        QVERIFY(harbour->albums().at(0) != first.at(0));
        QCOMPARE(first.at(0)->parent(), harbour);

        // A failed exchange leaves the group as it was.
        const QList<DbAlbum *> before = harbour->albums();
        _service.faults().add(QStringLiteral("b38ea9cf"), ServiceFault::httpStatus(500));
        // The exception has to come before the list is touched. The next check compares pointers,
        // so reading the same releases anew would not pass either.
        QVERIFY(TestSupport::thrownBy([&] { again.execute_E(nullptr); }).has_value());
        QCOMPARE(harbour->albums(), before);
    }

    void releaseGroupNumbers_data()
    {
        // The first three columns are attribute texts, put as they stand into the release, medium
        // and track elements.
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("track");
        // status, medium position and format, track id, position and length
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("credit");
        QTest::newRow("all given") << "s=\"3\"" << "p=\"2\" f=\"12\"" << "i=\"5\" p=\"3\" l=\"1500\" ac=\"1\""
                                   << QList<int>({3, 2, 12, 5, 3, 1500}) << "Credit";
        QTest::newRow("missing") << "" << "" << "" << QList<int>({0, 0, 0, 0, 0, 0}) << "";
        QTest::newRow("empty") << "s=\"\"" << "p=\"\" f=\"\"" << "i=\"\" p=\"\" l=\"\" ac=\"\""
                               << QList<int>({0, 0, 0, 0, 0, 0}) << "";
        QTest::newRow("words") << "s=\"official\"" << "p=\"two\" f=\"CD\"" << "i=\"x\" p=\"third\" l=\"long\" ac=\"one\""
                               << QList<int>({0, 0, 0, 0, 0, 0}) << "";
        // Each is a number in some other notation or only starts like one. None may be read in
        // part: "5a" is not 5 and "1,500" is not 1.
        QTest::newRow("not decimal") << "s=\"0x1\"" << "p=\"1.5\" f=\"1e1\"" << "i=\"5a\" p=\"+\" l=\"1,500\" ac=\"1x\""
                                     << QList<int>({0, 0, 0, 0, 0, 0}) << "";
        // Most of these are 2^32 plus a small number: 4294967308 would wrap to format 12, and the
        // credit number to 1, which does exist. The zeros and the empty credit show that nothing
        // wraps.
        QTest::newRow("beyond int") << "s=\"4294967297\"" << "p=\"4294967298\" f=\"4294967308\""
                                    << "i=\"4294967301\" p=\"4294967299\" l=\"99999999999\" ac=\"4294967297\""
                                    << QList<int>({0, 0, 0, 0, 0, 0}) << "";
        // Leading zeros don't mean octal: "0100" is 100, not 64. The credit is matched as a number
        // too, so "01" finds the one numbered "1".
        QTest::newRow("leading zeros") << "s=\"01\"" << "p=\"02\" f=\"001\"" << "i=\"0005\" p=\"03\" l=\"0100\" ac=\"01\""
                                       << QList<int>({1, 2, 1, 5, 3, 100}) << "Credit";
    }

    // The reader alone: every number of a release, medium and track falls back to 0 when it is
    // missing or no decimal int, and an unknown credit number gives an empty credit.
    void releaseGroupNumbers()
    {
        QFETCH(QString, release);
        QFETCH(QString, medium);
        QFETCH(QString, track);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, credit);
        QDomDocument document;
        // The arg() with three texts fills the markers in one pass, so nothing inserted for one
        // can be mistaken for the marker of another.
        const QDomElement data = answerData(
            document, QStringLiteral("<d><ac i=\"1\" n=\"Credit\"/><r n=\"R\" %1><m n=\"M\" %2><t n=\"T\" %3/></m></r></d>")
                          .arg(release, medium, track));
        // On the stack and without a parent: it owns the releases read into it and frees them at
        // the end of the row.
        DbAlbumGroup group;
        ReleaseGroupLookupApiCall::readDataElement(data, &group);
        QCOMPARE(group.albums().size(), 1);
        const DbAlbum *album = group.albums().at(0);
        QCOMPARE(album->mediums().size(), 1);
        const DbMedium *readMedium = album->mediums().at(0);
        QCOMPARE(readMedium->tracks().size(), 1);
        const DbTrack *readTrack = readMedium->tracks().at(0);
        // Has to follow the order given at the "numbers" column, since the lists are compared
        // place by place.
        const QList<int> found = {int(album->status), readMedium->position, int(readMedium->format),
                                  readTrack->id,      readTrack->position,  readTrack->length};
        QCOMPARE(found, numbers);
        QCOMPARE(readTrack->artistCredit, credit);
        QCOMPARE(readTrack->name, QStringLiteral("T"));
        QCOMPARE(readMedium->title, QStringLiteral("M"));
    }

    void releaseGroupMalformed()
    {
        // Two credits share the number 1 and the later one, "Credit", must win. The three releases
        // have no events at all, events without a usable date, and a mix of good, repeated and bad
        // dates.
        serveData(CatalogueLookups::releaseGroupLookupApiId(),
                  "<d><ac i=\"1\" n=\"Old\"/><ac i=\"1\" n=\"Credit\"/>"
                  "<r n=\"No events\" s=\"x\" ac=\"1\"><m n=\"M\"><t i=\"x\" n=\"T\" l=\"y\" ac=\"9\"/></m></r>"
                  "<r n=\"Bad dates\" ac=\"5\"><e c=\"GB\" d=\"\"/><e c=\"US\" d=\"soon\"/></r>"
                  "<r n=\"Twice\"><e c=\"GB\" d=\"2001\"/><e c=\"GB\" d=\"2003-02\"/><e c=\"US\" d=\"x\"/></r>"
                  "</d>");
        QObject owner;
        const PartialDateTime groupDate(QStringLiteral("1999-04"), QStringLiteral("yyyy-MM"));
        DbAlbumGroup *group = lookUpGroup(1, groupDate, &owner);
        QCOMPARE(group->albums().size(), 3);

        const DbAlbum *noEvents = group->albums().at(0);
        QCOMPARE(noEvents->status, DbAlbumStatus::Other);
        QCOMPARE(noEvents->artistCredit, QStringLiteral("Credit"));
        // A release without events gets a single one, under an empty country code and with the
        // date of the group, so it still has a date to show.
        QCOMPARE(noEvents->releaseEvents.keys(), QStringList({QString()}));
        QCOMPARE(noEvents->releaseEvents.value(QString()), groupDate);
        QVERIFY(noEvents->countryDescription().isEmpty()); // the empty code names no country
        const DbMedium *medium = noEvents->mediums().at(0);
        QCOMPARE(int(medium->format), 0);
        QCOMPARE(medium->position, 0);
        const DbTrack *track = medium->tracks().at(0);
        QCOMPARE(track->id, 0);
        QCOMPARE(track->length, 0);
        // The answer has no credit numbered 9; the track is kept and just has none.
        QVERIFY(track->artistCredit.isEmpty());

        const DbAlbum *badDates = group->albums().at(1);
        QVERIFY(badDates->artistCredit.isEmpty());
        QCOMPARE(badDates->releaseEvents.keys(), QStringList({QStringLiteral("GB"), QStringLiteral("US")}));
        // Neither an empty date nor "soon" can be read, so this release has no date of its own and
        // both countries take the group's, 1999-04.
        QCOMPARE(badDates->releaseEvents.value(QStringLiteral("GB")), groupDate);
        QCOMPARE(badDates->releaseEvents.value(QStringLiteral("US")), groupDate);

        const DbAlbum *twice = group->albums().at(2);
        // GB is listed twice, first with 2001; the later event replaces the earlier one, though
        // its date is not the earlier of the two.
        QCOMPARE(twice->releaseEvents.value(QStringLiteral("GB")),
                 PartialDateTime(QStringLiteral("2003-02"), QStringLiteral("yyyy-MM")));
        // The group's date stands in only when none of the release's events has a valid one. GB
        // has 2003-02 here, so US stays without a date.
        QVERIFY(!twice->releaseEvents.value(QStringLiteral("US")).isValid());

        // No releases in the answer: the list becomes empty.
        serveData(CatalogueLookups::releaseGroupLookupApiId(), "<d/>");
        // Unlike a failed exchange, a valid answer without releases does replace the list, so old
        // releases don't linger.
        ReleaseGroupLookupApiCall empty({group}, nullptr);
        empty.execute_E(nullptr);
        QVERIFY(group->albums().isEmpty());
    }
};

} // namespace ManualLookupsTests

QUAVERO_TEST_APP_MAIN(ManualLookupsTests::TestManualLookups)
#include "tst_manuallookups.moc"
