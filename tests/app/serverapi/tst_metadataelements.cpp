// Metadata elements of the service protocol: the identification settings a request carries, tag
// values written as "m" and "x" elements, and answers read back into tag items and into a tag.
#include "support/TestMain.h"

#include "support/TestCatalogue.h"

#include "app/identification/IdMainHandler.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "app/serverapi/DbAlbumImage.h"
#include "app/serverapi/MetadataApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/XmlUtil.h"
#include "guiutil/CodedImage.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DescribedTextTagItem.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QBuffer>
#include <QImage>

namespace MetadataElementsTests {

namespace {

// The cast checks nothing, so tests can use type numbers directly without naming an enumerator.
TagItemType tagType(int number)
{
    return static_cast<TagItemType>(number);
}

} // namespace

// A metadata call as the lookups are, with artwork it claims to have sent.
class MetadataTestCall : public MetadataApiCall
{
    Q_OBJECT

public:
    // The API id is made up: this call is never sent, it just gives access to the building and
    // reading of elements.
    MetadataTestCall() : MetadataApiCall(QStringLiteral("0badc0de"), nullptr) {}
    void execute_E(CombinedProgressObject *) override {}
    // An id that wasn't put into the map gives a null pointer, which stands for an image that was
    // not sent.
    ArtworkTagItem *sentArtworkTagItem(const QString &id) const override { return sent.value(id); }

    // Holds bare pointers and owns none of them; the test must keep the items alive while the call
    // reads an answer.
    QMap<QString, ArtworkTagItem *> sent;
};

// No service is involved: the tests have MetadataTestCall write into a QDomDocument of their own,
// or read from one, and compare elements, tag items and logged events. Values set through Settings
// are the only state that outlasts a test function.
class TestMetadataElements : public QObject
{
    Q_OBJECT

    // The "m" and "x" children of the element as "m:k=v" / "x:k" texts.
    static QStringList elementsOf(const QDomNode &node)
    {
        QStringList texts;
        for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // An absent "v" and an empty one look different in the text: an element with the key
            // 19 gives "m:19" without the attribute and "m:19=" with an empty one.
            QString text = e.tagName() + QLatin1Char(':') + e.attribute(QStringLiteral("k"));
            if (e.hasAttribute(QStringLiteral("v")))
                text += QLatin1Char('=') + e.attribute(QStringLiteral("v"));
            texts.append(text);
        }
        return texts;
    }

    static QDomElement parsed(const QString &xml, QDomDocument *document)
    {
        // The document is passed in so that it stays alive in the test for as long as the returned
        // element is used.
        document->setContent(xml);
        return document->documentElement();
    }

    static QStringList valuesOf(const QList<TagItem *> &items)
    {
        // Keeps the order of the items, which readIntoTag() relies on to tell own values from
        // inherited ones.
        QStringList values;
        for (const TagItem *item : items)
            values.append(item->value().toString());
        return values;
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        // Done once before the first test; writeElements() passes an album image inside a
        // QVariant.
        DbAlbumImage::registerMetaType();
        PartialDateTime::registerMetaType();
    }

    void settingsOfTheRequest()
    {
        // Set before the call is constructed, so it doesn't matter whether the call reads them
        // then or when it builds the document.
        Settings::setBoolValue(IdMainHandler::originalReleaseDateSetting, true);
        Settings::setBoolValue(IdMainHandler::localizeArtistNamesSetting, false);
        Settings::setIntValue(IdMainHandler::artistNameFormatSetting, 2);
        Settings::setIntValue(IdMainHandler::sortableArtistNameFormatSetting, 0);
        MetadataTestCall call;
        QStringList settings;
        const QDomElement s = call.requestDocument().documentElement().firstChildElement(QStringLiteral("s"));
        for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            settings.append(e.tagName());
        // Compares names, number and order of the settings. Values are checked below just for the
        // four set above: booleans are written as 1 or 0, the formats as plain numbers.
        QCOMPARE(settings, QStringList({"ploc", "ord", "lan", "lsan", "anf", "sanf", "sanc", "rcan", "cpc"}));
        QCOMPARE(s.firstChildElement(QStringLiteral("ord")).text(), QStringLiteral("1"));
        QCOMPARE(s.firstChildElement(QStringLiteral("lan")).text(), QStringLiteral("0"));
        QCOMPARE(s.firstChildElement(QStringLiteral("anf")).text(), QStringLiteral("2"));
        QCOMPARE(s.firstChildElement(QStringLiteral("sanf")).text(), QStringLiteral("0"));
    }

