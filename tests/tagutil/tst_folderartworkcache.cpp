// The folder covers of a load batch: each folder is read once per batch however many files it
// holds and however many threads load them, a folder past the entry limit gives no cover, the
// covers are those a file loaded alone gets, and a new batch sees images added since the last one.
#include "support/TestMain.h"

#include "coreutil/Exception.h"
#include "coreutil/FileStream.h"
#include "guiutil/CodedImage.h"
#include "support/Fixtures.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/FolderArtworkCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace FolderArtworkCacheTests {

using TestSupport::Fixtures;

namespace {

QByteArray fixtureBytes(const QString &name)
{
    QFile file(Fixtures::path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Small files of a free stream type: their reading always succeeds, without any tag.
QStringList makeSongs(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("song%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        if (writeFile(path, "not really audio"))
            paths << path;
    }
    return paths;
}

// What a loaded file shows of its covers: type, link, folder and image bytes of each, in order.
QStringList coversOf(const QString &path, FolderArtworkCache *cache)
{
    AudioFile file(new FileStream(path));
    file.readTag_E(AudioTagType::All, true, cache);
    QStringList covers;
    if (const AudioTag *tag = file.tag(AudioTagType::All)) {
        for (const TagItem *item : tag->tagItems(TagItemType::Artwork)) {
            const auto *cover = static_cast<const ArtworkTagItem *>(item);
            covers << QStringLiteral("%1 %2 %3 %4")
                          .arg(int(cover->artworkType()))
                          .arg(cover->link(), cover->basePath(), QString::number(qHash(cover->image().data())));
        }
    }
    return covers;
}

} // namespace

class TestFolderArtworkCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aBatchReadsEachFolderOnce();
    void batchCoversEqualThoseOfAFileLoadedAlone();
    void theEntryLimitHoldsWithAndWithoutCache_data();
    void theEntryLimitHoldsWithAndWithoutCache();
    void threadsOfABatchShareItsFolders();
    void aNewBatchSeesImagesAddedSinceTheLast();
    void aFolderReadAheadIsReadOnce();
    void oneReaderTakesEachFoldersLook();

private:
    QByteArray _jpeg;
    QByteArray _png;
};

void TestFolderArtworkCache::initTestCase()
{
    _jpeg = fixtureBytes(QStringLiteral("source/cover.jpg"));
    _png = fixtureBytes(QStringLiteral("source/cover.png"));
    QVERIFY2(!_jpeg.isEmpty() && !_png.isEmpty(), qPrintable(Fixtures::lastError()));
}

void TestFolderArtworkCache::aBatchReadsEachFolderOnce()
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("singles"));
    const QString album = dir.filePath(QStringLiteral("album"));
    const QStringList singles = makeSongs(big, 150);
    const QStringList tracks = makeSongs(album, 3);
    QCOMPARE(singles.size(), 150);
    QVERIFY(writeFile(QDir(big).filePath(QStringLiteral("cover.jpg")), _jpeg));
    QVERIFY(writeFile(QDir(album).filePath(QStringLiteral("cover.jpg")), _jpeg));

    FolderArtworkCache cache;
    for (const QString &path : singles)
        QVERIFY2(coversOf(path, &cache).isEmpty(), qPrintable(path)); // 150 entries: past the limit
    QCOMPARE(cache.folderReadCount(), 1);
    for (const QString &path : tracks)
        QCOMPARE(coversOf(path, &cache).size(), 1);
    QCOMPARE(cache.folderReadCount(), 2);
}

void TestFolderArtworkCache::batchCoversEqualThoseOfAFileLoadedAlone()
{
    QTemporaryDir dir;
    const QStringList songs = makeSongs(dir.path(), 4);
    // Both orders count: the picture types first, the names within one type.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("back.png")), _png));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Folder.jpg")), _jpeg));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.png")), _png));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cd 1.jpg")), _jpeg));

    const QStringList alone = coversOf(songs.first(), nullptr);
    QCOMPARE(alone.size(), 4);
    FolderArtworkCache cache;
    for (const QString &path : songs)
        QCOMPARE(coversOf(path, &cache), alone);
    QCOMPARE(cache.folderReadCount(), 1);
}

