// The track lookup of the database tagger against the service stand-in: the request, and the
// answer written into the tags assigned to each track whatever its order.
#include "support/AppTestMain.h"

#include "support/TestCatalogue.h"

#include "app/serverapi/TrackLookupApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/LogEvent.h"
#include "metadataservice/CatalogueLookups.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioTag.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

using metadataservice::MetadataService;
namespace CatalogueLookups = metadataservice::CatalogueLookups;

class TestTrackLookup : public QObject
{
    Q_OBJECT

    MetadataService _service;

    static QString valueOf(const AudioTag &tag, TagItemType type)
    {
        QStringList values;
        for (const TagItem *item : tag.tagItems(type))
            values.append(item->value().toString());
        return values.join(QLatin1Char('|'));
    }

    static void setValue(AudioTag &tag, TagItemType type, const QString &value)
    {
        TagItem *item = TagItem::create(type, nullptr);
        QVERIFY(item->setValue(value));
        tag.setTagItems(type, {item});
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QString error;
        QVERIFY2(_service.loadCatalogue(MetadataService::defaultCatalogueFolder(), &error), qPrintable(error));
        QVERIFY2(_service.start(0, true, &error), qPrintable(error));
        ServerApiCall::testApiUrl = _service.apiUrl();
    }

    void init()
    {
        _service.log().clear();
        _service.setCallHandler(CatalogueLookups::trackLookupApiId(), &CatalogueLookups::trackLookup);
    }

    void request_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("tracks");
        QTest::newRow("two") << QList<int>({300213, 300111}) << "300213 300111";
        QTest::newRow("none") << QList<int>() << "";
    }

    void request()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, tracks);
        const TrackLookupApiCall call({ids}, nullptr);
        QCOMPARE(call.apiId(), QStringLiteral("251c1a89"));
        const QDomElement group = call.requestDataElement().firstChildElement(QStringLiteral("g"));
        QVERIFY(!group.isNull());
        QStringList found;
        for (QDomElement t = group.firstChildElement(QStringLiteral("t")); !t.isNull();
             t = t.nextSiblingElement(QStringLiteral("t")))
            found.append(t.attribute(QStringLiteral("i")));
        QCOMPARE(found.join(QLatin1Char(' ')), tracks);
        QVERIFY(!call.sentArtworkTagItem(QStringLiteral("1.2")));
    }

    void writeResult()
    {
        // Two files on one track, one on another; the stand-in answers in reverse order.
        AudioTag first;
        AudioTag copy;
        AudioTag other;
        for (AudioTag *tag : {&first, &copy, &other}) {
            setValue(*tag, TagItemType::Title, QStringLiteral("old title"));
            setValue(*tag, TagItemType::Comment, QStringLiteral("kept"));
        }
        QMultiMap<int, AudioTag *> tags;
        tags.insert(300213, &first);
        tags.insert(300213, &copy);
        tags.insert(300111, &other);
        TrackLookupApiCall call({{300213, 300111}}, nullptr);
        call.execute_E(nullptr);
        const QDomElement answer = call.responseDataElement().firstChildElement(QStringLiteral("g"));
        QCOMPARE(answer.firstChildElement(QStringLiteral("t")).attribute(QStringLiteral("i")), QStringLiteral("300111"));
        call.writeResult(tags, false);

        for (AudioTag *tag : {&first, &copy}) {
            QCOMPARE(valueOf(*tag, TagItemType::Title), QStringLiteral("Copper Kettle"));
            QCOMPARE(valueOf(*tag, TagItemType::TrackNumber), QStringLiteral("3"));
            QCOMPARE(valueOf(*tag, TagItemType::Album), QStringLiteral("Live at the Granary"));
            QCOMPARE(valueOf(*tag, TagItemType::AlbumArtist), QStringLiteral("Ada Quill"));
            QCOMPARE(valueOf(*tag, TagItemType::Genre), QStringLiteral("Folk"));
            QCOMPARE(valueOf(*tag, TagItemType::Comment), QStringLiteral("kept"));
            const QList<TagItem *> people = tag->tagItems(TagItemType::InvolvedPeopleList);
            QCOMPARE(people.size(), 1);
            QCOMPARE(static_cast<InvolvedPeopleListTagItem *>(people.at(0))->people().value(0).name,
                     QStringLiteral("Tom Reyes"));
        }
        QCOMPARE(valueOf(other, TagItemType::Title), QStringLiteral("Opening Remarks"));
        QCOMPARE(valueOf(other, TagItemType::Album), QStringLiteral("Live at the Granary"));
        QVERIFY(other.tagItems(TagItemType::InvolvedPeopleList).isEmpty());
        QCOMPARE(valueOf(other, TagItemType::Comment), QStringLiteral("kept"));
    }

    void malformedTrackIds()
    {
        metadataservice::XmlElement data;
        QString error;
        QVERIFY(metadataservice::XmlElement::parse(
            "<d><g><m k=\"62\" v=\"Folk\"/><t i=\"x\"><m k=\"140\" v=\"Bad\"/></t><t i=\"5\"><m k=\"140\" v=\"Five\"/><x k=\"62\"/></t>"
            "<t i=\"6\"><m k=\"140\" v=\"Nobody\"/></t></g></d>",
            &data, &error));
        _service.setCallHandler(CatalogueLookups::trackLookupApiId(),
                                [data](const metadataservice::ServiceCall &, const MetadataService &) {
                                    MetadataService::CallResult result;
                                    result.data = data;
                                    return result;
                                });
        AudioTag five;
        AudioTag seven;
        setValue(seven, TagItemType::Title, QStringLiteral("Seven"));
        QMultiMap<int, AudioTag *> tags;
        tags.insert(5, &five);
        tags.insert(7, &seven);
        TrackLookupApiCall call({{5, 7}}, nullptr);
        call.execute_E(nullptr);
        BufferedLogger logger;
        call.writeResult(tags, false);
        QCOMPARE(logger.lastError().id(), 0xe2234e42u);
        QCOMPARE(logger.lastError().arguments().value(0).toString(), QStringLiteral("x"));
        QCOMPARE(valueOf(five, TagItemType::Title), QStringLiteral("Five"));
        QCOMPARE(valueOf(five, TagItemType::Genre), QStringLiteral("Folk"));
        QCOMPARE(valueOf(seven, TagItemType::Title), QStringLiteral("Seven"));
    }
};

QUAVERO_TEST_APP_MAIN(TestTrackLookup)
#include "tst_tracklookup.moc"
