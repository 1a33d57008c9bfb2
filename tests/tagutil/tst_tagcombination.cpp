// Combining the tags of a file, duplicate removal, the multi-artist order and tag comparison.
#include "support/TestMain.h"

#include "support/TagItemValues.h"

#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/CommentTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/LyricsTagItem.h"
#include "tagutil/TagInfo.h"
#include "tagutil/TagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"

#include <QPointer>

namespace TagCombinationTests {

namespace {

using TestSupport::tagItem;

// A tag of the given type (none: without TagInfo) holding (type, text) items in order.
AudioTag *makeTag(QObject *owner, int tagType, const QList<QPair<TagItemType, QString>> &items, int size = -1)
{
    // The owner becomes the QObject parent and deletes the tag at the end of the test, so the
    // callers can keep plain pointers.
    auto *tag = new AudioTag(owner);
    // A negative type leaves the tag without any TagInfo, which is a case of its own: such a tag
    // has no place in the fixed order of formats.
    if (tagType >= 0) {
        auto *info = new TagInfo;
        info->setTagType(tagType);
        // The size is set only when one is given, so that an unknown size stays different from a
        // size of 0.
        if (size >= 0)
            info->setSize(size);
        tag->setInfo(info);
    }
    for (const auto &entry : items)
        tag->appendTagItem(tagItem(entry.first, entry.second));
    return tag;
}

// Gives the items in the order of the tag, so one comparison checks both which items are left and
// where they stand.
QStringList texts(const AudioTag *tag)
{
    QStringList result;
    for (const TagItem *i : tag->tagItems())
        result.append(i->toString(QString()));
    return result;
}

// A tag of the given type holding the items.
AudioTag *tagOf(QObject *owner, int tagType, const QList<TagItem *> &items)
{
    // The tag starts without items and takes ready-made ones, for cases that a type and a text
    // cannot describe, such as covers or comments with a language.
    AudioTag *tag = makeTag(owner, tagType, {});
    for (TagItem *item : items)
        tag->appendTagItem(item);
    return tag;
}

// The tests compare the image bytes and never decode them, so a single letter is enough to tell
// one image from another.
TagItem *cover(const QByteArray &bytes, ArtworkTagType type, const QString &description)
{
    return new ArtworkTagItem(CodedImage(bytes), type, description);
}

// The covers of a tag as "type description bytes".
QStringList covers(const AudioTag *tag)
{
    QStringList result;
    // The cast is unchecked and relies on items of type Artwork being ArtworkTagItem objects.
    for (const TagItem *item : tag->tagItems(TagItemType::Artwork)) {
        const auto *c = static_cast<const ArtworkTagItem *>(item);
        // An empty description leaves two blanks in a row: a back cover with the bytes B gives "4
        // B", while a front cover described as Front with the bytes A gives "3 Front A".
        result << QStringLiteral("%1 %2 %3").arg(int(c->artworkType())).arg(c->description(),
                                                                           QString::fromLatin1(c->image().data()));
    }
    return result;
}

// The same for a bare list of items, such as the one singleArtistTagItems() returns.
QStringList texts(const QList<TagItem *> &items)
{
    QStringList result;
    for (const TagItem *i : items)
        result.append(i->toString(QString()));
    return result;
}

// Plain int values, because makeTag() uses -1 for a tag without TagInfo and the test data pass the
// formats through int columns.
constexpr int id3v1 = int(AudioTagType::Id3v1);
constexpr int id3v2 = int(AudioTagType::Id3v2);
constexpr int lyrics3 = int(AudioTagType::Lyrics3);
constexpr int ape = int(AudioTagType::Ape);
constexpr int vorbis = int(AudioTagType::VorbisComment);
constexpr int mp4 = int(AudioTagType::Mp4);
constexpr int riff = int(AudioTagType::Riff);
constexpr int aiff = int(AudioTagType::Aiff);

// Short names keep the lists of (type, text) pairs in the tests readable.
const TagItemType Title = TagItemType::Title;
const TagItemType Artist = TagItemType::Artist;
const TagItemType Album = TagItemType::Album;
const TagItemType Comment = TagItemType::Comment;
const TagItemType Conductor = TagItemType::Conductor;

} // namespace

// The tests build source tags with makeTag() or tagOf(), pass them to AudioTag::combineTags() and
// compare the texts of the new tag with the expected ones in order. Two rules run through them:
// the formats have a fixed order that decides where a value ends up, and a value of a
// lower-quality copy goes when another tag holds the fuller form. The later tests cover the
// functions that work on one tag, on a list of items or on a pair of tags. No state is shared
// between tests.
class TestTagCombination : public QObject
{
    Q_OBJECT

private slots:
    // The first tag of each of Vorbis comment, ID3v2, APE, Lyrics3 and ID3v1 comes in that fixed
    // order. The rest follow in list order: MP4, the tag without info, and the second ID3v2 tag,
    // which does not join the first one. The null entry is skipped.
    void priorityOrderWhateverTheListOrder()
    {
        QObject owner;
        // Each tag has a different album text, so nothing is dropped as a duplicate and the order
        // of the texts shows the order of the tags.
        const QList<const AudioTag *> tags = {
            makeTag(&owner, mp4, {{Album, "mp4"}}),
            makeTag(&owner, id3v1, {{Album, "id3v1"}}),
            makeTag(&owner, -1, {{Album, "no info"}}),
            makeTag(&owner, id3v2, {{Album, "id3v2"}}),
            makeTag(&owner, ape, {{Album, "ape"}}),
            makeTag(&owner, vorbis, {{Album, "vorbis"}}),
            makeTag(&owner, lyrics3, {{Album, "lyrics3"}}),
            makeTag(&owner, id3v2, {{Album, "second id3v2"}}),
            nullptr,
        };
        QObject parent;
        AudioTag *combined = AudioTag::combineTags(tags, &parent);
        QCOMPARE(combined->parent(), &parent);
        QCOMPARE(texts(combined), (QStringList{"vorbis", "id3v2", "ape", "lyrics3", "id3v1", "mp4", "no info",
                                               "second id3v2"}));
        QCOMPARE(combined->tagType(), AudioTagType::All);
        // None of the source tags has a size, so the combined info must have no size entry at all,
        // rather than a sum of 0.
        QVERIFY(!combined->info()->contains(TagInfo::SizeKey));
        // The given tags are untouched and share no item with the result.
        QCOMPARE(tags.at(0)->tagItems().size(), 1);
        // Index 5 of the result is "mp4", the value that came from the first tag of the list, so a
        // pointer taken over instead of a clone would be found here.
        QVERIFY(!tags.at(0)->tagItems().contains(combined->tagItems().at(5)));
    }

