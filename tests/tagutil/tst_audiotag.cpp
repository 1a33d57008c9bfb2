// AudioTag: per-type index access, editing, number pairs, trimming and cloning.
#include "support/TestMain.h"

#include "support/TagItemValues.h"
#include "support/Watchdog.h"

#include "coreutil/CombinedProgressObject.h"
#include "coreutil/LinearProgressObject.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <memory>

namespace AudioTagTests {

namespace {

using TestSupport::tagItem;

// Exercises AudioTag as an ordered list of items that callers address by type and by index within
// that type. Small helpers build items and flatten a tag into "type:text" strings, so that one
// comparison covers content and order together. Items and infos are handed over as raw pointers
// and belong to the tag through the QObject parent. The tests therefore check parents, and use
// QPointer to see when a replaced object is really deleted. The last test does the same kind of
// deletion from a worker thread.
TagItem *title(const QString &text) { return tagItem(TagItemType::Title, text); }
TagItem *artist(const QString &text) { return tagItem(TagItemType::Artist, text); }
TagItem *album(const QString &text) { return tagItem(TagItemType::Album, text); }

// Every item as "type:text", in tag order.
QStringList describe(const AudioTag &tag)
{
    QStringList texts;
    for (const TagItem *i : tag.tagItems())
        texts.append(QStringLiteral("%1:%2").arg(int(i->type())).arg(i->toString(QString())));
    return texts;
}

// Must produce the same format as describe(), since its results are compared with that function's
// output.
QString entry(TagItemType type, const QString &text)
{
    return QStringLiteral("%1:%2").arg(int(type)).arg(text);
}

// A tag of title T, artist A, album L and artist B, in this order.
void fillMixed(AudioTag &tag)
{
    // The two artists are kept apart on purpose: they have list positions 1 and 3 but type indexes
    // 0 and 1, so mixing up the two kinds of index shows at once.
    tag.appendTagItem(title(QStringLiteral("T")));
    tag.appendTagItem(artist(QStringLiteral("A")));
    tag.appendTagItem(album(QStringLiteral("L")));
    tag.appendTagItem(artist(QStringLiteral("B")));
}

} // namespace

class TestAudioTag : public QObject
{
    Q_OBJECT

private slots:
    // The tag type is read from the info, and is Unknown while there is no info or the info has no
    // type set. The tag owns its info: setting another one deletes the old.
    void tagTypeAndInfo()
    {
        AudioTag tag;
        QCOMPARE(tag.tagType(), AudioTagType::Unknown);
        auto *info = new TagInfo;
        tag.setInfo(info);
        QCOMPARE(info->parent(), &tag);
        QCOMPARE(tag.tagType(), AudioTagType::Unknown); // no tag type property
        info->setTagType(int(AudioTagType::Id3v2));
        QCOMPARE(tag.tagType(), AudioTagType::Id3v2);
        // Passing the current info must be recognised; deleting the old one first would leave the
        // tag with a dangling pointer.
        tag.setInfo(info); // the same one again changes nothing
        QCOMPARE(tag.info(), info);
        QPointer<TagInfo> old(info);
        tag.setInfo(new TagInfo);
        // QPointer turns null when its object is destroyed, so the old info has to be gone by the
        // time setInfo returns, not at some later event.
        QVERIFY(old.isNull());
        tag.setInfo(nullptr);
        QVERIFY(!tag.info());
    }

