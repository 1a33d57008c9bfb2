// MP4 files made by ffmpeg and mutagen, loaded through AudioFile: every item mutagen wrote is read
// as the item type it maps to with mutagen's value, the audio attributes agree with ffprobe and
// mutagen, an ID3v2 tag in front of the file is read beside the MP4 tag, and a 3GP file is refused.
#include "support/TestMain.h"

#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/TestCatalogue.h"
#include "support/TestMetaTypes.h"
#include "support/ThrownException.h"

#include "coreutil/FileStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/DiscTocTagItem.h"
#include "tagutil/StringTagItem.h"
#include "tagutil/UnknownDataTagItem.h"
#include "tagutil/UnknownMp4StringTagItem.h"
#include "tagutil/UserDefinedTextTagItem.h"
#include "tagutil/streamio/Mp4StreamIo.h"
#include "tagutil/tagio/TagItemText.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace Mp4FilesTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// Hands a FileStream straight to a new AudioFile and reads every tag type. An exception from
// readTag_E passes to the caller, and the unique_ptr frees the AudioFile on the way out.
std::unique_ptr<AudioFile> load(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, false);
    return file;
}

// toHex gives lower-case digits, and the results are compared as plain strings with the digests in
// the oracle's JSON, so the case has to stay as it is.
QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The texts of the items of a type, as the format stores them; flags as 1 or 0.
QStringList texts(const AudioTag *tag, TagItemType type)
{
    QStringList result;
    for (const TagItem *item : tag->tagItems(type)) {
        // The data type is tested before the item type so that a flag becomes "1" or "0", the
        // spelling mutagenValues gives a JSON boolean; the two lists could not be compared
        // otherwise.
        if (item->dataType() == TagItemDataType::Boolean)
            result << QString::number(int(item->value().toBool()));
        else if (type == TagItemType::DiscToc)
            result << static_cast<const DiscTocTagItem *>(item)->toTocString(DiscTocTagItem::HexAudioTracks);
        else
            result << TagItemText::written(item);
    }
    return result;
}