    void writeElements()
    {
        MetadataTestCall call;
        QDomDocument document;
        QDomNode file = document.appendChild(document.createElement(QStringLiteral("f")));
        // A null text and one of blanks give no element, while " Song " is written with its
        // spaces: blank values are skipped, but the others are not trimmed.
        call.writeMetadataElements_E(file, TagItemType::Title, {QString(), QStringLiteral("   "), QStringLiteral(" Song ")});
        // Without values nothing is written, not even an element with just the key.
        call.writeMetadataElements_E(file, TagItemType::Genre, {});
        call.writeMetadataElements_E(file, tagType(33), {QStringLiteral("v")});
        // An inherited type is written as an "x" element with the key alone, telling that the
        // value comes from elsewhere.
        call.writeInheritedMetadataElements_E(file, TagItemType::Album);
        call.writeInheritedMetadataElements_E(file, tagType(33));
        // The keys are those of the protocol, not the numbers of the enum: type 33 becomes 156, in
        // "m" and "x" elements alike. The elements stand in the order of the calls.
        QCOMPARE(elementsOf(file), QStringList({"m:140= Song ", "m:156=v", "x:1", "x:156"}));

        // A cover as an artwork element: trimmed comment, empty parts and unknown sizes left out.
        DbAlbumImage image;
        image.type = DbAlbumImageType::FrontCover;
        image.comment = QStringLiteral(" front ");
        image.provider = QStringLiteral("301266ba");
        image.marked = true;
        DbAlbumImage::SizeEntry known;
        known.url = QStringLiteral("http://127.0.0.1/a.jpg");
        known.id = QStringLiteral("id1");
        known.size = QSize(500, 500);
        // Has neither address, id nor dimensions, so its text is the only thing left to write.
        DbAlbumImage::SizeEntry unknown;
        unknown.text = QStringLiteral("original");
        image.sizes = {known, unknown};
        QDomNode covers = document.appendChild(document.createElement(QStringLiteral("g")));
        call.writeMetadataElements_E(covers, TagItemType::Artwork, {QVariant::fromValue(image)});
        const QDomElement m = covers.firstChildElement(QStringLiteral("m"));
        QCOMPARE(m.attribute(QStringLiteral("k")), QStringLiteral("19"));
        // An image has no text form here: its data sits in an "a" child in place of the value
        // attribute.
        QVERIFY(!m.hasAttribute(QStringLiteral("v")));
        const QDomElement a = m.firstChildElement(QStringLiteral("a"));
        QCOMPARE(a.attribute(QStringLiteral("c")), QStringLiteral("front"));
        // Provider and mark were both set on the image above, yet neither goes into the request.
        QVERIFY(!a.hasAttribute(QStringLiteral("p")) && !a.hasAttribute(QStringLiteral("d")));
        const QDomElement first = a.firstChildElement(QStringLiteral("i"));
        QCOMPARE(first.attribute(QStringLiteral("w")), QStringLiteral("500"));
        QCOMPARE(first.attribute(QStringLiteral("i")), QStringLiteral("id1"));
        QVERIFY(!first.hasAttribute(QStringLiteral("d")));
        // A size without dimensions is still written. Only its "w" and "u" are missing, and the
        // text goes into "d".
        const QDomElement second = first.nextSiblingElement(QStringLiteral("i"));
        QCOMPARE(second.attribute(QStringLiteral("d")), QStringLiteral("original"));
        QVERIFY(!second.hasAttribute(QStringLiteral("w")) && !second.hasAttribute(QStringLiteral("u")));
    }

