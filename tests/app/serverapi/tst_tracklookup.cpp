// The track lookup of the database tagger against the service stand-in: the request, and the
// answer written into the tags assigned to each track whatever its order, down to the saved files.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/AudioFileLoading.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TagUpdateModel.h"
#include "support/TestCatalogue.h"

#include "app/model/AudioFileSelection.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/OperationQueue.h"
#include "app/serverapi/TrackLookupApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/XmlUtil.h"
#include "metadataservice/CatalogueLookups.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace TrackLookupTests {

using metadataservice::MetadataService;
using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;
namespace CatalogueLookups = metadataservice::CatalogueLookups;

// Drives a track lookup from the request to tags on disk, with a local service giving the answers.
// A call is built from track ids, executed, and its answer written through a multimap from track
// id to tag, so one track can fill several tags. The service is shared by all tests, and its
// lookup handler is put back before each one because a test may replace it. Some tests go through
// the service, another hands XML straight to the reader, and the last carries the result through
// an update operation into real audio files. Values the answer doesn't mention must survive in
// each case that checks them.
class TestTrackLookup : public QObject
{
    Q_OBJECT

    MetadataService _service;

    // Joins all values of one type with '|', so an unexpected second item shows up as "a|b" in a
    // comparison. A type without items gives an empty string.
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
        // A failed check here returns from this helper only: the tag is left unset and the calling
        // test runs on, though it is already marked as failed.
        QVERIFY(item->setValue(value));
        tag.setTagItems(type, {item});
    }

