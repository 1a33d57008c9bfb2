// ASF files made by ffmpeg and mutagen, loaded through AudioFile: the tag values agree with what
// mutagen reads, unknown attributes keep their record, covers their type and description, and
// the audio attributes agree with ffprobe and mutagen.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestFiles.h"

#include "coreutil/FileStream.h"
#include "coreutil/StringUtil.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DateTimeTagItem.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/SynchronizedLyricsTagItem.h"
#include "tagutil/UnknownAsfDataTagItem.h"
#include "tagutil/UnknownAsfStringTagItem.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace AsfFilesTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// The file comes back with the tags of all types already read, so a later attributes_E() runs on
// an AudioFile that has been through tag reading. audioAttributes() relies on this when it
// compares with a file that only measured.
std::unique_ptr<AudioFile> load(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// The attributes whose values mutagen and the tag give as the same texts.
const QList<QPair<QString, TagItemType>> &textAttributes()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<QPair<QString, TagItemType>> pairs{
        {QStringLiteral("Title"), TagItemType::Title},
        {QStringLiteral("Author"), TagItemType::Artist},
        {QStringLiteral("WM/AlbumTitle"), TagItemType::Album},
        {QStringLiteral("WM/Genre"), TagItemType::Genre},
        {QStringLiteral("WM/Year"), TagItemType::ReleaseDate},
        {QStringLiteral("WM/Composer"), TagItemType::Composer},
        {QStringLiteral("WM/Lyrics"), TagItemType::Lyrics},
        {QStringLiteral("WM/TrackNumber"), TagItemType::TrackNumber},
    };
    return pairs;
}

// Brings mutagen's JSON values into the form the tag's strings have. Values that are neither
// number nor string become empty texts.
QStringList mutagenTexts(const QJsonArray &values)
{
    QStringList texts;
    // Numbers pass through a 64-bit integer because formatting the double directly keeps six
    // digits: 123456789 would come out as "1.23457e+08". In strings the line ends become "\n", so
    // "a\r\nb" compares as "a\nb".
    for (const QJsonValue &value : values)
        texts.append(value.isDouble() ? QString::number(value.toVariant().toLongLong())
                                      : value.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return texts;
}

// The cast is unchecked: T must be the class the tag uses for items of this type. The result holds
// the tag's own item pointers in the tag's order, so it must not outlive the file behind the tag.
template <class T>
QList<const T *> itemsOf(const AudioTag *tag, TagItemType type)
{
    QList<const T *> result;
    for (const TagItem *item : tag->tagItems(type))
        result.append(static_cast<const T *>(item));
    return result;
}

} // namespace

class TestAsfFiles : public QObject
{
    Q_OBJECT

private slots:
    void tagsAgreeWithMutagen_data();
    void tagsAgreeWithMutagen();
    void attributesOfEveryType();
    void textAttributesAndLargePicture();
    void contentBranding();
    void audioAttributes_data();
    void audioAttributes();

private:
    AudioTag *loadAsfTag(const QString &fixture);
    // Declared before _files and therefore destroyed after it: the AudioFile objects go first,
    // then the directory with the copies they were opened on.
    QTemporaryDir _dir;
    // Keeps each loaded AudioFile until the test object ends, because loadAsfTag() hands out bare
    // tag pointers. Growth of the vector moves the unique_ptrs and not the files, so tags returned
    // earlier stay valid.
    std::vector<std::unique_ptr<AudioFile>> _files;
};

// Works on a copy in _dir, so the fixture itself is never opened through AudioFile. The returned
// tag belongs to the file stored in _files; callers must check it for null before use.
AudioTag *TestAsfFiles::loadAsfTag(const QString &fixture)
{
    const QString path = Fixtures::copy(fixture, _dir.path());
    // An empty path means that the copy failed. The null result makes the callers stop with
    // Fixtures::lastError() as their message.
    if (path.isEmpty())
        return nullptr;
    _files.push_back(load(path));
    return _files.back()->tag(AudioTagType::Asf);
}

void TestAsfFiles::tagsAgreeWithMutagen_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *name : {"asf/wma2.wma", "asf/wma1.wma", "asf/mutagen-types.wma", "asf/mutagen-text.wma",
                             "asf/branding.wma"})
        QTest::newRow(name) << name;
}