    void readItems()
    {
        MetadataTestCall call;
        // Has to exist before the reading starts, as the events checked below are logged during
        // it.
        BufferedLogger logger;
        QDomDocument document;
        const QDomElement node = parsed(QStringLiteral("<f><m k=\"140\" v=\"Song\"/><m k=\"156\" v=\"a\"/><m k=\"x\" v=\"b\"/>"
                                                       "<m v=\"c\"/><m k=\"100\" v=\"Ann\"/><m k=\"66\" v=\"guitar:Bob\"/>"
                                                       "<m k=\"13\" v=\"Cy\"/><m k=\"68\" v=\"Dee\"/><m k=\"98\" v=\"yes\"/>"
                                                       "<m k=\"98\" v=\"perhaps\"/><m k=\"19\"/><m k=\"24\" v=\"http://b\"/></f>"),
                                        &document);
        QObject parent;
        const QMap<TagItemType, QList<TagItem *>> items = call.readMetadataElements(node, false, &parent);
        QStringList unknown;
        QStringList refused;
        // The two event ids separate keys the reader doesn't know, with the key as argument 0,
        // from values an item refused, with the value as argument 1.
        for (const LogEvent &event : logger.events()) {
            if (event.id() == 0xa047b5f7)
                unknown.append(event.arguments().value(0).toString());
            else if (event.id() == 0xabd22516)
                refused.append(event.arguments().value(1).toString());
        }
        // A missing key is reported as an empty one. 156, which the writer uses for type 33, is
        // not accepted in an answer.
        QCOMPARE(unknown, QStringList({"156", "x", ""}));
        QCOMPARE(refused, QStringList({"perhaps"}));
        QCOMPARE(valuesOf(items.value(TagItemType::Title)), QStringList({"Song"}));
        // Two elements have the key 98: "yes" makes an item and "perhaps" is refused, which leaves
        // one.
        QCOMPARE(items.value(TagItemType::PartOfCompilation).size(), 1);
        // An artwork element without an image leaves no entry in the map at all, not an empty
        // list.
        QVERIFY(!items.contains(TagItemType::Artwork));
        const QList<TagItem *> people = items.value(TagItemType::InvolvedPeopleList);
        // Four elements with different keys end up in one item, in the order in which they stand
        // in the answer.
        QCOMPARE(people.size(), 1);
        using Person = InvolvedPeopleListTagItem::InvolvedPerson;
        // The role comes from the key, as for "performer", or from the value: "guitar:Bob" is
        // split at the colon into role and name. Key 68 has no role, so it stays empty.
        QCOMPARE(static_cast<InvolvedPeopleListTagItem *>(people.at(0))->people(),
                 QList<Person>({Person(true, "Ann", "performer"), Person(true, "Bob", "guitar"),
                                Person(false, "Cy", "art director"), Person(false, "Dee", "")}));
        const QList<TagItem *> links = items.value(TagItemType::UserDefinedLink);
        QCOMPARE(links.size(), 1);
        QCOMPARE(static_cast<DescribedTextTagItem *>(links.at(0))->description(), QStringLiteral("biography"));
        for (const QList<TagItem *> &list : items) {
            for (const TagItem *item : list)
                QCOMPARE(item->parent(), &parent);
        }
        // One item each for title, compilation, people and link. Any object made for an unknown
        // key or a refused value would show up here as a fifth child.
        QCOMPARE(parent.children().size(), 4);
    }

    void readArtwork()
    {
        // An entry carrying the id of a sent image gives a copy of it; one to download is left
        // alone without downloads.
        QImage pixels(40, 40, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before it is saved.
        pixels.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "PNG");
        // Declared before the call that points to it, so it is destroyed after it. It has no
        // parent and stays the property of the test.
        ArtworkTagItem sent{CodedImage(png)};
        MetadataTestCall call;
        call.sent.insert(QStringLiteral("12ab.3"), &sent);
        QDomDocument document;
        const QDomElement node = parsed(QStringLiteral("<f><m k=\"19\"><a t=\"1\"><i i=\"12ab.3\"/></a></m>"
                                                       "<m k=\"19\"><a t=\"1\"><i u=\"http://127.0.0.1:1/c.jpg\"/></a></m></f>"),
                                        &document);
        QObject parent;
        // With false as the second argument the reader doesn't fetch the image behind the address,
        // so one of the two entries gives an item.
        const QList<TagItem *> artwork = call.readMetadataElements(node, false, &parent).value(TagItemType::Artwork);
        QCOMPARE(artwork.size(), 1);
        // Has to be an object of its own, because the result is owned by the given parent while
        // the sent item belongs to someone else.
        QVERIFY(artwork.at(0) != &sent);
        QVERIFY(artwork.at(0)->isEqual(&sent));
    }