    void perTypeIndexAccess()
    {
        AudioTag tag;
        fillMixed(tag);
        QCOMPARE(tag.tagItem(TagItemType::Artist, 1)->toString(QString()), QStringLiteral("B"));
        // An index past the last item of the type, or a negative one, gives null. The string and
        // value getters return an empty string and an invalid QVariant for such an index.
        QVERIFY(!tag.tagItem(TagItemType::Artist, 2));
        QVERIFY(!tag.tagItem(TagItemType::Artist, -1));
        QCOMPARE(tag.tagItemCount(TagItemType::Artist), 2);
        QVERIFY(tag.contains(TagItemType::Album));
        QVERIFY(!tag.contains(TagItemType::Genre));
        QCOMPARE(tag.tagString(TagItemType::Artist, 0), QStringLiteral("A"));
        QCOMPARE(tag.tagString(TagItemType::Artist, 5), QString());
        QCOMPARE(tag.tagStrings(TagItemType::Artist), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(tag.tagValue(TagItemType::Title, 0), QVariant(QStringLiteral("T")));
        QVERIFY(!tag.tagValue(TagItemType::Title, 1).isValid());
        QCOMPARE(tag.tagValues(TagItemType::Artist).size(), 2);

        const auto groups = tag.tagItemGroups();
        // The groups have their own key order: Title comes last here although it is the first item
        // of the tag. Within a group the tag order is kept.
        QCOMPARE(groups.keys(), (QList<TagItemType>{TagItemType::Album, TagItemType::Artist, TagItemType::Title}));
        QCOMPARE(groups.value(TagItemType::Artist), tag.tagItems(TagItemType::Artist));

        auto *c = artist(QStringLiteral("C"));
        // Type index 1 means in front of the item that is the second artist so far. C thus lands
        // directly before B, behind the album, and B moves to type index 2.
        QCOMPARE(tag.insertTagItem(c, 1), 1);
        QCOMPARE(describe(tag), (QStringList{entry(TagItemType::Title, "T"), entry(TagItemType::Artist, "A"),
                                             entry(TagItemType::Album, "L"), entry(TagItemType::Artist, "C"),
                                             entry(TagItemType::Artist, "B")}));
        QCOMPARE(c->parent(), &tag);
        // With three artists present, index 7 is past the end. The item is appended and the index
        // it really got, 3, is returned.
        QCOMPARE(tag.insertTagItem(artist(QStringLiteral("D")), 7), 3);
        QCOMPARE(describe(tag).last(), entry(TagItemType::Artist, "D"));
    }

    // Replacing keeps the position in the whole list and deletes the item that was there, unless
    // old and new are the same object.
    void setTagItemReplacesInPlace()
    {
        AudioTag tag;
        fillMixed(tag);
        TagItem *b = tag.tagItem(TagItemType::Artist, 1);
        QCOMPARE(tag.setTagItem(b, 1), 1); // the item already there: nothing deleted
        QCOMPARE(tag.tagItem(TagItemType::Artist, 1), b);

        QPointer<TagItem> a(tag.tagItem(TagItemType::Artist, 0));
        QCOMPARE(tag.setTagItem(artist(QStringLiteral("Z")), 0), 0);
        QVERIFY(a.isNull());
        QCOMPARE(describe(tag).at(1), entry(TagItemType::Artist, "Z"));
        // Only indexes 0 and 1 are taken, so index 4 replaces nothing: the item is appended and 2
        // is returned.
        QCOMPARE(tag.setTagItem(artist(QStringLiteral("Y")), 4), 2);
        QCOMPARE(tag.tagItemCount(TagItemType::Artist), 3);
    }

    void setTagValue()
    {
        AudioTag tag;
        fillMixed(tag);
        QCOMPARE(tag.setTagValue(TagItemType::Artist, QStringLiteral("N"), 1), 1);
        QCOMPARE(tag.tagString(TagItemType::Artist, 1), QStringLiteral("N"));
        // There is no genre yet, so the requested index 3 becomes 0, the first of its type.
        QCOMPARE(tag.setTagValue(TagItemType::Genre, QStringLiteral("Jazz"), 3), 0);
        // The state before the rejected value, for comparison: a failed call returns -1 and must
        // not leave a half-made item behind.
        const QStringList before = describe(tag);
        // A cover takes no text: the tag stays as it was.
        QCOMPARE(tag.setTagValue(TagItemType::Artwork, QStringLiteral("x"), 0), -1);
        QCOMPARE(describe(tag), before);
    }

    // The given list replaces all items of the type and is placed at the end of the tag. It may
    // hold items the tag already owns: A is kept and moved, while B, which is not in the list, is
    // deleted.
    void setTagItemsMovesTheTypeToTheEnd()
    {
        AudioTag tag;
        fillMixed(tag);
        TagItem *a = tag.tagItem(TagItemType::Artist, 0);
        QPointer<TagItem> b(tag.tagItem(TagItemType::Artist, 1));
        tag.setTagItems(TagItemType::Artist, {a});
        QCOMPARE(describe(tag), (QStringList{entry(TagItemType::Title, "T"), entry(TagItemType::Album, "L"),
                                             entry(TagItemType::Artist, "A")}));
        QVERIFY(b.isNull());
        QCOMPARE(a->parent(), &tag);
    }

    void setTagValues()
    {
        AudioTag tag;
        fillMixed(tag);
        // An empty list of values is a valid request that removes the type, so it returns true.
        QVERIFY(tag.setTagValues(TagItemType::Artist, {}, false));
        QVERIFY(!tag.contains(TagItemType::Artist));

        // Title and album are still in the tag, so this gives two of each. Only the artists are
        // back to A and B.
        fillMixed(tag);
        const QStringList before = describe(tag);
        // Without skip it is all or nothing: one value the type cannot take makes the call fail
        // and leaves the tag unchanged.
        QVERIFY(!tag.setTagValues(TagItemType::Artwork, {QStringLiteral("no image")}, false));
        QCOMPARE(describe(tag), before);

        QVERIFY(tag.setTagValues(TagItemType::Artist, {QStringLiteral("X"), QStringLiteral("Y")}, false));
        QCOMPARE(tag.tagStrings(TagItemType::Artist), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
        QCOMPARE(describe(tag).last(), entry(TagItemType::Artist, "Y"));

        // With skip, accepted values stay and the rejected one is dropped.
        QVERIFY(!tag.setTagValues(TagItemType::TrackNumber, {QVariant(3), QVariant(QStringLiteral("x")), QVariant(5)}, true));
        // The call above returns false because "x" was rejected, even though 3 and 5 were stored.
        // With skip, false does not mean that the tag is unchanged.
        QCOMPARE(tag.tagStrings(TagItemType::TrackNumber), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
        QVERIFY(!tag.setTagValues(TagItemType::TrackNumber, {QVariant(QStringLiteral("x"))}, false));
        // The two track numbers of the previous call survive, as the failed call without skip
        // removes nothing.
        QCOMPARE(tag.tagItemCount(TagItemType::TrackNumber), 2);
    }

    void removing()
    {
        AudioTag tag;
        fillMixed(tag);
        // A title of blanks only counts as empty, so removeEmptyTagItems() drops it and leaves
        // just T.
        tag.appendTagItem(title(QStringLiteral("  ")));
        QVERIFY(!tag.removeTagItem(TagItemType::Artist, 2));
        QVERIFY(tag.removeTagItem(TagItemType::Artist, 0));
        QCOMPARE(tag.tagString(TagItemType::Artist, 0), QStringLiteral("B"));
        tag.removeEmptyTagItems();
        QCOMPARE(tag.tagItemCount(TagItemType::Title), 1);
        tag.removeTagItems(TagItemType::Artist);
        QVERIFY(!tag.contains(TagItemType::Artist));
        tag.setInfo(new TagInfo);
        // Clearing drops the items but keeps the info.
        tag.clear();
        QVERIFY(tag.tagItems().isEmpty());
        QVERIFY(tag.info());
    }

    void appendNumberString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("3/12") << "3/12" << QStringList{"3"} << QStringList{"12"};
        // When both parts are numbers the smaller becomes the number and the larger the count, so
        // "12/3" is stored as 3 of 12.
        QTest::newRow("12/3 swapped") << "12/3" << QStringList{"3"} << QStringList{"12"};
        QTest::newRow("backslash") << "3\\12" << QStringList{"3"} << QStringList{"12"};
        QTest::newRow("blanks") << " 3 / 12 " << QStringList{"3"} << QStringList{"12"};
        QTest::newRow("count alone") << "/12" << QStringList{} << QStringList{"12"};
        QTest::newRow("number and separator") << "3/" << QStringList{"3"} << QStringList{};
        // The split is at the first slash: "3" is a number, the rest "4/5" is not, so only the
        // number is stored.
        QTest::newRow("two separators") << "3/4/5" << QStringList{"3"} << QStringList{};
        // A slash is preferred to a backslash even if it comes later. The parts are "3\4", which
        // is no number and is dropped, and "5", which becomes the count.
        QTest::newRow("slash before backslash") << "3\\4/5" << QStringList{} << QStringList{"5"};
        QTest::newRow("no numbers") << "x/y" << QStringList{} << QStringList{};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
        QTest::newRow("number alone") << "7" << QStringList{"7"} << QStringList{};
        QTest::newRow("not a number") << "7a" << QStringList{} << QStringList{};
    }

    void appendNumberString()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, counts);
        AudioTag tag;
        tag.appendNumberString(text, TagItemType::TrackNumber, TagItemType::TrackCount);
        QCOMPARE(tag.tagStrings(TagItemType::TrackNumber), numbers);
        QCOMPARE(tag.tagStrings(TagItemType::TrackCount), counts);
        // The total shows that nothing was stored under a third type and that rejected parts leave
        // no empty item.
        QCOMPARE(tag.tagItems().size(), numbers.size() + counts.size());
        // The number item comes before the count item, also when the two were swapped.
        if (!numbers.isEmpty() && !counts.isEmpty())
            QCOMPARE(tag.tagItems().first()->type(), TagItemType::TrackNumber);
    }

