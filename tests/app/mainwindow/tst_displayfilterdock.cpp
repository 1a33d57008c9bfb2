// The file browser dock over real file stores: the tree follows the stores' albums, keeps collapsed
// entries, new entries expanded and the current entry across rebuilds; choosing an entry narrows
// the store's files; paths that vanish or never existed; two stores side by side.
#include "support/AlbumFiles.h"
#include "support/Fixtures.h"
#include "support/Screenshot.h"
#include "support/TestCatalogue.h"
#include "support/TestMain.h"

#include "app/mainwindow/DisplayFilterDockWidget.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/ModelDataType.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace DisplayFilterDockTests {

using TestSupport::TrackTags;

namespace {


QStringList itemPath(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toStringList() : QStringList();
}

// One line per entry, depth first: indentation, text, and "-" for a collapsed entry with children.
QStringList dumpTree(const QTreeWidget *tree)
{
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem *parent = (*it)->parent(); parent; parent = parent->parent())
            ++depth;
        const bool collapsed = (*it)->childCount() > 0 && !(*it)->isExpanded();
        lines.append(QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0) + (collapsed ? QStringLiteral(" -") : QString()));
    }
    return lines;
}

// Every entry, depth first: indentation, text, path, icon, "-" when collapsed, "*" when current;
// then the dock's path.
QStringList snapshot(const DisplayFilterDockWidget &dock)
{
    QStringList lines;
    const QTreeWidget *tree = dock.treeWidget();
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem *parent = (*it)->parent(); parent; parent = parent->parent())
            ++depth;
        lines.append(QStringLiteral("%1%2 | %3 | %4%5%6")
                         .arg(QString(depth * 2, QLatin1Char(' ')), (*it)->text(0), itemPath(*it).join(QLatin1Char('/')))
                         .arg((*it)->icon(0).cacheKey())
                         .arg((*it)->isExpanded() ? QString() : QStringLiteral(" -"),
                              *it == tree->currentItem() ? QStringLiteral(" *") : QString()));
    }
    lines.append(QStringLiteral("path ") + dock.path().join(QLatin1Char('/')));
    return lines;
}

QTreeWidgetItem *itemOf(const QTreeWidget *tree, const QStringList &path)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        if (itemPath(*it) == path)
            return *it;
    }
    return nullptr;
}

} // namespace

class TestDisplayFilterDock : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    int _made = 0;
    // Set in initTestCase: the store's path prefix is a static of another file.
    QStringList _rootPath;
    QStringList _auroraPath;
    QStringList _lightsPath;

    // Files of one album (or single tracks of an artist when the album is empty), not yet inserted.
    QList<AudioFile *> album(const QString &albumName, const QString &artist, int tracks)
    {
        QList<AudioFile *> files;
        for (int i = 0; i < tracks; ++i) {
            AudioFile *file = TestSupport::albumFile(_dir->path(), QStringLiteral("f%1").arg(_made++),
                                                     TrackTags{albumName, QString(), artist, false, QString()});
            if (!file)
                return {};
            files.append(file);
        }
        return files;
    }

    // Gives the files the album and artist, as an edit of their tags does.
    static void retag(AudioFileModelData &store, const QList<AudioFile *> &files, const QString &albumName,
                      const QString &artist)
    {
        QObject owner;
        QList<const AudioFile *> targets;
        QList<const AudioTag *> tags;
        for (AudioFile *file : files) {
            targets.append(file);
            tags.append(TestSupport::albumTag(TrackTags{albumName, QString(), artist, false, QString()}, &owner));
        }
        store.update_E(targets, tags, {ModelDataType(TagItemType::Album), ModelDataType(TagItemType::Artist)});
    }

