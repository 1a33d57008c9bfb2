// The automatic lookup of an album group against the service stand-in: what the request carries
// per group kind and file, how answers (right, sparse and wrong ones) end up in the operation's new
// tags, and a real album folder looked up, written and saved.
#include "support/LookupService.h"
#include "support/AppTestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/ThrownException.h"

#include "app/identification/IdArtistName.h"
#include "app/identification/IdAudioFile.h"
#include "app/identification/IdAudioFileGroup.h"
#include "app/identification/IdMainHandler.h"
#include "app/model/ImageHandler.h"
#include "app/model/ModelUpdateOperation.h"
#include "app/model/AudioFileSelection.h"
#include "app/serverapi/AutoLookupApiCall.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/LogEvent.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "guiutil/CodedImage.h"
#include "metadataservice/AutomaticLookup.h"
#include "metadataservice/MetadataService.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/InvolvedPeopleListTagItem.h"
#include "tagutil/ReleaseCountryTagItem.h"
#include "tagutil/TagItem.h"
#include "tagutil/TagItemType.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

namespace AutoLookupTests {

using metadataservice::MetadataService;
using metadataservice::XmlElement;
using TestSupport::Fixtures;
using TestSupport::Oracle;
namespace AutomaticLookup = metadataservice::AutomaticLookup;

namespace {

using Fault = metadataservice::AutomaticLookup::AnswerFault;

// Encodes a real PNG in memory, a square of one colour. Pictures of different colours differ in
// their bytes and so in their artwork ids, while their pixel size stays the same.
QByteArray pngBytes(int side, Qt::GlobalColor color)
{
    QImage pixels(side, side, QImage::Format_RGB32);
    pixels.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    return png;
}

// The checksum of Ogg pages, bit by bit: the artwork id's CRC worked out independently.
quint32 pageChecksum(const QByteArray &bytes)
{
    // The register starts at zero, takes the highest bit first and is not inverted at the end.
    // Other CRC-32 variants that share this polynomial but differ in one of these points give
    // other ids.
    quint32 crc = 0;
    for (const char byte : bytes) {
        // Each byte enters at the top of the register. For the single byte 0x01 the register is
        // 0x01000000; seven shifts bring the bit to the top, and the eighth drops it and leaves
        // the polynomial, 0x04C11DB7.
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

QString attributesOf(const XmlElement &element)
{
    QStringList texts;
    for (const auto &attribute : element.attributes)
        texts.append(attribute.first + QLatin1Char('=') + attribute.second);
    // Attribute order means nothing in XML, so the texts are sorted to make the result comparable:
    // a picture entry always reads h, i, w.
    texts.sort();
    return texts.join(QLatin1Char(','));
}

// "m:k=v", "x:k" and covers as "m:19=a[c=..,t=..]i[h=..,i=..,w=..]", space-separated.
QString elementsOf(const XmlElement &parent)
{
    QStringList texts;
    // Children are listed in document order, so the expected texts also fix the order in which the
    // call writes its fields. Elements other than "x" and "m" are passed over, which lets the same
    // function describe a group element without its files.
    for (const XmlElement &child : parent.children) {
        // An "x" carries just a key: the file takes that field from the group, where the value is
        // sent once.
        if (child.name == QLatin1String("x")) {
            texts.append(QStringLiteral("x:") + child.attribute(QStringLiteral("k")));
        } else if (child.name == QLatin1String("m")) {
            QString text = QStringLiteral("m:") + child.attribute(QStringLiteral("k"));
            // A field without a "v" attribute is shown by its key alone, which keeps it apart from
            // one sent with an empty value, shown as "m:62=".
            if (child.hasAttribute(QStringLiteral("v")))
                text += QLatin1Char('=') + child.attribute(QStringLiteral("v"));
            // A cover has no "v" but a nested "a" element, whose children describe the picture's
            // id and size.
            if (const XmlElement *a = child.child(QStringLiteral("a"))) {
                text += QStringLiteral("=a[") + attributesOf(*a) + QLatin1Char(']');
                for (const XmlElement &i : a->children)
                    text += QStringLiteral("i[") + attributesOf(i) + QLatin1Char(']');
            }
            texts.append(text);
        }
    }
    return texts.join(QLatin1Char(' '));
}

// The group element of a request: "g<kind> <group metadata> | f<m> <file metadata> | ...".
QString requestOf(const XmlElement &data)
{
    const XmlElement *group = data.child(QStringLiteral("g"));
    // Without a group element the result is a null string, which matches none of the expected
    // texts, since each begins with "g".
    if (!group)
        return QString();
    QString text = QStringLiteral("g") + group->attribute(QStringLiteral("t"));
    const QString own = elementsOf(*group);
    if (!own.isEmpty())
        text += QLatin1Char(' ') + own;
    for (const XmlElement *f : group->childrenNamed(QStringLiteral("f"))) {
        // The "m" attribute of a file is 1 when its tags are to be updated and 0 when it travels
        // as context, so files show up as "f1" or "f0".
        text += QStringLiteral(" | f") + f->attribute(QStringLiteral("m"));
        const QString values = elementsOf(*f);
        if (!values.isEmpty())
            text += QLatin1Char(' ') + values;
    }
    return text;
}

QString valuesOf(const AudioTag *tag, TagItemType type)
{
    // Values are read in their machine form, so a compilation flag reads "1", and several values
    // of one field are joined as in "Jazz|Folk". A missing tag and a missing field both give an
    // empty text, so a comparison cannot tell them apart.
    return tag ? tag->tagStrings(type, TagItem::dataFormat).join(QLatin1Char('|')) : QString();
}

// Writes each credit as role, name and 1 or 0 for a musician, such as "cello:Ines Varga:1". Unlike
// valuesOf() it needs a tag that is not null.
QString peopleOf(const AudioTag *tag)
{
    QStringList texts;
    for (const TagItem *item : tag->tagItems(TagItemType::InvolvedPeopleList)) {
        for (const auto &person : static_cast<const InvolvedPeopleListTagItem *>(item)->people())
            texts.append(QStringLiteral("%1:%2:%3").arg(person.role, person.name).arg(int(person.musicianCredit)));
    }
    return texts.join(QLatin1Char('|'));
}

// Each cover as "own" when it equals the given one, else its pixel size.
QString artworkOf(const AudioTag *tag, const ArtworkTagItem *own)
{
    QStringList texts;
    // The order of the covers in the tag is kept, so "own|500x500" also states that the file's own
    // cover comes first.
    for (const TagItem *item : tag->tagItems(TagItemType::Artwork)) {
        const auto *artwork = static_cast<const ArtworkTagItem *>(item);
        // Without a cover to compare with, each picture is described by its size. The comparison
        // goes through isEqual(), so a copy of the cover counts as "own" too, not just the same
        // object.
        texts.append(own && artwork->isEqual(own)
                         ? QStringLiteral("own")
                         : QStringLiteral("%1x%2").arg(artwork->image().size().width()).arg(artwork->image().size().height()));
    }
    return texts.join(QLatin1Char('|'));
}

// What a file of a test group has: identification results and tag values.
struct FileSpec
{
    // An empty artist is left out by makeFile(), while album and title are left out just when they
    // are null. An empty or blank album or title therefore still becomes an identification result,
    // which the blank-text row of request_data() relies on.
    QString artist;
    QString album;
    QString title;
    // An invalid value stands for no track result at all, which a plain number could not express.
    QVariant track;
    // When both this map and the cover are empty, the file gets no AudioTag at all, rather than an
    // empty one.
    QMap<TagItemType, QString> tag;
    QByteArray cover;
    // A context file goes into the group but not into its set of files to update, so it is sent
    // but its tags are not written.
    bool context = false;
    // Takes effect only when makeGroup() is given a fingerprint map to fill.
    bool fingerprinted = false;
};

// A file with the identification results given and the tag values.
FileSpec identified(const QString &artist, const QString &album, const QString &title, int track,
                    const QMap<TagItemType, QString> &tag = {})
{
    // Cover, context and fingerprint keep their defaults here; tests that need them set them on
    // the returned copy.
    FileSpec spec;
    spec.artist = artist;
    spec.album = album;
    spec.title = title;
    spec.track = track;
    spec.tag = tag;
    return spec;
}

} // namespace

} // namespace AutoLookupTests
// The macro specialises a template of Qt and must stand at global scope, which is why the
// namespace is closed before it and opened again after it. It has to come before the tests that
// use lists of FileSpec as data columns.
Q_DECLARE_METATYPE(AutoLookupTests::FileSpec)
namespace AutoLookupTests {

// Most tests follow one path: makeGroup() builds an identified album group, an AutoLookupApiCall
// sends it to the local service, and the answer is written into a ModelUpdateOperation whose new
// tags are compared with the expected values. The service runs for the whole class, while its log,
// its answer handler and the download setting are reset by init() before each test and data row.
// artworkIds() and readAnswer() use the call without sending anything.
class TestAutoLookup : public QObject
{
    Q_OBJECT

