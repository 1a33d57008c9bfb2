// The file store: loading, removal, re-insertion by undo and release of files with their signals
// in order, tag updates and their failures, the cached values with the display texts cut for the
// table, the browsing path and the clipboard entries of cells.
#include "support/AlbumFiles.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/ThrownException.h"

#include "app/model/AudioFileBrowsingNode.h"
#include "app/model/AudioFileModelData.h"
#include "app/model/AudioFileModelDataCache.h"
#include "app/model/ExtMimeData.h"
#include "app/model/MimeDataEntry.h"
#include "app/model/ModelDataProvider.h"
#include "app/model/Operation.h"
#include "app/model/OperationQueue.h"
#include "app/model/TagItemMimeDataEntry.h"
#include "app/model/VariantMimeDataEntry.h"
#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QPointer>
#include <QTemporaryDir>

namespace AudioFileModelDataTests {

using TestSupport::TrackTags;

namespace {

QString baseName(const AudioFile *file)
{
    return QFileInfo(file->stream()->name()).completeBaseName();
}

// Notes every signal of the store, in order, with its argument.
class SignalJournal : public QObject
{
public:
    explicit SignalJournal(AudioFileModelData *store)
    {
        connect(store, &AudioFileModelData::dataChanged, this, [this] { entries.append("dataChanged"); });
        connect(store, &AudioFileModelData::pathChanged, this,
                [this](const QStringList &path) { entries.append("path:" + path.join('/')); });
        connect(store, &AudioFileModelData::displayedFilesAboutToBeChanged, this,
                [this] { entries.append("displayAboutToChange"); });
        connect(store, &AudioFileModelData::displayedFilesChanged, this, [this] { entries.append("displayChanged"); });
        connect(store, &AudioFileModelData::audioFileLoaded, this,
                [this](AudioFile *file) { entries.append("loaded:" + baseName(file)); });
        connect(store, &AudioFileModelData::audioFileAboutToBeDeleted, this,
                [this](AudioFile *file) { entries.append("deleting:" + baseName(file)); });
    }

    QStringList take()
    {
        QStringList result = entries;
        entries.clear();
        return result;
    }

    QStringList entries;
};

// Takes files out of the store and puts them back on undo, as the table model does for a removal
// operation; it needs its files as long as it exists.
class StoreRemoval : public Operation
{
public:
    StoreRemoval(AudioFileModelData *store, const QList<AudioFile *> &files) : _store(store), _files(files) {}

    void apply_E() override { _store->remove(_files); }
    void undo_E() override { _store->insert(_files); }
    QSet<const AudioFile *> referencedAudioFiles() const override
    {
        return QSet<const AudioFile *>(_files.cbegin(), _files.cend());
    }

private:
    AudioFileModelData *_store;
    QList<AudioFile *> _files;
};

QStringList sortedNames(const QList<AudioFile *> &files)
{
    QStringList names;
    for (const AudioFile *file : files)
        names.append(baseName(file));
    names.sort();
    return names;
}

const ModelDataType titleType(TagItemType::Title);

} // namespace

class TestAudioFileModelData : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;

    // An album of four by one band, a single track of a soloist and a file without tag.
    QList<AudioFile *> collection(const QString &prefix)
    {
        QList<AudioFile *> files;
        for (int i = 1; i <= 4; ++i)
            files.append(TestSupport::albumFile(_dir.path(), QStringLiteral("%1a%2").arg(prefix).arg(i),
                                                {"Album", "Band", "Band", false, QStringLiteral("Track %1").arg(i)}));
        files.append(TestSupport::albumFile(_dir.path(), prefix + "s", {QString(), QString(), "Solo", false, "Solo"}));
        files.append(TestSupport::albumFile(_dir.path(), prefix + "u", {}, true));
        return files;
    }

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