    void readIntoTag_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("kept");
        // A date and its answer agree when the shorter one is the beginning of the longer; then
        // the more precise one is kept, whichever side it comes from. Once they differ, as 1999
        // and 2001 do, the answer wins even though it is less precise.
        QTest::newRow("finer date stays") << "1999-05-12" << "1999" << "1999-05-12";
        QTest::newRow("finer answer wins") << "1999" << "1999-05-12" << "1999-05-12";
        QTest::newRow("other year wins") << "1999-05-12" << "2001" << "2001";
        QTest::newRow("equal taken") << "1999" << "1999" << "1999";
    }

    void readIntoTag()
    {
        QFETCH(QString, old);
        QFETCH(QString, answer);
        QFETCH(QString, kept);
        MetadataTestCall call;
        AudioTag tag;
        // Created without a parent because the tag takes it over when it is appended; the loop at
        // the end checks that every item belongs to the tag.
        TagItem *date = TagItem::create(TagItemType::ReleaseDate, nullptr);
        QVERIFY(date->setValue(old));
        tag.appendTagItem(date);
        TagItem *genre = TagItem::create(TagItemType::Genre, nullptr);
        QVERIFY(genre->setValue(QStringLiteral("Rock")));
        tag.appendTagItem(genre);
        TagItem *title = TagItem::create(TagItemType::Title, nullptr);
        QVERIFY(title->setValue(QStringLiteral("Old")));
        tag.appendTagItem(title);

        QObject groupParent;
        TagItem *groupGenre = TagItem::create(TagItemType::Genre, &groupParent);
        QVERIFY(groupGenre->setValue(QStringLiteral("Folk")));
        // The values found for the whole group. An "x" element in the answer makes the reader take
        // the file's value from here.
        const QMap<TagItemType, QList<TagItem *>> group{{TagItemType::Genre, {groupGenre}}};
        QDomDocument document;
        const QDomElement node = parsed(QStringLiteral("<f><x k=\"62\"/><m k=\"124\" v=\"%1\"/><m k=\"62\" v=\"Jazz\"/>"
                                                       "<x k=\"1\"/><x k=\"999\"/></f>")
                                            .arg(answer),
                                        &document);
        BufferedLogger logger;
        call.readMetadataElements(node, group, false, &tag);
        QVERIFY(logger.containsId(0x1e4d4037));
        // The old "Rock" is replaced. The file's own value comes before the inherited one,
        // although the "x" element stands before the "m" element in the answer.
        QCOMPARE(valuesOf(tag.tagItems(TagItemType::Genre)), QStringList({"Jazz", "Folk"}));
        QCOMPARE(valuesOf(tag.tagItems(TagItemType::Title)), QStringList({"Old"})); // no value: untouched
        const QList<TagItem *> dates = tag.tagItems(TagItemType::ReleaseDate);
        // The old date and the new one are never kept side by side; the rows decide which of them
        // remains.
        QCOMPARE(dates.size(), 1);
        // Compared as an item and not as text, so the precision counts too: 1999 is not equal to
        // 1999-05-12.
        TagItem *expected = TagItem::create(TagItemType::ReleaseDate, &groupParent);
        QVERIFY(expected->setValue(kept));
        QVERIFY(dates.at(0)->isEqual(expected));
        for (const TagItem *item : tag.tagItems())
            QCOMPARE(item->parent(), &tag);
        // The tag received a copy. The group's item keeps its parent, so the same map can serve
        // further files.
        QCOMPARE(groupGenre->parent(), &groupParent);
    }

    void typeLists()
    {
        const QMap<int, QList<TagItemType>> &group = AutoLookupApiCall::groupMetadataTagItemTypes();
        QCOMPARE(group.size(), 2);
        // The order is part of the check. The second list is the first without types 11 and 13.
        QCOMPARE(group.value(0), QList<TagItemType>({tagType(11), tagType(13), tagType(1), tagType(6)}));
        QCOMPARE(group.value(1), QList<TagItemType>({tagType(1), tagType(6)}));
        QVERIFY(!group.contains(2));
        const QList<TagItemType> &file = AutoLookupApiCall::fileMetadataTagItemTypes();
        // Checks the length and four places. A type inserted before index 4 or 20 shifts Title or
        // Artwork and fails here, even if another was removed to keep the length at 34.
        QCOMPARE(file.size(), 34);
        QCOMPARE(file.first(), tagType(11));
        QCOMPARE(file.at(4), TagItemType::Title);
        QCOMPARE(file.at(20), TagItemType::Artwork);
        QCOMPARE(file.last(), TagItemType::PartOfCompilation);
    }
};

} // namespace MetadataElementsTests

QUAVERO_TEST_GUILESS_MAIN(MetadataElementsTests::TestMetadataElements)
#include "tst_metadataelements.moc"