    MetadataService _service;
    QTemporaryDir _dir;
    // Parent of the groups and files a test makes. cleanup() deletes it, so pointers to them hold
    // for one test or data row and must not be kept longer.
    QObject *_root = nullptr;
    // Runs on through all tests, so two files made here never share a path in the common folder.
    int _fileCount = 0;

    // The path is just a name: nothing is written to it, and the tag is set in memory. Tests that
    // save or read real files build them separately, as fixtureAlbum() does.
    IdAudioFile *makeFile(const FileSpec &spec)
    {
        const QString path = _dir.filePath(QStringLiteral("memory %1.mp3").arg(++_fileCount));
        auto *audioFile = new AudioFile(new FileStream(path), _root);
        if (!spec.tag.isEmpty() || !spec.cover.isEmpty()) {
            auto *tag = new AudioTag;
            for (auto it = spec.tag.constBegin(); it != spec.tag.constEnd(); ++it)
                tag->setTagValue(it.key(), it.value(), 0);
            // The trailing blank in the description is deliberate input: the request is expected
            // to carry it trimmed, as c=Front.
            if (!spec.cover.isEmpty())
                tag->appendTagItem(new ArtworkTagItem(CodedImage(spec.cover), ArtworkTagType::FrontCover,
                                                      QStringLiteral("Front "), nullptr));
            audioFile->setTag(tag, AudioTagType::All);
        }
        auto *file = new IdAudioFile(audioFile, _root);
        // Results are set one by one, so a file can lack any of them. The artist is stored as an
        // IdArtistName rather than a text, since the request needs both "The Lanterns" and
        // "Lanterns, The" from it.
        if (!spec.artist.isEmpty()) {
            IdArtistName name;
            name.setName(spec.artist);
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(name));
        }
        if (!spec.album.isNull())
            file->setIdentificationResult(IdSegmentInterpretation::Album, spec.album);
        if (!spec.title.isNull())
            file->setIdentificationResult(IdSegmentInterpretation::Title, spec.title);
        if (spec.track.isValid())
            file->setIdentificationResult(IdSegmentInterpretation::TrackNumber, spec.track);
        return file;
    }

    // Files keep the order of the specs, which is the order in which the tests expect them in the
    // request and look them up in the group afterwards. Without a fingerprint map the
    // fingerprinted flag has no effect.
    IdAudioFileGroup *makeGroup(int kind, const QString &artist, const QString &album, const QList<FileSpec> &specs,
                                AutoLookupApiCall::FingerprintMap *fingerprints = nullptr)
    {
        auto *group = new IdAudioFileGroup(_root);
        group->kind = kind;
        group->artistName.setName(artist);
        group->album = album;
        for (const FileSpec &spec : specs) {
            IdAudioFile *file = makeFile(spec);
            group->files.append(file);
            if (!spec.context)
                group->filesToUpdate.insert(file);
            // The duration and fingerprint differ from the tag values used in request_data(), 1000
            // and TAGFP, so the request shows which source was used.
            if (spec.fingerprinted && fingerprints)
                fingerprints->insert(file, qMakePair(4000, QStringLiteral("MAPFP")));
        }
        return group;
    }

    // A group of three Harbour Lights tracks as the identification found them; the second file
    // sends a cover, the last is context only.
    IdAudioFileGroup *harbourLightsGroup()
    {
        // Two of these values must give way to the answer, genre and title. The comment is a field
        // the answers do not carry, so it has to survive.
        const QMap<TagItemType, QString> oldValues{{TagItemType::Genre, QStringLiteral("Rock")},
                                                   {TagItemType::Title, QStringLiteral("Old Title")},
                                                   {TagItemType::Comment, QStringLiteral("kept")}};
        FileSpec first = identified(QStringLiteral("The Lanterns"), QStringLiteral("Harbour Lights"), QStringLiteral("Lantern Light"), 1, oldValues);
        FileSpec second = identified(QStringLiteral("The Lanterns"), QStringLiteral("Harbour Lights"), QStringLiteral("Fog Bell"), 6, oldValues);
        second.cover = pngBytes(40, Qt::red);
        FileSpec context = identified(QStringLiteral("The Lanterns"), QStringLiteral("Harbour Lights"), QStringLiteral("Homeward"), 10, oldValues);
        context.context = true;
        return makeGroup(IdAudioFileGroup::singleArtistKind, QStringLiteral("The Lanterns"), QStringLiteral("Harbour Lights"),
                         {first, second, context});
    }

    // With nothing logged this returns an empty element, so a test fails at its check for the "g"
    // child. The log is cleared before each test, which keeps requests of earlier ones out.
    XmlElement lastRequest()
    {
        const QList<metadataservice::RequestLog::Entry> entries = TestSupport::settledLog(_service).entriesOf(AutomaticLookup::apiId());
        return entries.isEmpty() ? XmlElement() : entries.last().call.data;
    }