void TestAsfFiles::tagsAgreeWithMutagen()
{
    QFETCH(QString, fixture);
    const AudioTag *tag = loadAsfTag(fixture);
    QVERIFY2(tag, qPrintable(Fixtures::lastError()));
    // mutagen reads the fixture in its own place while the tag comes from the copy; both have the
    // same content.
    const QJsonObject seen = Oracle::mutagen(Fixtures::path(fixture));
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const QJsonObject tags = seen[QStringLiteral("file")].toObject()[QStringLiteral("tags")].toObject();
    int compared = 0;
    for (const auto &pair : textAttributes()) {
        // Names count by their letters and digits in any case ("title" as well as "Title"), and
        // values of one name may sit in several objects, which this reader visits in its own order.
        QStringList expected;
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            if (StringUtil::indexString(it.key()) == StringUtil::indexString(pair.first))
                expected += mutagenTexts(it.value().toArray());
        }
        // A fixture need not hold every attribute of the list. The ones mutagen doesn't report are
        // passed over, and the count after the loop keeps a row from passing with next to nothing
        // compared.
        if (expected.isEmpty())
            continue;
        // The tag holds track number and track count as separate item types, while mutagen has one
        // WM/TrackNumber value. Both types are therefore given to obtainNumberStrings(), whose
        // result stands against that single value.
        QStringList ours = pair.second == TagItemType::TrackNumber
                               ? tag->obtainNumberStrings(TagItemType::TrackNumber, TagItemType::TrackCount)
                               : tag->tagStrings(pair.second);
        // Sorting both sides removes the difference in order but not in number: a value that
        // occurs twice in the file must occur twice in the tag as well.
        expected.sort();
        ours.sort();
        QCOMPARE(ours, expected);
        ++compared;
    }
    // At least two attributes must have been compared, otherwise an empty or misread oracle result
    // would look like agreement.
    QVERIFY(compared >= 2);
    // The branding fixture has one cover that doesn't come from a WM/Picture attribute, hence the
    // extra 1. Where the key is absent from the JSON, toArray() gives an empty array and the
    // expected count starts at 0.
    QCOMPARE(tag->tagItemCount(TagItemType::Artwork), tags[QStringLiteral("WM/Picture")].toArray().size()
                                                          + (fixture.contains(QLatin1String("branding")) ? 1 : 0));
}

void TestAsfFiles::attributesOfEveryType()
{
    const AudioTag *tag = loadAsfTag(QStringLiteral("asf/mutagen-types.wma"));
    QVERIFY2(tag, qPrintable(Fixtures::lastError()));

    QCOMPARE(tag->tagValue(TagItemType::PartOfCompilation, 0), QVariant(true));
    QCOMPARE(tag->tagValue(TagItemType::Rating, 0).toDouble(), 0.5);
    QCOMPARE(tag->tagValue(TagItemType::FileSize, 0).toInt(), 123456789);
    // The format goes down to milliseconds, so the test also fails if the half second of
    // 00:00:01.5 is lost on reading.
    QCOMPARE(static_cast<const DateTimeTagItem *>(tag->tagItem(TagItemType::EncodingDate, 0))
                 ->dateTime()
                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")),
             QStringLiteral("2000-01-01 00:00:01:500"));

    // Each unknown attribute is flattened into one line so that a single comparison covers the
    // whole record. Data items give key, value type, language, stream and bytes in hex: "My/Word 5
    // 0 0 0102" is type 5, language 0, stream 0, bytes 01 02. String items have no type column and
    // end with their text.
    QStringList unknown;
    for (const auto *item : itemsOf<UnknownAsfDataTagItem>(tag, TagItemType::UnknownAsfData))
        unknown.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(item->key())
                           .arg(item->valueType())
                           .arg(item->languageIndex())
                           .arg(item->streamNumber())
                           .arg(QString::fromLatin1(item->data().toHex())));
    for (const auto *item : itemsOf<UnknownAsfStringTagItem>(tag, TagItemType::UnknownAsfString))
        unknown.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(item->key())
                           .arg(item->languageIndex())
                           .arg(item->streamNumber())
                           .arg(item->text()));
    // The sort is case-sensitive, so capitals come before small letters and "date" stands last in
    // the expected list.
    unknown.sort();
    // ffmpeg's own "date" is no name this reader knows either.
    QCOMPARE(unknown, (QStringList{"My/Language 1 0 in language 1", "My/Stream 0 1 on stream 1", "My/Word 5 0 0 0102",
                                   "WM/MediaClassPrimaryID 6 0 0 000102030405060708090a0b0c0d0e0f", "date 0 0 2001"}));

    const QList<const ArtworkTagItem *> covers = itemsOf<ArtworkTagItem>(tag, TagItemType::Artwork);
    QCOMPARE(covers.size(), 1);
    QCOMPARE(covers.first()->artworkType(), ArtworkTagType::FrontCover);
    QCOMPARE(covers.first()->description(), QStringLiteral("Front"));
    // Compared byte for byte with the picture file that served as source, so a cover that was
    // re-encoded or cut short fails.
    QCOMPARE(covers.first()->image().data(), TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.jpg"))));
    QVERIFY(!covers.first()->isLinked());

    const auto *lyrics = static_cast<const SynchronizedLyricsTagItem *>(tag->tagItem(TagItemType::SynchronizedLyrics, 0));
    // The static_cast passes a null item through as null, so this check still catches a missing
    // item before it is used.
    QVERIFY(lyrics);
    QCOMPARE(lyrics->description(), QStringLiteral("Sung"));
    QCOMPARE(lyrics->phrases(), (QList<SynchronizedLyricsTextPhrase>{{QStringLiteral("first"), 1000},
                                                                      {QStringLiteral("second"), 2000}}));
    const auto *toc = static_cast<const DiscTocTagItem *>(tag->tagItem(TagItemType::DiscToc, 0));
    QVERIFY(toc);
    // The numbers are hexadecimal: after the 2 come 0, 20000 (4e20) and 40000 (9c40).
    QCOMPARE(toc->toTocString(DiscTocTagItem::HexAudioTracks), QStringLiteral("2+0+4e20+9c40"));
}