    // ID3v2 comes first and gives "New" and "Band". The ID3v1 artist "Band" is a duplicate and
    // goes, but its album "Old" is no copy of "New" and is added at the end. Priority thus settles
    // the order and does not limit a type to one value.
    void highestPriorityValueSurvives()
    {
        QObject owner;
        const QList<const AudioTag *> tags = {
            makeTag(&owner, id3v1, {{Artist, "Band"}, {Album, "Old"}}),
            makeTag(&owner, id3v2, {{Album, "New"}, {Artist, "Band"}}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        // With a null parent nobody but the caller owns the result, hence the unique_ptr.
        QVERIFY(!combined->parent());
        QCOMPARE(texts(combined.get()), (QStringList{"New", "Band", "Old"}));
        // The items belong to the combined tag and are deleted with it, so it can outlive the
        // source tags.
        QCOMPARE(combined->tagItem(Artist, 0)->parent(), combined.get());
    }

    // Equal items go whether they come from one tag or from two; the first of them stays, and a
    // value of another type is no duplicate.
    void duplicatesKeepTheFirst()
    {
        QObject owner;
        const QList<const AudioTag *> tags = {
            makeTag(&owner, id3v2, {{Album, "Y"}, {Title, "Z"}, {Album, "X"}, {Title, "Z"}}),
            makeTag(&owner, vorbis, {{Title, "X"}, {Album, "Y"}, {Title, "X"}}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        // Vorbis comment comes first: title X, album Y, and a second title X that goes. ID3v2 then
        // brings album Y, already there, title Z, album X and title Z again. That leaves X, Y, Z,
        // X, where the last X is an album and therefore no duplicate of the title.
        QCOMPARE(texts(combined.get()), (QStringList{"X", "Y", "Z", "X"}));
        QCOMPARE(combined->tagStrings(Title), (QStringList{"X", "Z"}));
        QCOMPARE(combined->tagStrings(Album), (QStringList{"Y", "X"}));
    }

    void fullTitleWinsOverId3v1Cut()
    {
        QObject owner;
        // The text is longer than the 30 bytes an ID3v1 title field holds, so left(30) is what
        // such a record would keep of it.
        const QString full = QStringLiteral("The Longest Title Ever Written For A Song");
        const QList<const AudioTag *> tags = {
            makeTag(&owner, id3v1, {{Title, full.left(30)}}, 128),
            makeTag(&owner, id3v2, {{Title, full}}, 1000),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(Title), QStringList{full});
        // The sizes of the source tags are added up: 128 + 1000 = 1128. The dropped title does not
        // reduce the sum.
        QCOMPARE(combined->info()->size(), 1128);

        // Also when the cut copy comes first in the combined order.
        const QList<const AudioTag *> reversed = {
            makeTag(&owner, mp4, {{Title, full}}, 1000),
            makeTag(&owner, id3v1, {{Title, full.left(30)}}, 128),
        };
        // ID3v1 has a place in the fixed order and MP4 has none, so the cut title is met first
        // although its tag is second in the list. The fuller text that follows still has to be the
        // one that stays.
        combined.reset(AudioTag::combineTags(reversed, nullptr));
        QCOMPARE(combined->tagStrings(Title), QStringList{full});
        QCOMPARE(combined->info()->size(), 1128);
    }

    // Only a format that cuts its texts leaves cut-off copies; the values of one tag, and texts of
    // formats that keep them whole, stay however they begin.
    void valuesThatBeginAlike_data()
    {
        QTest::addColumn<int>("firstType");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("expected");

        // The first text begins with the second, which is just what a cut copy looks like. Only
        // the tag a text comes from can show that both are real values.
        const QString both = QStringLiteral("London Symphony Orchestra & London Symphony Chorus");
        const QString orchestra = QStringLiteral("London Symphony Orchestra");
        const QString chorus = QStringLiteral("London Symphony Chorus");
        // This text has 34 characters and is the whole beginning of the next one, so the pair can
        // stand for a cut copy as well as for two different performers.
        const QString fields = QStringLiteral("Academy of St Martin in the Fields");
        const QString fieldsChorus = fields + QStringLiteral(" Chorus");
        const struct
        {
            int type;
            const char *name;
        } formats[] = {{vorbis, "Vorbis comment"}, {id3v2, "ID3v2"}, {ape, "APE"}, {mp4, "MP4"},
                       {int(AudioTagType::Asf), "ASF"}, {id3v1, "ID3v1"}, {lyrics3, "Lyrics3"}};
        // These rows have an empty second list, so only one tag is combined. ID3v1 and Lyrics3 are
        // included because even a format that cuts its texts does not make the values of a single
        // tag copies of one another.
        for (const auto &format : formats) {
            QTest::addRow("one %s tag: an orchestra and its chorus", format.name)
                << format.type << QStringList{both, orchestra, chorus} << format.type << QStringList()
                << QStringList{both, orchestra, chorus};
            QTest::addRow("one %s tag: equal index strings", format.name)
                << format.type << QStringList{"Summer!", "summer"} << format.type << QStringList()
                << QStringList{"Summer!", "summer"};
        }
        // Neither format cuts its texts, so the shorter one is a value of its own. The next row
        // has the longer text first and shows that the order makes no difference.
        QTest::newRow("Vorbis comment and ID3v2") << vorbis << QStringList{fields} << id3v2 << QStringList{fieldsChorus}
                                                  << QStringList{fields, fieldsChorus};
        QTest::newRow("ID3v2 and APE") << id3v2 << QStringList{fieldsChorus} << ape << QStringList{fields}
                                       << QStringList{fieldsChorus, fields};
        QTest::newRow("ID3v2 and MP4, equal index strings") << id3v2 << QStringList{"Summer!"} << mp4
                                                            << QStringList{"summer"} << QStringList{"Summer!", "summer"};
        // The same pair of texts as above, but the shorter one now comes from Lyrics3, a format
        // that cuts, and is therefore taken for a copy.
        QTest::newRow("Lyrics3 beside ID3v2") << id3v2 << QStringList{fieldsChorus} << lyrics3 << QStringList{fields}
                                              << QStringList{fieldsChorus};
        // The first 30 characters end inside the last word, at "Fi". The ID3v1 tag comes before
        // the MP4 tag in the combined order, so this also covers a copy met ahead of its original.
        QTest::newRow("ID3v1 beside MP4") << mp4 << QStringList{fieldsChorus} << id3v1 << QStringList{fields.left(30)}
                                          << QStringList{fieldsChorus};
    }

    void valuesThatBeginAlike()
    {
        QFETCH(int, firstType);
        QFETCH(QStringList, first);
        QFETCH(int, secondType);
        QFETCH(QStringList, second);
        QFETCH(QStringList, expected);
        QObject owner;
        QList<QPair<TagItemType, QString>> firstItems;
        // qAsConst keeps the loop from detaching the shared list that QFETCH returned.
        for (const QString &text : qAsConst(first))
            firstItems.append({Conductor, text});
        QList<const AudioTag *> tags = {makeTag(&owner, firstType, firstItems)};
        // An empty second list means a single tag, not a second tag without items.
        if (!second.isEmpty()) {
            QList<QPair<TagItemType, QString>> secondItems;
            for (const QString &text : qAsConst(second))
                secondItems.append({Conductor, text});
            tags.append(makeTag(&owner, secondType, secondItems));
        }
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(Conductor), expected);
    }

    // Comments of one description are a tag's own values too. A date with fewer parts is the form
    // in which a field with less room keeps a value, also in the same tag (the year of the original
    // release beside its date in an ASF file).
    void oneTagKeepsItsOwnTexts()
    {
        QObject owner;
        const QString note = QStringLiteral("Recorded live at the Barbican Hall, London");
        // The second comment is the beginning of the first and has the same description and
        // language, yet both stay because one tag holds them. Of the two dates only the one with
        // all its parts stays, although they too come from one tag.
        const QList<const AudioTag *> tags = {tagOf(&owner, vorbis, {
            new CommentTagItem(note + QStringLiteral(", 12 May 2001"), QStringLiteral("notes"), QLocale::English),
            new CommentTagItem(note, QStringLiteral("notes"), QLocale::English),
            tagItem(TagItemType::OriginalReleaseDate, QStringLiteral("2001-05-12")),
            tagItem(TagItemType::OriginalReleaseDate, QStringLiteral("2001"))})};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagItemCount(Comment), 2);
        QCOMPARE(combined->tagStrings(TagItemType::OriginalReleaseDate), QStringList{"2001-05-12"});
    }

    // Each row pairs a text with what an ID3v1 record may hold of it after another program wrote
    // it. Such a copy need not be a beginning of the original, so comparing beginnings would not
    // find it.
    void id3v1CopiesOfOtherWriters_data()
    {
        QTest::addColumn<int>("otherType");
        QTest::addColumn<int>("itemType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id3v1Text");
        QTest::addColumn<QStringList>("expected");

        // The title has 16 characters of three bytes each in UTF-8. The 30 bytes of an ID3v1 field
        // hold 10 of them, hence left(10).
        const QString title = QString::fromUtf8("日本語のタイトル日本語のタイトル");
        QTest::newRow("UTF-8 cut") << id3v2 << int(Title) << title << title.left(10) << QStringList{title};
        // ISO 8859-1 has the umlaut and the sharp s but not the last two characters, so each of
        // those became a question mark while the rest of the text is the same.
        QTest::newRow("? for what ISO 8859-1 lacks")
            << id3v2 << int(Title) << QString::fromUtf8("Grüße aus 日本") << QString::fromUtf8("Grüße aus ??")
            << QStringList{QString::fromUtf8("Grüße aus 日本")};
        // Here only the low byte of each UTF-16 unit was kept. The emoji is the pair D83D DE00: 3D
        // is the equals sign, and the 00 after it ends the text, so nothing of the last word is
        // left.
        QTest::newRow("low bytes") << ape << int(Album) << QString::fromUtf8("Album 😀 アルバム") << "Album ="
                                   << QStringList{QString::fromUtf8("Album 😀 アルバム")};
        // The record holds only the first of the artists joined by a slash. The whole joined text
        // is the one to keep.
        QTest::newRow("first of joined artists") << id3v2 << int(Artist) << QString::fromUtf8("Björk/坂本龍一")
                                                 << QString::fromUtf8("Björk") << QStringList{QString::fromUtf8("Björk/坂本龍一")};
        QTest::newRow("another value stays") << id3v2 << int(Title) << "ID3v2 Title" << "ID3v1 Title"
                                             << QStringList{"ID3v2 Title", "ID3v1 Title"};
        // Only an ID3v1 record is read as such a copy (here the copy comes from APE).
        QTest::newRow("not from ID3v1") << lyrics3 << int(Title) << QString::fromUtf8("Grüße aus 日本") << QString::fromUtf8("Grüße aus ??")
                                        << QStringList{QString::fromUtf8("Grüße aus ??"), QString::fromUtf8("Grüße aus 日本")};
    }

    void id3v1CopiesOfOtherWriters()
    {
        QFETCH(int, otherType);
        QFETCH(int, itemType);
        QFETCH(QString, text);
        QFETCH(QString, id3v1Text);
        QFETCH(QStringList, expected);
        QObject owner;
        // The Lyrics3 row takes its copy from an APE tag, the other rows from ID3v1. APE comes
        // before Lyrics3, which is why that row expects the text with the question marks first.
        const int copyType = otherType == lyrics3 ? ape : id3v1;
        const auto type = TagItemType(itemType);
        const QList<const AudioTag *> tags = {makeTag(&owner, copyType, {{type, id3v1Text}}),
                                              makeTag(&owner, otherType, {{type, text}})};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(type), expected);
    }

    // RIFF INFO and AIFF text chunks keep one value per field: the first of values joined in another
    // tag's text is a copy of it, as in an ID3v1 record.
    void singleValueCopies_data()
    {
        QTest::addColumn<int>("copyType");
        QTest::addColumn<int>("otherType");
        QTest::addColumn<int>("itemType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copyText");
        QTest::addColumn<QStringList>("expected");

        const QString joined = QString::fromUtf8("Björk/坂本龍一");
        const QString first = QString::fromUtf8("Björk");
        QTest::newRow("INFO: first of joined artists") << riff << id3v2 << int(Artist) << joined << first
                                                       << QStringList{joined};
        // A semicolon separates joined values just as the slash does.
        QTest::newRow("INFO: first of artists joined by semicolon")
            << riff << id3v2 << int(Artist) << "A; B" << "A" << QStringList{"A; B"};
        QTest::newRow("INFO: the same comment") << riff << id3v2 << int(Comment) << "Comment" << "Comment"
                                                << QStringList{"Comment"};
        QTest::newRow("INFO: another value stays") << riff << id3v2 << int(Title) << "ID3v2 Title" << "INFO Title"
                                                   << QStringList{"ID3v2 Title", "INFO Title"};
        // "Beta" is the second of the joined values. A field that keeps one value would have kept
        // the first, so this is no copy and stays.
        QTest::newRow("INFO: not the first of the joined values")
            << riff << id3v2 << int(Artist) << "Alpha/Beta" << "Beta" << QStringList{"Alpha/Beta", "Beta"};
        QTest::newRow("AIFF: first of joined artists") << aiff << id3v2 << int(Artist) << joined << first
                                                       << QStringList{joined};
        // An MP4 tag keeps every value: its first artist is no copy.
        QTest::newRow("not from INFO") << mp4 << id3v2 << int(Artist) << "A/B" << "A" << QStringList{"A/B", "A"};
    }

    void singleValueCopies()
    {
        QFETCH(int, copyType);
        QFETCH(int, otherType);
        QFETCH(int, itemType);
        QFETCH(QString, text);
        QFETCH(QString, copyText);
        QFETCH(QStringList, expected);
        QObject owner;
        const auto type = TagItemType(itemType);
        // The copy is first in the list, but ID3v2 comes before RIFF, AIFF and MP4 in the combined
        // order. The expected lists therefore begin with the ID3v2 text.
        const QList<const AudioTag *> tags = {makeTag(&owner, copyType, {{type, copyText}}),
                                              makeTag(&owner, otherType, {{type, text}})};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(type), expected);
    }

