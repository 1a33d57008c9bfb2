// The folder covers of a load batch: each folder is read once per batch however many files it
// holds and however many threads load them, a folder past the entry limit gives no cover, the
// covers are those a file loaded alone gets, and a new batch sees images added since the last one.
// Every cover has an owner whichever thread made it: one handed to a parent or a file of another
// thread belongs to it and goes with it, and Qt never refuses a parent on the way.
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
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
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

// Qt's warnings about threads, from every thread, while it lives: those of an object refused a
// parent in another thread (made as its child, or re-parented) and of a move Qt forbids. Each is
// also passed on to the handler before it.
class ThreadWarnings
{
public:
    ThreadWarnings()
    {
        QMutexLocker locker(&_mutex);
        _caught.clear();
        _previous = qInstallMessageHandler(record);
    }
    ~ThreadWarnings() { qInstallMessageHandler(_previous); }
    ThreadWarnings(const ThreadWarnings &) = delete;
    ThreadWarnings &operator=(const ThreadWarnings &) = delete;

    QString caught() const
    {
        QMutexLocker locker(&_mutex);
        return _caught.join(QLatin1Char('\n'));
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("thread"), Qt::CaseInsensitive)) {
            QMutexLocker locker(&_mutex);
            _caught << message;
        }
        if (_previous)
            _previous(type, context, message);
    }

    static inline QMutex _mutex;
    static inline QStringList _caught;
    static inline QtMessageHandler _previous = nullptr;
};

// Every cover of the list is a child of parent, lives in its thread and goes with root, the top of
// the tree that holds parent.
void checkOwnedBy(const QList<ArtworkTagItem *> &covers, const QObject *parent, std::unique_ptr<QObject> root)
{
    QList<QPointer<ArtworkTagItem>> watched;
    for (ArtworkTagItem *cover : covers) {
        QCOMPARE(cover->parent(), parent);
        QCOMPARE(cover->thread(), parent->thread());
        watched << cover;
    }
    root.reset();
    for (const QPointer<ArtworkTagItem> &cover : qAsConst(watched))
        QVERIFY(cover.isNull());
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
    void readersMeetingAtEachFolderLeaveNoCoverWithoutOwner();
    void coversMadeInAnotherThreadGoToTheirParent_data();
    void coversMadeInAnotherThreadGoToTheirParent();
    void coversGivenByAnotherThreadGoToTheFile_data();
    void coversGivenByAnotherThreadGoToTheFile();
    void aNewBatchSeesImagesAddedSinceTheLast();
    void aFolderReadAheadIsReadOnce();
    void aCacheKnowsOnlyWhatItRead();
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
    const ThreadWarnings warnings;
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
    // A folder's entry is made by whichever reader asks first, and read by whichever gets to it
    // first: never may the one find its images refused the other's parent.
    QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught()));
}

// The readers of a batch take the folders in the same order and meet at each: the one that makes a
// folder's entry is often not the one that reads it.
void TestFolderArtworkCache::readersMeetingAtEachFolderLeaveNoCoverWithoutOwner()
{
    QTemporaryDir dir;
    QStringList folders;
    for (int f = 0; f < 50; ++f) {
        folders << dir.filePath(QString::number(f));
        QVERIFY(QDir().mkpath(folders.last()));
        QVERIFY(writeFile(QDir(folders.last()).filePath(QStringLiteral("cover.jpg")), _jpeg));
    }
    const ThreadWarnings warnings;
    for (int batch = 0; batch < 4; ++batch) {
        FolderArtworkCache cache;
        std::atomic<int> owned{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                QObject parent;
                try {
                    for (const QString &folder : qAsConst(folders)) {
                        for (const ArtworkTagItem *cover : cache.folderArtwork_E(folder, &parent, 100))
                            owned += cover->parent() == &parent ? 1 : 0;
                    }
                } catch (const Exception &) {
                    // Seen below: fewer covers than folders.
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(owned.load(), 8 * int(folders.size()));
        QCOMPARE(cache.folderReadCount(), int(folders.size()));
    }
    QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught()));
}

void TestFolderArtworkCache::coversMadeInAnotherThreadGoToTheirParent_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("through the batch") << true;
    QTest::newRow("folder read alone") << false;
}

