// Records of the online music database: their enumerations and display texts, the parent tree that
// owns releases, mediums and tracks, and the rule that picks the release of a group to offer first.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "app/main/QuaveroApp.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbArtist.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbRecordEnums.h"
#include "app/serverapi/DbTrack.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"

#include <QLocale>
#include <QPointer>

namespace DbRecordsTests {

namespace {

// A medium of the format with that many tracks, its fields set as a lookup sets them.
DbMedium *makeMedium(DbAlbum *album, int position, int trackCount, DbMediumFormat format = DbMediumFormat::Cd)
{
    // The medium is created without a parent. It is owned only once setMediums() of its release
    // has taken it, so a caller has to pass the result on.
    auto *medium = new DbMedium;
    medium->album = album;
    medium->position = position;
    medium->format = format;
    QList<DbTrack *> tracks;
    // Positions count from 1, as on a sleeve. A trackCount of 0 skips the loop and gives a medium
    // with an empty track list, which the "0 + 4" row of mediumTexts_data() relies on.
    for (int i = 1; i <= trackCount; ++i) {
        auto *track = new DbTrack;
        track->medium = medium;
        track->position = i;
        track->name = QStringLiteral("Track %1").arg(i);
        tracks.append(track);
    }
    // setTracks() makes the medium the QObject parent of its tracks; the back pointer
    // track->medium is a separate field and is set by hand above. ownershipAndTracks() checks
    // both.
    medium->setTracks(tracks);
    return medium;
}

// A release of the group with one medium per track count, appended to the group's releases.
DbAlbum *makeAlbum(DbAlbumGroup *group, const QList<int> &trackCounts, DbAlbumStatus status = DbAlbumStatus::Official,
                   DbMediumFormat format = DbMediumFormat::Cd)
{
    auto *album = new DbAlbum;
    album->group = group;
    album->status = status;
    QList<DbMedium *> mediums;
    for (int i = 0; i < trackCounts.size(); ++i)
        mediums.append(makeMedium(album, i + 1, trackCounts.at(i), format));
    album->setMediums(mediums);
    // setAlbums() takes the whole list, so the releases already there are passed again with the
    // new one at the end. The order matters: preferredAlbum() keeps the earlier of two equal
    // releases, and preference() counts on the first call giving the first release.
    group->setAlbums(group->albums() + QList<DbAlbum *>{album});
    return album;
}

PartialDateTime date(const QString &text)
{
    return PartialDateTime(text, QStringLiteral("yyyy-MM-dd"));
}

// A German interface for the life of the object: the catalogue and the default locale, as the
// program sets both; English afterwards.
class GermanInterface
{
public:
    // Has to be constructed before the text under test is asked for, because the descriptions are
    // put together in the language in force at the time of the call.
    GermanInterface()
    {
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Runs also when a failed QCOMPARE returns early from the test function, so a failing German
    // row does not leave German texts to the English tests after it.
    ~GermanInterface()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UiString::createTranslations_E(QLocale(QLocale::English), QLocale(QLocale::English));
    }
    // A copy would switch back to English at its own end while the first object still stands for
    // German.
    GermanInterface(const GermanInterface &) = delete;
    GermanInterface &operator=(const GermanInterface &) = delete;
};

} // namespace

// Qt Test runs the private slots in their order here: initTestCase() once, then init() before each
// test function and again before each data row. A slot with the suffix _data fills the table that
// the slot of the same name reads with QFETCH, where column name and type must match exactly.
class TestDbRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
    }

    // dateAndCountryParts() changes this setting to ja_JP, and the country part of a score depends
    // on it: a US release gets 1.0 under en_US but 0.8 under ja_JP. Setting it before each test
    // keeps the results independent of the order of the tests.
    void init()
    {
        Settings::setValue(QuaveroApp::preferredLocaleSetting, QStringLiteral("en_US"));
    }

    void enumerationTables()
    {
        // Counted from the generated tables, so a lost or doubled row shows.
#define QUAVERO_TEST_COUNT(value, name, id) +1
        // Each table row expands to +1, so the first argument reads 0 +1 +1 +1 +1 +1 for the five
        // statuses. The leading 0 starts the sum. Whoever adds a row to a table has to raise its
        // number here.
        QCOMPARE(0 QUAVERO_DB_ALBUM_STATUS(QUAVERO_TEST_COUNT), 5);
        QCOMPARE(0 QUAVERO_DB_ALBUM_GROUP_TYPE(QUAVERO_TEST_COUNT), 5);
        QCOMPARE(0 QUAVERO_DB_ALBUM_GROUP_CONTENT_TYPE(QUAVERO_TEST_COUNT), 11);
        QCOMPARE(0 QUAVERO_DB_MEDIUM_FORMAT(QUAVERO_TEST_COUNT), 16);
#undef QUAVERO_TEST_COUNT
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The text is looked up while the table is being built, so the test function itself only
        // compares two finished strings.
        auto row = [](const char *name, const UiString &actual, const char *expected) {
            QTest::newRow(name) << actual.toString(false) << QString::fromUtf8(expected);
        };
        row("status 0", toUiString(DbAlbumStatus::Other), "other");
        row("status 4", toUiString(DbAlbumStatus::PseudoRelease), "pseudo-release");
        row("status 5 unlisted", toUiString(static_cast<DbAlbumStatus>(5)), "");
        row("type 3", toUiString(DbAlbumGroupType::Ep), "EP");
        row("type 11", toUiString(DbAlbumGroupType::Other), "other");
        row("type 12", toUiString(DbAlbumGroupType::Broadcast), "broadcast");
        // The numbers have gaps: the five types are 1, 2, 3, 11 and 12. A number from a gap gives
        // an empty text, so callers can leave it out without a special case.
        row("type 4 unlisted", toUiString(static_cast<DbAlbumGroupType>(4)), "");
        row("content 8", toUiString(DbAlbumGroupContentType::DjMix), "DJ-mix");
        row("content 11", toUiString(DbAlbumGroupContentType::AudioDrama), "audio drama");
        row("content 0 unlisted", toUiString(static_cast<DbAlbumGroupContentType>(0)), "");
        row("format 1", toUiString(DbMediumFormat::Cd), "CD");
        row("format 13", toUiString(DbMediumFormat::Other), "other");
        row("format 21", toUiString(DbMediumFormat::VideoCassette), "Video cassette");
        row("format 73", toUiString(DbMediumFormat::PhonographRecord), "Phonograph record");
        // 7 and 10 lie between listed formats, so a lookup that takes the number as an index into
        // a dense list would fail these rows.
        row("format 7 unlisted", toUiString(static_cast<DbMediumFormat>(7)), "");
        row("format 10 unlisted", toUiString(static_cast<DbMediumFormat>(10)), "");
    }

    void displayNames()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Fixes what a record holds before a lookup fills it, and that the methods cope with empty
    // lists and missing pointers.
    void defaults()
    {
        const DbAlbumGroup group;
        QCOMPARE(group.id, 0);
        QCOMPARE(group.type, DbAlbumGroupType::Other);
        QCOMPARE(group.status, DbAlbumStatus::Other);
        QVERIFY(!group.firstReleaseDate.isValid());
        QVERIFY(group.albums().isEmpty());
        // A group without artists counts as one of various artists. studioAndVariousArtists()
        // checks the other side: a single artist in the list makes it false.
        QVERIFY(group.isVariousArtistsAlbum());
        // With no releases to choose from the result is a null pointer, which callers have to
        // check.
        QVERIFY(!group.preferredAlbum(0));
        const DbAlbum album;
        QVERIFY(!album.group);
        QCOMPARE(album.status, DbAlbumStatus::Other);
        QVERIFY(album.typeDescription().isEmpty()); // no group
        QVERIFY(album.mediumDescription().isEmpty());
        QVERIFY(album.trackCountDescription().isEmpty());
        QCOMPARE(album.firstReleaseDate(), PartialDateTime());
        const DbMedium medium;
        QCOMPARE(medium.format, DbMediumFormat::Other);
        QCOMPARE(medium.position, 0);
        const DbTrack track;
        // A fresh track has the id -1, unlike a fresh group with 0, so one test for "no id yet"
        // does not serve both.
        QCOMPARE(track.id, -1);
        QCOMPARE(track.length, 0);
        const DbArtist artist;
        QCOMPARE(artist.score, 0);
    }

    void ownershipAndTracks()
    {
        // On the heap, because the test deletes the group itself to watch the whole tree go with
        // it.
        auto *group = new DbAlbumGroup;
        DbAlbum *album = makeAlbum(group, {3, 2});
        QCOMPARE(album->parent(), group);
        QCOMPARE(album->mediums().at(1)->parent(), album);
        const QList<DbTrack *> tracks = album->tracks();
        QCOMPARE(tracks.size(), 5);
        // tracks() joins the mediums in order. With 3 and 2 tracks, the indexes 0 to 2 belong to
        // the first medium, so index 3 is position 1 of the second.
        QCOMPARE(tracks.at(3)->medium, album->mediums().at(1));
        QCOMPARE(tracks.at(3)->position, 1);
        QCOMPARE(tracks.at(3)->parent(), album->mediums().at(1));
        // QPointer turns null when its object is destroyed. Deleting the group must reach the
        // track through release and medium, so a missing parent at any of these steps leaves the
        // pointer set.
        const QPointer<DbTrack> last = tracks.last();
        delete group;
        QVERIFY(last.isNull());
    }

    // A studio album needs the type Album, the status Official and an empty list of content types.
    // The test breaks one condition at a time.
    void studioAndVariousArtists()
    {
        DbAlbumGroup group;
        group.type = DbAlbumGroupType::Album;
        group.status = DbAlbumStatus::Official;
        QVERIFY(group.isStudioAlbum());
        group.contentTypes = {DbAlbumGroupContentType::Live};
        QVERIFY(!group.isStudioAlbum());
        // Cleared first, so that the next result can only come from the changed status.
        group.contentTypes.clear();
        group.status = DbAlbumStatus::Bootleg;
        QVERIFY(!group.isStudioAlbum());
        DbArtist artist;
        // The artist lives on the stack and is destroyed before the group, so the group's list may
        // only refer to artists and must not delete them.
        group.artists.append(&artist);
        QVERIFY(!group.isVariousArtistsAlbum());
    }

    // The numbers are raw enumerator values, so that unlisted ones can be tried too. The order of
    // words is status, content types, type, with a capital only on the first. Official and Other
    // add no word as a status, and Other adds none as a type.
    void typeDescription_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("contentTypes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("official album") << 1 << QList<int>{} << 1 << "Album";
        QTest::newRow("bootleg live compilation") << 1 << QList<int>{6, 1} << 3 << "Bootleg live compilation album";
        // Given as 7, 6, 1, the kinds come out as 6, 1, 7: live goes first and the rest do not
        // keep the order in which they were given.
        QTest::newRow("live moves to the front") << 1 << QList<int>{7, 6, 1} << 1 << "Live compilation remix album";
        QTest::newRow("all other") << 11 << QList<int>{} << 0 << "";
        QTest::newRow("other type with content") << 11 << QList<int>{2} << 1 << "Soundtrack";
        QTest::newRow("promotion single") << 2 << QList<int>{} << 2 << "Promotion single";
        // Status 9 and content type 40 have empty texts. They must drop out before the words are
        // joined, or the result would hold extra blanks.
        QTest::newRow("unlisted numbers leave no blanks") << 3 << QList<int>{1, 40} << 9 << "Compilation EP";
    }

    void typeDescription()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, contentTypes);
        QFETCH(int, status);
        QFETCH(QString, expected);
        DbAlbumGroup group;
        group.type = static_cast<DbAlbumGroupType>(type);
        for (int contentType : contentTypes)
            group.contentTypes.append(static_cast<DbAlbumGroupContentType>(contentType));
        // Set to a status that adds no word, so a call that ignored its argument and used the
        // group's status would fail the bootleg and promotion rows.
        group.status = DbAlbumStatus::Other;
        QCOMPARE(group.typeDescription(static_cast<DbAlbumStatus>(status)), expected);
        group.status = static_cast<DbAlbumStatus>(status);
        QCOMPARE(group.typeDescription(), expected);
        // A release describes itself with its own status.
        auto *album = new DbAlbum(&group);
        // The constructor argument makes the group the parent, which deletes the release; the
        // field group is what typeDescription() needs and is set separately. Without it the text
        // would be empty, as defaults() shows.
        album->group = &group;
        album->status = static_cast<DbAlbumStatus>(status);
        // The group now differs from the release in most rows. In the bootleg row, a release that
        // took its group's status would lose the word "Bootleg".
        group.status = DbAlbumStatus::Official;
        QCOMPARE(album->typeDescription(), expected);
    }

    // German puts the type first and its qualifiers in brackets; no English word remains.
    void germanTypeDescription_data()
    {
        // In the brackets the status comes first, then the content types, separated by commas.
        // When the type is Other there is no word to put in front, so the content types stand
        // alone without brackets: 2 and 5 give "Soundtrack, Hörbuch".
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("contentTypes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("official album") << 1 << QList<int>{} << 1 << "Album";
        QTest::newRow("bootleg album") << 1 << QList<int>{} << 3 << "Album (Bootleg)";
        QTest::newRow("bootleg live compilation") << 1 << QList<int>{6, 1} << 3 << "Album (Bootleg, live, Kompilation)";
        QTest::newRow("promotion single") << 2 << QList<int>{} << 2 << "Single (Werbeveröffentlichung)";
        QTest::newRow("pseudo-release broadcast") << 12 << QList<int>{} << 4 << "Sendung (Pseudo-Veröffentlichung)";
        QTest::newRow("other type with content") << 11 << QList<int>{2, 5} << 1 << "Soundtrack, Hörbuch";
        QTest::newRow("all other") << 11 << QList<int>{} << 0 << "";
    }

    void germanTypeDescription()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, contentTypes);
        QFETCH(int, status);
        QFETCH(QString, expected);
        const GermanInterface german;
        DbAlbumGroup group;
        group.type = static_cast<DbAlbumGroupType>(type);
        for (int contentType : contentTypes)
            group.contentTypes.append(static_cast<DbAlbumGroupContentType>(contentType));
        QCOMPARE(group.typeDescription(static_cast<DbAlbumStatus>(status)), expected);
    }

    // Country names in German, sorted as German sorts them.
    void germanCountryDescription_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        // Österreich has to stand between Deutschland and Polen. Comparing plain character codes
        // would put it last, since Ö comes after V there, and the order of the country codes would
        // put it first, as AT.
        QTest::newRow("sorted by German name")
            << QStringList{"US", "DE", "GB", "AT", "PL"} << "Deutschland, Österreich, Polen, Vereinigte Staaten, Vereinigtes Königreich";
        QTest::newRow("worldwide and Europe") << QStringList{"XW", "XE"} << "Europa, Welt";
    }

    void germanCountryDescription()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        const GermanInterface german;
        DbAlbum album;
        for (const QString &code : codes)
            album.releaseEvents.insert(code, date(QStringLiteral("2001-02-03")));
        QCOMPARE(album.countryDescription(), expected);
    }

    void mediumTexts_data()
    {
        QTest::addColumn<QList<int>>("formats");
        QTest::addColumn<QList<int>>("trackCounts");
        QTest::addColumn<QString>("mediums");
        QTest::addColumn<QString>("tracks");
        QTest::newRow("none") << QList<int>{} << QList<int>{} << "" << "";
        QTest::newRow("one CD") << QList<int>{1} << QList<int>{12} << "CD" << "12";
        // The formats are grouped and counted, and CD comes before DVD although the DVD is the
        // first medium. The track counts stay in the order of the mediums, so the parts of the two
        // texts do not correspond one to one.
        QTest::newRow("two CDs and a DVD") << QList<int>{2, 1, 1} << QList<int>{3, 12, 9} << "2×CD + DVD"
                                           << "3 + 12 + 9";
        // Format 13 displays as "other" by itself, but in this list it reads "Unknown format", and
        // in the description of a single medium "Medium".
        QTest::newRow("unknown formats") << QList<int>{13, 13} << QList<int>{6, 5} << "2×Unknown format" << "6 + 5";
        // A medium without tracks still shows its 0, so the number of summands equals the number
        // of mediums.
        QTest::newRow("record and cassette") << QList<int>{73, 8} << QList<int>{0, 4} << "Cassette + Phonograph record"
                                             << "0 + 4";
    }

    void mediumTexts()
    {
        QFETCH(QList<int>, formats);
        QFETCH(QList<int>, trackCounts);
        QFETCH(QString, mediums);
        QFETCH(QString, tracks);
        DbAlbum album;
        QList<DbMedium *> list;
        // The two lists run in parallel and must have the same length in each row, since at() does
        // not allow an index past the end.
        for (int i = 0; i < formats.size(); ++i)
            list.append(makeMedium(&album, i + 1, trackCounts.at(i), static_cast<DbMediumFormat>(formats.at(i))));
        album.setMediums(list);
        QCOMPARE(album.mediumDescription(), mediums);
        QCOMPARE(album.trackCountDescription(), tracks);
    }

    void mediumDescription_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CD") << 1 << 1 << "" << "CD 1";
        QTest::newRow("other with title") << 13 << 2 << "Bonus disc" << "Medium 2: Bonus disc";
        // The title holds a place marker of QString::arg() on purpose. It must come out unchanged;
        // if the title were inserted before another arg() call, that call would replace the %1 in
        // it.
        QTest::newRow("record") << 73 << 3 << "side %1" << "Phonograph record 3: side %1";
        QTest::newRow("cassette") << 8 << 1 << "" << "Cassette 1";
    }

    void mediumDescription()
    {
        QFETCH(int, format);
        QFETCH(int, position);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        DbMedium medium;
        medium.format = static_cast<DbMediumFormat>(format);
        medium.position = position;
        medium.title = title;
        QCOMPARE(medium.description(), expected);
    }

    void countryDescription_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("sorted by name") << QStringList{"US", "DE", "GB"} << "Germany, United Kingdom, United States";
        // Both keys lead to the same country, so names are made unique after the lookup and not by
        // the key.
        QTest::newRow("one country twice") << QStringList{"US", "en-US"} << "United States";
        // Releases without events are filed under the empty code, which names no country; the
        // service's codes of the whole world and of Europe name their regions.
        QTest::newRow("empty and unknown codes") << QStringList{"", "QQ", "JP"} << "Japan";
        QTest::newRow("worldwide") << QStringList{"XW"} << "World";
        QTest::newRow("worldwide, Europe and a country") << QStringList{"XE", "XW", "DE"} << "Europe, Germany, World";
    }

    void countryDescription()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        DbAlbum album;
        for (const QString &code : codes)
            album.releaseEvents.insert(code, date(QStringLiteral("2001-02-03")));
        QCOMPARE(album.countryDescription(), expected);
    }

    void artistDisplayName()
    {
        DbArtist artist;
        artist.name = QStringLiteral("Lanterns");
        QCOMPARE(artist.displayName(), QStringLiteral("Lanterns"));
        artist.comment = QStringLiteral("Irish folk band");
        QCOMPARE(artist.displayName(), QStringLiteral("Lanterns (Irish folk band)"));
    }

    void firstReleaseDate()
    {
        DbAlbum album;
        album.releaseEvents.insert(QStringLiteral("US"), date(QStringLiteral("1999-05-01")));
        // Only the year is known here. The result is still 1999-04-20, so a bare year does not
        // count as earlier than a full date in the same year, and the invalid date under the empty
        // code is passed over.
        album.releaseEvents.insert(QStringLiteral("DE"), PartialDateTime(QStringLiteral("1999"), QStringLiteral("yyyy")));
        album.releaseEvents.insert(QStringLiteral("GB"), date(QStringLiteral("1999-04-20")));
        album.releaseEvents.insert(QStringLiteral(""), PartialDateTime());
        QCOMPARE(album.firstReleaseDate(), date(QStringLiteral("1999-04-20")));
    }

    void mediumFormatValue_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("firstDate");
        QTest::addColumn<double>("expected");
        QTest::newRow("CD") << 1 << "" << 1.0;
        QTest::newRow("DVD") << 2 << "" << 0.0;
        QTest::newRow("SACD") << 3 << "" << 0.75;
        QTest::newRow("DualDisc") << 4 << "" << 0.5;
        QTest::newRow("cassette") << 8 << "" << 0.1;
        QTest::newRow("digital") << 12 << "" << 0.9;
        QTest::newRow("other") << 13 << "" << 0.0;
        QTest::newRow("SD card") << 62 << "" << 0.75;
        // Without a date a record gets 0.7, the same as a late one. The dated rows fit a line that
        // falls by 0.03 a year from 1.0 in 1983: 1988 gives 1.0 - 5 * 0.03 = 0.85, 1993 gives 0.7,
        // and 2010 stays there.
        QTest::newRow("record without date") << 73 << "" << 0.7;
        QTest::newRow("record 1983") << 73 << "1983-12-31" << 1.0;
        QTest::newRow("record 1984") << 73 << "1984" << 0.97;
        QTest::newRow("record 1988") << 73 << "1988-06" << 0.85;
        QTest::newRow("record 1993") << 73 << "1993" << 0.7;
        QTest::newRow("record 2010") << 73 << "2010" << 0.7;
    }

    void mediumFormatValue()
    {
        QFETCH(int, format);
        QFETCH(QString, firstDate);
        QFETCH(double, expected);
        // Some rows give only a year, or a year and month, against the full pattern; they count as
        // partial dates. The empty text stands for an unknown date.
        const PartialDateTime first(firstDate, QStringLiteral("yyyy-MM-dd"));
        QVERIFY(qAbs(DbAlbum::mediumFormatValue(static_cast<DbMediumFormat>(format), first) - expected) < 1e-9);
    }

    // A release of an official album group with one CD of 10 tracks and no events scores
    // 0.2 (album) + 0.2 (no content types) + 0.15 (one CD) + 0.2 (exact fit) + 0 (no date) + 0 (no
    // country) = 0.75; each row changes one part.
    void preferenceScore_data()
    {
        QTest::addColumn<int>("groupType");
        QTest::addColumn<QList<int>>("contentTypes");
        QTest::addColumn<QList<int>>("trackCounts");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<double>("expected");
        QTest::newRow("base") << 1 << QList<int>{} << QList<int>{10} << 1 << 10 << 0.75;
        // A wish of 0 means that no track count is asked for, and the fit part is then full
        // whatever the release holds.
        QTest::newRow("no wish") << 1 << QList<int>{} << QList<int>{7} << 1 << 0 << 0.75;
        QTest::newRow("single") << 2 << QList<int>{} << QList<int>{10} << 1 << 10 << 0.60;
        QTest::newRow("EP") << 3 << QList<int>{} << QList<int>{10} << 1 << 10 << 0.70;
        QTest::newRow("broadcast") << 12 << QList<int>{} << QList<int>{10} << 1 << 10 << 0.55;
        QTest::newRow("live") << 1 << QList<int>{6} << QList<int>{10} << 1 << 10 << 0.70;
        QTest::newRow("soundtrack") << 1 << QList<int>{2} << QList<int>{10} << 1 << 10 << 0.72;
        // Deductions add up: live and compilation cost 0.05 each and soundtrack 0.03, so the
        // content part falls from 0.2 to 0.07 and the score from 0.75 to 0.62.
        QTest::newRow("live compilation soundtrack") << 1 << QList<int>{6, 1, 2} << QList<int>{10} << 1 << 10 << 0.62;
        // Here the content part is used up and stops at 0, which leaves 0.75 - 0.2 = 0.55 and
        // takes nothing from the other parts.
        QTest::newRow("five unlikely kinds floor at 0") << 1 << QList<int>{1, 6, 7, 8, 9} << QList<int>{10} << 1 << 10
                                                        << 0.55;
        // Twelve tracks against ten wanted lower the fit part from 0.2 to 0.05.
        QTest::newRow("two off by two") << 1 << QList<int>{} << QList<int>{12} << 1 << 10 << 0.60;
        QTest::newRow("total fits better than a medium") << 1 << QList<int>{} << QList<int>{5, 6} << 1 << 11
                                                         << 0.2 + 0.2 + 0.15 * 0.9 + 0.2 + 0.0;
        QTest::newRow("two CDs") << 1 << QList<int>{} << QList<int>{10, 10} << 1 << 10 << 0.2 + 0.2 + 0.135 + 0.2;
        // The medium part averages the format values, CD 1.0 and DVD 0.0, to 0.5 and multiplies by
        // 0.9 for a second medium, which gives the 0.45. Two CDs average 1.0 and so keep 0.9.
        QTest::newRow("CD and DVD") << 1 << QList<int>{} << QList<int>{10, 1} << 2 << 10 << 0.2 + 0.2 + 0.15 * 0.45 + 0.2;
        QTest::newRow("no mediums") << 1 << QList<int>{} << QList<int>{} << 1 << 1 << 0.2 + 0.2 + 0.0 + 0.1;
    }

    void preferenceScore()
    {
        QFETCH(int, groupType);
        QFETCH(QList<int>, contentTypes);
        QFETCH(QList<int>, trackCounts);
        QFETCH(int, format);
        QFETCH(int, wanted);
        QFETCH(double, expected);
        DbAlbumGroup group;
        group.type = static_cast<DbAlbumGroupType>(groupType);
        for (int contentType : contentTypes)
            group.contentTypes.append(static_cast<DbAlbumGroupContentType>(contentType));
        // The group owns the release and deletes it at the end of the row. The release has no
        // events, so its date and country parts are 0.
        DbAlbum *album = makeAlbum(&group, trackCounts);
        // The first medium keeps the CD; the others take the row's format.
        for (int i = 1; i < album->mediums().size(); ++i)
            album->mediums().at(i)->format = static_cast<DbMediumFormat>(format);
        // The message prints the actual score with 12 digits; a plain QVERIFY would only repeat
        // the expression.
        QVERIFY2(qAbs(album->preferenceScore(wanted) - expected) < 1e-9,
                 qPrintable(QString::number(album->preferenceScore(wanted), 'g', 12)));
    }

    void dateAndCountryParts()
    {
        DbAlbumGroup group;
        group.type = DbAlbumGroupType::Album;
        group.firstReleaseDate = date(QStringLiteral("2000-01-01"));
        DbAlbum *near = makeAlbum(&group, {10});
        DbAlbum *late = makeAlbum(&group, {10});
        // Same country, format and track count for both, so the date part alone makes the
        // difference.
        near->releaseEvents.insert(QStringLiteral("JP"), date(QStringLiteral("2000-01-10")));
        late->releaseEvents.insert(QStringLiteral("JP"), date(QStringLiteral("2000-03-01")));
        // Nine days after the group's first release against sixty: closeness 1.0 against 0.3,
        // half of it in the date part weighted 0.2.
        QVERIFY(qAbs(near->preferenceScore(10) - late->preferenceScore(10) - 0.07) < 1e-9);
        QVERIFY(near->isPreferredOver(late, 10));

        // Countries: the preferred locale's country first, then worldwide, US, Europe, GB, DE.
        DbAlbum *other = makeAlbum(&group, {10});
        const auto scoreWith = [&](const QStringList &codes) {
            // Earlier codes are removed first and each event gets the same date, so two results
            // differ only through their countries.
            other->releaseEvents.clear();
            for (const QString &code : codes)
                other->releaseEvents.insert(code, date(QStringLiteral("2000-01-10")));
            return other->preferenceScore(10);
        };
        // France is never preferred here: the difference to it is the country part.
        const auto countryPart = [&](const QString &code) {
            // Both calls change the same release, but each returns a finished number and starts by
            // clearing the events, so the order in which they run does not matter. Dividing by
            // 0.05, the weight of the country part, brings the result to the range from 0 to 1.
            return (scoreWith({code}) - scoreWith({QStringLiteral("FR")})) / 0.05;
        };
        QVERIFY(qAbs(countryPart(QStringLiteral("US")) - 1.0) < 1e-9); // the preferred locale's
        QVERIFY(qAbs(countryPart(QStringLiteral("XW")) - 0.9) < 1e-9);
        QVERIFY(qAbs(countryPart(QStringLiteral("GB")) - 0.6) < 1e-9);
        // The setting is read when a score is computed, so the change shows at once: JP rises to
        // 1.0 and US falls to its fixed rank of 0.8.
        Settings::setValue(QuaveroApp::preferredLocaleSetting, QStringLiteral("ja_JP"));
        QVERIFY(qAbs(countryPart(QStringLiteral("JP")) - 1.0) < 1e-9);
        QVERIFY(qAbs(countryPart(QStringLiteral("US")) - 0.8) < 1e-9);
        QVERIFY(qAbs(countryPart(QStringLiteral("XE")) - 0.7) < 1e-9);
        QVERIFY(qAbs(countryPart(QStringLiteral("DE")) - 0.5) < 1e-9);
        QVERIFY(qAbs(countryPart(QStringLiteral("FR")) - 0.0) < 1e-9);
        // The best country counts, not the sum or average: of DE 0.5, XE 0.7 and US 0.8 the result
        // is 0.8.
        const double several = scoreWith({QStringLiteral("DE"), QStringLiteral("XE"), QStringLiteral("US")});
        QVERIFY(qAbs((several - scoreWith({QStringLiteral("FR")})) / 0.05 - 0.8) < 1e-9);

        // Older releases are likelier sources, all else equal.
        DbAlbumGroup undated;
        // This group has no first release date to measure closeness from, so only the age of the
        // releases can separate them.
        DbAlbum *older = makeAlbum(&undated, {10});
        DbAlbum *newer = makeAlbum(&undated, {10});
        older->releaseEvents.insert(QStringLiteral("JP"), date(QStringLiteral("1990-01-01")));
        newer->releaseEvents.insert(QStringLiteral("JP"), date(QStringLiteral("2010-01-01")));
        QVERIFY(older->isPreferredOver(newer, 10));
        QVERIFY(!newer->isPreferredOver(older, 10));
    }

    void preference()
    {
        DbAlbumGroup group;
        group.type = DbAlbumGroupType::Album;

        // Equal releases: neither is preferred, and the earlier one is kept.
        DbAlbum *first = makeAlbum(&group, {10});
        DbAlbum *second = makeAlbum(&group, {10});
        // The comparison is strict: for equal releases it is false both ways. A version that gave
        // true for a tie would make preferredAlbum() depend on the direction in which it compares.
        QVERIFY(!first->isPreferredOver(second, 0));
        QVERIFY(!second->isPreferredOver(first, 0));
        QCOMPARE(group.preferredAlbum(0), first);
        // With no official release left, the group must still offer one of the bootlegs, and again
        // the earlier.
        first->status = DbAlbumStatus::Bootleg;
        second->status = DbAlbumStatus::Bootleg;
        QVERIFY(!first->isPreferredOver(second, 10));
        QCOMPARE(group.preferredAlbum(10), first);

        // An official release wins whatever its fit and score.
        DbAlbum *poor = makeAlbum(&group, {1, 1, 1}, DbAlbumStatus::Official, DbMediumFormat::Cassette);
        QVERIFY(poor->isPreferredOver(first, 10));
        QVERIFY(!first->isPreferredOver(poor, 10));
        QCOMPARE(group.preferredAlbum(10), poor);

        // With ten tracks wanted, an exact medium beats a longer single medium before any score.
        DbAlbumGroup fits;
        fits.type = DbAlbumGroupType::Album;
        // The score favours this release, since a CD is worth 1.0 and a cassette 0.1. The level of
        // fit is compared before the score, so the exact cassette still wins when ten tracks are
        // wanted.
        DbAlbum *longer = makeAlbum(&fits, {11});
        DbAlbum *exact = makeAlbum(&fits, {4, 10}, DbAlbumStatus::Official, DbMediumFormat::Cassette);
        QVERIFY(exact->preferenceScore(10) < longer->preferenceScore(10));
        QCOMPARE(exact->trackCountFitLevel(10), 2);
        QCOMPARE(longer->trackCountFitLevel(10), 1);
        QVERIFY(exact->isPreferredOver(longer, 10));
        QVERIFY(!longer->isPreferredOver(exact, 10));
        QCOMPARE(fits.preferredAlbum(10), exact);
        // Without a wish the score decides.
        QCOMPARE(fits.preferredAlbum(0), longer);
        // The total counts too: two mediums of 5 fit 10 exactly; too short gives level 0.
        DbAlbum *halves = makeAlbum(&fits, {5, 5});
        QCOMPARE(halves->trackCountFitLevel(10), 2);
        // Neither a single medium with 5 tracks nor the total of 10 reaches 11. Level 1 needs more
        // tracks than wanted, as with 11 for 10, and level 2 an exact match.
        QCOMPARE(halves->trackCountFitLevel(11), 0);
        DbAlbum empty;
        // Without mediums the level is 0 even when nothing is wanted, so a total of 0 does not
        // count as an exact match for a wish of 0.
        QCOMPARE(empty.trackCountFitLevel(0), 0);
    }
};

} // namespace DbRecordsTests

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included here,
// after the definition; otherwise its meta-object would be missing at link time.
QUAVERO_TEST_GUILESS_MAIN(DbRecordsTests::TestDbRecords)
#include "tst_dbrecords.moc"
