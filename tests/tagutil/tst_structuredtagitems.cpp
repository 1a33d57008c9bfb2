// Items derived directly from TagItem: the structured records, the unknown binary fields, and the
// album cover and disc table of contents values.
#include "support/TestMain.h"

#include "tagutil/ArtworkTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/EncapsulatedObjectTagItem.h"
#include "tagutil/EventTimingTagItem.h"
#include "tagutil/FileIdentifierTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/PrivateTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownId3v2DataTagItem.h"
#include "tagutil/VolumeAdjustmentTagItem.h"

#include <limits>
#include <memory>

namespace StructuredTagItemsTests {

using Person = InvolvedPeopleListTagItem::InvolvedPerson;
} // namespace StructuredTagItemsTests
// Q_DECLARE_METATYPE specialises a Qt template, so it has to stand at global scope, which is why
// the namespace is closed above and opened again below. Without it, QList<Person> could not be the
// type of a test column.
Q_DECLARE_METATYPE(StructuredTagItemsTests::Person)
namespace StructuredTagItemsTests {

namespace {

// Clones with a null parent, so the unique_ptr is the only owner of the copy. The cast gives null
// if clone() yields an object of another class, so the tests that dereference the result also
// depend on clone() keeping the class of the item.
template <class T>
std::unique_ptr<T> cloneOf(const T &item)
{
    return std::unique_ptr<T>(dynamic_cast<T *>(item.clone(nullptr)));
}

} // namespace

// Qt Test runs the private slots one by one, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The slots share no members: each builds its
// own items, so their order does not matter. For the different item classes they check the same
// questions: when an item is empty, which fields count for equality, and what a clone carries
// over.
class TestStructuredTagItems : public QObject
{
    Q_OBJECT

private slots:
    // Only a parenthesised group at the very end of the text becomes the role, and only if it
    // holds no further parentheses. Blanks around the name and around the role are removed.
    void parsePerformer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::newRow("name and role") << " Jane Doe (violin)  " << "Jane Doe" << "violin";
        QTest::newRow("blanks inside parentheses") << "Jane Doe ( lead vocals )" << "Jane Doe" << "lead vocals";
        QTest::newRow("name only") << "Jane Doe" << "Jane Doe" << "";
        QTest::newRow("parentheses inside") << "Jane (Doe) Smith" << "Jane (Doe) Smith" << "";
        // The text does end with a closing parenthesis, but the last group contains another pair,
        // so nothing is split off: the whole text is the name and the role stays empty.
        QTest::newRow("nested") << "Jane Doe (lead (vocals))" << "Jane Doe (lead (vocals))" << "";
        QTest::newRow("role only") << "(guitar)" << "" << "guitar";
        QTest::newRow("closing only") << "Jane Doe)" << "Jane Doe)" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    // The expected Person has true as its first argument in every row, so that flag does not
    // depend on whether a role was found.
    void parsePerformer()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QCOMPARE(InvolvedPeopleListTagItem::parsePerformer(text), Person(true, name, role));
    }

    // The expected text lists the people as "role: name" in list order, joined by a comma and a
    // blank. The flag of a person leaves no trace in it, as the first row shows with one person of
    // each kind.
    void involvedPeopleText_data()
    {
        QTest::addColumn<QList<Person>>("people");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << QList<Person>{{false, "Ann", "producer"}, {true, "Carl", "guitar"}}
                             << "producer: Ann, guitar: Carl";
        // A name of blanks alone counts as missing and drops the whole entry, separator included.
        // The blanks around " Carl " and " guitar " are removed in the text only, as the item is
        // given them untrimmed.
        QTest::newRow("blank name skipped") << QList<Person>{{false, " ", "mixer"}, {true, " Carl ", " guitar "}}
                                            << "guitar: Carl";
        QTest::newRow("empty role skipped") << QList<Person>{{true, "Carl", "guitar"}, {false, "Ann", ""}}
                                            << "guitar: Carl";
        QTest::newRow("none") << QList<Person>{} << "";
    }

    // The default format and dataFormat have to give the same text, and isEmpty() has to agree
    // with the list of people being empty.
    void involvedPeopleText()
    {
        QFETCH(QList<Person>, people);
        QFETCH(QString, text);
        const InvolvedPeopleListTagItem item(people);
        QCOMPARE(item.toString(QString()), text);
        QCOMPARE(item.toString(TagItem::dataFormat), text);
        QCOMPARE(item.isEmpty(), people.isEmpty());
    }