    void apeCopiesOfCoversAndUserTexts()
    {
        // APE covers have no description and are front or back covers: written from another tag's
        // covers, they are those covers.
        QObject owner;
        // The ID3v2 covers come first and stay as they are. The APE cover C is a front cover here
        // and a media image there, yet it goes, because for APE the same bytes are enough. D has
        // no counterpart in the other tag and stays, at the end.
        const QList<const AudioTag *> tags = {
            tagOf(&owner, ape, {cover("A", ArtworkTagType::FrontCover, {}), cover("B", ArtworkTagType::BackCover, {}),
                                cover("C", ArtworkTagType::FrontCover, {}), cover("D", ArtworkTagType::FrontCover, {})}),
            tagOf(&owner, id3v2, {cover("A", ArtworkTagType::FrontCover, "Front"), cover("B", ArtworkTagType::BackCover, {}),
                                  cover("C", ArtworkTagType::Media, "CD")}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(covers(combined.get()), (QStringList{"3 Front A", "4  B", "6 CD C", "3  D"}));

        // A user text whose description is an APE key comes back as that key's field.
        const QList<const AudioTag *> texts = {
            tagOf(&owner, ape, {new CommentTagItem("long text", QString(), QLocale::English), tagItem(Title, "T")}),
            tagOf(&owner, id3v2, {new UserDefinedTextTagItem("long text", "comment"), tagItem(Title, "T")}),
        };
        combined.reset(AudioTag::combineTags(texts, nullptr));
        QCOMPARE(combined->tagItemCount(TagItemType::UserDefinedText), 1);
        QCOMPARE(combined->tagItemCount(Comment), 0);
        QCOMPARE(combined->tagItemCount(Title), 1);
    }

    void coverWithoutDescriptionIsTheSameCover()
    {
        // Whatever tag it comes from: same image and type, no description.
        QObject owner;
        // The front cover A without description comes first, from the Vorbis comment, and still
        // gives way to the described one from ID3v2. The back cover with the same bytes stays
        // because its type differs: outside APE the type has to match as well.
        const QList<const AudioTag *> tags = {
            tagOf(&owner, vorbis, {cover("A", ArtworkTagType::FrontCover, {}), cover("A", ArtworkTagType::BackCover, {})}),
            tagOf(&owner, id3v2, {cover("A", ArtworkTagType::FrontCover, "Front"), cover("B", ArtworkTagType::FrontCover, "Other")}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(covers(combined.get()), (QStringList{"4  A", "3 Front A", "3 Other B"}));
    }

    // Both formats cut their texts and the two titles differ only in case and punctuation, so each
    // could be taken for a copy of the other. Exactly one may go. Lyrics3 comes before ID3v1, so
    // "Summer!" is the earlier one although its tag is second in the list.
    void mutualTruncationKeepsTheEarlier()
    {
        QObject owner;
        const QList<const AudioTag *> tags = {
            makeTag(&owner, id3v1, {{Title, "summer"}}),
            makeTag(&owner, lyrics3, {{Title, "Summer!"}}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(Title), QStringList{"Summer!"});
    }

    // Many long texts, beyond the ASCII range and within it, as a damaged or hostile file can hold
    // them, beside a tag of a format that cuts its texts: every copy among them still goes and
    // every other text stays (each item's own index string counts, however many pairs are
    // compared), also when the other tag repeats them all.
    void copiesAmongManyLongTexts_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("repeated");
        // The marker appears twice and one arg() call fills both places. The texts therefore
        // differ only in the two digits of their number and share a long beginning, so many pairs
        // look alike at first.
        const QString wide = QStringLiteral("Größe Nummer %1 – ein sehr langer Titel über die Sehnsucht, Teil %1");
        // This is the text that the loop in the test creates for i = 7, the one the copies below
        // are made from.
        const QString seven = wide.arg(QStringLiteral("07"));
        QTest::newRow("normalised copy") << wide << seven.toLower().remove(QLatin1Char(',')) << false << false;
        // The first 40 characters include the number 07, so the cut text is the beginning of just
        // one of the 60 originals.
        QTest::newRow("cut copy") << wide << seven.left(40) << false << false;
        QTest::newRow("another text") << wide << QStringLiteral("Größe Nummer 07 – ein anderer Titel") << true << false;
        QTest::newRow("another text, all repeated") << wide << QStringLiteral("Größe Nummer 07 – ein anderer Titel") << true << true;
        const QString ascii = QStringLiteral("Number %1 - a very long title about longing, part %1");
        const QString asciiSeven = ascii.arg(QStringLiteral("07"));
        QTest::newRow("ASCII normalised copy") << ascii << asciiSeven.toUpper().remove(QLatin1Char(',')) << false << false;
        // The 35 characters end after "about" and again contain the number. In this row the
        // cutting tag also repeats the 60 originals, so the copy stands among whole texts of its
        // own tag.
        QTest::newRow("ASCII cut copy") << ascii << asciiSeven.left(35) << false << true;
        QTest::newRow("ASCII another text") << ascii << QStringLiteral("Number 07 - another title") << true << true;
    }

    void copiesAmongManyLongTexts()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, other);
        QFETCH(bool, stays);
        QFETCH(bool, repeated);
        QObject owner;
        QList<QPair<TagItemType, QString>> originals;
        QStringList expected;
        for (int i = 0; i < 60; ++i) {
            // The number is padded to two digits, so 7 becomes "07", as in the texts prepared by
            // the data function.
            const QString text = pattern.arg(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
            originals.append({Title, text});
            expected << text;
        }
        // Lyrics3 follows Vorbis comment in the combined order, so a text that stays can only be
        // the last one.
        if (stays)
            expected << other;
        // When repeated, the second tag holds 61 texts against 60 in the first, which makes 60 x
        // 61 = 3660 pairs between the two tags. The 60 equal texts go and must not appear twice in
        // the result.
        QList<QPair<TagItemType, QString>> others = repeated ? originals : QList<QPair<TagItemType, QString>>();
        others.append({Title, other});
        const QList<const AudioTag *> tags = {makeTag(&owner, vorbis, originals), makeTag(&owner, lyrics3, others)};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(Title), expected);
    }

    // A cut-off copy is found by whichever of its traits it shares with the original: the digits
    // of a number, the first characters of a fixed field, or its index string.
    void copiesFoundByWhatTheyShare_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("copies"); // from a format that cuts its texts
        QTest::addColumn<QStringList>("expected");
        // Both are the number 7 once leading zeros are ignored. The form with the zeros stays
        // because it is the one from the tag that keeps its texts whole.
        QTest::newRow("number with leading zeros") << QStringList{"Intro", "007"} << QStringList{"7"}
                                                   << QStringList{"Intro", "007"};
        // Eight letters and seven separators of three characters make 8 + 21 = 29 characters. The
        // letters alone would be too few to recognise the copy, so the length of the cut text
        // itself has to count.
        QTest::newRow("fixed field of 29 characters") << QStringList{"A - B - C - D - E - F - G - H - I - J"}
                                                      << QStringList{"A - B - C - D - E - F - G - H"}
                                                      << QStringList{"A - B - C - D - E - F - G - H - I - J"};
        // The copy differs in case and lacks the part in parentheses. Together with the next row
        // it shows where a beginning is long enough to be taken for a cut copy: this one of 25
        // characters goes, the one of 16 characters stays as a value of its own.
        QTest::newRow("index of 20 characters or more")
            << QStringList{"the long and winding road (remastered 2009)"} << QStringList{"The Long and Winding Road"}
            << QStringList{"the long and winding road (remastered 2009)"};
        QTest::newRow("short index cut") << QStringList{"Long and Winding Road"} << QStringList{"Long and Winding"}
                                         << QStringList{"Long and Winding Road", "Long and Winding"};
        QTest::newRow("same index beyond ASCII") << QStringList{QString::fromUtf8("Größe!")}
                                                 << QStringList{QString::fromUtf8("Größe")}
                                                 << QStringList{QString::fromUtf8("Größe!")};
        // One original can have more than one copy, and both go.
        QTest::newRow("copies of one value") << QStringList{"Summer!"} << QStringList{"summer", "SUMMER"}
                                             << QStringList{"Summer!"};
        // The texts differ only in case, so neither is fuller than the other. The one from the tag
        // that does not cut its texts stays.
        QTest::newRow("equal indexes keep the full value") << QStringList{"summer"} << QStringList{"SUMMER"}
                                                           << QStringList{"summer"};
        QTest::newRow("nothing shared") << QStringList{"Summer", "Winter"} << QStringList{"12", "21"}
                                        << QStringList{"Summer", "Winter", "12", "21"};
    }

    void copiesFoundByWhatTheyShare()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, expected);
        QObject owner;
        // Turns texts into title items, so that the texts of both tags are compared within one
        // type.
        const auto itemsOf = [](const QStringList &texts) {
            QList<QPair<TagItemType, QString>> items;
            for (const QString &text : texts)
                items.append({Title, text});
            return items;
        };
        const QList<const AudioTag *> tags = {makeTag(&owner, id3v2, itemsOf(titles)),
                                              makeTag(&owner, lyrics3, itemsOf(copies))};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(combined->tagStrings(Title), expected);
    }