void TestAsfFiles::textAttributesAndLargePicture()
{
    const AudioTag *tag = loadAsfTag(QStringLiteral("asf/mutagen-text.wma"));
    QVERIFY2(tag, qPrintable(Fixtures::lastError()));
    // The number and the count must arrive as two items, each with its plain digits.
    QCOMPARE(tag->tagStrings(TagItemType::TrackNumber), QStringList{"3"});
    QCOMPARE(tag->tagStrings(TagItemType::TrackCount), QStringList{"12"});
    // A BOOL of 2 bytes in the Metadata Object reads as one of 4 bytes does.
    QCOMPARE(tag->tagValue(TagItemType::PartOfCompilation, 0), QVariant(true));
    const auto *toc = static_cast<const DiscTocTagItem *>(tag->tagItem(TagItemType::DiscToc, 0));
    QVERIFY(toc);
    QCOMPARE(toc->toTocString(DiscTocTagItem::HexAudioTracks), QStringLiteral("2+96+5000+9000"));

    const QList<const ArtworkTagItem *> covers = itemsOf<ArtworkTagItem>(tag, TagItemType::Artwork);
    QCOMPARE(covers.size(), 1);
    QCOMPARE(covers.first()->artworkType(), ArtworkTagType::BackCover);
    QCOMPARE(covers.first()->description(), QStringLiteral("Back"));
    QCOMPARE(covers.first()->image().format(), QStringLiteral("PNG"));
    const QByteArray noise = TestSupport::readFile(Fixtures::path(QStringLiteral("source/noise.png")));
    // Guards the fixture, not the reader: the picture has to be longer than 65535 bytes, the most
    // a 16-bit length can express, or the comparison below would say nothing about large values.
    QVERIFY(noise.size() >= 65536);
    QCOMPARE(covers.first()->image().data(), noise);
}

void TestAsfFiles::contentBranding()
{
    const AudioTag *tag = loadAsfTag(QStringLiteral("asf/branding.wma"));
    QVERIFY2(tag, qPrintable(Fixtures::lastError()));
    const QList<const ArtworkTagItem *> covers = itemsOf<ArtworkTagItem>(tag, TagItemType::Artwork);
    QCOMPARE(covers.size(), 1);
    QCOMPARE(covers.first()->artworkType(), ArtworkTagType::Media);
    QCOMPARE(covers.first()->image().data(), TestSupport::readFile(Fixtures::path(QStringLiteral("source/cover.png"))));
    QVERIFY(tag->tagStrings(TagItemType::Copyright).contains(QStringLiteral("http://example.com/copyright")));
    // The rest of the header reads as in the file without the banner.
    QCOMPARE(tag->tagString(TagItemType::Title, 0), QStringLiteral("Fixture Title"));
}