    // Numbers and counts are paired by type index, wherever they stand in the tag: 3 meets 12, and
    // 4 has no second count and stands alone. The numbers lead, so a count without a number gives
    // no string.
    void obtainNumberStrings()
    {
        AudioTag tag;
        QVERIFY(tag.obtainNumberStrings(TagItemType::DiscNumber, TagItemType::DiscCount).isEmpty());
        tag.appendTagItem(tagItem(TagItemType::TrackNumber, 3));
        tag.appendTagItem(tagItem(TagItemType::TrackCount, 12));
        tag.appendTagItem(tagItem(TagItemType::TrackNumber, 4));
        QCOMPARE(tag.obtainNumberStrings(TagItemType::TrackNumber, TagItemType::TrackCount),
                 (QStringList{QStringLiteral("3/12"), QStringLiteral("4")}));
        tag.appendTagItem(tagItem(TagItemType::DiscCount, 2));
        QVERIFY(tag.obtainNumberStrings(TagItemType::DiscNumber, TagItemType::DiscCount).isEmpty());
    }

    // Blanks around a text are cut for string items. The MBID types tried here then also lose the
    // enclosing braces, while titles and AcoustId texts keep theirs.
    void trimStringTagItems()
    {
        AudioTag tag;
        tag.appendTagItem(tagItem(TagItemType::ArtistMbid, QStringLiteral("  {0a1b} ")));
        tag.appendTagItem(title(QStringLiteral("  {0a1b} ")));
        // A single brace is the edge case: it is removed as well and leaves an empty text, but the
        // item stays in the tag.
        tag.appendTagItem(tagItem(TagItemType::TrackMbid, QStringLiteral("{")));
        tag.appendTagItem(tagItem(TagItemType::AcoustId, QStringLiteral(" {id} ")));
        // Trimming happens once, before the braces are removed, so the blanks inside the braces
        // remain and the result is " x ".
        tag.appendTagItem(tagItem(TagItemType::WorkMbid, QStringLiteral("{ x } ")));
        tag.appendTagItem(tagItem(TagItemType::TrackNumber, 5));
        TagItem *first = tag.tagItems().first();
        tag.trimStringTagItems();
        // The items are changed in place, so pointers held by callers stay valid.
        QCOMPARE(tag.tagItems().first(), first);
        QCOMPARE(tag.tagString(TagItemType::ArtistMbid, 0), QStringLiteral("0a1b"));
        QCOMPARE(tag.tagString(TagItemType::Title, 0), QStringLiteral("{0a1b}"));
        QCOMPARE(tag.tagString(TagItemType::TrackMbid, 0), QString());
        QCOMPARE(tag.tagString(TagItemType::AcoustId, 0), QStringLiteral("{id}"));
        QCOMPARE(tag.tagString(TagItemType::WorkMbid, 0), QStringLiteral(" x "));
        QCOMPARE(tag.tagString(TagItemType::TrackNumber, 0), QStringLiteral("5"));
    }

