// Update operations before the model applies them: tag snapshots, the modified cells, the default
// description, the previews per update rule and the restrictions by rule and by update set.
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestMain.h"

#include "app/model/ModelInsertOperation.h"
#include "app/model/ModelRemoveOperation.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/UpdateSet.h"
#include "coreutil/FileStream.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/LocalizedTextTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace ModelUpdateOperationTests {

using TestSupport::Fixtures;

namespace {

// Copies the fixture into dir and reads every tag from the copy, so a test can edit and save
// without touching the shared fixture. The tests declare dir before the file, so the AudioFile
// goes first and the directory is removed after it.
std::unique_ptr<AudioFile> load(const QTemporaryDir &dir, const QString &fixture)
{
    auto file = std::make_unique<AudioFile>(new FileStream(Fixtures::copy(fixture, dir.path())));
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// A negative size builds an item from bytes that are no image, which is how the tests get a cover
// of unknown size; its width then reads as -1. The item comes back as a raw pointer, and the
// callers here pass it straight into a tag.
ArtworkTagItem *cover(int pixels, ArtworkTagType type = ArtworkTagType::FrontCover)
{
    if (pixels < 0)
        return new ArtworkTagItem(CodedImage(QByteArray("not an image")), type, QString());
    QImage image(pixels, pixels, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels. Filling it makes two covers of the
    // same size the same picture, which the "500 vs 500, keep and add" row relies on.
    image.fill(Qt::red);
    return new ArtworkTagItem(CodedImage(image, QStringLiteral("PNG"), -1), type, QString());
}

// Keeps the order of the items, so comparing two results also compares the order. The cast is
// unchecked: pass only lists of artwork items.
QList<int> widths(const QList<TagItem *> &items)
{
    QList<int> result;
    for (const TagItem *item : items)
        result.append(static_cast<const ArtworkTagItem *>(item)->image().size().width());
    return result;
}

// A file whose combined tag holds the given covers and the given title.
std::unique_ptr<AudioFile> fileWith(const QTemporaryDir &dir, const QList<ArtworkTagItem *> &covers,
                                    const QString &title = QString())
{
    auto file = load(dir, QStringLiteral("mpeg/cbr128.mp3"));
    auto *tag = new AudioTag;
    for (ArtworkTagItem *item : covers)
        tag->appendTagItem(item);
    // Null, not empty, means "no title": the default argument leaves the title out, while an empty
    // but non-null string is still handed to setTagValue.
    if (!title.isNull())
        tag->setTagValue(TagItemType::Title, title, 0);
    file->setTag(tag, AudioTagType::All);
    return file;
}

} // namespace

// The tests share one pattern: build an operation on an empty selection, take an editable tag per
// file from newAudioTag, change that tag, then ask the operation what differs or restrict it. No
// operation is applied to a model here. The restrict calls change the new tags in place, which is
// why tests keep the tag pointer and read the results through it.
class TestModelUpdateOperation : public QObject
{
    Q_OBJECT

private slots:
    // The descriptions are compared with literal English sentences, so the translations must
    // exist, in a fixed language, before the first test runs.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    void snapshotsAndModifiedCells()
    {
        QTemporaryDir dir;
        auto first = load(dir, QStringLiteral("mpeg/id3v24.mp3"));
        auto second = load(dir, QStringLiteral("mpeg/id3v23.mp3"));
        ModelUpdateOperation operation{AudioFileSelection()};
        QVERIFY(operation.modifiedSelection().isEmpty());
        for (AudioFile *file : {first.get(), second.get()}) {
            AudioTag *tag = operation.newAudioTag(file);
            // A second request for the same file returns the same tag and takes no second
            // snapshot: four calls for two files leave two old tags below. Callers can therefore
            // ask again and go on editing.
            QCOMPARE(operation.newAudioTag(file), tag);
            tag->setTagValue(TagItemType::Title, QStringLiteral("New Title"), 0);
            tag->setTagValue(TagItemType::Artist, QStringLiteral("New Artist"), 0);
        }
        QCOMPARE(operation.oldAudioTags().size(), 2);
        // The snapshot must not follow the edit made through the new tag; if both were one object,
        // no cell could ever count as modified.
        QCOMPARE(operation.oldAudioTags().at(0)->tagString(TagItemType::Title, 0) == "New Title", false);
        // The file's own tag is untouched.
        QCOMPARE(first->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QString("Fixture Title"));

        const AudioFileSelection modified = operation.modifiedSelection();
        // Title was set first but Artist is expected first, so the list does not follow the order
        // of the edits. The description below names the types in the same order.
        QCOMPARE(modified.dataTypes(),
                 (QList<ModelDataType>{ModelDataType(TagItemType::Artist), ModelDataType(TagItemType::Title)}));
        QCOMPARE(modified.audioFiles().size(), 2);
        QCOMPARE(modified.fileIndex().value(first.get()).size(), 2);
        QCOMPARE(operation.defaultDescription(), QString("edit artist and title of 2 files"));
        QCOMPARE(operation.referencedAudioFiles().size(), 2);

        // An unchanged file adds no cell; the text names one file then.
        ModelUpdateOperation single{AudioFileSelection()};
        single.newAudioTag(first.get())->setTagValue(TagItemType::Album, QStringLiteral("Other"), 0);
        single.newAudioTag(second.get());
        QCOMPARE(single.modifiedSelection().audioFiles(), (QList<const AudioFile *>{first.get()}));
        // Only the start is compared, because the text goes on to name the file.
        QVERIFY(single.defaultDescription().startsWith(QStringLiteral("edit album of file ")));

        // More than five data types: the files alone.
        ModelUpdateOperation many{AudioFileSelection()};
        AudioTag *tag = many.newAudioTag(first.get());
        // Six types, one more than the description spells out. Each needs a value other than the
        // file's own, or it would not count as changed and the text would list the types again.
        for (TagItemType type : {TagItemType::Album, TagItemType::Artist, TagItemType::Title, TagItemType::Genre,
                                 TagItemType::Comment, TagItemType::Composer})
            tag->setTagValue(type, QStringLiteral("changed"), 0);
        QVERIFY(many.defaultDescription().startsWith(QStringLiteral("edit file ")));
    }

    void fileWithoutTag()
    {
        QTemporaryDir dir;
        auto file = load(dir, QStringLiteral("mpeg/cbr128.mp3"));
        // Reading this fixture may give no tag or an empty one. The next step forces the null
        // case, so the test does not depend on which it was.
        QVERIFY(!file->tag(AudioTagType::All) || file->tag(AudioTagType::All)->tagItems().isEmpty());
        file->setTag(nullptr, AudioTagType::All);
        ModelUpdateOperation operation{AudioFileSelection()};
        AudioTag *tag = operation.newAudioTag(file.get());
        QVERIFY(tag);
        // The missing tag is kept as a null entry rather than skipped, so anything that walks the
        // old tags must expect null.
        QCOMPARE(operation.oldAudioTags(), (QList<AudioTag *>{nullptr}));
        tag->setTagValue(TagItemType::Title, QStringLiteral("T"), 0);
        tag->setTagValue(TagItemType::Album, QStringLiteral("A"), 0);
        // With nothing to compare against, both values that were set count as modified.
        QCOMPARE(operation.modifiedSelection().dataTypes().size(), 2);
        // Without an old tag the rule plays no part, and restricting keeps the new values.
        QCOMPARE(operation.previewTagItems(file.get(), TagItemType::Title, NoUpdateRule).size(), 1);
        // On a file with an old title this rule would bring the old text back, as the album in
        // restrictByUpdateSet shows. Here there is none to bring back, so "T" stays.
        operation.restrictByUpdateType(ModelDataType(TagItemType::Title), UpdateIfBetter);
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QString("T"));
        QVERIFY(operation.oldTagItems(file.get(), TagItemType::Title).isEmpty());
        // A null file is accepted and yields an empty preview.
        QVERIFY(operation.previewTagItems(nullptr, TagItemType::Title, UpdateAlways).isEmpty());
    }

    // The rule column holds the numeric UpdateType, cast back in the test: 0 no rule, 1 always, 2
    // if better, 3 if empty, 4 keep and add. Renumbering the enum would silently change what each
    // row tests.
    void textRules_data()
    {
        QTest::addColumn<QString>("oldTitle");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("preview");
        QTest::newRow("always") << "Old" << 1 << QStringList{"New"};
        QTest::newRow("if empty, old has text") << "Old" << 3 << QStringList{"Old"};
        QTest::newRow("if empty, old is empty") << "" << 3 << QStringList{"New"};
        // This rule and the next have no meaning for text. The empty preview says that there is
        // nothing to show, not that the title would be removed.
        QTest::newRow("if better on text") << "Old" << 2 << QStringList{};
        QTest::newRow("keep and add on text") << "Old" << 4 << QStringList{};
        QTest::newRow("no rule") << "Old" << 0 << QStringList{};
    }

    void textRules()
    {
        QFETCH(QString, oldTitle);
        QFETCH(int, rule);
        QTemporaryDir dir;
        auto file = fileWith(dir, {}, oldTitle);
        ModelUpdateOperation operation{AudioFileSelection()};
        operation.newAudioTag(file.get())->setTagValue(TagItemType::Title, QStringLiteral("New"), 0);
        QStringList preview;
        for (const TagItem *item : operation.previewTagItems(file.get(), TagItemType::Title, UpdateType(rule)))
            preview.append(item->value().toString());
        QTEST(preview, "preview");
        // Changed means that the preview differs from the old title alone. Under "if empty" with
        // an old text, {"Old"} equals {"Old"} and the answer is false; under "no rule" the empty
        // list differs from {"Old"}, so the answer is true.
        QCOMPARE(operation.previewIsChanged(file.get(), ModelDataType(TagItemType::Title), UpdateType(rule)),
                 preview != QStringList{oldTitle});
        // A file name is no tag item, so it is not reported as changed even under the rule that
        // always updates.
        QVERIFY(!operation.previewIsChanged(file.get(), ModelDataType(FileAttributeType::FileName), UpdateAlways));
    }

    void coverRules_data()
    {
        QTest::addColumn<int>("oldFront");
        QTest::addColumn<int>("newFront");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QList<int>>("fronts"); // widths of the front covers in the preview
        QTest::newRow("500 vs 600, better") << 500 << 600 << 2 << QList<int>{600};
        // Both covers are 600 wide, so this row shows that one of them remains, not which one.
        QTest::newRow("600 vs 600, better") << 600 << 600 << 2 << QList<int>{600};
        QTest::newRow("700 vs 600, better") << 700 << 600 << 2 << QList<int>{700};
        QTest::newRow("700 vs 600, always") << 700 << 600 << 1 << QList<int>{600};
        QTest::newRow("700 vs 600, if empty") << 700 << 600 << 3 << QList<int>{700};
        QTest::newRow("500 vs 600, keep and add") << 500 << 600 << 4 << QList<int>{500, 600};
        // Keep and add does not collect duplicates: the new cover is the same picture as the old
        // one, so one remains.
        QTest::newRow("500 vs 500, keep and add") << 500 << 500 << 4 << QList<int>{500};
        QTest::newRow("500 vs 600, no rule") << 500 << 600 << 0 << QList<int>{};
        // When one of the two sizes is unknown, the new cover is taken whichever side it is on.
        // This row expects the new 1 pixel cover and the next one the new unreadable cover, shown
        // as -1.
        QTest::newRow("unknown size vs 1 px") << -1 << 1 << 2 << QList<int>{1};
        QTest::newRow("1 px vs unknown size") << 1 << -1 << 2 << QList<int>{-1};
    }

    void coverRules()
    {
        QFETCH(int, oldFront);
        QFETCH(int, newFront);
        QFETCH(int, rule);
        QTemporaryDir dir;
        // A back cover only in the old tag and an illustration only in the new one: both stay
        // under every rule.
        auto file = fileWith(dir, {cover(oldFront), cover(30, ArtworkTagType::BackCover)});
        ModelUpdateOperation operation{AudioFileSelection()};
        AudioTag *tag = operation.newAudioTag(file.get());
        // Replaces all artwork in the new tag, so the 30 pixel back cover exists only in the old
        // tag. Finding it in the preview proves that types missing from the new tag are carried
        // over.
        tag->setTagItems(TagItemType::Artwork, {cover(newFront), cover(40, ArtworkTagType::Illustration)});

        const QList<TagItem *> preview = operation.previewTagItems(file.get(), TagItemType::Artwork, UpdateType(rule));
        QList<int> fronts;
        QList<int> others;
        for (const TagItem *item : preview) {
            const auto *artwork = static_cast<const ArtworkTagItem *>(item);
            (artwork->artworkType() == ArtworkTagType::FrontCover ? fronts : others)
                .append(artwork->image().size().width());
        }
        QTEST(fronts, "fronts");
        // The order of the other covers is not part of this check, so they are sorted before the
        // comparison.
        std::sort(others.begin(), others.end());
        QCOMPARE(others, (QList<int>{30, 40}));
        // True for every row, even where the old front cover wins: the 40 pixel illustration is
        // new in each case.
        QCOMPARE(operation.previewIsChanged(file.get(), ModelDataType(TagItemType::Artwork), UpdateType(rule)), true);

        // Reduced to numbers before the restriction alters the tag, so the comparison below does
        // not depend on the preview's pointers afterwards.
        const QList<int> previewWidths = widths(preview);
        operation.restrictByUpdateType(ModelDataType(TagItemType::Artwork), UpdateType(rule));
        // For real rules the restriction must give what the preview showed, in the same order.
        // Without a rule they part: for 500 vs 600 the preview has no front cover, yet the tag
        // ends with the old covers, {500, 30}.
        if (rule != 0)
            QCOMPARE(widths(tag->tagItems(TagItemType::Artwork)), previewWidths);
        else // a rule without meaning keeps the old covers
            QCOMPARE(widths(tag->tagItems(TagItemType::Artwork)), (QList<int>{oldFront, 30}));
    }

    // Runs the same edits through two update sets. Both operations can start from the same files
    // because editing and restricting touch only the operation's own tags.
    void restrictByUpdateSet()
    {
        QTemporaryDir dir;
        auto file = fileWith(dir, {cover(700)}, QStringLiteral("Old Title"));
        file->tag(AudioTagType::All)->setTagValue(TagItemType::Album, QStringLiteral("Old Album"), 0);
        auto untagged = load(dir, QStringLiteral("mpeg/cbr128.mp3"));
        untagged->setTag(nullptr, AudioTagType::All);

        // Returns the new tag of the tagged file; the tag of the untagged one is looked up later
        // through the operation.
        auto edit = [&](ModelUpdateOperation &operation) {
            AudioTag *tag = operation.newAudioTag(file.get());
            tag->setTagValue(TagItemType::Title, QStringLiteral("New Title"), 0);
            tag->setTagValue(TagItemType::Album, QStringLiteral("New Album"), 0);
            tag->setTagItems(TagItemType::Artwork, {cover(500)});
            AudioTag *other = operation.newAudioTag(untagged.get());
            other->setTagValue(TagItemType::Title, QStringLiteral("Only Title"), 0);
            other->setTagValue(TagItemType::Genre, QStringLiteral("Rock"), 0);
            return tag;
        };

        ModelUpdateOperation all{AudioFileSelection()};
        AudioTag *tag = edit(all);
        all.restrictByUpdateSet(UpdateSet::updateAllSet());
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QString("New Title"));
        QCOMPARE(tag->tagString(TagItemType::Album, 0), QString("New Album"));
        // This set takes the new texts but does not replace covers blindly: the old 700 pixel
        // cover is kept over the new one of 500.
        QCOMPARE(widths(tag->tagItems(TagItemType::Artwork)), QList<int>{700});

        ModelUpdateOperation titleOnly{AudioFileSelection()};
        tag = edit(titleOnly);
        UpdateSet set;
        set.updateTypes.insert(ModelDataType(TagItemType::Title), UpdateAlways);
        set.updateTypes.insert(ModelDataType(TagItemType::Album), UpdateIfBetter); // no meaning: keeps old
        // A file attribute in the set has no tag item to restrict and must leave the tags as they
        // are.
        set.updateTypes.insert(ModelDataType(FileAttributeType::FileName), UpdateAlways);
        titleOnly.restrictByUpdateSet(set);
        QCOMPARE(tag->tagString(TagItemType::Title, 0), QString("New Title"));
        QCOMPARE(tag->tagString(TagItemType::Album, 0), QString("Old Album"));
        // Artwork is not in the set at all, which also brings back the old cover.
        QCOMPARE(widths(tag->tagItems(TagItemType::Artwork)), QList<int>{700});
        // Album and artwork are back to their old values and no longer count as changes, so Title
        // is the one type left over both files.
        QCOMPARE(titleOnly.modifiedSelection().dataTypes(), (QList<ModelDataType>{ModelDataType(TagItemType::Title)}));
        // The file without a tag has only the set's data types left: its new values.
        const AudioTag *other = titleOnly.newAudioTags().at(titleOnly.audioFiles().indexOf(untagged.get()));
        QCOMPARE(other->tagString(TagItemType::Title, 0), QString("Only Title"));
        // Genre is outside the set and has no old value to return to, so it is dropped instead of
        // restored.
        QCOMPARE(other->tagItemCount(TagItemType::Genre), 0);
    }