    void answerWith(Fault fault)
    {
        // The handler stays in place until init() restores the regular one, so it must be set
        // before the call is executed. The fault is captured by value because the handler runs
        // after this function has returned.
        _service.setCallHandler(AutomaticLookup::apiId(),
                                [fault](const metadataservice::ServiceCall &call, const MetadataService &service) {
                                    return AutomaticLookup::answerWith(call, service, fault);
                                });
    }

private slots:
    void initTestCase()
    {
        // The order matters at the end: the service is started before the lookup settings are
        // made. The catalogues supply texts used later, and the registered types travel inside
        // QVariants.
        TestSupport::loadCatalogue(QStringLiteral(":/translations/coreutil.xml"));
        TestSupport::loadCatalogue(QStringLiteral(":/translations/quavero-app.xml"));
        IdArtistName::registerMetaType();
        PartialDateTime::registerMetaType();
        QVERIFY(_dir.isValid());
        QString error;
        QVERIFY2(TestSupport::startLookupService(_service, &error), qPrintable(error));
        TestSupport::setAutomaticLookupSettings();
    }

    // Runs before each test and each data row. Clearing the log makes the first logged entry the
    // test's own request, and setting the handler again undoes a fault chosen by an earlier row.
    void init()
    {
        _root = new QObject;
        QUAVERO_WAIT_FOR_LOOKUP_SERVICE(_service);
        _service.log().clear();
        _service.setCallHandler(AutomaticLookup::apiId(), &AutomaticLookup::answer);
        // fixtureAlbum() switches downloads on, and a setting outlasts the test that made it.
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, false);
    }

    void cleanup()
    {
        // Deletes the files and groups of the test along with it; the pointer is cleared so that
        // it does not dangle until the next init().
        delete _root;
        _root = nullptr;
    }

    void artworkIds()
    {
        const QByteArray red = pngBytes(40, Qt::red);
        const ArtworkTagItem front(CodedImage(red), ArtworkTagType::FrontCover, QStringLiteral("a"));
        const ArtworkTagItem sameFront(CodedImage(red), ArtworkTagType::FrontCover, QStringLiteral("b"));
        const ArtworkTagItem back(CodedImage(red), ArtworkTagType::BackCover, QString());
        const ArtworkTagItem other(CodedImage(pngBytes(40, Qt::blue)), ArtworkTagType::FrontCover, QString());
        const QString id = AutoLookupApiCall::artworkId(&front);
        // An id is the checksum of the image bytes as eight hex digits, filled with zeros on the
        // left, then a dot and the cover type: 3 for a front cover, 4 for a back cover.
        QCOMPARE(id, QStringLiteral("%1.3").arg(pageChecksum(red), 8, 16, QLatin1Char('0')));
        // The description is no part of the id: "a" and "b" give the same one.
        QCOMPARE(AutoLookupApiCall::artworkId(&sameFront), id);
        QCOMPARE(AutoLookupApiCall::artworkId(&back), QStringLiteral("%1.4").arg(pageChecksum(red), 8, 16, QLatin1Char('0')));
        // A different picture of the same size and type must get another id, as only the bytes
        // tell the two apart.
        QVERIFY(AutoLookupApiCall::artworkId(&other) != id);

        // Two files with the same cover send the same id; either image answers for it.
        FileSpec one;
        one.cover = red;
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::leftoverKind, QString(), QString(), {one, one});
        // Nothing is sent here. The request element is built directly, so the ids can be read from
        // it.
        const AutoLookupApiCall call({group, {}}, nullptr);
        const QDomElement g = call.requestDataElement().firstChildElement(QStringLiteral("g"));
        QStringList sent;
        // These files carry nothing but a cover, so the first "m" of each is the artwork field,
        // and the id sits in its nested picture entry.
        for (QDomElement f = g.firstChildElement(QStringLiteral("f")); !f.isNull(); f = f.nextSiblingElement(QStringLiteral("f")))
            sent.append(f.firstChildElement(QStringLiteral("m")).firstChildElement(QStringLiteral("a")).firstChildElement(QStringLiteral("i")).attribute(QStringLiteral("i")));
        QCOMPARE(sent, QStringList({id, id}));
        // The id is enough to get back the picture, with bytes and type, from the files of the
        // call. An answer can thus name a cover by id instead of repeating it.
        const ArtworkTagItem *found = call.sentArtworkTagItem(id);
        QVERIFY(found);
        QCOMPARE(found->image().data(), red);
        QCOMPARE(found->artworkType(), ArtworkTagType::FrontCover);
        // An id that no file has sent gives a null pointer, which callers have to expect.
        QVERIFY(!call.sentArtworkTagItem(QStringLiteral("00000000.3")));
    }

    // The expected texts use the notation of requestOf(). In them 14 and 16 are the two forms of
    // the artist, 1 and 6 carry the album, 140 the title and 144 the track number.
    void request_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("groupArtist");
        QTest::addColumn<QString>("groupAlbum");
        QTest::addColumn<QList<FileSpec>>("files");
        QTest::addColumn<QString>("expected");

        const QString lanterns = QStringLiteral("The Lanterns");
        const QString album = QStringLiteral("Harbour Lights");
        const FileSpec shared = identified(lanterns, album, QStringLiteral("Fog Bell"), 6);
        const FileSpec guest = identified(QStringLiteral("Quill, Ada"), album, QStringLiteral("The Keeper's Daughter"), 5);
        // The first file agrees with the group, so its artist and album shrink to "x" entries. The
        // guest's artist differs and is sent in full as 14 and 16, while the album, which still
        // agrees, is inherited.
        QTest::newRow("one artist: shared values inherited")
            << 0 << lanterns << album << QList<FileSpec>{shared, guest}
            << "g0 m:14=The Lanterns m:16=Lanterns, The m:1=Harbour Lights m:6=Harbour Lights"
               " | f1 x:14 x:16 x:1 x:6 m:140=Fog Bell m:144=6"
               " | f1 m:14=Ada Quill m:16=Quill, Ada x:1 x:6 m:140=The Keeper's Daughter m:144=5";
        // With no group artist there is nothing to inherit, so the file sends 14 and 16 itself
        // even when it is the only one in the group.
        QTest::newRow("various artists: artist always own")
            << 1 << QString() << album << QList<FileSpec>{shared}
            << "g1 m:1=Harbour Lights m:6=Harbour Lights | f1 m:14=The Lanterns m:16=Lanterns, The x:1 x:6 m:140=Fog Bell m:144=6";
        // A leftover group has no artist or album in common, so the four fields the first row puts
        // on the group appear on the file.
        QTest::newRow("leftovers: no group metadata")
            << 2 << QString() << QString() << QList<FileSpec>{shared}
            << "g2 | f1 m:14=The Lanterns m:16=Lanterns, The m:1=Harbour Lights m:6=Harbour Lights m:140=Fog Bell m:144=6";