    void lifecycleSignals()
    {
        AudioFileModelData store;
        OperationQueue queue;
        SignalJournal journal(&store);
        const QList<AudioFile *> files = collection("l");
        QVERIFY(!files.contains(nullptr));
        QCOMPARE(store.path(), QStringList{AudioFileModelData::pathPrefix});

        store.insert({});
        QCOMPARE(journal.take(), QStringList());

        store.insert(files);
        QCOMPARE(journal.take(), (QStringList{"loaded:la1", "loaded:la2", "loaded:la3", "loaded:la4", "loaded:ls",
                                              "loaded:lu", "dataChanged", "displayAboutToChange", "displayChanged"}));
        for (AudioFile *file : files)
            QCOMPARE(file->parent(), &store);
        QCOMPARE(sortedNames(store.displayedAudioFiles()), (QStringList{"la1", "la2", "la3", "la4", "ls", "lu"}));

        // A file already in the model is not loaded again; browsing elsewhere, an insertion goes
        // back to the root.
        QVERIFY(store.setPath({AudioFileModelData::pathPrefix, "tracks"}));
        QCOMPARE(store.displayedAudioFiles().size(), 2);
        journal.take();
        store.insert({files.first()});
        QCOMPARE(journal.take(), (QStringList{"dataChanged", "displayAboutToChange", "displayChanged",
                                              "path:AudioFileModelData"}));
        QCOMPARE(store.modelAudioFiles().size(), 6);
        QCOMPARE(store.displayedAudioFiles().size(), 6);

        // Removal: the rows first, then the tree; the file stays loaded and the store's child.
        AudioFile *solo = files.at(4);
        const QPointer<AudioFile> watchedSolo = solo;
        queue.apply(new StoreRemoval(&store, {solo}));
        QCOMPARE(journal.take(), (QStringList{"displayAboutToChange", "displayChanged", "dataChanged"}));
        QVERIFY(!store.modelAudioFiles().contains(solo));
        QVERIFY(store.loadedAudioFiles().contains(solo));
        QCOMPARE(solo->parent(), &store);
        QCOMPARE(sortedNames(store.displayedAudioFiles()), (QStringList{"la1", "la2", "la3", "la4", "lu"}));

        // The queue still needs the file.
        store.garbageCollect(&queue);
        QVERIFY(watchedSolo);
        QCOMPARE(journal.take(), QStringList());

        // Undo puts the very same object back, without loading it again.
        queue.undo();
        QCOMPARE(journal.take(), (QStringList{"dataChanged", "displayAboutToChange", "displayChanged"}));
        QVERIFY(store.modelAudioFiles().contains(solo));
        QCOMPARE(store.loadedAudioFiles().size(), 6);
        queue.redo();
        journal.take();

        // A file filtered out by the browsing path is still in the model and is kept.
        QVERIFY(store.setPath({AudioFileModelData::pathPrefix, "single"}));
        journal.take();
        const QPointer<AudioFile> watchedUntagged = files.at(5);
        // Once the operation has left the queue, the removed file goes.
        queue.clear();
        store.garbageCollect(&queue);
        QCOMPARE(journal.take(), QStringList{"deleting:ls"});
        QVERIFY(!watchedSolo);
        QVERIFY(watchedUntagged);
        QCOMPARE(store.loadedAudioFiles().size(), 5);
        store.garbageCollect(&queue);
        QCOMPARE(journal.take(), QStringList());

        // Removed and referenced by nothing: deleted, whether or not it was shown.
        store.remove({files.at(5)});
        journal.take();
        store.garbageCollect(nullptr);
        QCOMPARE(journal.take(), QStringList{"deleting:lu"});
        QVERIFY(!watchedUntagged);
    }