void TestAsfFiles::audioAttributes_data()
{
    QTest::addColumn<QString>("fixture");
    // One text holds five results, put together in the same way in audioAttributes(). "7
    // WMA/Windows Media Audio version 2 0 1" is codec 7, short name, full name, compression type 0
    // and bitrate type 1. The numbers are enum values cast to int, so renumbering one of those
    // enums changes these rows.
    QTest::addColumn<QString>("codec"); // codec number, names, compression and bitrate type
    QTest::newRow("WMA v2") << "asf/wma2.wma" << "7 WMA/Windows Media Audio version 2 0 1";
    QTest::newRow("WMA v1") << "asf/wma1.wma" << "7 WMA/Windows Media Audio version 1 0 1";
    QTest::newRow("PCM") << "asf/pcm.asf" << "14 PCM/Pulse Code Modulation 1 0";
    QTest::newRow("MP3") << "asf/mp3.asf" << "0 MP3/MPEG-1 Layer 3 0 1";
    QTest::newRow("mutagen-written") << "asf/mutagen-types.wma" << "7 WMA/Windows Media Audio version 2 0 1";
}

// Loads the file by itself instead of through loadAsfTag(), because it needs the AudioFile and the
// path of the copy, not the tag.
void TestAsfFiles::audioAttributes()
{
    QFETCH(QString, fixture);
    QFETCH(QString, codec);

    const QString path = Fixtures::copy(fixture, _dir.path());
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    std::unique_ptr<AudioFile> file = load(path);
    const AudioAttributes attributes = file->attributes_E();
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.containerType, AudioContainerType::Asf);
    // Both names go into one arg() call and are put in together, so a percent sign with a digit
    // inside a codec name is not taken for a place marker.
    QCOMPARE(QStringLiteral("%1 %2/%3 %4 %5")
                 .arg(int(attributes.codec))
                 .arg(attributes.codecName, attributes.codecFullName)
                 .arg(int(attributes.compressionType))
                 .arg(int(attributes.bitrateType)),
             codec);
    QCOMPARE(attributes.streamSize, QFileInfo(path).size());
    // streamSize is the whole file. The audio part must be strictly smaller, as the ASF header
    // also takes up room.
    QVERIFY(attributes.audioSize > 0 && attributes.audioSize < attributes.streamSize);

    const QJsonObject probe = Oracle::ffprobe(path);
    QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
    // An album cover shows as a stream of its own.
    QJsonObject stream;
    // Cover streams are skipped by their codec_type. Without an audio stream the object stays
    // empty and its channel count reads as 0, which the comparison below then reports.
    for (const QJsonValue &value : probe[QStringLiteral("streams")].toArray()) {
        if (value.toObject()[QStringLiteral("codec_type")].toString() == QLatin1String("audio"))
            stream = value.toObject();
    }
    QCOMPARE(attributes.channels, stream[QStringLiteral("channels")].toInt());
    // ffprobe gives the sample rate as a JSON string, unlike the channel count, so it is converted
    // from text.
    QCOMPARE(attributes.sampleRate, stream[QStringLiteral("sample_rate")].toString().toInt());

    const QJsonObject seen = Oracle::mutagen(path);
    QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
    const double length = seen[QStringLiteral("file")].toObject()[QStringLiteral("info")].toObject()[QStringLiteral("length")].toDouble();
    // The duration is in milliseconds and mutagen's length in seconds. A length of 1.02 becomes
    // 1020, and durations from 970 to 1070 pass.
    QVERIFY2(qAbs(attributes.duration - length * 1000) <= 50,
             qPrintable(QStringLiteral("%1 ms against %2 s").arg(attributes.duration).arg(length)));
    QVERIFY(attributes.bitrate > 0);

    // The load measured along with its tags; measuring alone gives the same.
    const AudioAttributes alone = AudioFile(new FileStream(path)).attributes_E();
    // The second AudioFile is a temporary on which readTag_E() was never called. Its attributes
    // were returned by value and outlive it. Comparing field by field shows which one depends on
    // the tags having been read first.
    QCOMPARE(alone.valid, attributes.valid);
    QCOMPARE(alone.codec, attributes.codec);
    QCOMPARE(alone.codecFullName, attributes.codecFullName);
    QCOMPARE(alone.channels, attributes.channels);
    QCOMPARE(alone.sampleRate, attributes.sampleRate);
    QCOMPARE(alone.duration, attributes.duration);
    QCOMPARE(alone.bitrate, attributes.bitrate);
    QCOMPARE(alone.streamSize, attributes.streamSize);
    QCOMPARE(alone.audioSize, attributes.audioSize);
}

} // namespace AsfFilesTests

QUAVERO_TEST_GUILESS_MAIN(AsfFilesTests::TestAsfFiles)
#include "tst_asffiles.moc"