void TestFolderArtworkCache::theEntryLimitHoldsWithAndWithoutCache_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("covers");
    // The listing counts "." and ".." too: 97 songs, the cover and those two make 100.
    QTest::newRow("at the limit") << 97 << 1;
    QTest::newRow("one past it") << 98 << 0;
}

void TestFolderArtworkCache::theEntryLimitHoldsWithAndWithoutCache()
{
    QFETCH(int, files);
    QFETCH(int, covers);
    QTemporaryDir dir;
    const QStringList songs = makeSongs(dir.path(), files);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    FolderArtworkCache cache;
    QCOMPARE(coversOf(songs.last(), nullptr).size(), covers);
    QCOMPARE(coversOf(songs.last(), &cache).size(), covers);
}

void TestFolderArtworkCache::threadsOfABatchShareItsFolders()
{
    QTemporaryDir dir;
    QStringList paths;
    constexpr int folderCount = 12;
    for (int f = 0; f < folderCount; ++f) {
        const QString folder = dir.filePath(QStringLiteral("album%1").arg(f));
        paths << makeSongs(folder, 10);
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("front.jpg")), _jpeg));
    }
    FolderArtworkCache cache;
    std::atomic<int> next{0};
    std::atomic<int> withCover{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < paths.size(); i = next++)
                if (coversOf(paths.at(i), &cache).size() == 1)
                    ++withCover;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(withCover.load(), int(paths.size()));
    QCOMPARE(cache.folderReadCount(), folderCount);
}

void TestFolderArtworkCache::aNewBatchSeesImagesAddedSinceTheLast()
{
    QTemporaryDir dir;
    const QStringList songs = makeSongs(dir.path(), 2);
    auto first = std::make_unique<FolderArtworkCache>();
    QVERIFY(coversOf(songs.at(0), first.get()).isEmpty());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    // The running batch keeps what it read; a file loaded alone and the next batch see the image.
    QVERIFY(coversOf(songs.at(1), first.get()).isEmpty());
    first.reset();
    QCOMPARE(coversOf(songs.at(1), nullptr).size(), 1);
    FolderArtworkCache second;
    QCOMPARE(coversOf(songs.at(0), &second).size(), 1);
    QCOMPARE(coversOf(songs.at(1), &second).size(), 1);
    QCOMPARE(second.folderReadCount(), 1);
}

void TestFolderArtworkCache::aFolderReadAheadIsReadOnce()
{
    QTemporaryDir dir;
    makeSongs(dir.path(), 1);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    const QString missing = dir.filePath(QStringLiteral("missing"));
    FolderArtworkCache cache;
    // Read ahead once; asking again, ahead or for the covers, reads nothing more. A folder that
    // cannot be read fails when its covers are asked for, as without reading ahead.
    for (const QString &folder : {dir.path(), missing}) {
        cache.readAhead(folder, 100);
        cache.readAhead(folder, 100);
    }
    QCOMPARE(cache.folderReadCount(), 2);
    QObject parent;
    QCOMPARE(cache.folderArtwork_E(dir.path(), &parent, 100).size(), 1);
    QVERIFY_EXCEPTION_THROWN(cache.folderArtwork_E(missing, &parent, 100), Exception);
    QCOMPARE(cache.folderReadCount(), 2);
}

// The first reader of a folder in a batch takes its look; the others are told that it may still
// run until the taker says it finished, each folder on its own; a new batch looks again.
void TestFolderArtworkCache::oneReaderTakesEachFoldersLook()
{
    using Look = FolderArtworkCache::Look;
    FolderArtworkCache cache;
    const QString first = QStringLiteral("/music/a");
    const QString second = QStringLiteral("/music/b");
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            if (cache.look(first) == Look::Take)
                ++taken;
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(taken.load(), 1);
    QCOMPARE(cache.look(first), Look::MayRun);
    QCOMPARE(cache.look(second), Look::Take);
    cache.lookFinished(first);
    QCOMPARE(cache.look(first), Look::Finished);
    QCOMPARE(cache.look(second), Look::MayRun);
    FolderArtworkCache next;
    QCOMPARE(next.look(first), Look::Take);
}

} // namespace FolderArtworkCacheTests

QUAVERO_TEST_GUILESS_MAIN(FolderArtworkCacheTests::TestFolderArtworkCache)
#include "tst_folderartworkcache.moc"