    void updates()
    {
        AudioFileModelData store;
        const QList<AudioFile *> files = collection("u");
        store.insert(files);
        SignalJournal journal(&store);
        AudioFile *first = files.first();
        QCOMPARE(store.data(first, titleType, Qt::DisplayRole).toString(), QString("Track 1"));
        QCOMPARE(store.data(first, ModelDataType(TagItemType::Artist), Qt::DisplayRole).toString(), QString("Band"));

        QObject owner;
        AudioTag *tag = TestSupport::albumTag({"Album", "Band", "Band", false, "Renamed"}, &owner);
        const QList<AudioFile *> displayed = store.displayedAudioFiles();

        // Lists of different length: nothing changes.
        QCOMPARE(store.data(first, titleType, Qt::DisplayRole).toString(), QString("Track 1"));
        const auto mismatch = TestSupport::thrownBy(
            [&] { store.update_E({first, files.at(1), files.at(2)}, {tag, tag}, {titleType}); });
        QVERIFY(mismatch);
        QCOMPARE(mismatch->id(), 0x7aa953c9_msg);
        QCOMPARE(mismatch->arguments(), (QList<QVariant>{3, 2}));
        QCOMPARE(first->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Track 1"));

        // A file of another store is found before any tag changes.
        QTemporaryDir otherDir;
        std::unique_ptr<AudioFile> stranger(TestSupport::albumFile(otherDir.path(), "stranger", {}));
        const auto foreign = TestSupport::thrownBy(
            [&] { store.update_E({first, stranger.get()}, {tag, tag}, {titleType}); });
        QVERIFY(foreign);
        QCOMPARE(foreign->id(), 0x84f6427d_msg);
        QCOMPARE(foreign->arguments(), QList<QVariant>{QDir::toNativeSeparators(stranger->stream()->name())});
        QCOMPARE(first->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Track 1"));
        QCOMPARE(journal.take(), QStringList());

        store.update_E({}, {}, {titleType});
        QCOMPARE(journal.take(), QStringList());

        // The file gets a copy; the cached values of the named types are dropped, others kept.
        store.update_E({first}, {tag}, {titleType});
        QVERIFY(first->tag(AudioTagType::All) != tag);
        QCOMPARE(first->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Renamed"));
        QCOMPARE(journal.take(), QStringList{"dataChanged"});
        QCOMPARE(store.displayedAudioFiles(), displayed);
        QCOMPARE(store.data(first, titleType, Qt::DisplayRole).toString(), QString("Renamed"));
        bool found = false;
        store.cache().query(first, ModelDataType(TagItemType::Artist), Qt::DisplayRole, &found);
        QVERIFY(found);

        // Tags swapped between two files: each gets the other's old tag.
        AudioFile *second = files.at(1);
        store.update_E({first, second}, {second->tag(AudioTagType::All), first->tag(AudioTagType::All)},
                       {titleType});
        QCOMPARE(first->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Track 2"));
        QCOMPARE(second->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Renamed"));

        // A null tag removes the file's tags: the album loses a track, and the shown files are no
        // node's files any more.
        store.update_E({first}, {nullptr}, {titleType});
        QVERIFY(!first->tag(AudioTagType::All));
        QVERIFY(!store.data(first, titleType, Qt::DisplayRole).isValid());
        QCOMPARE(journal.take(), (QStringList{"dataChanged", "dataChanged", "path:AudioFileModelData/tracks"}));
    }

    void displayValues_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("display");
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        QTest::newRow("line breaks") << "one\ntwo\n" << QString("one") + QChar(0x23CE) + "two" + QChar(0x23CE);
        QTest::newRow("128 code points stay") << QString(128, 'x') << QString(128, 'x');
        QTest::newRow("129 code points are cut") << QString(129, 'x') << QString(128, 'x') + "...";
        QTest::newRow("pair at the cut stays whole")
            << QString(127, 'x') + clef + "yz" << QString(127, 'x') + clef + "...";
        QTest::newRow("128 pairs stay") << clef.repeated(128) << clef.repeated(128);
        QTest::newRow("129 pairs are cut") << clef.repeated(129) << clef.repeated(128) + "...";
        QTest::newRow("a line break counts once") << QString(127, 'x') + "\n" << QString(127, 'x') + QChar(0x23CE);
    }

    void displayValues()
    {
        QFETCH(QString, title);
        AudioFileModelData store;
        AudioFile *file = TestSupport::albumFile(_dir.path(), "display", {QString(), QString(), QString(), false, title});
        QVERIFY(file);
        store.insert({file});
        QTEST(store.data(file, titleType, Qt::DisplayRole).toString(), "display");
        QCOMPARE(store.data(file, titleType, ModelDataProvider::rawValueRole).toString(), title);
        QCOMPARE(store.data(file, titleType, ModelDataProvider::sortKeyRole).toString(), title);
    }

    void cachedValues()
    {
        AudioFileModelData store;
        AudioFile *file = TestSupport::albumFile(_dir.path(), "cached", {"Album", QString(), "Band", false, "Title"});
        QVERIFY(file);
        store.insert({file});
        QCOMPARE(store.cache().size(), 0);

        // Roles other than display, raw value and sort key give nothing and are not cached.
        QVERIFY(!store.data(file, titleType, Qt::EditRole).isValid());
        QVERIFY(!store.data(file, titleType, 8).isValid());
        bool found = true;
        store.cache().query(file, titleType, 8, &found);
        QVERIFY(!found);
        QCOMPARE(store.cache().size(), 0);

        // A value is computed once: a tag changed behind the store's back is not seen.
        QCOMPARE(store.data(file, titleType, Qt::DisplayRole).toString(), QString("Title"));
        file->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Changed"), 0);
        QCOMPARE(store.data(file, titleType, Qt::DisplayRole).toString(), QString("Title"));
        // An absent value is cached as well.
        const ModelDataType genre(TagItemType::Genre);
        QVERIFY(!store.data(file, genre, Qt::DisplayRole).isValid());
        found = false;
        store.cache().query(file, genre, Qt::DisplayRole, &found);
        QVERIFY(found);

        // A removal drops every value of the file.
        store.remove({file});
        QCOMPARE(store.cache().size(), 0);
    }

    // A pass over a column (by one thread or by several) gives what data() gives: the cached value
    // where there is one, else the file's own, and keeps nothing new in the cache.
    void passingValues_data()
    {
        QTest::addColumn<int>("filesPerThread");
        QTest::newRow("one thread") << 4096;
        QTest::newRow("a thread per two files") << 2;
    }

    void passingValues()
    {
        QFETCH(int, filesPerThread);
        AudioFileModelData store;
        QList<AudioFile *> files;
        for (int i = 0; i < 9; ++i) {
            const QString title = i % 4 == 3 ? QString() : QStringLiteral("Title %1").arg(i);
            files.append(TestSupport::albumFile(_dir.path(), QStringLiteral("pass%1").arg(i),
                                                {"Album", QString(), "Band", false, title}, i == 7));
            QVERIFY(files.last());
        }
        store.insert(files);
        QCOMPARE(store.data(files.at(0), titleType, ModelDataProvider::sortKeyRole).toString(), QString("Title 0"));
        // Changed behind the store's back: the cached value stands, the others are read anew.
        files.at(0)->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Changed"), 0);
        files.at(1)->tag(AudioTagType::All)->setTagValue(TagItemType::Title, QStringLiteral("Changed"), 0);
        const int cached = store.cache().size();
        const QVector<QVariant> values = store.passingData(files, titleType, ModelDataProvider::sortKeyRole, filesPerThread);
        QCOMPARE(store.cache().size(), cached);
        QCOMPARE(values.size(), files.size());
        QCOMPARE(values.at(0).toString(), QString("Title 0"));
        QCOMPARE(values.at(1).toString(), QString("Changed"));
        QVERIFY(!values.at(3).isValid());
        QVERIFY(!values.at(7).isValid());
        for (int i = 2; i < files.size(); ++i)
            QCOMPARE(values.at(i), store.data(files.at(i), titleType, ModelDataProvider::sortKeyRole));
        QVERIFY(store.passingData(files, titleType, Qt::EditRole, filesPerThread).at(2).isNull());
    }

    void cache()
    {
        QTemporaryDir dir;
        QObject owner;
        const AudioFile *a = TestSupport::albumFile(dir.path(), "a", {}, true, &owner);
        const AudioFile *b = TestSupport::albumFile(dir.path(), "b", {}, true, &owner);
        const ModelDataType artist(TagItemType::Artist);
        AudioFileModelDataCache cache;
        for (const AudioFile *file : {a, b}) {
            for (const ModelDataType &type : {titleType, artist}) {
                cache.insert(file, type, 0, QStringLiteral("text"));
                cache.insert(file, type, 256, QVariant());
            }
        }
        cache.insert(a, titleType, 0, QStringLiteral("again"));
        QCOMPARE(cache.size(), 8);
        QCOMPARE(cache.query(a, titleType, 0).toString(), QString("again"));
        bool found = false;
        QVERIFY(!cache.query(a, titleType, 256, &found).isValid());
        QVERIFY(found);
        cache.query(a, titleType, 257, &found);
        QVERIFY(!found);

        cache.remove({a}, {titleType});
        QCOMPARE(cache.size(), 6);
        cache.query(a, titleType, 0, &found);
        QVERIFY(!found);
        cache.query(a, artist, 256, &found);
        QVERIFY(found);
        cache.query(b, titleType, 0, &found);
        QVERIFY(found);
        cache.remove({b});
        QCOMPARE(cache.size(), 2);
        cache.remove({a, b});
        QCOMPARE(cache.size(), 0);

        // The hash folds the pointer and mixes in the data type and the role.
        const AudioFileModelDataCache::CacheKey key{a, artist, 256};
        const quint64 p = quint64(quintptr(a));
        QCOMPARE(qHash(key), uint(p ^ (p >> 31)) ^ qHash(artist) ^ 256u);
    }

    void clipboardEntries()
    {
        AudioFileModelData store;
        AudioFile *file = TestSupport::albumFile(_dir.path(), "clip", {"Album", QString(), "One", false, "Title"});
        QVERIFY(file);
        store.insert({file});
        AudioTag *tag = file->tag(AudioTagType::All);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Two"), 1);
        tag->setTagValue(TagItemType::Artist, QStringLiteral("Three"), 2);
        QObject owner;

        // A tag field: one row, a column per item, each a copy of the item.
        const ModelDataType artist(TagItemType::Artist);
        MimeDataEntry *entry = store.mimeData(file, artist, &owner);
        QVERIFY(entry);
        QCOMPARE(entry->parent(), &owner);
        QCOMPARE(entry->rows(), 1);
        QCOMPARE(entry->columns(), 3);
        const QList<TagItem *> items = tag->tagItems(TagItemType::Artist);
        for (int i = 0; i < 3; ++i) {
            auto *leaf = qobject_cast<TagItemMimeDataEntry *>(entry->child(i));
            QVERIFY(leaf);
            QCOMPARE(leaf->parent(), entry);
            QVERIFY(leaf->tagItem() != items.at(i));
            QVERIFY(leaf->tagItem()->isEqual(items.at(i)));
        }
        ExtMimeData copied(entry);
        QCOMPARE(copied.text(), QString("One\tTwo\tThree"));

        QVERIFY(!store.mimeData(file, ModelDataType(TagItemType::Genre), &owner));
        QVERIFY(!store.mimeData(file, ModelDataType(), &owner));

        // An attribute: its raw value with the hint that shows it.
        auto *size = qobject_cast<VariantMimeDataEntry *>(
            store.mimeData(file, ModelDataType(FileAttributeType::FileSize), &owner));
        QVERIFY(size);
        QCOMPARE(size->value().toLongLong(), QFileInfo(file->stream()->name()).size());
        QCOMPARE(size->displayHint(), ModelDataProvider::Size);
        QCOMPARE(size->rows() + size->columns(), 0);

        // An attribute without value gives nothing: the file is gone from the disk.
        AudioFile *gone = TestSupport::albumFile(_dir.path(), "gone", {});
        QVERIFY(gone);
        store.insert({gone});
        QVERIFY(QFile::remove(gone->stream()->name()));
        QVERIFY(!store.mimeData(gone, ModelDataType(FileAttributeType::FileSize), &owner));
        QVERIFY(store.mimeData(gone, ModelDataType(FileAttributeType::FileName), &owner));
    }

    void paths()
    {
        AudioFileModelData store;
        const QList<AudioFile *> files = collection("p");
        store.insert(files);
        SignalJournal journal(&store);
        QCOMPARE(store.rootNodes().size(), 1);
        QCOMPARE(store.rootNodes().first()->path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(store.rootNodes().first()->text(), QString("All files"));
        QCOMPARE(store.object(), &store);
        QCOMPARE(qobject_cast<IBrowsable *>(&store), static_cast<IBrowsable *>(&store));

        QVERIFY(store.setPath({AudioFileModelData::pathPrefix}));
        QCOMPARE(journal.take(), QStringList());

        QVERIFY(!store.setPath({AudioFileModelData::pathPrefix, "various"}));
        QVERIFY(!store.setPath({"single"}));
        QCOMPARE(store.path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(journal.take(), QStringList());

        QVERIFY(store.setPath({AudioFileModelData::pathPrefix, "single", "Band", "Album"}));
        QCOMPARE(journal.take(), (QStringList{"displayAboutToChange", "displayChanged",
                                              "path:AudioFileModelData/single/Band/Album"}));
        QCOMPARE(sortedNames(store.displayedAudioFiles()), (QStringList{"pa1", "pa2", "pa3", "pa4"}));

        QVERIFY(store.setPath({}));
        QCOMPARE(journal.take(), QStringList{"path:"});
        QCOMPARE(store.displayedAudioFiles().size(), 4);
        // Without a path, a re-applied display keeps what is shown.
        store.adjustDisplayToPath();
        QCOMPARE(journal.take(), QStringList());
    }

    // A rename or move takes the files out and puts their copies back: the store stays on the
    // album it browsed, so the file browser does not jump to all files. Files from elsewhere go
    // to the root, as an added folder does.
    void replacedFilesKeepThePath()
    {
        AudioFileModelData store;
        const QList<AudioFile *> files = collection("k");
        store.insert(files);
        const QStringList album{AudioFileModelData::pathPrefix, "single", "Band", "Album"};
        QVERIFY(store.setPath(album));
        const auto copiesOf = [this](const QString &prefix, int count) {
            QList<AudioFile *> copies;
            for (int i = 1; i <= count; ++i)
                copies.append(TestSupport::albumFile(_dir.path(), prefix + QString::number(i),
                                                     {"Album", "Band", "Band", false, QStringLiteral("Track %1").arg(i)}));
            return copies;
        };
        // All of the album renamed: the removal leaves the album's node for a moment.
        store.remove(files.mid(0, 4));
        const QList<AudioFile *> renamed = copiesOf(QStringLiteral("renamed"), 4);
        store.insert(renamed);
        QCOMPARE(store.path(), album);
        QCOMPARE(sortedNames(store.displayedAudioFiles()), (QStringList{"renamed1", "renamed2", "renamed3", "renamed4"}));
        // One of them renamed again: three tracks make no album, which is back with the fourth.
        store.remove({renamed.first()});
        QVERIFY(store.path() != album);
        store.insert(copiesOf(QStringLiteral("again"), 1));
        QCOMPARE(store.path(), album);
        QCOMPARE(store.displayedAudioFiles().size(), 4);
        // A file of another album: all files.
        store.insert({TestSupport::albumFile(_dir.path(), "other", {"Other", "Band", "Band", false, "Elsewhere"})});
        QCOMPARE(store.path(), QStringList{AudioFileModelData::pathPrefix});
        QCOMPARE(store.displayedAudioFiles().size(), 7);
    }
};

} // namespace AudioFileModelDataTests

QUAVERO_TEST_MAIN(AudioFileModelDataTests::TestAudioFileModelData)
#include "tst_audiofilemodeldata.moc"