        FileSpec context = shared;
        context.context = true;
        // Being context changes nothing in the metadata sent; the file is marked f0 instead of f1.
        QTest::newRow("context file sent")
            << 0 << lanterns << album << QList<FileSpec>{context}
            << "g0 m:14=The Lanterns m:16=Lanterns, The m:1=Harbour Lights m:6=Harbour Lights | f0 x:14 x:16 x:1 x:6 m:140=Fog Bell m:144=6";

        // Identification types come from results only; the tag serves the others in machine form.
        FileSpec tagged;
        tagged.tag = {{TagItemType::Title, QStringLiteral("Tag Title")},
                      {TagItemType::Genre, QStringLiteral("Rock")},
                      {TagItemType::PartOfCompilation, QStringLiteral("yes")},
                      {TagItemType::PlayDuration, QStringLiteral("1000")},
                      {TagItemType::Fingerprint, QStringLiteral("TAGFP")}};
        // The tag's title is not sent, as the file has no title result. The compilation flag "yes"
        // goes out as 1, and the fingerprint comes with its duration, 1000.
        QTest::newRow("tag values")
            << 2 << QString() << QString() << QList<FileSpec>{tagged} << "g2 | f1 m:60=TAGFP m:105=1000 m:62=Rock m:98=1";
        FileSpec fingerprinted = tagged;
        fingerprinted.fingerprinted = true;
        // The map replaces both values together: MAPFP goes with 4000, never with the 1000 of the
        // tag, since a duration belongs to the fingerprint it was measured with.
        QTest::newRow("fingerprint map before tag")
            << 2 << QString() << QString() << QList<FileSpec>{fingerprinted} << "g2 | f1 m:60=MAPFP m:105=4000 m:62=Rock m:98=1";
        // No tag object exists for this file, so the request must manage with the fingerprint map
        // alone.
        FileSpec bare;
        bare.fingerprinted = true;
        QTest::newRow("no tag, no results") << 2 << QString() << QString() << QList<FileSpec>{bare} << "g2 | f1 m:60=MAPFP m:105=4000";

        // Blank album, empty title and blank genre are left out, at group level as well. A text
        // with content is sent as it stands, so " Label " keeps its outer blanks.
        FileSpec blank;
        blank.album = QStringLiteral("   ");
        blank.title = QString(QLatin1String(""));
        blank.tag = {{TagItemType::Genre, QStringLiteral(" ")}, {TagItemType::RecordLabel, QStringLiteral(" Label ")}};
        QTest::newRow("empty and blank texts")
            << 0 << QString() << QStringLiteral("  ") << QList<FileSpec>{blank} << "g0 | f1 m:121= Label ";

