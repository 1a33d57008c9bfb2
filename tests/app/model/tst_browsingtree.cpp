// The album grouping of files by their tags, the browsing nodes, and the file store's tree: its
// levels for a small collection, its agreement with a rebuild after random tag changes, and the
// path derived from the displayed files.
#include "support/AlbumFiles.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "app/model/AudioFileBrowsingNode.h"
#include "app/model/AudioFileGroup.h"
#include "app/model/AudioFileModelData.h"
#include "coreutil/IoStream.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace BrowsingTreeTests {

using TestSupport::TrackTags;

namespace {

QString fileName(const AudioFile *file)
{
    return QFileInfo(file->stream()->name()).completeBaseName();
}

QStringList sortedNames(const QList<const AudioFile *> &files)
{
    QStringList names;
    for (const AudioFile *file : files)
        names.append(fileName(file));
    names.sort();
    return names;
}

// One line per node, depth first in child order: indentation, name, text and the node's files.
void dumpTree(const BrowsingNode *node, int depth, QStringList &lines)
{
    const auto *audioNode = qobject_cast<const AudioFileBrowsingNode *>(node);
    const QList<const AudioFile *> files = audioNode ? audioNode->audioFiles().values() : QList<const AudioFile *>();
    lines.append(QStringLiteral("%1%2 | %3 | %4")
                     .arg(QString(depth * 2, QLatin1Char(' ')), node->name(), node->text(),
                          sortedNames(files).join(QLatin1Char(','))));
    for (const BrowsingNode *child : node->childNodes())
        dumpTree(child, depth + 1, lines);
}

// The deepest node, children first, whose files are exactly the set: the path the store derives
// from its displayed files, found here by comparing every node.
const BrowsingNode *nodeOfFiles(const BrowsingNode *node, const QSet<const AudioFile *> &files)
{
    for (const BrowsingNode *child : node->childNodes()) {
        if (const BrowsingNode *hit = nodeOfFiles(child, files))
            return hit;
    }
    return qobject_cast<const AudioFileBrowsingNode *>(node)->audioFiles() == files ? node : nullptr;
}

void collectNodes(BrowsingNode *node, QList<BrowsingNode *> &nodes)
{
    nodes.append(node);
    for (BrowsingNode *child : node->childNodes())
        collectNodes(child, nodes);
}

QStringList dumpTree(const AudioFileModelData &store)
{
    QStringList lines;
    dumpTree(store.rootNode(), 0, lines);
    return lines;
}

// A file's tags in the grouping tables: album, album artist, artist, and "c" for a compilation;
// "-" alone for a file without tag.
TrackTags parseTags(const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char('/'));
    TrackTags tags;
    tags.album = parts.value(0);
    tags.albumArtist = parts.value(1);
    tags.artist = parts.value(2);
    tags.compilation = parts.value(3) == QLatin1String("c");
    return tags;
}

} // namespace

class TestBrowsingTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        if (!IconProvider::_iconRootPaths.contains(QStringLiteral(":/icons")))
            IconProvider::_iconRootPaths.append(QStringLiteral(":/icons"));
        QVERIFY2(!TestSupport::Fixtures::path(QStringLiteral("mpeg/cbr128.mp3")).isEmpty(),
                 qPrintable(TestSupport::Fixtures::lastError()));
    }

    void nodes()
    {
        BrowsingNode root(QStringLiteral("root"), QStringLiteral("Root"), QIcon());
        auto *beta = new BrowsingNode(QStringLiteral("b"), QStringLiteral("Beta"), QIcon());
        auto *alpha = new BrowsingNode(QStringLiteral("a"), QStringLiteral("alpha"), QIcon());
        root.addChildNode(beta);
        root.addChildNode(alpha);
        root.addChildNode(beta);
        QCOMPARE(root.childNodes(), (QList<BrowsingNode *>{beta, alpha}));
        QCOMPARE(beta->parent(), &root);
        auto *leaf = new BrowsingNode(QStringLiteral("leaf"), QStringLiteral("Leaf"), QIcon());
        alpha->addChildNode(leaf);
        QCOMPARE(leaf->path(), (QStringList{"root", "a", "leaf"}));
        QCOMPARE(root.path(), QStringList{"root"});
        QCOMPARE(root.childNode({}), &root);
        QCOMPARE(root.childNode({"a", "leaf"}), leaf);
        QCOMPARE(root.childNode({"a", "missing"}), nullptr);
        QCOMPARE(root.childNode({"A"}), nullptr);

        // Sorted by text, locale-aware (so "alpha" before "Beta"), recursively on demand.
        root.sortChildNodes(false);
        QCOMPARE(root.childNodes(), (QList<BrowsingNode *>{alpha, beta}));
        auto *gamma = new BrowsingNode(QStringLiteral("g"), QStringLiteral("Gamma"), QIcon());
        root.addChildNodeSorted(gamma);
        auto *aardvark = new BrowsingNode(QStringLiteral("aa"), QStringLiteral("Aardvark"), QIcon());
        root.addChildNodeSorted(aardvark);
        QCOMPARE(root.childNodes(), (QList<BrowsingNode *>{aardvark, alpha, beta, gamma}));

        // A node of an existing name takes the name; the older node stays in the list.
        QPointer<BrowsingNode> oldBeta = beta;
        auto *newBeta = new BrowsingNode(QStringLiteral("b"), QStringLiteral("Beta 2"), QIcon());
        root.addChildNode(newBeta);
        QCOMPARE(root.childNode({"b"}), newBeta);
        QCOMPARE(root.childNodes().size(), 5);
        root.removeChildNode(newBeta);
        QCOMPARE(root.childNodes().size(), 4);
        QVERIFY(oldBeta);

        QPointer<BrowsingNode> watchedLeaf = leaf;
        root.clearChildNodes();
        QVERIFY(root.childNodes().isEmpty());
        QCOMPARE(root.childNode({"a"}), nullptr);
        QVERIFY(!watchedLeaf);
        QVERIFY(!oldBeta);
    }

    // Each row: the files' tags ("album/album artist/artist/c"), and the groups as
    // "type:artist:album" with their file numbers (1-based), sorted.
    void grouping_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("groups");
        const QString album = QStringLiteral("Album/Band/Band");
        QTest::newRow("four of one album artist make an album")
            << QStringList{album, album, album, album} << QStringList{"0:Band:Album 1,2,3,4"};
        QTest::newRow("three are single tracks by their artist")
            << QStringList{album, album, "Album/Band/Guest"}
            << QStringList{"2:Band: 1,2", "2:Guest: 3"};
        QTest::newRow("the artist stands in for an empty album artist")
            << QStringList{"Album//Band", "Album//Band", "Album/Band/Other", "Album//Band"}
            << QStringList{"0:Band:Album 1,2,3,4"};
        QTest::newRow("different album artists are separate buckets")
            << QStringList{album, album, album, album, "Album/Else/Band", "Album/Else/Band", "Album/Else/Band"}
            << QStringList{"0:Band:Album 1,2,3,4", "2:Band: 5,6,7"};
        QTest::newRow("a compilation without album is a single track")
            << QStringList{"//Band/c"} << QStringList{"2:Band: 1"};
        QTest::newRow("a compilation gathers its album whatever the artists")
            << QStringList{"Hits/A/A/c", "Hits//B/c", "Hits/C/C/c", "Hits///c"}
            << QStringList{"1::Hits 1,2,3,4"};
        QTest::newRow("a compilation of three is single tracks")
            << QStringList{"Hits/A/A/c", "Hits//B/c", "Hits//B/c"} << QStringList{"2:A: 1", "2:B: 2,3"};
        QTest::newRow("album keys are trimmed")
            << QStringList{" Album /Band/Band", album, "Album /Band/Band", album}
            << QStringList{"0:Band:Album 1,2,3,4"};
        QTest::newRow("album keys are case-sensitive")
            << QStringList{"album/Band/Band", album, album, album} << QStringList{"2:Band: 1,2,3,4"};
        QTest::newRow("an album artist without artist is a track without artist")
            << QStringList{"/Band/"} << QStringList{"2:: 1"};
        QTest::newRow("a file without tag is a track without artist") << QStringList{"-"} << QStringList{"2:: 1"};
        QTest::newRow("no album artist and no artist: single track")
            << QStringList{"Album//", "Album//", "Album//", "Album//"} << QStringList{"2:: 1,2,3,4"};
    }

    void grouping()
    {
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QObject owner;
        QList<const AudioFile *> audioFiles;
        for (int i = 0; i < files.size(); ++i) {
            const QString &spec = files.at(i);
            AudioFile *file = TestSupport::albumFile(dir.path(), QString::number(i + 1), parseTags(spec),
                                                     spec == QLatin1String("-"), &owner);
            QVERIFY(file);
            audioFiles.append(file);
        }
        // A repeated file counts once.
        audioFiles.append(audioFiles.first());
        const QList<AudioFileGroup *> groups = AudioFileGroup::createFromAudioFiles(audioFiles, &owner);
        QStringList result;
        int previousType = -1;
        for (const AudioFileGroup *group : groups) {
            QCOMPARE(group->parent(), &owner);
            QVERIFY(group->type() >= previousType); // albums of one artist, of various, then tracks
            previousType = group->type();
            result.append(QStringLiteral("%1:%2:%3 %4")
                              .arg(group->type())
                              .arg(group->artist(), group->album(), sortedNames(group->audioFiles()).join(',')));
        }
        result.sort();
        QTEST(result, "groups");
    }

    // Two albums of four and three tracks, a compilation and files without tags.
    void collectionTree()
    {
        QTemporaryDir dir;
        AudioFileModelData store;
        QCOMPARE(dumpTree(store), QStringList{"AudioFileModelData | All files | "});
        QCOMPARE(store.rootNodes().size(), 1);
        QCOMPARE(store.rootNodes().first()->path(), QStringList{AudioFileModelData::pathPrefix});

        QList<AudioFile *> files;
        auto add = [&](const QString &name, const TrackTags &tags, bool untagged = false) {
            files.append(TestSupport::albumFile(dir.path(), name, tags, untagged));
            QVERIFY(files.last());
        };
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("a%1").arg(i), {QStringLiteral("Northern Lights"), QStringLiteral("Aurora Band"),
                                               QStringLiteral("Aurora Band"), false, QString()});
        for (int i = 1; i <= 3; ++i)
            add(QStringLiteral("b%1").arg(i), {QStringLiteral("Quiet Days"), QString(), QStringLiteral("Solo"),
                                               false, QString()});
        const QStringList guests{"Zed", "Amy", "Bert", "Amy"};
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("c%1").arg(i), {QStringLiteral("Summer Hits"), QString(), guests.at(i - 1), true,
                                               QString()});
        add(QStringLiteral("u1"), {}, true);
        add(QStringLiteral("u2"), {}, true);
        store.insert(files);

        const QStringList expected{
            "AudioFileModelData | All files | a1,a2,a3,a4,b1,b2,b3,c1,c2,c3,c4,u1,u2",
            "  single | Single artist albums | a1,a2,a3,a4",
            "    Aurora Band | Aurora Band | a1,a2,a3,a4",
            "      Northern Lights | Northern Lights | a1,a2,a3,a4",
            "  various | Various artist albums | c1,c2,c3,c4",
            "    Summer Hits | Summer Hits | c1,c2,c3,c4",
            "  tracks | Single tracks | b1,b2,b3,u1,u2",
            "    Solo | Solo | b1,b2,b3",
        };
        QCOMPARE(dumpTree(store), expected);

        const QList<BrowsingNode *> top = store.rootNode()->childNodes();
        QCOMPARE(store.rootNode()->icon().cacheKey(), IconProvider::icon("audioFile").cacheKey());
        QCOMPARE(top.at(0)->icon().cacheKey(), IconProvider::icon("disc").cacheKey());
        QCOMPARE(top.at(0)->childNodes().first()->icon().cacheKey(), IconProvider::icon("user").cacheKey());
        QCOMPARE(top.at(1)->icon().cacheKey(), IconProvider::icon("multiUser").cacheKey());
        QCOMPARE(top.at(2)->icon().cacheKey(), IconProvider::icon("music").cacheKey());
        QVERIFY(!IconProvider::icon("disc").isNull());

        QVERIFY(store.isValidPath({}));
        QVERIFY(store.isValidPath({"AudioFileModelData", "single", "Aurora Band", "Northern Lights"}));
        QVERIFY(!store.isValidPath({"single"}));
        QVERIFY(!store.isValidPath({"AudioFileModelData", "single", "Solo"}));

        // The fourth track joins the second album: it moves from the tracks to the albums, and
        // "Solo" goes from the tracks since no track of Solo is left.
        add(QStringLiteral("b4"), {QStringLiteral("Quiet Days"), QString(), QStringLiteral("Solo"), false, QString()});
        store.insert({files.last()});
        QCOMPARE(dumpTree(store), (QStringList{
                                      "AudioFileModelData | All files | "
                                      "a1,a2,a3,a4,b1,b2,b3,b4,c1,c2,c3,c4,u1,u2",
                                      "  single | Single artist albums | a1,a2,a3,a4,b1,b2,b3,b4",
                                      "    Aurora Band | Aurora Band | a1,a2,a3,a4",
                                      "      Northern Lights | Northern Lights | a1,a2,a3,a4",
                                      "    Solo | Solo | b1,b2,b3,b4",
                                      "      Quiet Days | Quiet Days | b1,b2,b3,b4",
                                      "  various | Various artist albums | c1,c2,c3,c4",
                                      "    Summer Hits | Summer Hits | c1,c2,c3,c4",
                                      "  tracks | Single tracks | u1,u2",
                                  }));

        // Without the untagged files and the first track of the compilation, its other three
        // are single tracks of their artists.
        store.remove({files.at(7), files.at(11), files.at(12)});
        QCOMPARE(dumpTree(store).mid(6), (QStringList{
                                             "  tracks | Single tracks | c2,c3,c4",
                                             "    Amy | Amy | c2,c4",
                                             "    Bert | Bert | c3",
                                         }));
        store.remove(files);
        QCOMPARE(dumpTree(store), QStringList{"AudioFileModelData | All files | "});
    }

    // Tags changed at random, a few files at a time (the tree is then kept up to date node by
    // node), give the tree that a store builds from scratch over the same files.
    void randomUpdatesMatchRebuild()
    {
        QTemporaryDir dir;
        AudioFileModelData store;
        const QStringList albums{"", "Alpha", "Beta", " Beta", "Gamma"};
        const QStringList artists{"", "Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
        QRandomGenerator random(20261213);
        auto randomTags = [&]() {
            TrackTags tags;
            tags.album = albums.at(random.bounded(albums.size()));
            tags.albumArtist = random.bounded(3) == 0 ? artists.at(random.bounded(3)) : QString();
            tags.artist = artists.at(random.bounded(artists.size()));
            tags.compilation = random.bounded(5) == 0;
            return tags;
        };
        QList<AudioFile *> files;
        for (int i = 0; i < 64; ++i) {
            files.append(TestSupport::albumFile(dir.path(), QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')),
                                                randomTags()));
            QVERIFY(files.last());
        }
        store.insert(files);
        QList<AudioFile *> removed;
        QObject tagOwner;
        for (int step = 0; step < 400; ++step) {
            const int action = random.bounded(12);
            bool derivesPath = true;
            if (action == 0 && !removed.isEmpty()) {
                AudioFile *back = removed.takeAt(random.bounded(removed.size()));
                store.insert({back});
                derivesPath = false;
                // Shown: where the store browsed before the removals when it belongs there, else
                // with all files.
                const QStringList path = store.path();
                QVERIFY(!path.isEmpty());
                const auto *node = static_cast<const AudioFileBrowsingNode *>(
                    path.size() == 1 ? store.rootNode() : store.rootNode()->childNode(path.mid(1)));
                QVERIFY(node && node->audioFiles().contains(back));
                QCOMPARE(store.displayedAudioFiles().size(), node->audioFiles().size());
            } else if (action == 1 && removed.size() < 8) {
                AudioFile *file = files.at(random.bounded(files.size()));
                derivesPath = !removed.contains(file);
                if (derivesPath) {
                    store.remove({file});
                    removed.append(file);
                }
            } else if (action == 2) {
                // Browse any node of the tree.
                QList<BrowsingNode *> nodes;
                collectNodes(store.rootNode(), nodes);
                const auto *node = static_cast<AudioFileBrowsingNode *>(nodes.at(random.bounded(nodes.size())));
                QVERIFY(store.setPath(node->path()));
                QCOMPARE(store.path(), node->path());
                QCOMPARE(store.displayedAudioFiles().size(), node->audioFiles().size());
                derivesPath = false;
            } else {
                QList<const AudioFile *> changed;
                QList<const AudioTag *> tags;
                for (int n = random.bounded(1, 4); n > 0; --n) {
                    changed.append(files.at(random.bounded(files.size())));
                    tags.append(random.bounded(12) == 0 ? nullptr : TestSupport::albumTag(randomTags(), &tagOwner));
                }
                store.update_E(changed, tags, {ModelDataType(TagItemType::Album)});
            }
            if (derivesPath) {
                QSet<const AudioFile *> shown;
                for (const AudioFile *file : store.displayedAudioFiles())
                    shown.insert(file);
                const BrowsingNode *expected = nodeOfFiles(store.rootNode(), shown);
                QCOMPARE(store.path(), expected ? expected->path() : QStringList());
            }
            if (step % 50 != 49)
                continue;
            const QStringList updated = dumpTree(store);
            QVERIFY(updated.size() > 4);
            // A second store over the same model files builds its tree in one go.
            QList<AudioFile *> modelFiles = store.modelAudioFiles().values();
            std::sort(modelFiles.begin(), modelFiles.end());
            {
                AudioFileModelData fresh;
                fresh.insert(modelFiles);
                QCOMPARE(dumpTree(fresh), updated);
                for (AudioFile *file : modelFiles)
                    file->setParent(&store);
            }
        }
    }

    // The path follows the displayed files to the deepest node that holds exactly them.
    void pathFromDisplayedFiles()
    {
        QTemporaryDir dir;
        AudioFileModelData store;
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i) {
            files.append(TestSupport::albumFile(dir.path(), QStringLiteral("t%1").arg(i),
                                                {QStringLiteral("Album"), QString(), QStringLiteral("Band"), false,
                                                 QStringLiteral("Title %1").arg(i)}));
            QVERIFY(files.last());
        }
        store.insert(files);
        QCOMPARE(store.path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(store.displayedAudioFiles().size(), 4);

        // Any change re-derives the path: all files shown, all of one album of one artist.
        QSignalSpy pathSpy(&store, &AudioFileModelData::pathChanged);
        QObject owner;
        const AudioTag *tag = TestSupport::albumTag(
            {QStringLiteral("Album"), QString(), QStringLiteral("Band"), false, QStringLiteral("New")}, &owner);
        store.update_E({files.first()}, {tag}, {ModelDataType(TagItemType::Title)});
        const QStringList deepest{AudioFileModelData::pathPrefix, "single", "Band", "Album"};
        QCOMPARE(store.path(), deepest);
        QCOMPARE(pathSpy.size(), 1);
        QCOMPARE(pathSpy.first().first().toStringList(), deepest);
        QCOMPARE(store.displayedAudioFiles().size(), 4);

        // Renaming the album of one file splits the album: all four are tracks of the band now,
        // and the deepest node holding them is the band's under the tracks.
        auto guestTag = [&owner]() {
            return TestSupport::albumTag({QString(), QString(), QStringLiteral("Guest"), false, QString()}, &owner);
        };
        store.update_E({files.first()}, {TestSupport::albumTag({QStringLiteral("Other"), QString(),
                                                               QStringLiteral("Band"), false, QString()}, &owner)},
                       {ModelDataType(TagItemType::Album)});
        QCOMPARE(store.path(), (QStringList{AudioFileModelData::pathPrefix, "tracks", "Band"}));

        // One track goes to a guest: the four shown files are the tracks node's.
        store.update_E({files.last()}, {guestTag()}, {ModelDataType(TagItemType::Artist)});
        QCOMPARE(store.path(), (QStringList{AudioFileModelData::pathPrefix, "tracks"}));

        // Browsing the band's three; when one of them goes to the guest, no node holds the shown
        // files and the path is empty, while the shown files stay.
        QVERIFY(store.setPath({AudioFileModelData::pathPrefix, "tracks", "Band"}));
        QCOMPARE(store.displayedAudioFiles().size(), 3);
        store.update_E({files.at(2)}, {guestTag()}, {ModelDataType(TagItemType::Artist)});
        QCOMPARE(store.path(), QStringList());
        QCOMPARE(store.displayedAudioFiles().size(), 3);
    }
};

} // namespace BrowsingTreeTests

QUAVERO_TEST_MAIN(BrowsingTreeTests::TestBrowsingTree)
#include "tst_browsingtree.moc"