    void copyTakeAndClone()
    {
        AudioTag source;
        fillMixed(source);
        auto *info = new TagInfo;
        info->setTagType(int(AudioTagType::Ape));
        info->setSize(300);
        source.setInfo(info);

        AudioTag copies;
        copies.copyTagItemsFrom(&source, TagItemType::Artist);
        QCOMPARE(copies.tagStrings(TagItemType::Artist), source.tagStrings(TagItemType::Artist));
        // Copies are new objects, so each tag can delete its own items.
        QVERIFY(copies.tagItem(TagItemType::Artist, 0) != source.tagItem(TagItemType::Artist, 0));
        copies.copyTagItemsFrom(&source);
        // Copying adds to what is there: the two artists from before plus all four items of the
        // source make 6.
        QCOMPARE(copies.tagItems().size(), 6);

        QObject owner;
        // The clone is deep and covers both items and info. Its parent is the given object, which
        // deletes it at the end of the test.
        AudioTag *clone = source.clone(&owner);
        QCOMPARE(clone->parent(), &owner);
        QCOMPARE(describe(*clone), describe(source));
        QVERIFY(clone->info() && clone->info() != info);
        QCOMPARE(clone->info()->properties(), info->properties());
        QCOMPARE(clone->tagType(), AudioTagType::Ape);
        clone->tagItem(TagItemType::Title, 0)->setValue(QStringLiteral("changed"));
        QCOMPARE(source.tagString(TagItemType::Title, 0), QStringLiteral("T"));
        AudioTag bare;
        // A clone made with a null parent belongs to the caller, hence the unique_ptr. A tag
        // without info gives a clone without info.
        QVERIFY(!std::unique_ptr<AudioTag>(bare.clone(nullptr))->info());

        AudioTag target;
        target.appendTagItem(album(QStringLiteral("first")));
        TagItem *moved = source.tagItem(TagItemType::Title, 0);
        // Taking moves the very objects and gives them a new parent instead of copying. They
        // follow the target's own item, so the former first title is now at position 1, and the
        // source keeps its info.
        target.takeTagItemsFrom(&source);
        QVERIFY(source.tagItems().isEmpty());
        QCOMPARE(source.info(), info);
        QCOMPARE(target.tagItems().size(), 5);
        QCOMPARE(target.tagItems().at(1), moved);
        QCOMPARE(moved->parent(), &target);
    }