    // Two lists are equal only with the same people in the same order.
    void involvedPeopleEquality()
    {
        const Person ann(false, "Ann", "producer");
        const Person carl(true, "Carl", "guitar");
        const InvolvedPeopleListTagItem item({ann, carl});
        QVERIFY(item.isEqual(std::unique_ptr<TagItem>(new InvolvedPeopleListTagItem({ann, carl})).get()));
        QVERIFY(!item.isEqual(std::unique_ptr<TagItem>(new InvolvedPeopleListTagItem({carl, ann})).get()));
        // This Ann differs from the one in the item by nothing but the flag, so the flag has to be
        // part of the comparison.
        QVERIFY(!item.isEqual(
            std::unique_ptr<TagItem>(new InvolvedPeopleListTagItem({Person(true, "Ann", "producer"), carl})).get()));
        // The people are reached through the class's own methods; the generic value() gives an
        // invalid QVariant even though the item has content.
        QVERIFY(!item.hasValue());
        QVERIFY(!item.value().isValid());
    }

    // A default-built adjustment is not empty, unlike the other records here, whose emptiness
    // depends on their content.
    void volumeAdjustment()
    {
        const VolumeAdjustmentTagItem zero;
        QVERIFY(!zero.isEmpty());
        QVERIFY(zero.isEqual(std::unique_ptr<TagItem>(new VolumeAdjustmentTagItem).get()));
        VolumeAdjustmentTagItem gains;
        gains.setTrackGain(-6.5);
        gains.setTrackPeak(0.98);
        gains.setAlbumGain(-7.25);
        gains.setAlbumPeak(1.0);
        QVERIFY(!gains.isEqual(&zero));
        // The four numbers differ from one another, so a clone that mixed up gain and peak, or
        // track and album, would be noticed.
        const auto copy = cloneOf(gains);
        QCOMPARE(copy->trackGain(), -6.5);
        QCOMPARE(copy->trackPeak(), 0.98);
        QCOMPARE(copy->albumGain(), -7.25);
        QCOMPARE(copy->albumPeak(), 1.0);
        QVERIFY(copy->isEqual(&gains));
        // NaN compares unequal to itself, so an item holding one is not even equal to itself. A
        // shortcut in isEqual() that returned true for the same pointer would break this.
        gains.setAlbumPeak(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(!gains.isEqual(&gains));
        QCOMPARE(gains.toString(QString()), QString());
        QVERIFY(!gains.hasStringRepresentation());
    }

    // For these records the payload decides emptiness: a MIME type, a file name and a description
    // alone leave the object empty until setData() gives it bytes.
    void binaryRecords()
    {
        EncapsulatedObjectTagItem object;
        object.setMimeType(QStringLiteral("text/plain"));
        object.setFileName(QStringLiteral("a.txt"));
        object.setDescription(QStringLiteral("notes"));
        QVERIFY(object.isEmpty());
        object.setData(QByteArray("abc"));
        QVERIFY(!object.isEmpty());
        const auto objectCopy = cloneOf(object);
        QCOMPARE(objectCopy->fileName(), QStringLiteral("a.txt"));
        QVERIFY(objectCopy->isEqual(&object));
        // Changing the description of the copy must leave the source alone, and the description
        // has to count for equality.
        objectCopy->setDescription(QStringLiteral("other"));
        QVERIFY(!objectCopy->isEqual(&object));

        const FileIdentifierTagItem identifier(QStringLiteral("http://owner"), QByteArray("id1"));
        QVERIFY(!identifier.isEmpty());
        // An owner without identifier bytes is still an empty item.
        QVERIFY(FileIdentifierTagItem(QStringLiteral("http://owner"), QByteArray()).isEmpty());
        QVERIFY(cloneOf(identifier)->isEqual(&identifier));
        // The owners differ only in the case of one letter, so owners are compared
        // case-sensitively.
        QVERIFY(!identifier.isEqual(
            std::unique_ptr<TagItem>(new FileIdentifierTagItem(QStringLiteral("http://Owner"), QByteArray("id1")))
                .get()));

        PrivateTagItem privateData(QStringLiteral("http://owner"), QByteArray("id1"));
        // Both items have the same owner and the same bytes; the different class alone makes them
        // unequal.
        QVERIFY(!privateData.isEqual(&identifier));
        const auto privateCopy = cloneOf(privateData);
        QCOMPARE(privateCopy->data(), QByteArray("id1"));
        QCOMPARE(privateCopy->owner(), QStringLiteral("http://owner"));
        // The generic setter refuses even a byte array, the very type of the payload.
        QVERIFY(!privateData.setValue(QByteArray("x")));
        QCOMPARE(privateData.dataType(), TagItemDataType::Other);
    }

    void eventTiming()
    {
        EventTimingTagItem events;
        QVERIFY(events.isEmpty());
        events.setEvents({{2, 1000}, {3, 5000}});
        QVERIFY(!events.isEmpty());
        const auto copy = cloneOf(events);
        QVERIFY(copy->isEqual(&events));
        // The same two events in the other order make a different item. The copy was taken before
        // this call and has to keep the first order.
        events.setEvents({{3, 5000}, {2, 1000}});
        QVERIFY(!copy->isEqual(&events));
        QCOMPARE(copy->events().size(), 2);
    }

    void synchronizedLyrics()
    {
        const QList<SynchronizedLyricsTextPhrase> phrases{{QStringLiteral("Hello"), 1000},
                                                          {QStringLiteral("World"), 2000}};
        const SynchronizedLyricsTagItem lyrics(QLocale::English, QStringLiteral("d"), SynchronizedLyricsType::Lyrics,
                                               phrases);
        // The text is the phrases joined by line breaks; their times do not appear in it.
        QCOMPARE(lyrics.toString(QString()), QStringLiteral("Hello\nWorld"));
        QVERIFY(lyrics.hasStringRepresentation());
        QVERIFY(!lyrics.isEmpty());
        const SynchronizedLyricsTagItem otherLanguage(QLocale::German, QStringLiteral("d"),
                                                      SynchronizedLyricsType::Lyrics, phrases);
        // Language does not count for equality here, while the content type checked next does.
        QVERIFY(lyrics.isEqual(&otherLanguage));
        const SynchronizedLyricsTagItem otherType(QLocale::English, QStringLiteral("d"),
                                                  SynchronizedLyricsType::TextTranscription, phrases);
        QVERIFY(!lyrics.isEqual(&otherType));
        const SynchronizedLyricsTagItem none;
        QVERIFY(none.isEmpty());
        QCOMPARE(none.toString(QString()), QString());
        QCOMPARE(none.contentType(), SynchronizedLyricsType::Lyrics);
        const auto copy = cloneOf(lyrics);
        QCOMPARE(copy->language(), QLocale::English);
        QCOMPARE(copy->phrases(), phrases);
    }

    // Emptying the source after cloning must not reach the copy, which would happen if the two
    // shared one list.
    void cloneIsIndependent()
    {
        InvolvedPeopleListTagItem item({Person(true, "Carl", "guitar")});
        const auto copy = cloneOf(item);
        item.setPeople({});
        QCOMPARE(copy->people().size(), 1);
        QVERIFY(!copy->isEqual(&item));
    }

    void unknownData()
    {
        const UnknownApeDataTagItem keyOnly(QStringLiteral("Key"), QByteArray());
        QVERIFY(keyOnly.isEmpty());
        // The bytes decide, not the key: a key without data is empty, while one byte under an
        // empty key is not.
        QVERIFY(!UnknownApeDataTagItem(QString(), QByteArray("x")).isEmpty());
        const UnknownApeDataTagItem ape(QStringLiteral("Key"), QByteArray("x"));
        const UnknownRiffDataTagItem riff(QStringLiteral("Key"), QByteArray("x"));
        // Key and bytes are the same, so only the format the field comes from, expressed by the
        // class, tells the two apart.
        QVERIFY(!ape.isEqual(&riff));
        QVERIFY(!ape.isEqual(
            std::unique_ptr<TagItem>(new UnknownApeDataTagItem(QStringLiteral("KEY"), QByteArray("x"))).get()));
        QVERIFY(cloneOf(ape)->isEqual(&ape));
        QVERIFY(!ape.hasStringRepresentation());
        QCOMPARE(ape.toString(QString()), QString());
        QVERIFY(!ape.hasValue());
        QCOMPARE(ape.dataType(), TagItemDataType::Other);

        Id3v2FrameHeaderFlagData flags;
        flags.readOnly = true;
        flags.grouping = true;
        flags.groupId = 7;
        const UnknownId3v2DataTagItem frame(QStringLiteral("XYZW"), flags, QByteArray("data"));
        const UnknownId3v2DataTagItem plainFrame(QStringLiteral("XYZW"), Id3v2FrameHeaderFlagData(), QByteArray("data"));
        // The header flags are left out of the comparison, so isEqual() cannot show whether a
        // clone kept them. That is why the flags of the copy are compared on their own below.
        QVERIFY(frame.isEqual(&plainFrame));
        const auto frameCopy = cloneOf(frame);
        QVERIFY(frameCopy->flags() == flags);
        QCOMPARE(frameCopy->data(), QByteArray("data"));
        QVERIFY(Id3v2FrameHeaderFlagData() == UnknownId3v2DataTagItem().flags());

        // Three different numbers reveal a clone that swaps value type, language index and stream
        // number. Equality ignores all three, as the comparison with zeros shows.
        const UnknownAsfDataTagItem asf(QStringLiteral("WM/Bin"), QByteArray("b"), 1, 2, 3);
        const auto asfCopy = cloneOf(asf);
        QCOMPARE(asfCopy->valueType(), 1);
        QCOMPARE(asfCopy->languageIndex(), 2);
        QCOMPARE(asfCopy->streamNumber(), 3);
        QVERIFY(asf.isEqual(std::unique_ptr<TagItem>(
                                new UnknownAsfDataTagItem(QStringLiteral("WM/Bin"), QByteArray("b"), 0, 0, 0))
                                .get()));
    }

    void artwork()
    {
        const ArtworkTagItem cover;
        QVERIFY(cover.isEmpty());
        QCOMPARE(cover.artworkType(), ArtworkTagType::FrontCover);
        QCOMPARE(cover.dataType(), TagItemDataType::Image);
        // The hex escape ends after 89 because P is no hexadecimal digit; a letter from A to F in
        // its place would be read as part of the escape.
        ArtworkTagItem back(CodedImage(QByteArray("\x89PNG")), ArtworkTagType::BackCover, QStringLiteral("back"));
        QVERIFY(!back.isEmpty());
        QVERIFY(cloneOf(back)->isEqual(&back));
        QVERIFY(!back.isEqual(std::unique_ptr<TagItem>(new ArtworkTagItem(CodedImage(QByteArray("\x89PNG")),
                                                                          ArtworkTagType::BackCover,
                                                                          QStringLiteral("other")))
                                  .get()));
        // A text is refused, but a QVariant holding a CodedImage is accepted and replaces the
        // image.
        QVERIFY(!back.setValue(QStringLiteral("text")));
        QVERIFY(back.setValue(QVariant::fromValue(CodedImage(QByteArray("JFIF")))));
        QCOMPARE(back.value().value<CodedImage>().data(), QByteArray("JFIF"));
        QCOMPARE(back.toString(QString()), QString());
    }

    void discToc()
    {
        const DiscTocTagItem empty;
        QVERIFY(empty.isEmpty());
        // Without entries both track numbers are -1, which cannot be mistaken for a real track.
        QCOMPARE(empty.firstTrack(), -1);
        QCOMPARE(empty.lastTrack(), -1);
        DiscTocTagItem::TrackEntry first;
        first.address = 0x96;
        first.trackNumber = 1;
        DiscTocTagItem::TrackEntry leadOut;
        leadOut.address = 0x9000;
        leadOut.trackNumber = DiscTocTagItem::leadOutTrackNumber;
        DiscTocTagItem toc(1, 1, {first, leadOut}, 0x1234);
        QVERIFY(!toc.isEmpty());
        const auto copy = cloneOf(toc);
        QCOMPARE(copy->entries(), toc.entries());
        QCOMPARE(copy->discIdentifier(), quint64(0x1234));
        QCOMPARE(copy->firstTrack(), 1);
        // The entries were copied into toc, so this changes only the local one. The item built
        // from it also has 0 instead of 0x1234 as its identifier and is still equal: neither the
        // copy flag nor the identifier counts.
        first.copyPermitted = true;
        QVERIFY(toc.isEqual(std::unique_ptr<TagItem>(new DiscTocTagItem(1, 1, {first, leadOut}, 0)).get()));
        // Whether a track is audio does count, so this one change makes the tables differ.
        first.audio = false;
        QVERIFY(!toc.isEqual(std::unique_ptr<TagItem>(new DiscTocTagItem(1, 1, {first, leadOut}, 0)).get()));
        QVERIFY(!toc.setValue(QVariant(1)));
        QVERIFY(!toc.hasStringRepresentation());
    }
};

} // namespace StructuredTagItemsTests

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the definition.
QUAVERO_TEST_GUILESS_MAIN(StructuredTagItemsTests::TestStructuredTagItems)
#include "tst_structuredtagitems.moc"
