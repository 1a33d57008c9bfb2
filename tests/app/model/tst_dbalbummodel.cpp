// The release tree of the database tagger: rows of the release, its mediums and their tracks, which
// rows can be picked, and the translation between rows and tracks, over records built in memory as
// the release-group lookup fills them.
#include "support/TestMain.h"

#include "support/Screenshot.h"
#include "support/TestCatalogue.h"

#include "app/model/DbAlbumModel.h"
#include "app/serverapi/DbAlbum.h"
#include "app/serverapi/DbAlbumGroup.h"
#include "app/serverapi/DbMedium.h"
#include "app/serverapi/DbTrack.h"
#include "guiutil/IconProvider.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTreeView>

namespace DbAlbumModelTests {

namespace {

// A live album on two CDs of the given track counts; track lengths from the row's table.
DbAlbum *makeRelease(QObject *owner, const QList<int> &trackCounts, const QList<int> &lengths = {})
{
    // The group is created with the caller's owner. The tests declare that owner before the model,
    // so it is destroyed after it and the records outlive the model that points to them.
    auto *group = new DbAlbumGroup(owner);
    group->name = QStringLiteral("Lanterns on the Quay");
    auto *album = new DbAlbum;
    album->group = group;
    album->name = group->name;
    album->status = DbAlbumStatus::Official;
    QList<DbMedium *> mediums;
    // Runs on across the mediums, so lengths is indexed over the whole release. With track counts
    // {10, 12} the first track of the second medium has index 10.
    int count = 0;
    for (int m = 0; m < trackCounts.size(); ++m) {
        auto *medium = new DbMedium;
        medium->album = album;
        medium->position = m + 1;
        medium->format = DbMediumFormat::Cd;
        // The second medium alone gets a title, which gives the tests one label without a title
        // and one with it.
        if (m == 1)
            medium->title = QStringLiteral("Bonus disc");
        QList<DbTrack *> tracks;
        for (int t = 1; t <= trackCounts.at(m); ++t) {
            auto *track = new DbTrack;
            track->medium = medium;
            // Keeps the ids distinct between mediums: track 5 of medium 2 gets 2005.
            track->id = 1000 * (m + 1) + t;
            track->position = t;
            track->name = QStringLiteral("Song %1.%2").arg(m + 1).arg(t);
            track->artistCredit = QStringLiteral("The Lanterns");
            // Tracks beyond the given list get three minutes plus one second per position, so
            // track 5 has 185000 ms, shown as 03:05.
            track->length = count < lengths.size() ? lengths.at(count) : 180000 + 1000 * t;
            ++count;
            tracks.append(track);
        }
        // The links to the parent record are set by hand above, while the lists are handed over
        // from the inside out: tracks to their medium, mediums to the album, the album to its
        // group. Each record is thus complete before its parent receives it.
        medium->setTracks(tracks);
        mediums.append(medium);
    }
    album->setMediums(mediums);
    group->setAlbums({album});
    return album;
}

} // namespace

class TestDbAlbumModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
    }

    // Goes through the tree level by level, release, mediums and tracks, then checks the
    // translation between rows and tracks in both directions.
    void twoMediumRelease()
    {
        QObject owner;
        const DbAlbum *album = makeRelease(&owner, {10, 12});
        DbAlbumModel model(album, false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.album(), album);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Track number"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Artist"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Duration"));

        QCOMPARE(model.rowCount(), 1);
        const QModelIndex release = model.index(0, 0);
        QCOMPARE(release.data().toString(), QStringLiteral("Lanterns on the Quay"));
        QVERIFY(!release.data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(model.rowCount(release), 2);
        const QModelIndex second = model.index(1, 0, release);
        QCOMPARE(model.index(0, 0, release).data().toString(), QStringLiteral("CD 1"));
        QCOMPARE(second.data().toString(), QStringLiteral("CD 2: Bonus disc"));
        QCOMPARE(model.rowCount(model.index(0, 0, release)), 10);
        QCOMPARE(model.rowCount(second), 12);

        // Release and medium rows are shown but cannot be picked; track rows can.
        for (int column = 0; column < 4; ++column) {
            // The exact comparison proves that no other flag is set on release and medium rows,
            // while the track rows are tested for the selectable bit alone.
            QCOMPARE(int(model.flags(model.index(0, column))), int(Qt::ItemIsEnabled));
            QCOMPARE(int(model.flags(model.index(1, column, release))), int(Qt::ItemIsEnabled));
            QVERIFY(model.flags(model.index(4, column, second)) & Qt::ItemIsSelectable);
            QVERIFY(!model.trackFromIndex(model.index(0, column)));
            QVERIFY(!model.trackFromIndex(model.index(1, column, release)));
        }

        // Both lists count from zero: at(1) is the second medium and at(4) its fifth track, which
        // is row 4 below that medium.
        const DbTrack *fifth = album->mediums().at(1)->tracks().at(4);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(model.trackFromIndex(model.index(4, column, second)), fifth);
        QCOMPARE(model.index(4, 0, second).data().toString(), QStringLiteral("5"));
        QVERIFY(!model.index(4, 0, second).data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(model.index(4, 1, second).data().toString(), QStringLiteral("Song 2.5"));
        QCOMPARE(model.index(4, 2, second).data().toString(), QStringLiteral("The Lanterns"));
        QVERIFY(!model.index(4, 2, second).data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(model.index(4, 3, second).data().toString(), QStringLiteral("03:05"));
        // Every column of a row leads to the track, but the way back gives the title column, 1.
        QCOMPARE(model.indexFromTrack(fifth), model.index(4, 1, second));

        // 22 pickable rows, each giving its own track.
        QSet<const DbTrack *> tracks;
        for (int m = 0; m < 2; ++m) {
            const QModelIndex medium = model.index(m, 0, release);
            for (int row = 0; row < model.rowCount(medium); ++row)
                tracks.insert(model.trackFromIndex(model.index(row, 2, medium)));
        }
        // The set drops duplicates, so 10 + 12 = 22 distinct pointers prove that no two rows share
        // a track. The check for null below rules out that one of the 22 is a missing track.
        QCOMPARE(tracks.size(), 22);
        QVERIFY(!tracks.contains(nullptr));

        // This model has no empty row, so a null track has no place in it; emptyRow() shows the
        // other case.
        QVERIFY(!model.indexFromTrack(nullptr).isValid());
        // A track that is not part of the release gives an invalid index, even though the pointer
        // itself is valid.
        DbTrack stranger;
        QVERIFY(!model.indexFromTrack(&stranger).isValid());
        QVERIFY(!model.trackFromIndex(QModelIndex()));

        QTreeView view;
        view.setModel(&model);
        view.resize(640, 760);
        view.expandAll();
        // The columns are sized after expanding, because the view measures the rows it has laid
        // out; collapsed tracks would not count.
        view.header()->resizeSections(QHeaderView::ResizeToContents);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TestSupport::saveScreenshot(&view, QStringLiteral("dbalbummodel-two-mediums"));
    }

    // With the empty row the release moves from row 0 to row 1. The empty row can be picked like a
    // track but stands for none, so it gives a null track.
    void emptyRow()
    {
        QObject owner;
        const DbAlbum *album = makeRelease(&owner, {3});
        DbAlbumModel model(album, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(int(model.flags(model.index(0, column))), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            QVERIFY(model.index(0, column).data().toString().isEmpty());
            QVERIFY(!model.trackFromIndex(model.index(0, column)));
        }
        // The counterpart of the check above: a null track leads back to the empty row, in column
        // 0 and not in the title column used for real tracks.
        QCOMPARE(model.indexFromTrack(nullptr), model.index(0, 0));
        QCOMPARE(model.index(1, 0).data().toString(), album->name);
        // The inner call gives the release in row 1, the outer one its first medium. With a single
        // medium the track list of the album matches the rows below it.
        const QModelIndex medium = model.index(0, 0, model.index(1, 0));
        QCOMPARE(model.trackFromIndex(model.index(2, 0, medium)), album->tracks().at(2));
    }

    void nullRelease_data()
    {
        QTest::addColumn<bool>("withEmptyRow");
        QTest::newRow("without empty row") << false;
        QTest::newRow("with empty row") << true;
    }

    // Without a release the model must still offer its columns and headers, so a view can be set
    // up before a release is known. The rows are then the empty row or none.
    void nullRelease()
    {
        QFETCH(bool, withEmptyRow);
        DbAlbumModel model(nullptr, withEmptyRow);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!model.album());
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model.rowCount(), withEmptyRow ? 1 : 0);
        // Looking up a null track succeeds exactly when there is an empty row to stand for it.
        QCOMPARE(model.indexFromTrack(nullptr).isValid(), withEmptyRow);
    }

    // Lengths are in milliseconds and cut to whole seconds, so 999 gives 00:00. Zero means no
    // length and shows nothing. Hours appear when needed: 3723000 ms is 3600 + 120 + 3 seconds, or
    // 01:02:03.
    void durations_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("65000 ms") << 65000 << "01:05";
        QTest::newRow("999 ms") << 999 << "00:00";
        QTest::newRow("over an hour") << 3723000 << "01:02:03";
    }

    void durations()
    {
        QFETCH(int, length);
        QFETCH(QString, expected);
        QObject owner;
        // The one given length applies to the one track. A zero is also taken from the list, as
        // the default is used just for tracks past its end.
        const DbAlbum *album = makeRelease(&owner, {1}, {length});
        DbAlbumModel model(album, false);
        const QModelIndex medium = model.index(0, 0, model.index(0, 0));
        QCOMPARE(model.index(0, 3, medium).data().toString(), expected);
    }
};

} // namespace DbAlbumModelTests

QUAVERO_TEST_MAIN(DbAlbumModelTests::TestDbAlbumModel)
#include "tst_dbalbummodel.moc"