private slots:
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        QString error;
        // Started once for the whole class. If this fails, Qt Test runs none of the test
        // functions.
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
    }

    void init()
    {
        // Runs before every test function and every data row, so the service must be answering
        // before a call is made.
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        // malformedTrackIds() installs its own handler on the shared service. Without this line
        // the tests after it would get that canned answer.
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
        // The group element has to be there even when no ids were given; only its list of t
        // elements is then empty.
        QVERIFY(!group.isNull());
        QStringList found;
        // Collects the ids in document order, so the comparison also fixes that the request keeps
        // the order of the list, 300213 before 300111.
        for (QDomElement t = group.firstChildElement(QStringLiteral("t")); !t.isNull();
             t = t.nextSiblingElement(QStringLiteral("t")))
            found.append(t.attribute(QStringLiteral("i")));
        QCOMPARE(found.join(QLatin1Char(' ')), tracks);
        // A lookup sends no pictures, so asking for one by id must find nothing.
        QVERIFY(!call.sentArtworkTagItem(QStringLiteral("1.2")));
    }

    void writeResult()
    {
        // Two files on one track, one on another; the stand-in answers in reverse order.
        AudioTag first;
        AudioTag copy;
        AudioTag other;
        for (AudioTag *tag : {&first, &copy, &other}) {
            // The title is there to be overwritten and the comment to be left alone, which
            // separates replacing single fields from replacing the whole tag.
            setValue(*tag, TagItemType::Title, QStringLiteral("old title"));
            setValue(*tag, TagItemType::Comment, QStringLiteral("kept"));
        }
        // The map holds plain pointers to the local tags, so they must outlive writeResult(). Two
        // entries under 300213 make one answer element fill two tags, while the request names that
        // id only once.
        QMultiMap<int, AudioTag *> tags;
        tags.insert(300213, &first);
        tags.insert(300213, &copy);
        tags.insert(300111, &other);
        TrackLookupApiCall call({{300213, 300111}}, nullptr);
        call.execute_E(nullptr);
        const QDomElement answer = call.responseDataElement().firstChildElement(QStringLiteral("g"));
        // Track 300111 was asked for last but comes first in the answer. This confirms that the
        // order really differs, so pairing tracks with tags by position would fail the checks
        // below.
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
            // value(0) returns an empty entry if the list has none, so a missing person fails the
            // comparison instead of hitting an out-of-range access.
            QCOMPARE(static_cast<InvolvedPeopleListTagItem *>(people.at(0))->people().value(0).name,
                     QStringLiteral("Tom Reyes"));
        }
        QCOMPARE(valueOf(other, TagItemType::Title), QStringLiteral("Opening Remarks"));
        QCOMPARE(valueOf(other, TagItemType::Album), QStringLiteral("Live at the Granary"));
        // The person credited on track 300213 must not spill over to the other track of the same
        // group.
        QVERIFY(other.tagItems(TagItemType::InvolvedPeopleList).isEmpty());
        QCOMPARE(valueOf(other, TagItemType::Comment), QStringLiteral("kept"));
    }

    void malformedTrackIds()
    {
        metadataservice::XmlElement data;
        QString error;
        // One answer with three track elements: "x" is not a number, 5 is assigned to a tag, and 6
        // is a valid id nobody asked for. Track 7 is assigned but gets no element. The genre
        // stands at group level, and track 5 names its key 62 in an x element.
        QVERIFY(metadataservice::XmlElement::parse(
            "<d><g><m k=\"62\" v=\"Folk\"/><t i=\"x\"><m k=\"140\" v=\"Bad\"/></t><t i=\"5\"><m k=\"140\" v=\"Five\"/><x k=\"62\"/></t>"
            "<t i=\"6\"><m k=\"140\" v=\"Nobody\"/></t></g></d>",
            &data, &error));
        // The handler captures the parsed answer by value and ignores the request, so it returns
        // the same data whatever ids are sent. It stays in place until init() runs again.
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
        // Created after the call has run and before the result is written, so that the errors it
        // holds come from reading the answer.
        BufferedLogger logger;
        call.writeResult(tags, false);
        // The last error must be the one for "x". Track 6 follows it in the answer, so an error
        // logged for an unassigned id would take its place here.
        QCOMPARE(logger.lastError().id(), 0xe2234e42u);
        QCOMPARE(logger.lastError().arguments().value(0).toString(), QStringLiteral("x"));
        // The element after the refused one is still read, so a bad id doesn't end the loop over
        // the tracks.
        QCOMPARE(valueOf(five, TagItemType::Title), QStringLiteral("Five"));
        QCOMPARE(valueOf(five, TagItemType::Genre), QStringLiteral("Folk"));
        // No element carries id 7, so this tag keeps its title.
        QCOMPARE(valueOf(seven, TagItemType::Title), QStringLiteral("Seven"));
    }

    void trackIds_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("refused");
        QTest::newRow("decimal") << "i=\"5\"" << true << false;
        // Leading zeros are accepted: "005" reads as 5 and reaches the same tag as "5".
        QTest::newRow("leading zero") << "i=\"005\"" << true << false;
        QTest::newRow("other id") << "i=\"6\"" << false << false;
        // A negative number is a well-formed id that matches no tag, so it is skipped without an
        // error, just like 6.
        QTest::newRow("negative") << "i=\"-5\"" << false << false;
        QTest::newRow("letters") << "i=\"x\"" << false << true;
        QTest::newRow("hexadecimal") << "i=\"0x5\"" << false << true;
        QTest::newRow("fraction") << "i=\"5.0\"" << false << true;
        // 4294967301 is 2^32 + 5. Cut down to 32 bits it would become 5 and overwrite the wrong
        // tag, so it has to be refused rather than wrapped.
        QTest::newRow("beyond int") << "i=\"4294967301\"" << false << true;
        QTest::newRow("empty") << "i=\"\"" << false << true;
        QTest::newRow("missing") << "" << false << true;
    }

    // The reader alone over answers with every kind of track id: a refused id is logged with its
    // text and skips only its element.
    void trackIds()
    {
        QFETCH(QString, attribute);
        QFETCH(bool, written);
        QFETCH(bool, refused);
        // The whole attribute is substituted, not just its value, which lets a row leave it out
        // altogether. The element for track 7 comes after the tested one, to show that reading
        // goes on past it.
        const QDomDocument answer = XmlUtil::createDocumentFromByteArray_E(
            QStringLiteral("<g><m k=\"62\" v=\"Folk\"/><t %1><m k=\"140\" v=\"Chosen\"/><x k=\"62\"/></t>"
                           "<t i=\"7\"><m k=\"140\" v=\"Seven\"/></t></g>")
                .arg(attribute)
                .toUtf8());
        AudioTag five;
        AudioTag seven;
        setValue(five, TagItemType::Title, QStringLiteral("old"));
        setValue(five, TagItemType::Comment, QStringLiteral("kept"));
        QMultiMap<int, AudioTag *> tags;
        tags.insert(5, &five);
        tags.insert(7, &seven);
        // This call is never executed. The reader gets the group element directly, so the outcome
        // depends only on the XML above and the tag map.
        const TrackLookupApiCall call({{5, 7}}, nullptr);
        BufferedLogger logger;
        call.readTrackGroupElement(answer.documentElement(), false, tags);
        QCOMPARE(valueOf(five, TagItemType::Title), written ? QStringLiteral("Chosen") : QStringLiteral("old"));
        // The group's genre reaches the tag only through an accepted track element; a refused or
        // unassigned id leaves the tag without one.
        QCOMPARE(valueOf(five, TagItemType::Genre), written ? QStringLiteral("Folk") : QString());
        QCOMPARE(valueOf(five, TagItemType::Comment), QStringLiteral("kept"));
        QCOMPARE(valueOf(seven, TagItemType::Title), QStringLiteral("Seven"));
        // Compared in both directions: refused ids must log this error, and ids that merely match
        // no tag must not.
        QCOMPARE(logger.lastError().id() == 0xe2234e42u, refused);
        if (refused) {
            // Takes the text between the first two quotes, so i="0x5" gives 0x5, the raw id the
            // error must quote.
            const QString text = attribute.section(QLatin1Char('"'), 1, 1);
            QCOMPARE(logger.lastError().arguments().value(0).toString(), text);
        }
    }

    // As the database tagger does it: the answer goes into the new tags of an update operation
    // over real files, two of them on one track; the operation is applied and the files saved.
    // Another reader sees the track's values and the fields the answer left alone, and the audio
    // is untouched.
    void savedIntoFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Three tag formats, with the MP3 and FLAC files sharing a track, so one answer element
        // has to end up in two different kinds of file.
        const QList<QPair<QString, int>> assigned = {{QStringLiteral("mpeg/id3v24.mp3"), 300213},
                                                     {QStringLiteral("flac/tagged.flac"), 300213},
                                                     {QStringLiteral("ogg/vorbis.ogg"), 300111}};
        std::vector<std::unique_ptr<AudioFile>> files;
        QList<AudioFile *> rows;
        QStringList payloads;
        for (const auto &entry : assigned) {
            const QString path = Fixtures::copy(entry.first, dir.path());
            QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
            payloads.append(Oracle::audioMd5(path));
            // The prefix check makes sure that a real checksum was taken. Otherwise two failed
            // runs could compare equal at the end of the test.
            QVERIFY2(payloads.last().startsWith(QLatin1String("MD5=")), qPrintable(Oracle::lastError()));
            auto file = loadAudioFile_E(path, true);
            // The vector owns the files and rows only points at them. The pointer stays valid when
            // the unique_ptr is moved, and rows, payloads and assigned share one index from here
            // on.
            rows.append(file.get());
            files.push_back(std::move(file));
        }

        TestSupport::TagUpdateModel model(rows);
        OperationQueue queue;
        auto *operation = new ModelUpdateOperation(AudioFileSelection(&model));
        QMultiMap<int, AudioTag *> tags;
        // Each file gets a new tag from the operation, entered under its track id. writeResult()
        // fills these tags, not those held by the files.
        for (int i = 0; i < rows.size(); ++i)
            tags.insert(assigned.at(i).second, operation->newAudioTag(rows.at(i)));
        TrackLookupApiCall call({{300213, 300111}}, nullptr);
        call.execute_E(nullptr);
        call.writeResult(tags, false);
        // The files keep their tags until the operation is applied.
        QCOMPARE(rows.at(0)->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
        // The operation already counts all three files as modified, although none of them has
        // changed yet.
        QCOMPARE(operation->modifiedSelection().audioFiles().size(), 3);
        // Applying moves the values into the files' tags in memory. Writing them to disk is the
        // separate step below, and the outside reader would see the old values without it.
        queue.apply(operation);
        QCOMPARE(rows.at(1)->tag(AudioTagType::All)->tagString(TagItemType::Title, 0), QStringLiteral("Copper Kettle"));
        // qAsConst keeps the range loop from detaching the list, which would copy it.
        for (AudioFile *file : qAsConst(rows))
            file->saveTag_E(AudioTagType::All);

        const QJsonObject mp3 = Oracle::mutagen(rows.at(0)->stream()->name());
        QVERIFY2(!mp3.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject frames = mp3.value("id3").toObject().value("frames").toObject();
        QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{QStringLiteral("Copper Kettle")});
        QCOMPARE(frames.value("TALB").toArray(), QJsonArray{QStringLiteral("Live at the Granary")});
        QCOMPARE(frames.value("TPE2").toArray(), QJsonArray{QStringLiteral("Ada Quill")});
        QCOMPARE(frames.value("TCON").toArray(), QJsonArray{QStringLiteral("Folk")});
        QCOMPARE(frames.value("TPE1").toArray(), QJsonArray{QStringLiteral("Fixture Artist")});
        // An ID3 track number may be followed by a slash and the total, as in "3/12", so only the
        // start is compared.
        QVERIFY2(frames.value("TRCK").toArray().at(0).toString().startsWith(QLatin1String("3")),
                 qPrintable(frames.value("TRCK").toArray().at(0).toString()));
        // Picture and comment frame keys can carry a description or language after the frame name,
        // so they are matched by prefix. The two matches are counted together.
        QCOMPARE(frames.keys().filter(QRegularExpression(QStringLiteral("^(APIC|COMM)"))).size(), 2);

        const auto vorbisFields = [](const QString &path) {
            // Field names as stored, upper case.
            const QJsonObject seen = Oracle::mutagen(path);
            return seen.value("file").toObject().value("tags").toObject();
        };
        const QJsonObject flac = vorbisFields(rows.at(1)->stream()->name());
        // Checked first so that a failed run of the reader is reported with its own error and not
        // as a missing title.
        QVERIFY2(!flac.isEmpty(), qPrintable(Oracle::lastError()));
        QCOMPARE(flac.value("TITLE").toArray(), QJsonArray{QStringLiteral("Copper Kettle")});
        QCOMPARE(flac.value("ALBUM").toArray(), QJsonArray{QStringLiteral("Live at the Granary")});
        QCOMPARE(flac.value("GENRE").toArray(), QJsonArray{QStringLiteral("Folk")});
        // Both artists must survive as separate values in their order. The outer parentheses are
        // needed because the macro would otherwise split its arguments at the comma inside the
        // braces.
        QCOMPARE(flac.value("ARTIST").toArray(),
                 (QJsonArray{QStringLiteral("Fixture Artist"), QStringLiteral("Second Artist")}));
        QCOMPARE(flac.value("COMMENT").toArray(), QJsonArray{QStringLiteral("Fixture comment")});

        const QJsonObject ogg = vorbisFields(rows.at(2)->stream()->name());
        QVERIFY2(!ogg.isEmpty(), qPrintable(Oracle::lastError()));
        // This file belongs to the other track: it shares the album with the first two but must
        // have its own title.
        QCOMPARE(ogg.value("TITLE").toArray(), QJsonArray{QStringLiteral("Opening Remarks")});
        QCOMPARE(ogg.value("ALBUM").toArray(), QJsonArray{QStringLiteral("Live at the Granary")});
        QCOMPARE(ogg.value("COMMENT").toArray(), QJsonArray{QStringLiteral("Fixture comment")});

        // The checksums are taken again from the saved files and compared with those from before
        // loading, so rewriting the tags must have left the audio data as it was.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(Oracle::audioMd5(rows.at(i)->stream()->name()), payloads.at(i));
    }
};

} // namespace TrackLookupTests

QUAVERO_TEST_APP_MAIN(TrackLookupTests::TestTrackLookup)
#include "tst_tracklookup.moc"