// A reader thread's covers for a parent of the GUI thread.
void TestFolderArtworkCache::coversMadeInAnotherThreadGoToTheirParent()
{
    QFETCH(bool, batch);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("back.png")), _png));
    const ThreadWarnings warnings;
    FolderArtworkCache cache;
    auto parent = std::make_unique<QObject>();
    QList<ArtworkTagItem *> covers;
    std::thread reader([&] {
        try {
            covers = batch ? cache.folderArtwork_E(dir.path(), parent.get(), 100)
                           : ArtworkTagItem::readFolderArtwork_E(dir.path(), parent.get(), 100);
        } catch (const Exception &) {
            // Seen below: no cover.
        }
    });
    reader.join();
    QCOMPARE(covers.size(), 2);
    QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught()));
    const QObject *owner = parent.get();
    checkOwnedBy(covers, owner, std::move(parent));
}

void TestFolderArtworkCache::coversGivenByAnotherThreadGoToTheFile_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<bool>("batch");
    // A file's tags read by a worker, or the covers of its folder added by one (after a move), to
    // a file without a tag or to its tag.
    for (const bool batch : {true, false}) {
        const QByteArray how = batch ? " through the batch" : " alone";
        QTest::newRow("tags read" + how) << true << false << batch;
        QTest::newRow("covers added to a file without tag" + how) << false << false << batch;
        QTest::newRow("covers added to a tag" + how) << false << true << batch;
    }
}

void TestFolderArtworkCache::coversGivenByAnotherThreadGoToTheFile()
{
    QFETCH(bool, read);
    QFETCH(bool, tagged);
    QFETCH(bool, batch);
    QTemporaryDir dir;
    const QStringList songs = makeSongs(dir.path(), 1);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    const ThreadWarnings warnings;
    FolderArtworkCache cache;
    auto file = std::make_unique<AudioFile>(new FileStream(songs.first()));
    if (tagged) {
        auto *tag = new AudioTag;
        tag->setTagValue(TagItemType::Title, QStringLiteral("Title"), 0);
        file->setTag(tag, AudioTagType::All);
    }
    std::thread worker([&] {
        try {
            if (read)
                file->readTag_E(AudioTagType::All, true, batch ? &cache : nullptr);
            else
                file->addCoversOfItsFolder(batch ? &cache : nullptr);
        } catch (const Exception &) {
            // Seen below: the file has no cover.
        }
    });
    worker.join();
    QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught()));
    AudioTag *tag = file->tag(AudioTagType::All);
    QVERIFY(tag);
    QCOMPARE(tag->parent(), file.get());
    QCOMPARE(tag->thread(), file->thread());
    QList<ArtworkTagItem *> covers;
    for (TagItem *item : tag->tagItems(TagItemType::Artwork))
        covers << static_cast<ArtworkTagItem *>(item);
    QCOMPARE(covers.size(), 1);
    checkOwnedBy(covers, tag, std::move(file));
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

// A reader finds the folder it asked for last without the cache's locks: that must never hand it
// what another limit or another cache read, also not a cache made where a dropped one was.
void TestFolderArtworkCache::aCacheKnowsOnlyWhatItRead()
{
    using Look = FolderArtworkCache::Look;
    QTemporaryDir dir;
    makeSongs(dir.path(), 1);
    const QString folder = dir.path();
    QObject parent;
    auto first = std::make_unique<FolderArtworkCache>();
    QCOMPARE(first->look(folder), Look::Take);
    first->lookFinished(folder);
    QCOMPARE(first->look(folder), Look::Finished);
    QVERIFY(first->folderArtwork_E(folder, &parent, 100).isEmpty());

    QVERIFY(writeFile(dir.filePath(QStringLiteral("cover.jpg")), _jpeg));
    FolderArtworkCache second;
    QCOMPARE(second.look(folder), Look::Take);
    QCOMPARE(second.folderArtwork_E(folder, &parent, 100).size(), 1);
    // The folder's listing counts "." and "..": a limit of 3 entries ends it before the cover.
    QVERIFY(second.folderArtwork_E(folder, &parent, 3).isEmpty());
    QCOMPARE(second.folderArtwork_E(folder, &parent, 100).size(), 1);
    QCOMPARE(second.folderReadCount(), 2);
    QCOMPARE(first->look(folder), Look::Finished);
    QVERIFY(first->folderArtwork_E(folder, &parent, 100).isEmpty());

    first.reset();
    auto third = std::make_unique<FolderArtworkCache>(); // the memory allocator may give it first's place
    QCOMPARE(third->look(folder), Look::Take);
    QCOMPARE(third->folderArtwork_E(folder, &parent, 100).size(), 1);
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