    void artworkTypes()
    {
        AudioTag tag;
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("a")), ArtworkTagType::FrontCover, QString()));
        tag.appendTagItem(title(QStringLiteral("T")));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("b")), ArtworkTagType::BackCover, QString()));
        tag.appendTagItem(new ArtworkTagItem(CodedImage(QByteArray("c")), ArtworkTagType::FrontCover, QString()));
        // Each artwork type is listed once, in the order of its first appearance, although there
        // are two front covers.
        QCOMPARE(tag.artworkTypes(), (QList<ArtworkTagType>{ArtworkTagType::FrontCover, ArtworkTagType::BackCover}));
        const QList<ArtworkTagItem *> fronts = tag.artworkTagItems(ArtworkTagType::FrontCover);
        QCOMPARE(fronts.size(), 2);
        QCOMPARE(fronts.at(1)->image().data(), QByteArray("c"));
        QVERIFY(tag.artworkTagItems(ArtworkTagType::Media).isEmpty());
    }

    // A save worker drops a duplicate item of a tag that this (the GUI) thread owns, and this thread
    // hands a child progress to a progress object meanwhile: both re-parent and delete through the
    // one process-wide lock, and neither may wait for the other for ever.
    void removingDuplicatesOfAnotherThreadsTag()
    {
        // Declared first, so it is destroyed last and still stands guard while the worker and the
        // tag are torn down.
        TestSupport::Watchdog watchdog("removing duplicate items in a worker while re-parenting here", 120);
        AudioTag tag;
        tag.appendTagItem(title(QStringLiteral("T")));
        tag.appendTagItem(title(QStringLiteral("T")));
        QPointer<TagItem> duplicate = tag.tagItems().at(1);

        // The lambda holds the tag by reference, so the worker has to be finished before the tag
        // goes out of scope.
        std::unique_ptr<QThread> worker(QThread::create([&tag] { tag.removeDuplicateTagItems(); }));
        worker->start();
        // The worker asks this thread to delete the duplicate and waits. The deletion is done here
        // without going back to the event loop, so that the worker is still waiting (for this
        // thread to come back to its events) when this thread re-parents.
        while (duplicate)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Adding the child with its new parent is the step that takes the shared lock on this
        // side, at a time when the worker has not yet been woken.
        CombinedProgressObject progress;
        progress.addChildProgress(new LinearProgressObject, 1.0, true);
        QCOMPARE(progress.childProgressCount(), 1);

        QEventLoop loop;
        // Connected before isFinished() is asked. If the worker ends between the check and exec(),
        // the quit call is already queued for this thread and ends the loop, so the signal cannot
        // be missed.
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (!worker->isFinished())
            loop.exec();
        // The finished signal is sent from the worker shortly before the thread really ends.
        // Waiting here makes it safe to read the tag and to destroy the QThread.
        worker->wait();
        QCOMPARE(describe(tag), QStringList{entry(TagItemType::Title, QStringLiteral("T"))});
    }
};

} // namespace AudioTagTests

// The generated main runs the slots. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QUAVERO_TEST_GUILESS_MAIN(AudioTagTests::TestAudioTag)
#include "tst_audiotag.moc"
