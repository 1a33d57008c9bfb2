// How loading and saving spread audio files over worker threads: the thread count and the dealing
// of paths, the dealing of files to writers by disk file, and the choice of the paths a load reads
// (spellings, links, repeated paths, suffixes, files already loaded).
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/model/AudioFileDealer.h"
#include "coreutil/FileStream.h"
#include "coreutil/FileSystem.h"
#include "tagutil/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>

#include <memory>
#include <vector>

namespace AudioFileDealerTests {

class TestAudioFileDealer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _previousCurrent;

    QString path(const QString &relative) const { return _dir.filePath(relative); }

    void touch(const QString &relative) { TestSupport::writeFile(path(relative), QByteArray("x")); }

    // The longest run of a folder's paths that one thread takes.
    static int runLength(int count, int threads)
    {
        return std::min((count + threads - 1) / threads, std::max(32, (count + 4 * threads - 1) / (4 * threads)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        _previousCurrent = QDir::currentPath();
    }

    void cleanup() { QDir::setCurrent(_previousCurrent); }

    void dealPaths_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ideal");
        QTest::addColumn<int>("threads");
        for (int ideal : {-1, 0, 1, 2, 8}) {
            for (int count : {19, 20, 21}) {
                const int threads = ideal <= 1 ? 1 : (count < 20 ? 1 : 2);
                QTest::addRow("%d paths, ideal %d", count, ideal) << count << ideal << threads;
            }
        }
        QTest::newRow("1 path, ideal 8") << 1 << 8 << 1;
        QTest::newRow("39 paths, ideal 8") << 39 << 8 << 2;
        QTest::newRow("40 paths, ideal 8") << 40 << 8 << 3;
        QTest::newRow("1000 paths, ideal 8") << 1000 << 8 << 8;
        QTest::newRow("1000 paths, ideal 2") << 1000 << 2 << 2;
    }

    // Every path goes to one list, and one folder is cut into runs of min(ceil(n / k), max(32,
    // ceil(n / 4k))) consecutive paths (21 paths to 2 threads in runs of 11 and 10, 1000 paths to
    // 8 threads in runs of 32), each dealt whole to the list with the fewest paths, so that no list
    // holds more than a run more than another; each list holds its runs in the given order.
    void dealPaths()
    {
        QFETCH(int, count);
        QFETCH(int, ideal);
        QFETCH(int, threads);
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("/music/%1.mp3").arg(i + 1, 4, 10, QLatin1Char('0'));
        QCOMPARE(AudioFileDealer::threadCount(count, ideal), threads);
        const QList<QStringList> lists = AudioFileDealer::dealPaths(paths, ideal);
        QCOMPARE(lists.size(), threads);
        const int run = runLength(count, threads);
        QStringList joined;
        QList<int> sizes;
        for (const QStringList &list : lists) {
            int previous = -1;
            for (int j = 0; j < list.size(); ++j) {
                const int at = int(paths.indexOf(list.at(j)));
                QVERIFY(at > previous);
                // A run begins whole at a multiple of the run length; any other path follows the
                // one before it.
                if (at % run == 0)
                    QCOMPARE(list.mid(j, std::min(run, count - at)), paths.mid(at, std::min(run, count - at)));
                else
                    QCOMPARE(at, previous + 1);
                previous = at;
            }
            joined += list;
            sizes << int(list.size());
        }
        QCOMPARE(joined.size(), count);
        std::sort(joined.begin(), joined.end());
        QCOMPARE(joined, paths);
        std::sort(sizes.begin(), sizes.end());
        QVERIFY(sizes.last() - sizes.first() <= run);
        if (count == 21 && threads == 2)
            QCOMPARE(sizes, (QList<int>{10, 11}));
    }

    void dealPathsByFolder_data()
    {
        QTest::addColumn<QVector<int>>("folderSizes");
        QTest::addColumn<int>("ideal");
        QTest::addColumn<bool>("foldersWhole");
        QTest::newRow("40 albums of 12, 8 threads") << QVector<int>(40, 12) << 8 << true;
        QTest::newRow("albums of 3 to 17, 4 threads") << QVector<int>{3, 17, 9, 12, 5, 14, 11, 16, 7, 10, 13, 8} << 4 << true;
        QTest::newRow("one folder of 1000, 8 threads") << QVector<int>{1000} << 8 << false;
        QTest::newRow("a large folder among albums, 8 threads")
            << QVector<int>{12, 12, 700, 12, 12, 12, 12, 12, 12, 12} << 8 << false;
    }

    // Paths interleaved with those of other folders come together; the lists hold at most one run
    // more than each other; a folder no longer than a run is read whole by one thread.
    void dealPathsByFolder()
    {
        QFETCH(QVector<int>, folderSizes);
        QFETCH(int, ideal);
        QFETCH(bool, foldersWhole);
        QStringList paths;
        int count = 0;
        for (int f = 0; f < folderSizes.size(); ++f) {
            for (int i = 0; i < folderSizes.at(f); ++i)
                paths << QStringLiteral("/music/album%1/%2.mp3").arg(f, 3, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
            count += folderSizes.at(f);
        }
        // A subfolder's paths sort between those of its folder.
        paths.insert(1, QStringLiteral("/music/album000/a/0000.mp3"));
        ++count;
        const int threads = AudioFileDealer::threadCount(count, ideal);
        const int run = runLength(count, threads);
        const QList<QStringList> lists = AudioFileDealer::dealPaths(paths, ideal);
        QCOMPARE(lists.size(), threads);
        QHash<QString, QSet<int>> listsOfFolder;
        QStringList joined;
        for (int t = 0; t < lists.size(); ++t) {
            QHash<QString, int> last;
            for (const QString &path : lists.at(t)) {
                const QString folder = FileSystem::parentPath(path);
                listsOfFolder[folder].insert(t);
                // A folder's paths in a list keep their order.
                const int at = paths.indexOf(path);
                QVERIFY(at > last.value(folder, -1));
                last[folder] = at;
            }
            joined += lists.at(t);
        }
        std::sort(joined.begin(), joined.end());
        QStringList sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(joined, sorted);
        for (auto it = listsOfFolder.cbegin(); it != listsOfFolder.cend(); ++it) {
            const int size = int(std::count_if(paths.cbegin(), paths.cend(), [&](const QString &path) {
                return FileSystem::parentPath(path) == it.key();
            }));
            QVERIFY2(it.value().size() <= (size + run - 1) / run, qPrintable(it.key()));
            if (foldersWhole)
                QCOMPARE(it.value().size(), 1);
        }
        int fewest = count;
        int most = 0;
        for (const QStringList &list : lists) {
            fewest = std::min(fewest, int(list.size()));
            most = std::max(most, int(list.size()));
        }
        QVERIFY2(most - fewest <= run, qPrintable(QStringLiteral("%1 to %2 paths").arg(fewest).arg(most)));
    }

    // Albums of two kinds in turn (say, even-numbered ones of costly files) do not go to the
    // threads in turn: each thread gets albums of both kinds.
    void dealPathsAcrossPatterns()
    {
        QStringList paths;
        for (int f = 0; f < 40; ++f)
            for (int i = 0; i < 12; ++i)
                paths << QStringLiteral("/music/album%1/%2.mp3").arg(f, 3, 10, QLatin1Char('0')).arg(i);
        const QList<QStringList> lists = AudioFileDealer::dealPaths(paths, 2);
        QCOMPARE(lists.size(), 2);
        for (const QStringList &list : lists) {
            QSet<int> kinds;
            for (const QString &path : list)
                kinds.insert(path.midRef(12, 3).toInt() % 2);
            QCOMPARE(kinds.size(), 2);
        }
    }

    void dealNothing()
    {
        QVERIFY(AudioFileDealer::dealPaths({}, 8).isEmpty());
        QVERIFY(AudioFileDealer::dealFiles({}, 8).isEmpty());
    }

    // Every object of one disk file, whatever its spelling or link, and a file given twice, goes to
    // one writer in the given order; disk file j goes to writer j mod k.
    void dealFilesByDiskFile()
    {
        const QString folder = path(QStringLiteral("deal"));
        QStringList names;
        for (int i = 0; i < 44; ++i) {
            names << QStringLiteral("deal/%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
            touch(names.last());
        }
        QVERIFY(QFile::link(path(names.at(5)), path(QStringLiteral("deal/link.mp3"))));

        QObject owner;
        auto make = [&](const QString &filePath) {
            return static_cast<const AudioFile *>(new AudioFile(new FileStream(filePath), &owner));
        };
        QList<const AudioFile *> files;
        QList<int> diskFile; // the index of the disk file of each entry
        for (int i = 0; i < names.size(); ++i) {
            files << make(path(names.at(i)));
            diskFile << i;
        }
        // Another object of file 5 through the link, one of file 7 under another spelling, and
        // file 9 given twice.
        files << make(folder + QStringLiteral("/link.mp3"));
        diskFile << 5;
        files << make(folder + QStringLiteral("/./sub/..//07.mp3"));
        diskFile << 7;
        files << files.at(9);
        diskFile << 9;

        const QList<QList<const AudioFile *>> lists = AudioFileDealer::dealFiles(files, 8);
        QCOMPARE(lists.size(), 3); // 44 disk files
        int total = 0;
        for (int t = 0; t < lists.size(); ++t) {
            total += lists.at(t).size();
            int previous = -1;
            for (const AudioFile *file : lists.at(t)) {
                // The entries of this writer in the given order.
                int index = files.indexOf(file, previous + 1);
                QVERIFY(index > previous);
                previous = index;
                QCOMPARE(diskFile.at(index) % 3, t);
            }
        }
        QCOMPARE(total, files.size());
        QCOMPARE(lists.at(5 % 3).count(files.at(5)) + lists.at(5 % 3).count(files.at(44)), 2);
        QCOMPARE(lists.at(9 % 3).count(files.at(9)), 2);
        QVERIFY(lists.at(7 % 3).contains(files.at(45)));
    }

    void fileKey()
    {
        touch(QStringLiteral("key/a.mp3"));
        QVERIFY(QFile::link(path(QStringLiteral("key")), path(QStringLiteral("keylink"))));
        const QString key = AudioFileDealer::fileKey(path(QStringLiteral("key/a.mp3")));
        QCOMPARE(AudioFileDealer::fileKey(path(QStringLiteral("keylink/a.mp3"))), key);
        QCOMPARE(AudioFileDealer::fileKey(path(QStringLiteral("key//x/../a.mp3"))), key);
        QDir::setCurrent(path(QStringLiteral("key")));
        QCOMPARE(AudioFileDealer::fileKey(QStringLiteral("./a.mp3")), key);
        // A missing file: its cleaned absolute path.
        QCOMPARE(AudioFileDealer::fileKey(QStringLiteral("gone//x/../b.mp3")),
                 FileSystem::caseSensitivity() == Qt::CaseSensitive ? path(QStringLiteral("key/gone/b.mp3"))
                                                                    : path(QStringLiteral("key/gone/b.mp3")).toLower());
    }

    void pathsToRead_data()
    {
        QTest::addColumn<QStringList>("given");   // relative to the test folder; "@" starts a current-folder path
        QTest::addColumn<QStringList>("loaded");  // paths of files already loaded
        QTest::addColumn<QStringList>("expected");

        const bool caseSensitive = FileSystem::caseSensitivity() == Qt::CaseSensitive;
        QTest::newRow("sorted, once each") << QStringList{"p/b.mp3", "p/a.flac", "p/b.mp3"} << QStringList()
                                           << QStringList{"p/a.flac", "p/b.mp3"};
        QTest::newRow("spellings of one file") << QStringList{"p//b.mp3", "p/./b.mp3", "p/x/../b.mp3", "@./b.mp3"}
                                               << QStringList() << QStringList{"p/b.mp3"};
        QTest::newRow("a link and its file") << QStringList{"p/link.mp3", "p/b.mp3"} << QStringList()
                                             << QStringList{"p/b.mp3"};
        QTest::newRow("a linked folder") << QStringList{"plink/b.mp3", "p/a.flac"} << QStringList()
                                         << QStringList{"p/a.flac", "plink/b.mp3"};
        QTest::newRow("a file through a linked folder") << QStringList{"plink/b.mp3", "p/b.mp3", "plink/a.flac"}
                                                        << QStringList() << QStringList{"p/b.mp3", "plink/a.flac"};
        QTest::newRow("loaded") << QStringList{"p/a.flac", "p/b.mp3"} << QStringList{"p/b.mp3"}
                                << QStringList{"p/a.flac"};
        QTest::newRow("loaded under another spelling") << QStringList{"p/x/../b.mp3", "p/link.mp3"}
                                                       << QStringList{"p//b.mp3"} << QStringList();
        QTest::newRow("loaded through a link") << QStringList{"p/b.mp3"} << QStringList{"p/link.mp3"}
                                               << QStringList();
        QTest::newRow("unsupported suffixes") << QStringList{"p/c.txt", "p/noext", "p/", "p/a.flac"} << QStringList()
                                              << QStringList{"p/a.flac"};
        QTest::newRow("upper-case suffix") << QStringList{"p/D.MP3"} << QStringList()
                                           << (caseSensitive ? QStringList() : QStringList{"p/D.MP3"});
        // Read and reported as a failure by the reader.
        QTest::newRow("missing file") << QStringList{"p/gone.mp3"} << QStringList() << QStringList{"p/gone.mp3"};
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
    }

    void pathsToRead()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, expected);
        for (const QString &name : {QStringLiteral("p/a.flac"), QStringLiteral("p/b.mp3"), QStringLiteral("p/c.txt"),
                                    QStringLiteral("p/noext"), QStringLiteral("p/D.MP3")}) {
            if (!QFile::exists(path(name)))
                touch(name);
        }
        QDir().mkpath(path(QStringLiteral("p/x")));
        if (!QFileInfo(path(QStringLiteral("p/link.mp3"))).isSymLink()) {
            QVERIFY(QFile::link(path(QStringLiteral("p/b.mp3")), path(QStringLiteral("p/link.mp3"))));
            QVERIFY(QFile::link(path(QStringLiteral("p")), path(QStringLiteral("plink"))));
        }
        QDir::setCurrent(path(QStringLiteral("p")));

        QStringList givenPaths;
        for (const QString &name : given)
            givenPaths << (name.startsWith(QLatin1Char('@')) ? name.mid(1) : path(name));
        QObject owner;
        QList<const AudioFile *> loadedFiles;
        for (const QString &name : loaded)
            loadedFiles << new AudioFile(new FileStream(path(name)), &owner);
        QStringList expectedPaths;
        for (const QString &name : expected)
            expectedPaths << path(name);
        QCOMPARE(AudioFileDealer::pathsToRead(givenPaths, loadedFiles), expectedPaths);
    }

    // Enough paths for their keys to be worked out in several runs: a file met again in another
    // run (through a link, a linked folder or a loaded file's other spelling) still counts once.
    void pathsToReadAcrossRuns()
    {
        QStringList names;
        for (int folder = 0; folder < 40; ++folder) {
            for (int file = 0; file < 30; ++file) {
                names << QStringLiteral("many/f%1/%2.mp3")
                             .arg(folder, 2, 10, QLatin1Char('0'))
                             .arg(file, 2, 10, QLatin1Char('0'));
                touch(names.last());
            }
        }
        QVERIFY(QDir().mkpath(path(QStringLiteral("many/z"))));
        QVERIFY(QFile::link(path(QStringLiteral("many/f00/00.mp3")), path(QStringLiteral("many/z/link.mp3"))));
        QVERIFY(QFile::link(path(QStringLiteral("many/f01")), path(QStringLiteral("many/zlinked"))));

        QStringList given;
        for (const QString &name : qAsConst(names))
            given << path(name);
        given << path(QStringLiteral("many/z/link.mp3")) << path(QStringLiteral("many/zlinked/05.mp3"))
              << path(QStringLiteral("many/zlinked/f/../06.mp3"));
        QObject owner;
        const QList<const AudioFile *> loaded{
            new AudioFile(new FileStream(path(QStringLiteral("many/zlinked/07.mp3"))), &owner),
            new AudioFile(new FileStream(path(QStringLiteral("many/f39//29.mp3"))), &owner)};

        QStringList expected;
        for (const QString &name : qAsConst(names)) {
            if (!name.endsWith(QLatin1String("f01/07.mp3")) && !name.endsWith(QLatin1String("f39/29.mp3")))
                expected << path(name);
        }
        QCOMPARE(AudioFileDealer::pathsToRead(given, loaded), expected);
    }
};

} // namespace AudioFileDealerTests

QUAVERO_TEST_GUILESS_MAIN(AudioFileDealerTests::TestAudioFileDealer)
#include "tst_audiofiledealer.moc"