    void insertAndRemove()
    {
        QTemporaryDir dir;
        auto file = load(dir, QStringLiteral("mpeg/cbr128.mp3"));
        ModelInsertOperation insert{AudioFileSelection()};
        ModelRemoveOperation remove{AudioFileSelection()};
        QVERIFY(insert.audioFiles().isEmpty());
        insert.setAudioFiles({file.get()});
        // The same file given twice must be referenced once.
        remove.setAudioFiles({file.get(), file.get()});
        QCOMPARE(insert.referencedAudioFiles().size(), 1);
        QCOMPARE(remove.referencedAudioFiles().size(), 1);
        QVERIFY(insert.canUndo() && insert.canRedo() && remove.canUndo() && remove.canRedo());
        // Without its own Q_OBJECT macro the class would report the name of its base here.
        QCOMPARE(QString(insert.metaObject()->className()), QString("ModelInsertOperation"));
        QCOMPARE(QString(insert.metaObject()->superClass()->className()), QString("ModelOperation"));
    }

    // A new language is the only change of a comment: the cell counts as modified, and the saved
    // file carries the comment in that language, once.
    void commentLanguageChange()
    {
        QTemporaryDir dir;
        auto file = load(dir, QStringLiteral("mpeg/id3v24.mp3"));
        // Taken before anything is written, to show at the end that saving the tag left the audio
        // data alone.
        const QString payload = TestSupport::Oracle::audioMd5(file->stream()->name());
        ModelUpdateOperation operation{AudioFileSelection()};
        QCOMPARE(operation.newAudioTag(file.get())->tagItems(TagItemType::Comment).size(), 1);
        QVERIFY(operation.modifiedSelection().isEmpty());
        // Asked for again to be changed, as the editors do.
        AudioTag *tag = operation.newAudioTag(file.get());
        // value(0) gives null on an empty list and the cast passes null on, so a missing comment
        // fails the next check instead of crashing.
        auto *comment = dynamic_cast<LocalizedTextTagItem *>(tag->tagItems(TagItemType::Comment).value(0));
        QVERIFY(comment);
        QCOMPARE(comment->language(), QLocale::English);
        // Changes the item inside the new tag without a call to the operation. The cell shows up
        // anyway, so the comparison is made when modifiedSelection is called and includes the
        // language, not just the text.
        comment->setLanguage(QLocale::German);
        QCOMPARE(operation.modifiedSelection().dataTypes(), QList<ModelDataType>{ModelDataType(TagItemType::Comment)});
        QVERIFY(operation.previewIsChanged(file.get(), ModelDataType(TagItemType::Comment), UpdateAlways));

        // The file gets a clone, so it and the operation do not share one tag object.
        file->setTag(tag->clone(nullptr), AudioTagType::All);
        file->saveTag_E(AudioTagType::All);
        const QJsonObject seen = TestSupport::Oracle::mutagen(file->stream()->name());
        QVERIFY2(!seen.isEmpty(), qPrintable(TestSupport::Oracle::lastError()));
        const QJsonObject frames = seen.value("id3").toObject().value("frames").toObject();
        // The language is part of the frame key, so an English comment left behind would appear as
        // a second key and fail the comparison.
        const QStringList commentKeys = frames.keys().filter(QStringLiteral("COMM"));
        QCOMPARE(commentKeys, QStringList{QStringLiteral("COMM::deu")});
        QCOMPARE(frames.value("COMM::deu").toObject().value("text").toArray(), QJsonArray{QStringLiteral("Fixture comment")});
        QCOMPARE(TestSupport::Oracle::audioMd5(file->stream()->name()), payload);
    }
};

} // namespace ModelUpdateOperationTests

QUAVERO_TEST_GUILESS_MAIN(ModelUpdateOperationTests::TestModelUpdateOperation)
#include "tst_modelupdateoperation.moc"