// mutagen's values of one key as texts: strings as they are, numbers in decimal, booleans as 1 or
// 0, number pairs as their two numbers, freeform and cover values as the MD5 of their bytes.
QStringList mutagenValues(const QJsonObject &tags, const QString &key)
{
    QStringList result;
    const QJsonValue value = tags.value(key);
    // A single value is wrapped in an array of one, so both shapes run through the same loop. A
    // missing key ends up as one entry that fits none of the branches below, and the result is an
    // empty list.
    const QJsonArray values = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue &entry : values) {
        // Pairs are flattened into the same list: an entry [3, 12] adds "3" and then "12". Callers
        // rely on that order when they join a number with its count.
        if (entry.isString())
            result << entry.toString();
        else if (entry.isBool())
            result << (entry.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (entry.isDouble())
            result << QString::number(entry.toInt());
        else if (entry.isArray())
            for (const QJsonValue &number : entry.toArray())
                result << QString::number(number.toInt());
        else if (entry.isObject())
            result << entry.toObject().value(QStringLiteral("md5")).toString();
    }
    return result;
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase first, and a slot whose name ends in _data
// fills the table for the slot it is named after, which then runs once per row. The item tests
// share one loaded file and mutagen's view of it; the attribute, ID3v2 and brand tests open their
// own files.
class TestMp4Files : public QObject
{
    Q_OBJECT

private slots:
    // Prepares what the item tests share. When a check fails here Qt Test runs none of the test
    // slots, which is why they use _itemFile and its MP4 tag without testing for null.
    void initTestCase()
    {
        TestSupport::loadCatalogue(QStringLiteral(":/translations/tagutil.xml"));
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
        const QString path = Fixtures::path(QStringLiteral("mp4/items.m4a"));
        // A level missing from the JSON turns into an empty object instead of an error, so the one
        // emptiness check that follows covers a failed oracle run as well as a reply of another
        // shape.
        _itemTags = Oracle::mutagen(path).value(QStringLiteral("file")).toObject().value(QStringLiteral("tags")).toObject();
        QVERIFY2(!_itemTags.isEmpty(), qPrintable(Oracle::lastError()));
        _itemFile = load(path);
        QVERIFY(_itemFile->tag(AudioTagType::Mp4));
    }

    void itemsAsMutagenReadsThem_data()
    {
        // The column names and types have to match the QFETCH lines of itemsAsMutagenReadsThem,
        // which look them up by name at run time.
        QTest::addColumn<QString>("key");
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<bool>("hashed"); // mutagen gives the MD5 of the freeform bytes

        using T = TagItemType;
        const QList<QPair<const char *, T>> texts{
            {"\xc2\xa9" "alb", T::Album}, {"\xc2\xa9" "ART", T::Artist}, {"\xc2\xa9" "cmt", T::Comment},
            {"\xc2\xa9" "enc", T::EncodedBy}, {"\xc2\xa9" "gen", T::Genre}, {"\xc2\xa9" "grp", T::Grouping},
            {"\xc2\xa9" "lyr", T::Lyrics}, {"\xc2\xa9" "mvn", T::Movement}, {"\xc2\xa9" "nam", T::Title},
            {"\xc2\xa9" "too", T::Encoder}, {"\xc2\xa9" "wrk", T::Work}, {"\xc2\xa9" "wrt", T::Composer},
            {"aART", T::AlbumArtist}, {"catg", T::PodcastCategory}, {"cprt", T::Copyright}, {"desc", T::Description},
            {"egid", T::PodcastGuid}, {"keyw", T::PodcastKeywords}, {"ownr", T::FileOwner}, {"purl", T::PodcastUrl},
            {"soaa", T::AlbumArtistSortName}, {"soal", T::AlbumSortName}, {"soar", T::ArtistSortName},
            {"soco", T::ComposerSortName}, {"sonm", T::TitleSortName}, {"\xc2\xa9" "mvc", T::MovementCount},
            {"\xc2\xa9" "mvi", T::MovementNumber}, {"tmpo", T::Bpm}, {"cpil", T::PartOfCompilation},
            {"pgap", T::GaplessPlayback}, {"pcst", T::IsPodcast}, {"shwm", T::IsClassicalMusic},
            {"rtng", T::ExplicitContent}};
        // The key is decoded from UTF-8, so the two bytes in front become one character and
        // "\xc2\xa9" "alb" is looked up as a key of four characters.
        for (const auto &row : texts)
            QTest::newRow(row.first) << QString::fromUtf8(row.first) << row.second << false;

        // Names of freeform items under the iTunes mean. "WORK" leads to the same type as the
        // "wrk" key in the table above, and "My Field" is expected as a user-defined text that
        // carries its name as description.
        const QList<QPair<const char *, T>> freeform{
            {"Acoustid Fingerprint", T::Fingerprint}, {"Acoustid Id", T::AcoustId}, {"ARRANGER", T::Arranger},
            {"ASIN", T::AmazonAsin}, {"BARCODE", T::Barcode}, {"CATALOGNUMBER", T::CatalogNumber},
            {"CONDUCTOR", T::Conductor}, {"DISCSUBTITLE", T::DiscSubtitle}, {"DJMIXER", T::MixDj},
            {"ENGINEER", T::Engineer}, {"ISRC", T::Isrc}, {"KEY", T::InitialKey}, {"LABEL", T::RecordLabel},
            {"LANGUAGE", T::Language}, {"LICENSE", T::License}, {"LYRICIST", T::Lyricist}, {"MEDIA", T::MediaType},
            {"MIXER", T::Mixer}, {"MOOD", T::Mood}, {"MusicBrainz Album Artist Id", T::AlbumArtistMbid},
            {"MusicBrainz Album Id", T::AlbumMbid}, {"MusicBrainz Album Release Country", T::ReleaseCountry},
            {"MusicBrainz Album Status", T::ReleaseStatus}, {"MusicBrainz Album Type", T::ReleaseType},
            {"MusicBrainz Artist Id", T::ArtistMbid}, {"MusicBrainz Disc Id", T::DiscIdMusicBrainz},
            {"MusicBrainz Original Album Id", T::OriginalAlbumMbid},
            {"MusicBrainz Original Artist Id", T::OriginalArtistMbid},
            {"MusicBrainz Release Group Id", T::ReleaseGroupMbid}, {"MusicBrainz Release Track Id", T::TrackMbid},
            {"MusicBrainz Track Id", T::RecordingMbid}, {"MusicBrainz Work Id", T::WorkMbid},
            {"ORIGINAL ALBUM", T::OriginalAlbum}, {"ORIGINAL ARTIST", T::OriginalArtist},
            {"ORIGINAL LYRICIST", T::OriginalLyricist}, {"ORIGINAL YEAR", T::OriginalReleaseDate},
            {"PRODUCER", T::Producer}, {"REMIXER", T::Remixer}, {"SCRIPT", T::Script}, {"SUBTITLE", T::Subtitle},
            {"URL_OFFICIAL_ARTIST_SITE", T::ArtistWebsiteUrl}, {"URL_OFFICIAL_RELEASE_SITE", T::AlbumWebsiteUrl},
            {"URL_WIKIPEDIA_ARTIST_SITE", T::ArtistWikipediaUrl}, {"URL_WIKIPEDIA_RELEASE_SITE", T::AlbumWikipediaUrl},
            {"WORK", T::Work}, {"WRITER", T::Writer}, {"iTunes_CDDB_1", T::DiscToc}, {"My Field", T::UserDefinedText}};
        // Builds the key as mutagen writes it, dashes, mean and name joined by colons: "ISRC"
        // becomes "----:com.apple.iTunes:ISRC". The row itself is named by the last part alone.
        for (const auto &row : freeform)
            QTest::newRow(row.first) << QStringLiteral("----:com.apple.iTunes:") + QString::fromUtf8(row.first)
                                     << row.second << true;
    }

    void itemsAsMutagenReadsThem()
    {
        QFETCH(QString, key);
        QFETCH(TagItemType, type);
        QFETCH(bool, hashed);

        const QJsonObject &tags = _itemTags;
        // Tells a key that is absent from mutagen's output apart from a value that was read
        // differently.
        QVERIFY2(tags.contains(key), qPrintable(key));
        const AudioTag *tag = _itemFile->tag(AudioTagType::Mp4);

        QStringList ours = texts(tag, type);
        // The type does not single out one key here, since user-defined texts differ by
        // description. The list gathered by type is dropped and refilled with the items described
        // as "My Field".
        if (type == TagItemType::UserDefinedText) {
            ours.clear();
            for (const TagItem *item : tag->tagItems(type))
                if (static_cast<const UserDefinedTextTagItem *>(item)->description() == QLatin1String("My Field"))
                    ours << static_cast<const StringTagItem *>(item)->text();
        }
        // The digests are taken over UTF-8 bytes, the form in which the text stands in the file.
        // This has to come after the filter above, which refills the list with plain texts.
        if (hashed) {
            for (QString &text : ours)
                text = md5(text.toUtf8());
        }
        // Work comes from "\u00a9wrk" and from the freeform "WORK": each of mutagen's values is one of ours.
        const QStringList theirs = mutagenValues(tags, key);
        // Without this check two empty lists would pass: the loop below would test nothing and the
        // sizes would agree at 0.
        QVERIFY(!theirs.isEmpty());
        for (const QString &value : theirs)
            QVERIFY2(ours.contains(value), qPrintable(ours.join(QLatin1Char(',')) + QStringLiteral(" lacks ") + value));
        // The equal count catches an item of ours that mutagen does not list. Work is exempt
        // because two keys feed it: with one value under each, ours has 2 entries and theirs has
        // 1.
        if (type != TagItemType::Work)
            QCOMPARE(ours.size(), theirs.size());
    }

    void numberPairsCoversAndUnknownItems()
    {
        const QJsonObject &tags = _itemTags;
        const AudioTag *tag = _itemFile->tag(AudioTagType::Mp4);

        // mutagen holds number and count as one pair, while they are two item types here. Number
        // has to be joined before count: for a pair [3, 12] both sides read "3", "12".
        QCOMPARE(texts(tag, TagItemType::TrackNumber) + texts(tag, TagItemType::TrackCount),
                 mutagenValues(tags, QStringLiteral("trkn")));
        QCOMPARE(texts(tag, TagItemType::DiscNumber) + texts(tag, TagItemType::DiscCount),
                 mutagenValues(tags, QStringLiteral("disk")));

        QStringList covers;
        for (const TagItem *item : tag->tagItems(TagItemType::Artwork))
            covers << md5(static_cast<const ArtworkTagItem *>(item)->image().data());
        // Whole lists are compared, so the number of covers and their order have to match along
        // with the image bytes.
        QCOMPARE(covers, mutagenValues(tags, QStringLiteral("covr")));

        // Another mean: kept with its mean and name.
        const QList<TagItem *> strings = tag->tagItems(TagItemType::UnknownMp4String);
        // A failed QCOMPARE leaves the slot at once, so first() below is never called on an empty
        // list.
        QCOMPARE(strings.size(), 1);
        const auto *custom = static_cast<const UnknownMp4StringTagItem *>(strings.first());
        QCOMPARE(custom->key(), QStringLiteral("----"));
        QCOMPARE(custom->mean(), QStringLiteral("org.example"));
        QCOMPARE(custom->name(), QStringLiteral("Custom"));
        // value(0) gives an empty string when mutagen has no such key. An MD5 text is never empty,
        // so that case fails the comparison instead of reading past the end of the list.
        QCOMPARE(md5(custom->text().toUtf8()), mutagenValues(tags, QStringLiteral("----:org.example:Custom")).value(0));

        // The binary freeform item: one unknown item holding its "mean", "name" and "data" boxes.
        const QList<TagItem *> data = tag->tagItems(TagItemType::UnknownMp4Data);
        QCOMPARE(data.size(), 1);
        const auto *params = static_cast<const UnknownDataTagItem *>(data.first());
        QCOMPARE(params->key(), QStringLiteral("----"));
        QVERIFY(params->data().contains("com.apple.iTunes"));
        QVERIFY(params->data().contains("Encoding Params"));
        // Cuts the value out of the raw boxes. The last "data" is the name of the data box; 12
        // steps over those 4 letters and the 8 bytes of type and locale before the value. With the
        // name at offset 60 the value starts at 72. This holds as long as the value does not
        // itself contain the bytes "data".
        const QByteArray payload = params->data().mid(params->data().lastIndexOf("data") + 12);
        QCOMPARE(md5(payload),
                 mutagenValues(tags, QStringLiteral("----:com.apple.iTunes:Encoding Params")).value(0));
    }

    // A second reader beside mutagen, for a handful of items.
    void exiftoolAgrees()
    {
        const QJsonObject seen = Oracle::exiftool(Fixtures::path(QStringLiteral("mp4/items.m4a")));
        QVERIFY2(!seen.isEmpty(), qPrintable(Oracle::lastError()));
        const AudioTag *tag = _itemFile->tag(AudioTagType::Mp4);
        const QList<QPair<QString, TagItemType>> pairs{
            {QStringLiteral("ItemList:Title"), TagItemType::Title},
            {QStringLiteral("ItemList:Album"), TagItemType::Album},
            {QStringLiteral("ItemList:Composer"), TagItemType::Composer},
            {QStringLiteral("ItemList:Lyrics"), TagItemType::Lyrics},
            {QStringLiteral("ItemList:BeatsPerMinute"), TagItemType::Bpm},
            {QStringLiteral("ItemList:MovementNumber"), TagItemType::MovementNumber},
            {QStringLiteral("ItemList:MovementCount"), TagItemType::MovementCount},
            {QStringLiteral("ItemList:Compilation"), TagItemType::PartOfCompilation},
        };
        for (const auto &pair : pairs) {
            const QJsonValue value = seen.value(pair.first);
            // The JSON may hold a value as a string or as a number; both are brought to the text
            // form that texts() gives, so a number 120 becomes "120".
            const QString text = value.isString() ? value.toString() : QString::number(value.toInt());
            // Comparing with a list of one also requires that the tag has exactly one item of the
            // type.
            QCOMPARE(texts(tag, pair.second), QStringList{text});
        }
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("sameAudio"); // what mutagen reads the length from

        const QString lc = QStringLiteral("Advanced Audio Coding Low Complexity");
        const QString alac = QStringLiteral("Apple Lossless Audio Codec");
        QTest::newRow("moov after mdat") << "mp4/aac.m4a" << lc << "mp4/aac.m4a";
        QTest::newRow("moov before mdat") << "mp4/faststart.m4a" << lc << "mp4/faststart.m4a";
        QTest::newRow("mutagen tags") << "mp4/items.m4a" << lc << "mp4/items.m4a";
        // With the video track first, the figures have to come from the audio track and not simply
        // from the first track in the file.
        QTest::newRow("video track first") << "mp4/video.mp4" << lc << "mp4/video.mp4";
        QTest::newRow("ALAC") << "mp4/alac.m4a" << alac << "mp4/alac.m4a";
        QTest::newRow("ALAC 96 kHz") << "mp4/alac96k.m4a" << alac << "mp4/alac96k.m4a";
        // The one row whose length comes from another fixture. ffprobe and AudioFile still read
        // the file with the tag in front.
        QTest::newRow("ID3v2 tag in front") << "mp4/id3v2.m4a" << lc << "mp4/aac.m4a";
    }

    void attributes()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, fullName);
        QFETCH(QString, sameAudio);

        const QString path = Fixtures::path(fixture);
        const QJsonObject probe = Oracle::ffprobe(path);
        QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
        QJsonObject audio;
        // The first audio stream is kept: once audio is filled, later streams are passed over, and
        // a video stream in front is skipped by its codec_type.
        for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray())
            if (audio.isEmpty() && stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("audio"))
                audio = stream.toObject();
        const QJsonObject info =
            Oracle::mutagen(Fixtures::path(sameAudio)).value(QStringLiteral("file")).toObject().value(QStringLiteral("info")).toObject();
        // An empty object would otherwise give a length of 0 and show up as a wrong duration
        // instead of a failed oracle.
        QVERIFY2(!info.isEmpty(), qPrintable(Oracle::lastError()));

        AudioFile file(new FileStream(path));
        // Asked without a readTag_E call before it, so the attributes have to be found without a
        // preceding load. The second half of the slot compares this result with the one after a
        // load.
        const AudioAttributes a = file.attributes_E();
        QVERIFY(a.valid);
        QCOMPARE(a.containerType, AudioContainerType::Mp4);
        // ffprobe writes codec names in lower case, so its "aac" has to be raised to "AAC" before
        // comparing.
        QCOMPARE(a.codecName, audio.value(QStringLiteral("codec_name")).toString().toUpper());
        QCOMPARE(a.codecFullName, fullName);
        QCOMPARE(a.codec, a.codecName == QLatin1String("ALAC") ? AudioCodecType::Alac : AudioCodecType::Mpeg4Audio);
        QCOMPARE(a.channels, audio.value(QStringLiteral("channels")).toInt());
        // ffprobe gives the sample rate as a JSON string, unlike the channel count. Calling
        // toInt() on the JSON value itself would yield 0, hence the step through toString().
        QCOMPARE(a.sampleRate, audio.value(QStringLiteral("sample_rate")).toString().toInt());
        // mutagen's length is in seconds and the duration in milliseconds. A length of 2.02 is
        // taken as 2020, and durations from 1970 to 2070 pass.
        QVERIFY2(qAbs(a.duration - info.value(QStringLiteral("length")).toDouble() * 1000) <= 50,
                 qPrintable(QString::number(a.duration)));
        QVERIFY(a.bitrate > 0);
        // The stream size is that of the whole file, tags included, so an ID3v2 tag in front
        // counts too.
        QCOMPARE(a.streamSize, QFileInfo(path).size());
        // Holds the high rate to a fixed figure as well, so this row does not rest on ffprobe
        // alone.
        if (fixture.contains(QLatin1String("96k")))
            QCOMPARE(a.sampleRate, 96000);

        // A load takes them from the box tree its tags came from: the same figures.
        AudioFile loaded(new FileStream(path));
        // A fresh AudioFile is loaded before its attributes are asked for, so nothing found by the
        // first object can be reused.
        loaded.readTag_E(AudioTagType::All, true);
        const AudioAttributes b = loaded.attributes_E();
        QCOMPARE(b.valid, a.valid);
        QCOMPARE(b.containerType, a.containerType);
        QCOMPARE(b.codecName, a.codecName);
        QCOMPARE(b.codecFullName, a.codecFullName);
        QCOMPARE(b.codec, a.codec);
        QCOMPARE(b.channels, a.channels);
        QCOMPARE(b.sampleRate, a.sampleRate);
        // Bits per sample, bitrate type, compression type and audio size have no outside figure to
        // be held against in this slot. What is checked is that both ways of getting them agree.
        QCOMPARE(b.bitsPerSample, a.bitsPerSample);
        QCOMPARE(b.duration, a.duration);
        QCOMPARE(b.bitrate, a.bitrate);
        QCOMPARE(b.bitrateType, a.bitrateType);
        QCOMPARE(b.compressionType, a.compressionType);
        QCOMPARE(b.streamSize, a.streamSize);
        QCOMPARE(b.audioSize, a.audioSize);
    }

    // The two tags carry different titles, so each comparison shows which tag an item came from
    // and that neither tag replaced or filled the other.
    void id3v2TagInFront()
    {
        const std::unique_ptr<AudioFile> file = load(Fixtures::path(QStringLiteral("mp4/id3v2.m4a")));
        // Both tags are checked for null first, since the comparisons below use the pointers
        // directly.
        QVERIFY(file->tag(AudioTagType::Id3v2));
        QVERIFY(file->tag(AudioTagType::Mp4));
        QCOMPARE(texts(file->tag(AudioTagType::Id3v2), TagItemType::Title), QStringList{"ID3 Title"});
        QCOMPARE(texts(file->tag(AudioTagType::Mp4), TagItemType::Title), QStringList{"Fixture Title"});
        QCOMPARE(file->tag(AudioTagType::Mp4)->tagItems(TagItemType::Artwork).size(), 1);
    }

    // Checks the refusal at two levels: the MP4 reader called directly, and a whole load through
    // AudioFile, which reports a message of its own.
    void refusedBrand()
    {
        const QString path = Fixtures::path(QStringLiteral("mp4/brand-3gp.m4a"));
        FileStream stream(path);
        // The reader is called without an AudioFile around it, so the stream has to be opened here
        // first; further down AudioFile is given a stream that this slot does not open.
        stream.open_E(QIODevice::ReadOnly);
        // Lives on the stack, so anything parented to it is deleted when the slot ends.
        QObject parent;
        QUAVERO_COMPARE_THROWN(Mp4StreamIo::instance()->readTags_E(&stream, {}, nullptr, &parent), 0xb97a0c5f_msg);
        // Closed by hand before a second stream is made for the same path.
        stream.device()->close();
        // The load gives the refusal as its reason.
        BufferedLogger logger;
        AudioFile file(new FileStream(path));
        QUAVERO_COMPARE_THROWN_REASON(file.readTag_E(AudioTagType::All, false), 0x9977a257_msg, logger, 0xb97a0c5f_msg);
    }

private:
    // mutagen's tags of mp4/items.m4a by key. Filled once in initTestCase and only read by the
    // tests.
    QJsonObject _itemTags;
    // The same file as loaded by AudioFile. It is kept for the whole run, so the rows of the item
    // tests share one load and must not change its tags.
    std::unique_ptr<AudioFile> _itemFile;
};

} // namespace Mp4FilesTests

QUAVERO_TEST_GUILESS_MAIN(Mp4FilesTests::TestMp4Files)
#include "tst_mp4files.moc"