    // The title is the beginning of the album text, but values of different types are separate
    // facts about the file and both have to stay.
    void differentTypesAreNeverTruncations()
    {
        QObject owner;
        const QList<const AudioTag *> tags = {makeTag(&owner, id3v2, {{Title, "Summer"}, {Album, "Summer Hits"}})};
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        QCOMPARE(texts(combined.get()), (QStringList{"Summer", "Summer Hits"}));
    }

    // An empty list gives a usable tag with its info set and not null, so callers need no special
    // case. A size of -1 means that no size is known.
    void emptyListGivesEmptyCombinedTag()
    {
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags({}, nullptr));
        QVERIFY(combined->tagItems().isEmpty());
        QCOMPARE(combined->tagType(), AudioTagType::All);
        QCOMPARE(combined->info()->size(), -1);
    }

    void discTocSurvivesCombination()
    {
        QObject owner;
        AudioTag *tag = makeTag(&owner, vorbis, {});
        // The first field of this string, read as a hexadecimal number, comes back as the disc
        // identifier in the check below.
        tag->appendTagItem(DiscTocTagItem::fromTocString_E(QStringLiteral("b30e4c0d+205447+2+150+20480"), nullptr));
        tag->appendTagItem(DiscTocTagItem::fromTocString_E(QStringLiteral("1+96"), nullptr));
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags({tag}, nullptr));
        const QList<TagItem *> tocs = combined->tagItems(TagItemType::DiscToc);
        QCOMPARE(tocs.size(), 2);
        QCOMPARE(static_cast<DiscTocTagItem *>(tocs.at(0))->discIdentifier(), quint64(0xb30e4c0d));
        // The second table is different from the first and has to survive too; a file may thus
        // keep more than one value of this type.
        QVERIFY(!tocs.at(1)->isEmpty());
    }

    // Works on the tag in place. The second and third title X go, while the album X stays because
    // the type differs.
    void removeDuplicateTagItems()
    {
        QObject owner;
        AudioTag *tag = makeTag(&owner, -1, {{Title, "X"}, {Album, "Y"}, {Title, "X"}, {Title, "X"}, {Album, "X"}});
        // The pointer is kept to show that the first item itself remains, and not merely one that
        // is equal to it.
        TagItem *first = tag->tagItems().first();
        tag->removeDuplicateTagItems();
        QCOMPARE(texts(tag), (QStringList{"X", "Y", "X"}));
        QCOMPARE(tag->tagItems().first(), first);
        QCOMPARE(tag->tagItems().last()->type(), Album);
    }

    // An artist whose text names the others moves to the front, and the others follow in the order
    // in which that text names them. The function returns false and leaves the list alone when
    // there is no such artist.
    void reorderArtists_data()
    {
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<bool>("reordered");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("combined first") << QStringList{"A & B", "B", "A"} << true << QStringList{"A & B", "A", "B"};
        // The combined artist is found at the end of the list as well, and B and A are swapped to
        // follow its text.
        QTest::newRow("combined last") << QStringList{"B", "A", "A feat. B"} << true
                                       << QStringList{"A feat. B", "A", "B"};
        QTest::newRow("no candidate") << QStringList{"A", "B"} << false << QStringList{"A", "B"};
        // The names are matched case-sensitively: "a & b" contains neither "A" nor "B".
        QTest::newRow("case counts") << QStringList{"a & b", "A", "B"} << false << QStringList{"a & b", "A", "B"};
        QTest::newRow("one item") << QStringList{"A"} << false << QStringList{"A"};
        // Blanks around a name are ignored when it is looked up, but the item keeps its text as it
        // was.
        QTest::newRow("others trimmed") << QStringList{"A and B", " B ", "A"} << true
                                        << QStringList{"A and B", "A", " B "};
    }

    void reorderArtists()
    {
        QFETCH(QStringList, artists);
        QFETCH(bool, reordered);
        QFETCH(QStringList, result);
        QObject owner;
        QList<TagItem *> items;
        for (const QString &name : artists) {
            items.append(tagItem(Artist, name));
            // The function gets a bare list, so the items are given an owner here that deletes
            // them when the test ends.
            items.last()->setParent(&owner);
        }
        // The list is rearranged in place, so this call has to come before the comparison of the
        // texts.
        QCOMPARE(AudioTag::reorderMultipleArtistTagItems(items), reordered);
        QCOMPARE(texts(items), result);
    }

    void reorderArtistsInTag()
    {
        QObject owner;
        AudioTag *tag = makeTag(&owner, -1, {{Artist, "A & B"}, {Title, "T"}, {Artist, "B"}, {Artist, "A"}, {Album, "L"}});
        tag->reorderMultipleArtistTagItems();
        // The artists are taken out of their places and put at the end of the tag as one group,
        // behind the title and the album. Without a combined artist, as in the next tag, the items
        // keep their places.
        QCOMPARE(texts(tag), (QStringList{"T", "L", "A & B", "A", "B"}));

        AudioTag *plain = makeTag(&owner, -1, {{Artist, "A"}, {Title, "T"}, {Artist, "B"}});
        plain->reorderMultipleArtistTagItems();
        QCOMPARE(texts(plain), (QStringList{"A", "T", "B"}));
    }

    void singleArtistTagItems()
    {
        QObject owner;
        AudioTag *featuring = makeTag(&owner, -1, {{Artist, "A feat. B"}, {Artist, "B"}, {Artist, "A"}});
        // The combined artist is left out and the single ones come in the order it names them, A
        // before B. Without a combined artist the items come back as they are.
        QCOMPARE(texts(featuring->singleArtistTagItems()), (QStringList{"A", "B"}));
        QCOMPARE(texts(featuring), (QStringList{"A feat. B", "B", "A"})); // the tag is not changed
        AudioTag *two = makeTag(&owner, -1, {{Artist, "A"}, {Artist, "B"}});
        QCOMPARE(texts(two->singleArtistTagItems()), (QStringList{"A", "B"}));
    }

    void differentTagItemTypes()
    {
        QObject owner;
        AudioTag *ab = makeTag(&owner, -1, {{Artist, "A"}, {Title, "T"}, {Artist, "B"}});
        AudioTag *ba = makeTag(&owner, -1, {{Artist, "B"}, {Artist, "A"}, {Title, "T"}});
        // The order of values within a type counts, so the swapped artists are reported. The title
        // has moved relative to the artists but is not, because the order between types does not
        // matter; the next check confirms this with no difference at all.
        QCOMPARE(AudioTag::differentTagItemTypes(ab, ba), QSet<TagItemType>{Artist});
        AudioTag *same = makeTag(&owner, -1, {{Title, "T"}, {Artist, "A"}, {Artist, "B"}});
        QVERIFY(AudioTag::differentTagItemTypes(ab, same).isEmpty());
        // A null tag is treated as one without items, so the types of the other tag are reported,
        // whichever side the null is on. Two null tags do not differ.
        QCOMPARE(AudioTag::differentTagItemTypes(ab, nullptr), (QSet<TagItemType>{Artist, Title}));
        QCOMPARE(AudioTag::differentTagItemTypes(nullptr, ab), (QSet<TagItemType>{Artist, Title}));
        QVERIFY(AudioTag::differentTagItemTypes(nullptr, nullptr).isEmpty());
        AudioTag *more = makeTag(&owner, -1, {{Artist, "A"}, {Title, "T"}, {Artist, "B"}, {Comment, "c"}});
        QCOMPARE(AudioTag::differentTagItemTypes(ab, more), QSet<TagItemType>{Comment});
        AudioTag *fewer = makeTag(&owner, -1, {{Artist, "A"}, {Title, "T"}});
        // A missing second value makes the type differ even though the first value is equal.
        QCOMPARE(AudioTag::differentTagItemTypes(ab, fewer), QSet<TagItemType>{Artist});
    }

    // Comments and lyrics that differ only by language are different values: a change of the
    // language alone is seen, and one tag keeps the text in both languages. Formats that hold no
    // language (or always the same one) still give copies of the text, which combining drops.
    void localizedTextLanguages()
    {
        QObject owner;
        const auto comment = [](QLocale::Language language) {
            return new CommentTagItem(QStringLiteral("Fixture comment"), QString(), language);
        };
        AudioTag *english = tagOf(&owner, -1, {comment(QLocale::English), new LyricsTagItem(QStringLiteral("La"), QString(), QLocale::English)});
        AudioTag *german = tagOf(&owner, -1, {comment(QLocale::German), new LyricsTagItem(QStringLiteral("La"), QString(), QLocale::English)});
        // Text and description are equal in both comments, so the language alone has to cause the
        // difference. The lyrics are the same and must not be reported.
        QCOMPARE(AudioTag::differentTagItemTypes(english, german), QSet<TagItemType>{Comment});
        AudioTag *germanLyrics = tagOf(&owner, -1, {comment(QLocale::English), new LyricsTagItem(QStringLiteral("La"), QString(), QLocale::German)});
        QCOMPARE(AudioTag::differentTagItemTypes(english, germanLyrics), QSet<TagItemType>{TagItemType::Lyrics});
        QVERIFY(AudioTag::differentTagItemTypes(english, english->clone(&owner)).isEmpty());

        // Within one tag the German text is kept beside the English one. Only the second English
        // comment, equal in language too, is removed.
        AudioTag *both = tagOf(&owner, id3v2, {comment(QLocale::English), comment(QLocale::German), comment(QLocale::English)});
        both->removeDuplicateTagItems();
        QCOMPARE(both->tagItems(Comment).size(), 2);

        // ID3v2 comes first of these four formats, so its German comment is the one that stays.
        // The other three have the same text with another language or none and go as copies, even
        // the English one from Lyrics3.
        const QList<const AudioTag *> tags = {
            tagOf(&owner, ape, {comment(QLocale::AnyLanguage)}),
            tagOf(&owner, id3v2, {comment(QLocale::German)}),
            tagOf(&owner, lyrics3, {comment(QLocale::English)}),
            tagOf(&owner, id3v1, {comment(QLocale::AnyLanguage)}),
        };
        std::unique_ptr<AudioTag> combined(AudioTag::combineTags(tags, nullptr));
        const QList<TagItem *> comments = combined->tagItems(Comment);
        QCOMPARE(comments.size(), 1);
        QCOMPARE(static_cast<const CommentTagItem *>(comments.at(0))->language(), QLocale::German);
    }
};

} // namespace TagCombinationTests

QUAVERO_TEST_GUILESS_MAIN(TagCombinationTests::TestTagCombination)
#include "tst_tagcombination.moc"