        FileSpec cover;
        cover.cover = pngBytes(40, Qt::red);
        const QString coverId = QStringLiteral("%1.3").arg(pageChecksum(cover.cover), 8, 16, QLatin1Char('0'));
        // The picture itself is not sent, just its id and pixel size. The type has two numberings:
        // t=1 in the cover element and 3 at the end of the id both mean the front cover.
        QTest::newRow("cover as id and size")
            << 2 << QString() << QString() << QList<FileSpec>{cover}
            << QStringLiteral("g2 | f1 m:19=a[c=Front,t=1]i[h=40,i=%1,w=40]").arg(coverId);
    }

    void request()
    {
        QFETCH(int, kind);
        QFETCH(QString, groupArtist);
        QFETCH(QString, groupAlbum);
        QFETCH(QList<FileSpec>, files);
        QFETCH(QString, expected);
        AutoLookupApiCall::FingerprintMap fingerprints;
        IdAudioFileGroup *group = makeGroup(kind, groupArtist, groupAlbum, files, &fingerprints);
        AutoLookupApiCall call({group, fingerprints}, nullptr);
        QCOMPARE(call.apiId(), AutomaticLookup::apiId());
        // Sends the request once, so the first log entry is the one to compare. Should none be
        // logged, value(0) yields a default entry and the comparison fails.
        call.execute_E(nullptr);
        const metadataservice::ServiceCall sent = TestSupport::settledLog(_service).entriesOf(AutomaticLookup::apiId()).value(0).call;
        QCOMPARE(requestOf(sent.data), expected);
        QCOMPARE(sent.settings.last(), qMakePair(QStringLiteral("por"), QStringLiteral("1")));
    }

    // Each row gives the inner XML of the group and of its one file. "changed" lists the fields
    // that must differ from the old tag, as name=value, and "errors" the ids that must be logged;
    // an empty list means that no error may be logged. %sent, %cover and %api are filled in by
    // readAnswer().
    void readAnswer_data()
    {
        QTest::addColumn<QString>("groupXml");
        QTest::addColumn<QString>("fileXml");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("oldDate");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QList<uint>>("errors");

        // Unknown, non-numeric and missing keys are passed over one by one. The valid title after
        // them must still arrive, so a bad entry may not end the reading.
        QTest::newRow("unknown and missing keys")
            << "" << R"(<m k="999" v="a"/><m k="genre" v="b"/><m v="c"/><x k="777"/><x/><m k="140" v="New"/>)" << false
            << "1999" << "title=New" << QList<uint>{0xa047b5f7, 0x1e4d4037};
        // Different keys feed the same people list. Key 100 is a performer, key 66 splits
        // "cello:Ines Varga" at the colon into role and name, and key 13 is an art director
        // without musician credit. "Solo" has no colon and becomes a name with an empty role.
        QTest::newRow("involved people")
            << "" << R"(<m k="100" v="Tom Reyes"/><m k="66" v="cello:Ines Varga"/><m k="13" v="Ana Lind"/><m k="68" v="Solo"/>)"
            << false << "1999"
            << "people=performer:Tom Reyes:1|cello:Ines Varga:1|art director:Ana Lind:0|:Solo:0" << QList<uint>{};
        QTest::newRow("yes for a boolean") << "" << R"(<m k="98" v="yes"/>)" << false << "1999" << "compilation=1"
                                           << QList<uint>{};
        // "twelve" is no track number and "maybe" no boolean. Both are refused with an error, so
        // the track stays 3 and the compilation flag stays unset.
        QTest::newRow("refused value keeps the field")
            << "" << R"(<m k="144" v="twelve"/><m k="98" v="maybe"/>)" << false << "1999" << "" << QList<uint>{0xabd22516};
        // 1999 agrees with the old 1999-05-12 but says less, so the day and month are not lost to
        // it.
        QTest::newRow("date: finer one stays") << "" << R"(<m k="124" v="1999"/>)" << false << "1999-05-12" << ""
                                               << QList<uint>{};
        // The reverse case: the dates agree, and the answer adds month and day.
        QTest::newRow("date: finer answer wins") << "" << R"(<m k="124" v="1999-05-12"/>)" << false << "1999"
                                                 << "date=1999-05-12" << QList<uint>{};
        // Precision counts only between dates that agree. Another year replaces the old date, even
        // though 2001 is coarser than 1999-05-12.
        QTest::newRow("date: other year wins") << "" << R"(<m k="124" v="2001"/>)" << false << "1999-05-12"
                                               << "date=2001" << QList<uint>{};
        // The inherit entry comes first in the XML, yet the file's own Jazz precedes the group's
        // Folk. The old Rock is gone, as both together replace it.
        QTest::newRow("own value before the group's")
            << R"(<m k="62" v="Folk"/>)" << R"(<x k="62"/><m k="62" v="Jazz"/>)" << false << "1999" << "genre=Jazz|Folk"
            << QList<uint>{};
        // An "x" whose key the group does not have brings no value, and it must not empty the
        // field or drop the cover.
        QTest::newRow("inherited without group values keeps the field")
            << "" << R"(<x k="62"/><x k="19"/>)" << false << "1999" << "" << QList<uint>{};
        // A group value reaches a file only through an "x" in that file; here Folk is not asked
        // for, so Rock stays.
        QTest::newRow("empty file element keeps everything") << R"(<m k="62" v="Folk"/>)" << "" << false << "1999" << ""
                                                             << QList<uint>{};
        // The id leads back to the file's own cover, which needs no download and so works with
        // downloads off.
        QTest::newRow("artwork by sent id") << "" << R"(<m k="19"><a t="1"><i i="%sent"/></a></m>)" << false << "1999"
                                            << "" << QList<uint>{};
        QTest::newRow("artwork without an entry") << "" << R"(<m k="19"/><m k="19"><a t="1"/></m>)" << false << "1999" << ""
                                                  << QList<uint>{};
        // With downloads off a cover given just by URL yields nothing, and the file keeps its own
        // instead of ending up without one.
        QTest::newRow("artwork by URL, download off")
            << "" << R"(<m k="19"><a t="1" p="301266ba"><i u="%cover" w="500" h="500"/></a></m>)" << false << "1999" << ""
            << QList<uint>{};
        // The downloaded picture replaces the old cover, as the answer did not name that one by
        // its id.
        QTest::newRow("artwork by URL, download on")
            << "" << R"(<m k="19"><a t="1" p="301266ba"><i u="%cover" w="500" h="500"/></a></m>)" << true << "1999"
            << "artwork=500x500" << QList<uint>{};
        // Naming the own cover by id keeps it, and the group's cover is added behind it.
        QTest::newRow("sent artwork and group cover, download on")
            << R"(<m k="19"><a t="1" p="301266ba"><i u="%cover" w="500" h="500"/></a></m>)"
            << R"(<m k="19"><a t="1"><i i="%sent"/></a></m><x k="19"/>)" << true << "1999" << "artwork=own|500x500"
            << QList<uint>{};
        // Even with downloads on, neither a file URL nor the address of the service interface
        // gives a cover; the field stays as it was, and no error is logged.
        QTest::newRow("hostile URL, download on")
            << "" << R"(<m k="19"><a t="1" p="301266ba"><i u="file:///etc/passwd"/><i u="%api"/></a></m>)" << true << "1999"
            << "" << QList<uint>{};
    }

    // One file element of an answer read into the new tag of a file that had a title, track
    // number, genre, date and its own cover: the fields named in "changed" change, all others stay.
    void readAnswer()
    {
        QFETCH(QString, groupXml);
        QFETCH(QString, fileXml);
        QFETCH(bool, download);
        QFETCH(QString, oldDate);
        QFETCH(QString, changed);
        QFETCH(QList<uint>, errors);

        FileSpec spec;
        spec.tag = {{TagItemType::Title, QStringLiteral("Old")},
                    {TagItemType::TrackNumber, QStringLiteral("3")},
                    {TagItemType::Genre, QStringLiteral("Rock")},
                    {TagItemType::ReleaseDate, oldDate}};
        spec.cover = pngBytes(40, Qt::red);
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::leftoverKind, QString(), QString(), {spec});
        const AudioFile *audioFile = group->files.first()->audioFile();
        const AudioTag *oldTag = audioFile->tag(AudioTagType::All);
        // Points into the file's old tag, so it is usable as long as the file lives. It serves
        // both for the %sent id and for recognising the cover in the new tag.
        const auto *own = static_cast<const ArtworkTagItem *>(oldTag->tagItems(TagItemType::Artwork).value(0));
        const AutoLookupApiCall call({group, {}}, nullptr);

        // Takes the text by value because replace() changes it in place.
        const auto expand = [&](QString xml) {
            return xml.replace(QStringLiteral("%sent"), AutoLookupApiCall::artworkId(own))
                .replace(QStringLiteral("%cover"), _service.coverUrl(QStringLiteral("harbour-lights-front"), 500, 500))
                .replace(QStringLiteral("%api"), _service.apiUrl());
        };
        QDomDocument document;
        // The one "f" matches the one file of the group, which is how an answer's elements are
        // assigned to files.
        QVERIFY(document.setContent(QStringLiteral("<g>%1<f>%2</f></g>").arg(expand(groupXml), expand(fileXml))));
        // The braces matter: with parentheses this line would declare a function instead of an
        // object.
        ModelUpdateOperation operation{AudioFileSelection()};
        // Created before the reading so that it collects the errors logged during it.
        BufferedLogger logger;
        // Reads the hand-written answer directly, without a request, so each row tests the reading
        // alone.
        call.readFileGroupElement_E(document.documentElement(), download, &operation);
        for (uint id : errors)
            QVERIFY2(logger.containsId(id), qPrintable(QString::number(id, 16)));
        const bool anyError = logger.lastError().id() != 0;
        // Checks both directions: a row that expects no error fails on any, even one whose id is
        // not known here.
        QCOMPARE(anyError, !errors.isEmpty());

        const AudioTag *tag = operation.newAudioTag(audioFile);
        // Starts from the old values; the row's changes are laid over them. Cutting at the first
        // "=" and taking the rest as value lets a value contain that character.
        QMap<QString, QString> expected{{QStringLiteral("title"), QStringLiteral("Old")},
                                        {QStringLiteral("track"), QStringLiteral("3")},
                                        {QStringLiteral("genre"), QStringLiteral("Rock")},
                                        {QStringLiteral("date"), oldDate},
                                        {QStringLiteral("compilation"), QString()},
                                        {QStringLiteral("people"), QString()},
                                        {QStringLiteral("artwork"), QStringLiteral("own")}};
        for (const QString &field : changed.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            expected.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
        const QMap<QString, QString> found{{QStringLiteral("title"), valuesOf(tag, TagItemType::Title)},
                                           {QStringLiteral("track"), valuesOf(tag, TagItemType::TrackNumber)},
                                           {QStringLiteral("genre"), valuesOf(tag, TagItemType::Genre)},
                                           {QStringLiteral("date"), valuesOf(tag, TagItemType::ReleaseDate)},
                                           {QStringLiteral("compilation"), valuesOf(tag, TagItemType::PartOfCompilation)},
                                           {QStringLiteral("people"), peopleOf(tag)},
                                           {QStringLiteral("artwork"), artworkOf(tag, own)}};
        // Comparing the whole map catches a field that changed without being listed, not just a
        // listed one that did not.
        QCOMPARE(found, expected);
        // The file's own tag is never written.
        QCOMPARE(valuesOf(oldTag, TagItemType::Title), QStringLiteral("Old"));
        // Each item must belong to the new tag. A value taken from the old tag or the group
        // therefore has to be copied or handed over, not shared between tags.
        for (const TagItem *item : tag->tagItems())
            QCOMPARE(item->parent(), tag);
    }

    // The stand-in's answer for three tracks of an album; the context file is sent, not written.
    void writeResult()
    {
        // The file at index 1 is looked at most closely, as it has an old cover and old values.
        // Index 0 shows the case without a cover, and index 2 is the context file.
        IdAudioFileGroup *group = harbourLightsGroup();
        AutoLookupApiCall call({group, {}}, nullptr);
        ServerApiCall::executeReliably_E(&call, nullptr);
        ModelUpdateOperation operation{AudioFileSelection()};
        call.writeResult(&operation, false);

        QCOMPARE(operation.audioFiles().size(), 2);
        QVERIFY(!operation.audioFiles().contains(group->files.at(2)->audioFile()));
        const AudioTag *first = operation.newAudioTag(group->files.at(0)->audioFile());
        const AudioTag *second = operation.newAudioTag(group->files.at(1)->audioFile());
        QCOMPARE(valuesOf(first, TagItemType::Title), QStringLiteral("Lantern Light"));
        QCOMPARE(valuesOf(second, TagItemType::Title), QStringLiteral("Fog Bell"));
        QCOMPARE(valuesOf(second, TagItemType::TrackNumber), QStringLiteral("6"));
        // The file had no track count; the answer adds it beside the track number.
        QCOMPARE(valuesOf(second, TagItemType::TrackCount), QStringLiteral("10"));
        QCOMPARE(valuesOf(second, TagItemType::Album), QStringLiteral("Harbour Lights"));
        QCOMPARE(valuesOf(second, TagItemType::AlbumArtist), QStringLiteral("The Lanterns"));
        // The old genre Rock is replaced, while the comment checked below was not in the answer
        // and stays.
        QCOMPARE(valuesOf(second, TagItemType::Genre), QStringLiteral("Indie Rock"));
        QCOMPARE(valuesOf(second, TagItemType::RecordLabel), QStringLiteral("Tidewater Records"));
        QCOMPARE(valuesOf(second, TagItemType::CatalogNumber), QStringLiteral("TIDE 041"));
        QCOMPARE(valuesOf(second, TagItemType::Barcode), QStringLiteral("5012345678900"));
        QCOMPARE(valuesOf(second, TagItemType::ReleaseDate), QStringLiteral("2004-03-15"));
        // Without a format argument the country comes as its display name, so it is compared with
        // the name Qt gives.
        QCOMPARE(second->tagStrings(TagItemType::ReleaseCountry), QStringList{QLocale::countryToString(QLocale::UnitedKingdom)});
        QCOMPARE(valuesOf(second, TagItemType::ReleaseStatus), QStringLiteral("official"));
        QCOMPARE(valuesOf(second, TagItemType::AlbumMbid), AutomaticLookup::releaseIdentifier(10011));
        QCOMPARE(valuesOf(second, TagItemType::Comment), QStringLiteral("kept"));
        QCOMPARE(peopleOf(second), QStringLiteral("performer:The Lanterns:1"));
        // Downloads off: the file that sent its cover keeps a copy; the other gets none.
        const auto *own = static_cast<const ArtworkTagItem *>(
            group->files.at(1)->audioFile()->tag(AudioTagType::All)->tagItems(TagItemType::Artwork).value(0));
        QCOMPARE(artworkOf(second, own), QStringLiteral("own"));
        QCOMPARE(artworkOf(first, own), QString());
    }

    // Both rows differ from writeResult(), where no country is sent and the answer is release
    // 10011 with the date 2004-03-15. DE leads to another release, US to another date of the same
    // one.
    void releaseCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::newRow("the country of another release") << "DE" << 10013 << "2005" << "bootleg";
        QTest::newRow("another country of the same release") << "US" << 10011 << "2004-04-06" << "official";
    }

    // A file's release country goes out as its code; the stand-in picks the release event in that
    // country, and the answer's country comes back as the same field.
    void releaseCountry()
    {
        QFETCH(QString, country);
        QFETCH(int, release);
        QFETCH(QString, date);
        QFETCH(QString, status);
        const QString lanterns = QStringLiteral("The Lanterns");
        const QString album = QStringLiteral("Harbour Lights");
        const FileSpec spec = identified(lanterns, album, QStringLiteral("Fog Bell"), 6, {{TagItemType::ReleaseCountry, country}});
        IdAudioFileGroup *group = makeGroup(IdAudioFileGroup::singleArtistKind, lanterns, album, {spec});
        const AudioFile *audioFile = group->files.first()->audioFile();
        // Makes sure the old tag holds the country in the form the request needs, so that a later
        // mismatch is the fault of the call.
        QCOMPARE(audioFile->tag(AudioTagType::All)->tagStrings(TagItemType::ReleaseCountry, ReleaseCountryTagItem::iso3166Part1Alpha2),
                 QStringList{country});
        AutoLookupApiCall call({group, {}}, nullptr);
        ServerApiCall::executeReliably_E(&call, nullptr);
        const XmlElement request = lastRequest();
        const XmlElement *sent = request.child(QStringLiteral("g"));
        QVERIFY(sent);
        const QList<const XmlElement *> sentFiles = sent->childrenNamed(QStringLiteral("f"));
        QCOMPARE(sentFiles.size(), 1);
        // The inherited and identified fields come first and the country follows as key 123, with
        // its two-letter code rather than its display name.
        QCOMPARE(elementsOf(*sentFiles.first()), QStringLiteral("x:14 x:16 x:1 x:6 m:140=Fog Bell m:144=6 m:123=%1").arg(country));

        ModelUpdateOperation operation{AudioFileSelection()};
        call.writeResult(&operation, false);
        const AudioTag *tag = operation.newAudioTag(audioFile);
        QCOMPARE(valuesOf(tag, TagItemType::AlbumMbid), AutomaticLookup::releaseIdentifier(release));
        QCOMPARE(valuesOf(tag, TagItemType::ReleaseDate), date);
        QCOMPARE(valuesOf(tag, TagItemType::ReleaseStatus), status);
        const QList<TagItem *> countries = tag->tagItems(TagItemType::ReleaseCountry);
        // The answer names the same country again. It must replace the old entry, not stand beside
        // it as a second one.
        QCOMPARE(countries.size(), 1);
        const auto *written = static_cast<const ReleaseCountryTagItem *>(countries.first());
        QCOMPARE(written->toString(ReleaseCountryTagItem::iso3166Part1Alpha2), country);
        QCOMPARE(written->country(), LocaleUtil::codeToCountry(country));
    }

    void answerFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("artwork");
        QTest::addColumn<QList<uint>>("errors");
        // What a sparse answer leaves out stays: the genre is still Rock, while the title it does
        // contain replaces Old Title.
        QTest::newRow("sparse files") << int(Fault::SparseFiles) << false << "Fog Bell" << "Rock" << "own" << QList<uint>{};
        QTest::newRow("unknown keys") << int(Fault::UnknownKeys) << false << "Fog Bell" << "Indie Rock" << "own"
                                      << QList<uint>{0xa047b5f7, 0x1e4d4037};
        QTest::newRow("refused values") << int(Fault::RefusedValues) << false << "Fog Bell" << "Indie Rock" << "own"
                                        << QList<uint>{0xabd22516};
        QTest::newRow("hostile cover URLs") << int(Fault::HostileCoverUrls) << true << "Fog Bell" << "Indie Rock" << "own"
                                            << QList<uint>{};
        // With a regular answer and downloads on, the file's own cover stays first and two
        // downloaded ones follow.
        QTest::newRow("covers downloaded") << int(Fault::None) << true << "Fog Bell" << "Indie Rock" << "own|500x500|500x500"
                                           << QList<uint>{};
    }

    // Wrong answers use what is right in them; what they leave out, the files keep.
    void answerFaults()
    {
        QFETCH(int, fault);
        QFETCH(bool, download);
        QFETCH(QString, title);
        QFETCH(QString, genre);
        QFETCH(QString, artwork);
        QFETCH(QList<uint>, errors);
        // Must come before the call is executed, since the fault shapes the answer the service
        // gives.
        answerWith(Fault(fault));
        IdAudioFileGroup *group = harbourLightsGroup();
        AutoLookupApiCall call({group, {}}, nullptr);
        call.execute_E(nullptr);
        ModelUpdateOperation operation{AudioFileSelection()};
        // Created after the request, so the errors found in it come from writing the result.
        BufferedLogger logger;
        call.writeResult(&operation, download);
        for (uint id : errors)
            QVERIFY2(logger.containsId(id), qPrintable(QString::number(id, 16)));
        const AudioTag *tag = operation.newAudioTag(group->files.at(1)->audioFile());
        const auto *own = static_cast<const ArtworkTagItem *>(
            group->files.at(1)->audioFile()->tag(AudioTagType::All)->tagItems(TagItemType::Artwork).value(0));
        QCOMPARE(valuesOf(tag, TagItemType::Title), title);
        QCOMPARE(valuesOf(tag, TagItemType::TrackNumber), QStringLiteral("6"));
        QCOMPARE(valuesOf(tag, TagItemType::Genre), genre);
        QCOMPARE(valuesOf(tag, TagItemType::Comment), QStringLiteral("kept"));
        QCOMPARE(artworkOf(tag, own), artwork);
    }

    // The group has three files. An answer one short holds 2, and one without a group element
    // counts as 0.
    void fileCountMismatch_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("found");
        QTest::newRow("one file short") << int(Fault::OneFileShort) << 2;
        QTest::newRow("no group element") << int(Fault::NoGroup) << 0;
    }

    void fileCountMismatch()
    {
        QFETCH(int, fault);
        QFETCH(int, found);
        answerWith(Fault(fault));
        IdAudioFileGroup *group = harbourLightsGroup();
        AutoLookupApiCall call({group, {}}, nullptr);
        call.execute_E(nullptr);
        ModelUpdateOperation operation{AudioFileSelection()};
        BufferedLogger logger;
        // Files and answer elements belong together by position, so with a wrong count nothing can
        // be assigned. The exception carries the number found and the number expected, such as 2
        // and 3.
        const std::optional<Exception> thrown = TestSupport::thrownBy([&] { call.writeResult(&operation, false); });
        QVERIFY(thrown.has_value());
        QCOMPARE(thrown->id(), 0x8ca93bc3u);
        QCOMPARE(thrown->arguments(), QList<QVariant>({found, 3}));
        QVERIFY(logger.containsId(0x8ca93bc3));
        // The count is checked before any tag is made, so a failed answer leaves no half-filled
        // operation behind.
        QVERIFY(operation.audioFiles().isEmpty());
    }

    // The one-artist album folder, looked up with fingerprints from fpcalc, written, saved and read
    // back by mutagen; an unmatched file keeps its tag, and the audio of every file stays.
    void fixtureAlbum()
    {
        const QString folder = QStringLiteral("albums/The Lanterns/2004 - Harbour Lights");
        QDir fixtures(Fixtures::dir() + QLatin1Char('/') + folder);
        QStringList names = fixtures.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        QVERIFY2(names.size() == 10, qPrintable(Fixtures::lastError()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList paths;
        for (const QString &name : names)
            paths.append(Fixtures::copy(folder + QLatin1Char('/') + name, dir.path()));
        // A file that matches no track: a tagged track under a title and number the album lacks.
        const QString stray = dir.filePath(QStringLiteral("11 - Nowhere Song.mp3"));
        // The copy has the tag of the ninth track, but its file name gives the title "Nowhere
        // Song" and the number 11, which the results below are taken from.
        QVERIFY(QFile::copy(paths.at(8), stray));
        paths.append(stray);
        names.append(QFileInfo(stray).fileName());

        QStringList md5s;
        auto *group = new IdAudioFileGroup(_root);
        group->kind = IdAudioFileGroup::singleArtistKind;
        group->artistName.setName(QStringLiteral("The Lanterns"));
        group->album = QStringLiteral("Harbour Lights");
        AutoLookupApiCall::FingerprintMap fingerprints;
        IdArtistName artist;
        artist.setName(QStringLiteral("The Lanterns"));
        for (int i = 0; i < paths.size(); ++i) {
            // Taken before anything is changed, to be compared with the audio after saving.
            md5s.append(Oracle::audioMd5(paths.at(i)));
            auto *audioFile = new AudioFile(new FileStream(paths.at(i)), _root);
            audioFile->readTag_E(AudioTagType::All, true);
            auto *file = new IdAudioFile(audioFile, _root);
            file->setIdentificationResult(IdSegmentInterpretation::Artist, QVariant::fromValue(artist));
            file->setIdentificationResult(IdSegmentInterpretation::Album, group->album);
            // File names look like "11 - Nowhere Song.mp3": dropping five characters in front and
            // four at the end leaves the title, and the first two give the number. A fixture named
            // differently would break this.
            file->setIdentificationResult(IdSegmentInterpretation::Title, names.at(i).mid(5).chopped(4));
            file->setIdentificationResult(IdSegmentInterpretation::TrackNumber, names.at(i).left(2).toInt());
            group->files.append(file);
            // The second track only travels as context.
            if (i != 1)
                group->filesToUpdate.insert(file);
            // Too short a track gives no fingerprint: it is sent without one, as a failed run of the
            // fingerprint program leaves it.
            const Oracle::Result fpcalc =
                Oracle::run(QStringLiteral("/usr/bin/fpcalc"), {QStringLiteral("-json"), QStringLiteral("-ignore-errors"), paths.at(i)});
            QVERIFY2(fpcalc.started, fpcalc.err.constData());
            const QJsonObject print = QJsonDocument::fromJson(fpcalc.out).object();
            // fpcalc gives seconds and the map holds milliseconds, so 2.5 becomes 2500. Rounding
            // keeps a product that falls just below a whole number from losing a millisecond.
            if (!print.value("fingerprint").toString().isEmpty())
                fingerprints.insert(file, qMakePair(int(std::lround(print.value("duration").toDouble() * 1000)),
                                                    print.value("fingerprint").toString()));
        }
        QCOMPARE(fingerprints.size(), paths.size() - 1); // the 2-second track is the one without
        QVERIFY(group->files.at(0)->audioFile()->tag(AudioTagType::All));
        // The context file starts without a tag, so the check after saving can tell that it was
        // left alone.
        QVERIFY(!group->files.at(1)->audioFile()->tag(AudioTagType::All));

        // Set before the call is made, and passed on as true to writeResult() below; init() turns
        // it off again for the next test.
        Settings::setBoolValue(ImageHandler::downloadArtworkSetting, true);
        AutoLookupApiCall call({group, fingerprints}, nullptr);
        ServerApiCall::executeReliably_E(&call, nullptr);
        const XmlElement request = lastRequest();
        const XmlElement *sent = request.child(QStringLiteral("g"));
        QVERIFY(sent);
        QCOMPARE(elementsOf(*sent), QStringLiteral("m:14=The Lanterns m:16=Lanterns, The m:1=Harbour Lights m:6=Harbour Lights"));
        const QList<const XmlElement *> sentFiles = sent->childrenNamed(QStringLiteral("f"));
        QCOMPARE(sentFiles.size(), paths.size());
        for (int i = 0; i < sentFiles.size(); ++i) {
            const QString elements = elementsOf(*sentFiles.at(i));
            // The blank added at the end closes the track number: without it "m:144=1" would also
            // match a file sent with 10 or 11. It is needed on the tested text too, as the number
            // can be its last entry.
            QVERIFY2((elements + QLatin1Char(' ')).startsWith(QStringLiteral("x:14 x:16 x:1 x:6 m:140=%1 m:144=%2 ")
                                             .arg(names.at(i).mid(5).chopped(4))
                                             .arg(names.at(i).left(2).toInt())),
                     qPrintable(elements));
            // A duration is sent exactly for the files that have a fingerprint, so the short track
            // must not send one.
            QCOMPARE(elements.contains(QStringLiteral(" m:105=")), fingerprints.contains(group->files.at(i)));
            QCOMPARE(sentFiles.at(i)->attribute(QStringLiteral("m")), QLatin1String(i == 1 ? "0" : "1"));
        }

        ModelUpdateOperation operation{AudioFileSelection()};
        call.writeResult(&operation, true);
        QVERIFY(!operation.audioFiles().contains(group->files.at(1)->audioFile()));
        const AudioFile *strayFile = group->files.last()->audioFile();
        // The unmatched file does get a new tag in the operation, but one without any difference
        // from its old tag.
        QVERIFY(AudioTag::differentTagItemTypes(operation.newAudioTag(strayFile), strayFile->tag(AudioTagType::All)).isEmpty());
        const auto *ownCover = static_cast<const ArtworkTagItem *>(
            group->files.at(0)->audioFile()->tag(AudioTagType::All)->tagItems(TagItemType::Artwork).value(0));
        QVERIFY(ownCover);
        // Compares just the first cover, as downloaded ones may follow the file's own.
        QCOMPARE(artworkOf(operation.newAudioTag(group->files.at(0)->audioFile()), ownCover).section(QLatin1Char('|'), 0, 0),
                 QStringLiteral("own"));

        for (int i = 0; i < paths.size(); ++i) {
            if (i == 1)
                continue;
            // The identification hands out its files as const, but saving needs a writable one.
            AudioFile *audioFile = const_cast<AudioFile *>(group->files.at(i)->audioFile());
            // The file gets its own copy, so the tag kept by the operation is not shared with it.
            audioFile->setTag(operation.newAudioTag(audioFile)->clone(nullptr), AudioTagType::All);
            audioFile->saveTag_E(AudioTagType::All);
        }
        // Takes the cover straight from the service's catalogue, so the saved picture is compared
        // with the source and not with what the download delivered.
        const QString frontMd5 = QCryptographicHash::hash(
            _service.catalogue().coverImage(QStringLiteral("harbour-lights-front"), 500, 500, QStringLiteral("jpg")),
            QCryptographicHash::Md5).toHex();
        for (int i = 0; i < paths.size(); ++i) {
            // Saving may change the tags around the audio but not the audio itself, and this holds
            // for the skipped context file too.
            QCOMPARE(Oracle::audioMd5(paths.at(i)), md5s.at(i));
            const QJsonObject frames = Oracle::mutagen(paths.at(i)).value("id3").toObject().value("frames").toObject();
            if (i == 1) {
                QVERIFY(frames.isEmpty());
                continue;
            }
            QVERIFY2(!frames.isEmpty(), qPrintable(Oracle::lastError()));
            if (i == paths.size() - 1) {
                // The title is that of the copied track, not the "Nowhere Song" sent as its
                // result, and no album artist was added from the group.
                QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{"Second Mooring"});
                QVERIFY(!frames.contains("TPE2"));
                continue;
            }
            const int track = names.at(i).left(2).toInt();
            QCOMPARE(frames.value("TIT2").toArray(), QJsonArray{names.at(i).mid(5).chopped(4)});
            // Number and count share one frame, so the fourth track reads "4/10".
            QCOMPARE(frames.value("TRCK").toArray(), QJsonArray{QStringLiteral("%1/10").arg(track)});
            QCOMPARE(frames.value("TPE2").toArray(), QJsonArray{"The Lanterns"});
            QCOMPARE(frames.value("TCON").toArray(), QJsonArray{"Indie Rock"});
            QCOMPARE(frames.value("TPUB").toArray(), QJsonArray{"Tidewater Records"});
            // The downloaded front cover, byte for byte as the stand-in serves it.
            bool front = false;
            // A file can hold several pictures, and one match is enough. Text frames are arrays,
            // so toObject() makes them empty objects, which cannot match type 3.
            for (const QJsonValue &frame : frames) {
                const QJsonObject picture = frame.toObject();
                front = front || (picture.value("type").toInt() == 3 && picture.value("md5").toString() == frontMd5);
            }
            QVERIFY2(front, qPrintable(QJsonDocument(frames).toJson()));
        }
    }
};

} // namespace AutoLookupTests

QUAVERO_TEST_APP_MAIN(AutoLookupTests::TestAutoLookup)
#include "tst_autolookup.moc"