private slots:
    void initTestCase()
    {
        _rootPath = QStringList{AudioFileModelData::pathPrefix};
        _auroraPath = _rootPath + QStringList{QStringLiteral("single"), QStringLiteral("Aurora Band")};
        _lightsPath = _auroraPath + QStringList{QStringLiteral("Northern Lights")};
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        QVERIFY2(!TestSupport::Fixtures::path(QStringLiteral("mpeg/cbr128.mp3")).isEmpty(),
                 qPrintable(TestSupport::Fixtures::lastError()));
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    void cleanup() { _dir.reset(); }

    void construction()
    {
        DisplayFilterDockWidget dock;
        QCOMPARE(dock.objectName(), QStringLiteral("DisplayFilterDockWidget"));
        QCOMPARE(dock.windowTitle(), QStringLiteral("File browser"));
        QCOMPARE(dock.features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        QCOMPARE(dock.minimumSize(), QSize(200, 50));
        QCOMPARE(dock.widget(), dock.treeWidget());
        QVERIFY(dock.treeWidget()->isHeaderHidden());
        QCOMPARE(dock.treeWidget()->iconSize().width(), IconProvider::defaultIconExtent());
        // Nothing to show before a source is added and the tree built.
        dock.updateTree();
        QCOMPARE(dock.treeWidget()->topLevelItemCount(), 0);
        QVERIFY(dock.path().isEmpty());
    }

    // The tree follows the store; a collapsed entry stays collapsed and the current entry stays
    // current when a tag change makes a new album, which comes expanded; choosing an entry shows
    // only its files.
    void followsTheStore()
    {
        AudioFileModelData store;
        DisplayFilterDockWidget dock;
        dock.addToFilterTree(&store);
        dock.updateTree();
        QVERIFY(dock.setPath(_rootPath));
        QCOMPARE(dumpTree(dock.treeWidget()), QStringList{"All files"});

        const QList<AudioFile *> lights = album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 4);
        const QList<AudioFile *> quiet = album(QStringLiteral("Quiet Days"), QStringLiteral("Solo"), 2);
        const QList<AudioFile *> other = album(QStringLiteral("Other"), QStringLiteral("Solo"), 2);
        const QList<AudioFile *> loner = album(QString(), QStringLiteral("Loner"), 1);
        QCOMPARE(lights.size() + quiet.size() + other.size() + loner.size(), 9);
        store.insert(lights + quiet + other + loner);
        QCOMPARE(dumpTree(dock.treeWidget()),
                 (QStringList{"All files", "  Single artist albums", "    Aurora Band", "      Northern Lights",
                              "  Single tracks", "    Loner", "    Solo"}));
        QCOMPARE(itemPath(dock.treeWidget()->currentItem()), _rootPath);

        // The user chooses the album: the store shows its files, then the dock tells.
        QSignalSpy changed(&dock, &DisplayFilterDockWidget::pathChanged);
        dock.treeWidget()->setCurrentItem(itemOf(dock.treeWidget(), _lightsPath));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toStringList(), _lightsPath);
        QCOMPARE(store.path(), _lightsPath);
        QCOMPARE(store.displayedAudioFiles().size(), 4);
        QCOMPARE(dock.path(), _lightsPath);

        // Choosing it again changes nothing.
        QVERIFY(dock.setPath(_lightsPath));
        QCOMPARE(changed.size(), 1);

        // The other two tracks join "Quiet Days", which becomes an album of four.
        itemOf(dock.treeWidget(), _auroraPath)->setExpanded(false);
        retag(store, other, QStringLiteral("Quiet Days"), QStringLiteral("Solo"));
        QCOMPARE(dumpTree(dock.treeWidget()),
                 (QStringList{"All files", "  Single artist albums", "    Aurora Band -", "      Northern Lights",
                              "    Solo", "      Quiet Days", "  Single tracks", "    Loner"}));
        QCOMPARE(itemPath(dock.treeWidget()->currentItem()), _lightsPath);
        QCOMPARE(dock.path(), _lightsPath);
        // A rebuild tells nobody.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store.path(), _lightsPath);
        dock.resize(300, 300);
        TestSupport::saveScreenshot(&dock, QStringLiteral("file-browser-dock"));

        // Choosing the root shows every file again.
        dock.treeWidget()->setCurrentItem(dock.treeWidget()->topLevelItem(0));
        QCOMPARE(store.path(), _rootPath);
        QCOMPARE(store.displayedAudioFiles().size(), 9);
        QCOMPARE(changed.size(), 2);
    }

    // The current album's files go: after the rebuild the dock shows the entry of the store's
    // path when the store reports one that exists, else none; an unknown path changes nothing.
    void vanishedAndUnknownPaths()
    {
        AudioFileModelData store;
        DisplayFilterDockWidget dock;
        dock.addToFilterTree(&store);
        dock.updateTree();
        const QList<AudioFile *> lights = album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 4);
        const QList<AudioFile *> quiet = album(QStringLiteral("Quiet Days"), QStringLiteral("Solo"), 2);
        QCOMPARE(lights.size() + quiet.size(), 6);
        store.insert(lights + quiet);
        dock.treeWidget()->setCurrentItem(itemOf(dock.treeWidget(), _lightsPath));
        QCOMPARE(store.path(), _lightsPath);

        QSignalSpy changed(&dock, &DisplayFilterDockWidget::pathChanged);
        QVERIFY(!dock.setPath(QStringList{AudioFileModelData::pathPrefix, QStringLiteral("nowhere")}));
        QVERIFY(!dock.setPath(QStringList{QStringLiteral("single")}));
        QCOMPARE(dock.path(), _lightsPath);
        QCOMPARE(itemPath(dock.treeWidget()->currentItem()), _lightsPath);
        QCOMPARE(changed.size(), 0);

        store.remove(lights);
        QVERIFY(!itemOf(dock.treeWidget(), _lightsPath));
        if (itemOf(dock.treeWidget(), store.path())) {
            QCOMPARE(dock.path(), store.path());
            QCOMPARE(itemPath(dock.treeWidget()->currentItem()), store.path());
        } else {
            QVERIFY(dock.path().isEmpty());
            QVERIFY(!dock.treeWidget()->currentItem());
        }
        // The empty path makes no entry current.
        QVERIFY(dock.setPath(QStringList()));
        QVERIFY(!dock.treeWidget()->currentItem());
        QVERIFY(dock.path().isEmpty());
        // The store's own path change is followed.
        store.setPath(_rootPath);
        QCOMPARE(dock.path(), _rootPath);
        QCOMPARE(itemPath(dock.treeWidget()->currentItem()), _rootPath);
    }

    // In a window on screen, behind another tab: the store's changes (a large insertion, edits,
    // its path) leave the tree alone until the dock comes to the front, which rebuilds it once with
    // the right content and current entry. In front, the tree follows every change at once.
    void followsTheStoreWhenSeen()
    {
        AudioFileModelData store;
        QMainWindow window;
        window.setCentralWidget(new QWidget(&window));
        auto *dock = new DisplayFilterDockWidget(&window);
        auto *other = new QDockWidget(QStringLiteral("Other"), &window);
        other->setObjectName(QStringLiteral("Other"));
        other->setWidget(new QWidget(other));
        window.addDockWidget(Qt::LeftDockWidgetArea, other);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.tabifyDockWidget(other, dock);
        dock->addToFilterTree(&store);
        dock->updateTree();
        QVERIFY(dock->setPath(_rootPath));
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->raise();
        QTRY_VERIFY(dock->visibleRegion().isEmpty());

        // Many albums at once, and the store returns to the root.
        QList<AudioFile *> files;
        for (int i = 0; i < 60; ++i)
            files += album(QStringLiteral("Album %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Band %1").arg(i), 4);
        QCOMPARE(files.size(), 240);
        int treeChanges = 0;
        connect(dock->treeWidget()->model(), &QAbstractItemModel::rowsInserted, this, [&treeChanges] { ++treeChanges; });
        connect(dock->treeWidget()->model(), &QAbstractItemModel::rowsRemoved, this, [&treeChanges] { ++treeChanges; });
        store.insert(files);
        retag(store, files.mid(0, 4), QStringLiteral("Renamed"), QStringLiteral("Band 0"));
        const QStringList band1 = _rootPath + QStringList{QStringLiteral("single"), QStringLiteral("Band 1")};
        store.setPath(band1);
        const QStringList storePath = store.path();
        QVERIFY(storePath.size() > 1);
        QCOMPARE(treeChanges, 0);
        QVERIFY(dock->isTreeStale());
        QCOMPARE(dumpTree(dock->treeWidget()), QStringList{"All files"});
        // A path the store has is taken for the rebuild; one it lacks is refused.
        QCOMPARE(dock->path(), storePath);
        QVERIFY(!dock->setPath(_rootPath + QStringList{QStringLiteral("nowhere")}));
        QCOMPARE(dock->path(), storePath);

        dock->raise();
        QTRY_VERIFY(!dock->isTreeStale());
        const QStringList tree = dumpTree(dock->treeWidget());
        QCOMPARE(tree.size(), 1 + 1 + 60 * 2);
        QVERIFY(tree.contains(QStringLiteral("      Renamed")));
        QVERIFY(!tree.contains(QStringLiteral("      Album 00")));
        QVERIFY(tree.contains(QStringLiteral("      Album 59")));
        QCOMPARE(itemPath(dock->treeWidget()->currentItem()), storePath);
        QCOMPARE(dock->path(), storePath);

        // In front: every change at once.
        retag(store, files.mid(4, 4), QStringLiteral("Renamed too"), QStringLiteral("Band 1"));
        QVERIFY(!dock->isTreeStale());
        QVERIFY(dumpTree(dock->treeWidget()).contains(QStringLiteral("      Renamed too")));
        TestSupport::saveScreenshot(&window, QStringLiteral("file-browser-dock-after-large-insertion"));

        // Closed counts as not seen: a small change still updates its entries at once, a rebuild
        // waits until the dock is shown again.
        dock->close();
        const QStringList band0 = _rootPath + QStringList{QStringLiteral("single"), QStringLiteral("Band 0")};
        store.remove(files.mid(0, 4));
        QVERIFY(!dock->isTreeStale());
        QVERIFY(!itemOf(dock->treeWidget(), band0));
        QList<AudioFile *> more;
        for (int i = 0; i < 40; ++i)
            more += album(QStringLiteral("More %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Group %1").arg(i), 4);
        QCOMPARE(more.size(), 160);
        store.insert(more);
        QVERIFY(dock->isTreeStale());
        QVERIFY(!dumpTree(dock->treeWidget()).contains(QStringLiteral("      More 00")));
        dock->show();
        dock->raise();
        QTRY_VERIFY(!dock->isTreeStale());
        QVERIFY(dumpTree(dock->treeWidget()).contains(QStringLiteral("      More 00")));
        QVERIFY(!itemOf(dock->treeWidget(), band0));
    }

    // Changes small enough for the store to keep its tree node by node: the dock changes only the
    // entries of the nodes concerned (an untouched entry keeps its item), and its tree, collapsed
    // entries and current entry are then what a rebuild from scratch makes of them, also for paths
    // taken out and put back in one change, and beside a second source with the same paths.
    void nodeUpdatesMatchRebuild_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<bool>("twoSources");
        const QString single = QStringLiteral("single");
        const QStringList aurora{AudioFileModelData::pathPrefix, single, QStringLiteral("Aurora Band")};
        const QStringList lights = aurora + QStringList{QStringLiteral("Northern Lights")};
        const QStringList solo{AudioFileModelData::pathPrefix, QStringLiteral("tracks"), QStringLiteral("Solo")};
        const QStringList hits{AudioFileModelData::pathPrefix, QStringLiteral("various"), QStringLiteral("Hits")};
        QTest::newRow("new artist and album") << "newArtist" << lights << false;
        QTest::newRow("tracks become an album") << "tracksToAlbum" << solo << false;
        QTest::newRow("album falls apart into tracks") << "albumToTracks" << lights << false;
        QTest::newRow("various artists node goes") << "compilationEnds" << hits << false;
        QTest::newRow("current album removed") << "removeAlbum" << lights << false;
        QTest::newRow("few files inserted") << "insertAlbum" << lights << false;
        QTest::newRow("collapsed current artist out and back") << "renameAlbum" << aurora << false;
        QTest::newRow("tags removed") << "untag" << lights << false;
        QTest::newRow("second source, album out") << "removeAlbum" << lights << true;
        QTest::newRow("second source, artist out and back") << "renameAlbum" << aurora << true;
    }

    void nodeUpdatesMatchRebuild()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, current);
        QFETCH(bool, twoSources);
        AudioFileModelData store;
        AudioFileModelData second;
        const QList<AudioFile *> lights = album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 4);
        const QList<AudioFile *> quiet = album(QStringLiteral("Quiet Days"), QStringLiteral("Solo"), 2);
        const QList<AudioFile *> other = album(QStringLiteral("Other"), QStringLiteral("Solo"), 2);
        QList<AudioFile *> hits;
        QObject owner;
        QList<const AudioTag *> hitTags;
        for (int i = 0; i < 4; ++i) {
            hits += album(QStringLiteral("Hits"), QStringLiteral("Artist %1").arg(i), 1);
            hitTags.append(TestSupport::albumTag(
                TrackTags{QStringLiteral("Hits"), QString(), QStringLiteral("Artist %1").arg(i), true, QString()}, &owner));
        }
        // Enough other albums that a change of four files is kept node by node.
        QList<AudioFile *> filler;
        for (int i = 0; i < 10; ++i)
            filler += album(QStringLiteral("Album %1").arg(i), QStringLiteral("Band %1").arg(i), 4);
        QCOMPARE(lights.size() + quiet.size() + other.size() + hits.size() + filler.size(), 52);
        store.insert(lights + quiet + other + hits + filler);
        store.update_E(QList<const AudioFile *>(hits.cbegin(), hits.cend()), hitTags,
                       {ModelDataType(TagItemType::Album)});
        DisplayFilterDockWidget dock;
        dock.addToFilterTree(&store);
        if (twoSources) {
            second.insert(album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 4));
            dock.addToFilterTree(&second);
        }
        dock.updateTree();
        QTreeWidget *tree = dock.treeWidget();
        QVERIFY(itemOf(tree, _rootPath + QStringList{QStringLiteral("various"), QStringLiteral("Hits")}));
        // A rebuild keeps one expanded state per path: entries of equal paths are collapsed alike.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (itemPath(*it) == _auroraPath)
                (*it)->setExpanded(false);
        }
        itemOf(tree, _rootPath + QStringList{QStringLiteral("single"), QStringLiteral("Band 3")})->setExpanded(false);
        QVERIFY(dock.setPath(current));
        QVERIFY(store.setPath(current));
        const QTreeWidgetItem *untouched =
            itemOf(tree, _rootPath + QStringList{QStringLiteral("single"), QStringLiteral("Band 5"), QStringLiteral("Album 5")});
        QVERIFY(untouched);
        // The same tree and state in a dock that hears nothing of the change and is rebuilt after
        // it, as one that rebuilds on every change does; the path the store then reports is given
        // to it as the store would.
        DisplayFilterDockWidget rebuilt;
        rebuilt.addToFilterTree(&store);
        if (twoSources)
            rebuilt.addToFilterTree(&second);
        rebuilt.updateTree();
        for (QTreeWidgetItemIterator it(rebuilt.treeWidget()); *it; ++it)
            (*it)->setExpanded(itemOf(tree, itemPath(*it))->isExpanded());
        QVERIFY(rebuilt.setPath(current));
        disconnect(&store, nullptr, &rebuilt, nullptr);
        disconnect(&second, nullptr, &rebuilt, nullptr);
        QSignalSpy storePath(&store, &AudioFileModelData::pathChanged);

        if (change == QLatin1String("newArtist")) {
            retag(store, filler.mid(0, 4), QStringLiteral("Fresh"), QStringLiteral("Newcomer"));
        } else if (change == QLatin1String("tracksToAlbum")) {
            retag(store, other, QStringLiteral("Quiet Days"), QStringLiteral("Solo"));
        } else if (change == QLatin1String("albumToTracks")) {
            retag(store, lights.mid(0, 1), QStringLiteral("Elsewhere"), QStringLiteral("Aurora Band"));
        } else if (change == QLatin1String("compilationEnds")) {
            retag(store, hits.mid(0, 2), QStringLiteral("Hits"), QStringLiteral("Artist 0"));
        } else if (change == QLatin1String("removeAlbum")) {
            store.remove(lights);
        } else if (change == QLatin1String("insertAlbum")) {
            store.insert(album(QStringLiteral("Late"), QStringLiteral("Band 3"), 4));
        } else if (change == QLatin1String("renameAlbum")) {
            retag(store, lights, QStringLiteral("Northern Lights II"), QStringLiteral("Aurora Band"));
        } else if (change == QLatin1String("untag")) {
            store.update_E(QList<const AudioFile *>(lights.cbegin(), lights.cend()), {nullptr, nullptr, nullptr, nullptr},
                           {ModelDataType(TagItemType::Album)});
        } else {
            QFAIL(qPrintable(change));
        }
        QVERIFY(!dock.isTreeStale());
        QCOMPARE(itemOf(tree, untouched->data(0, Qt::UserRole).toStringList()), untouched);

        rebuilt.updateTree();
        if (!storePath.isEmpty())
            rebuilt.setPath(storePath.last().first().toStringList());
        QCOMPARE(snapshot(dock), snapshot(rebuilt));
        // The user's choice still reaches the stores.
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(store.path(), _rootPath);
    }

    // Two stores: their trees one after the other, in the order added; choosing an entry sets the
    // path of both.
    void twoSources()
    {
        AudioFileModelData first;
        AudioFileModelData second;
        first.insert(album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 4));
        second.insert(album(QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"), 5)
                      + album(QStringLiteral("Quiet Days"), QStringLiteral("Solo"), 1));
        DisplayFilterDockWidget dock;
        dock.addToFilterTree(&first);
        dock.addToFilterTree(&second);
        dock.updateTree();
        QCOMPARE(dumpTree(dock.treeWidget()),
                 (QStringList{"All files", "  Single artist albums", "    Aurora Band", "      Northern Lights",
                              "All files", "  Single artist albums", "    Aurora Band", "      Northern Lights",
                              "  Single tracks", "    Solo"}));

        dock.treeWidget()->setCurrentItem(dock.treeWidget()->topLevelItem(0)->child(0)->child(0)->child(0));
        QCOMPARE(first.path(), _lightsPath);
        QCOMPARE(second.path(), _lightsPath);
        QCOMPARE(first.displayedAudioFiles().size(), 4);
        QCOMPARE(second.displayedAudioFiles().size(), 5);
    }
};

} // namespace DisplayFilterDockTests

QUAVERO_TEST_MAIN(DisplayFilterDockTests::TestDisplayFilterDock)
#include "tst_displayfilterdock.moc"
