// Values, sort keys and display texts of data types: the formatting step by value type and hint,
// the file attributes of paths, the audio attributes, and whole audio files from the fixtures with
// ffprobe as the oracle.
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/InterfaceLanguage.h"
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/model/ModelDataProvider.h"
#include "coreutil/BufferedLogger.h"
#include "coreutil/FileStream.h"
#include "coreutil/LogEvent.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItem.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// Makes the enum usable in a QVariant, which the "hint" columns need in addColumn() and QFETCH.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ModelDataProvider::DisplayHint)

namespace ModelDataProviderTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// The roles as ModelDataProvider answers them: the text or picture to show, the unformatted value,
// and the key to sort by. The edit role is here mainly to check that it gets no answer; of the
// path attributes only the full path has one.
constexpr int display = Qt::DisplayRole;
constexpr int raw = Qt::UserRole;
constexpr int sortKey = Qt::UserRole + 1;
constexpr int edit = Qt::EditRole;

// A part of -1 is missing. partial(2020, 3) is a month without a day, and partial(-1, 3) has no
// year, which leaves it with no text at all.
PartialDateTime partial(int year, int month, int day = -1)
{
    PartialDateTime value;
    value.initialize(year, month, day, -1, -1, -1, -1);
    return value;
}

QString stars(int n)
{
    return QString(n, QChar(0x2605));
}

// One set of known values for all rows of audioAttributes_data(), which repeat these numbers as
// their expected raw values.
AudioAttributes sampleAttributes()
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.channels = 2;
    attributes.bitrate = 320000;
    attributes.sampleRate = 48000;
    attributes.bitsPerSample = 24;
    // Milliseconds: 3723 seconds are 3600 + 120 + 3, so the text is 01:02:03.
    attributes.duration = 3723000;
    // The meta data size is not stored but worked out as stream size less audio size, here 5000 -
    // 4000 = 1000.
    attributes.streamSize = 5000;
    attributes.audioSize = 4000;
    attributes.containerType = AudioContainerType::Ogg;
    attributes.codecName = QStringLiteral("Opus");
    attributes.codecFullName = QStringLiteral("Opus Interactive Audio Codec");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossy;
    return attributes;
}

// The stream is handed to the AudioFile and not deleted here. The tag is read as
// AudioTagType::All, the combined tag from which data() takes its tag values.
std::unique_ptr<AudioFile> loadFile(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// Wraps the attribute in a ModelDataType, so the call takes the way through the loaded file.
// pathAttributes() and audioAttributes() instead call the overloads that work on a bare path or on
// given attributes.
QVariant value(const AudioFile *file, FileAttributeType type, int role)
{
    return ModelDataProvider::data(file, ModelDataType(type), role);
}

QVariant value(const AudioFile *file, AudioAttributeType type, int role)
{
    return ModelDataProvider::data(file, ModelDataType(type), role);
}

} // namespace

// The tests go from the inside out. formatting() and images() hand single values with a hint to
// ModelDataProvider::data(), the attribute tests let it derive the value from a path or from
// AudioAttributes, and the tag and fixture tests ask it through an AudioFile. Each level is
// checked for the displayed form, the raw value and the sort key, and for roles that get no
// answer. The expected texts are English, so initTestCase() has to set the language before them.
class TestModelDataProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The language is fixed and not taken from the system, because the expected texts contain
        // its decimal point, as in "44.1 kHz", and its grouping comma, as in "1,000 bytes".
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    void formatting_data()
    {
        // Input and expectation are variants so that a row also fixes the type: a size given as
        // qint64 must come back as qint64 for sorting, and a float as a float.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ModelDataProvider::DisplayHint>("hint");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariant>("sorted");

        // An invalid variant, meaning nothing to show. It differs from QVariant(QString()), which
        // is a valid empty text, and formatting() tells the two apart.
        const QVariant none;
        QTest::newRow("44100 Hz") << QVariant(44100) << ModelDataProvider::SampleRate
                                  << QVariant(QStringLiteral("44.1 kHz")) << QVariant(44100);
        QTest::newRow("8000 Hz") << QVariant(8000) << ModelDataProvider::SampleRate
                                 << QVariant(QStringLiteral("8.0 kHz")) << QVariant(8000);
        // The unit changes at 1000 and at 1000000: 999 stays in Hz, 8000 becomes "8.0 kHz" with
        // one decimal, and 1000000 becomes "1.00 MHz" with two.
        QTest::newRow("999 Hz") << QVariant(999) << ModelDataProvider::SampleRate << QVariant(QStringLiteral("999 Hz"))
                                << QVariant(999);
        QTest::newRow("1000000 Hz") << QVariant(1000000) << ModelDataProvider::SampleRate
                                    << QVariant(QStringLiteral("1.00 MHz")) << QVariant(1000000);
        QTest::newRow("1234567 Hz grouped") << QVariant(1234567) << ModelDataProvider::SampleRate
                                            << QVariant(QStringLiteral("1.23 MHz")) << QVariant(1234567);
        QTest::newRow("size in bytes") << QVariant(qint64(500)) << ModelDataProvider::Size
                                       << QVariant(QStringLiteral("500 bytes")) << QVariant(qint64(500));
        // Sizes are divided by 1024, so 1536 bytes are 1.5 KiB. Bitrates below are divided by
        // 1000.
        QTest::newRow("size in KiB") << QVariant(1536) << ModelDataProvider::Size
                                     << QVariant(QStringLiteral("1.5 KiB")) << QVariant(1536);
        QTest::newRow("bitrate") << QVariant(128000) << ModelDataProvider::Bitrate
                                 << QVariant(QStringLiteral("128 kbit/s")) << QVariant(128000);
        // 61000 ms are 61 seconds, shown as minutes and seconds. The hours appear once there are
        // any, as the next row shows.
        QTest::newRow("duration") << QVariant(61000) << ModelDataProvider::Duration
                                  << QVariant(QStringLiteral("01:01")) << QVariant(61000);
        QTest::newRow("long duration") << QVariant(3723000) << ModelDataProvider::Duration
                                       << QVariant(QStringLiteral("01:02:03")) << QVariant(3723000);
        QTest::newRow("plain integer") << QVariant(-12) << ModelDataProvider::Plain
                                       << QVariant(QStringLiteral("-12")) << QVariant(-12);
        QTest::newRow("unsigned short") << QVariant::fromValue<ushort>(7) << ModelDataProvider::Plain
                                        << QVariant(QStringLiteral("7")) << QVariant::fromValue<ushort>(7);
        // A hint that does not fit the type of the value leaves nothing to show, but the value can
        // still be sorted by. The same holds for a double under the size hint.
        QTest::newRow("integer as rating") << QVariant(1) << ModelDataProvider::Rating << none << QVariant(1);
        QTest::newRow("integer as image") << QVariant(1) << ModelDataProvider::Image << none << QVariant(1);
        // The number of stars is the rating times 4, rounded down, plus 1. So 0 still has one
        // star, 0.74 gives 2.96 and thus three, 0.75 gives four and 1 gives five.
        QTest::newRow("rating 0") << QVariant(0.0) << ModelDataProvider::Rating << QVariant(stars(1)) << QVariant(0.0);
        QTest::newRow("rating 0.25") << QVariant(0.25) << ModelDataProvider::Rating << QVariant(stars(2))
                                     << QVariant(0.25);
        QTest::newRow("rating 0.5") << QVariant(0.5) << ModelDataProvider::Rating << QVariant(stars(3))
                                    << QVariant(0.5);
        QTest::newRow("rating 0.74") << QVariant(0.74) << ModelDataProvider::Rating << QVariant(stars(3))
                                     << QVariant(0.74);
        QTest::newRow("rating 1") << QVariant(1.0) << ModelDataProvider::Rating << QVariant(stars(5)) << QVariant(1.0);
        QTest::newRow("float rating") << QVariant(0.75f) << ModelDataProvider::Rating << QVariant(stars(4))
                                      << QVariant(0.75f);
        // A rating below 0 or one that is not a number shows as a valid empty text, unlike an
        // integer under this hint, which gives no value.
        QTest::newRow("rating below 0") << QVariant(-0.5) << ModelDataProvider::Rating << QVariant(QString())
                                        << QVariant(-0.5);
        QTest::newRow("rating not a number") << QVariant(qQNaN()) << ModelDataProvider::Rating
                                             << QVariant(QString()) << QVariant(qQNaN());
        QTest::newRow("plain double") << QVariant(0.5) << ModelDataProvider::Plain << QVariant(QStringLiteral("0.5"))
                                      << QVariant(0.5);
        QTest::newRow("double as size") << QVariant(0.5) << ModelDataProvider::Size << none << QVariant(0.5);
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << ModelDataProvider::Plain
                              << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc"));
        // Text is shown as it is, whatever the hint.
        QTest::newRow("text under a hint") << QVariant(QStringLiteral("abc")) << ModelDataProvider::Duration
                                           << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc"));
        QTest::newRow("boolean") << QVariant(true) << ModelDataProvider::Plain << QVariant(QStringLiteral("true"))
                                 << QVariant(true);
        QTest::newRow("no value") << none << ModelDataProvider::Plain << none << none;

        const QDateTime dateTime(QDate(2020, 3, 5), QTime(7, 8, 9, 10));
        QTest::newRow("date") << QVariant(QDate(2020, 3, 5)) << ModelDataProvider::Plain
                              << QVariant(QStringLiteral("2020-03-05")) << QVariant(QDate(2020, 3, 5));
        // The milliseconds follow after a colon and are padded to three digits, so 10 ms are
        // written as 010.
        QTest::newRow("date and time") << QVariant(dateTime) << ModelDataProvider::Plain
                                       << QVariant(QStringLiteral("2020-03-05 07:08:09:010")) << QVariant(dateTime);
        QTest::newRow("time") << QVariant(QTime(7, 8, 9, 10)) << ModelDataProvider::Plain
                              << QVariant(QStringLiteral("07:08:09:010")) << QVariant(QTime(7, 8, 9, 10));
        // The variant is valid although the date in it is not, so the result is an empty text and
        // not a missing value.
        QTest::newRow("invalid date") << QVariant(QDate()) << ModelDataProvider::Plain << QVariant(QString())
                                      << QVariant(QDate());
        // A partial date is sorted by its text as well. The year comes first and the numbers are
        // padded, so the order of the texts is the order in time, and "2020-03" sorts before
        // "2020-03-05".
        QTest::newRow("partial year and month")
            << QVariant::fromValue(partial(2020, 3)) << ModelDataProvider::Plain << QVariant(QStringLiteral("2020-03"))
            << QVariant(QStringLiteral("2020-03"));
        QTest::newRow("partial full date") << QVariant::fromValue(partial(2020, 3, 5)) << ModelDataProvider::Plain
                                           << QVariant(QStringLiteral("2020-03-05"))
                                           << QVariant(QStringLiteral("2020-03-05"));
        QTest::newRow("partial without year") << QVariant::fromValue(partial(-1, 3)) << ModelDataProvider::Plain
                                              << QVariant(QString()) << QVariant(QString());
    }

    void formatting()
    {
        QFETCH(QVariant, value);
        QFETCH(ModelDataProvider::DisplayHint, hint);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, sorted);
        const QVariant displayed = ModelDataProvider::data(value, display, hint);
        // Validity is compared on its own because an invalid variant also converts to an empty
        // string. Without this check a missing value and an empty text would look the same.
        QCOMPARE(displayed.isValid(), shown.isValid());
        if (shown.isValid()) {
            QCOMPARE(displayed.userType(), int(QMetaType::QString));
            QCOMPARE(displayed.toString(), shown.toString());
        }
        const QVariant key = ModelDataProvider::data(value, sortKey, hint);
        // The sort key has to keep the type of the value, or numbers would be sorted as text, with
        // 10 before 9.
        QCOMPARE(key.userType(), sorted.userType());
        // NaN is not equal to itself, so for that row only the type of the key can be checked.
        if (sorted.userType() != QMetaType::Double || !qIsNaN(sorted.toDouble()))
            QCOMPARE(key, sorted);
        // The raw value is the value itself; other roles have none.
        const QVariant unchanged = ModelDataProvider::data(value, raw, hint);
        // For the raw value the type alone is compared, which also works for the NaN row.
        QCOMPARE(unchanged.userType(), value.userType());
        QVERIFY(!ModelDataProvider::data(value, edit, hint).isValid());
        QVERIFY(!ModelDataProvider::data(value, Qt::ToolTipRole, hint).isValid());
    }

    void images()
    {
        QImage wide(100, 50, QImage::Format_RGB32);
        wide.fill(Qt::red);
        const CodedImage image(wide, QStringLiteral("PNG"), -1);
        const QVariant value = QVariant::fromValue(image);
        QCOMPARE(ModelDataProvider::data(value, sortKey, ModelDataProvider::Image).toByteArray(), image.data());
        // The Image hint fits the picture into 32x32 and keeps its proportions: 100x50 is scaled
        // by 0.32 to 32x16. Without that hint the picture comes in full size, and under the size
        // hint there is none.
        const QImage thumbnail = ModelDataProvider::data(value, display, ModelDataProvider::Image).value<QImage>();
        QCOMPARE(thumbnail.size(), QSize(32, 16));
        const QImage full = ModelDataProvider::data(value, display, ModelDataProvider::Plain).value<QImage>();
        QCOMPARE(full.size(), QSize(100, 50));
        QVERIFY(!ModelDataProvider::data(value, display, ModelDataProvider::Size).isValid());
        QVERIFY(!ModelDataProvider::data(value, edit, ModelDataProvider::Image).isValid());
        QCOMPARE(ModelDataProvider::data(value, raw, ModelDataProvider::Image).value<CodedImage>(), image);
        // Bytes that do not decode show nothing, but still sort.
        const QVariant broken = QVariant::fromValue(CodedImage(QByteArray("not an image")));
        // The image data does not decode, so there is no picture to show, while the sort key needs
        // only the bytes and still returns them.
        QVERIFY(!ModelDataProvider::data(broken, display, ModelDataProvider::Image).isValid());
        QCOMPARE(ModelDataProvider::data(broken, sortKey, ModelDataProvider::Image).toByteArray(),
                 QByteArray("not an image"));
    }

    void displayHints_data()
    {
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<ModelDataProvider::DisplayHint>("hint");
        QTest::newRow("cover") << ModelDataType(TagItemType::Artwork) << ModelDataProvider::Image;
        QTest::newRow("rating") << ModelDataType(TagItemType::Rating) << ModelDataProvider::Rating;
        QTest::newRow("title") << ModelDataType(TagItemType::Title) << ModelDataProvider::Plain;
        // The hint depends on the kind of data and not on the name alone: the file size stored in
        // a tag is shown plainly, while the size of the file itself, two rows on, is formatted as
        // a size.
        QTest::newRow("file size tag") << ModelDataType(TagItemType::FileSize) << ModelDataProvider::Plain;
        QTest::newRow("file size") << ModelDataType(FileAttributeType::FileSize) << ModelDataProvider::Size;
        QTest::newRow("file name") << ModelDataType(FileAttributeType::FileName) << ModelDataProvider::Plain;
        QTest::newRow("bitrate") << ModelDataType(AudioAttributeType::AudioBitrate) << ModelDataProvider::Bitrate;
        QTest::newRow("sample rate") << ModelDataType(AudioAttributeType::AudioSampleRate)
                                     << ModelDataProvider::SampleRate;
        QTest::newRow("duration") << ModelDataType(AudioAttributeType::PlayDuration) << ModelDataProvider::Duration;
        QTest::newRow("audio size") << ModelDataType(AudioAttributeType::AudioSize) << ModelDataProvider::Size;
        QTest::newRow("meta data size") << ModelDataType(AudioAttributeType::AudioMetaDataSize)
                                        << ModelDataProvider::Size;
        QTest::newRow("channels") << ModelDataType(AudioAttributeType::AudioChannels) << ModelDataProvider::Plain;
        QTest::newRow("is lossy") << ModelDataType(AudioAttributeType::AudioIsLossy) << ModelDataProvider::Plain;
        // A ModelDataType that names no data falls back to the plain hint.
        QTest::newRow("none") << ModelDataType() << ModelDataProvider::Plain;
    }

    void displayHints()
    {
        QFETCH(ModelDataType, type);
        QTEST(ModelDataProvider::displayHint(type), "hint");
    }

    void audioAttributes_data()
    {
        // The numbers are cast to AudioAttributeType, so they follow the order of that enum. An
        // attribute inserted in the middle of it shifts the rows after it.
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QVariant>("rawValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("channels") << 0 << QVariant(2) << "2";
        QTest::newRow("bitrate") << 1 << QVariant(320000) << "320 kbit/s";
        // The bitrate type, the container and the lossy flag are enums in AudioAttributes, but
        // already the raw value and the sort key are their texts.
        QTest::newRow("bitrate type") << 2 << QVariant(QStringLiteral("Variable")) << "Variable";
        QTest::newRow("sample rate") << 3 << QVariant(48000) << "48.0 kHz";
        QTest::newRow("bits per sample") << 4 << QVariant(24) << "24";
        QTest::newRow("duration") << 5 << QVariant(3723000) << "01:02:03";
        // 4000 / 1024 is 3.906, shown as 3.9 KiB. The next row stays below 1024 and so is given in
        // whole bytes, with a grouping comma.
        QTest::newRow("audio size") << 6 << QVariant(qint64(4000)) << "3.9 KiB";
        QTest::newRow("meta data size") << 7 << QVariant(qint64(1000)) << "1,000 bytes";
        QTest::newRow("container") << 8 << QVariant(QStringLiteral("Ogg")) << "Ogg";
        QTest::newRow("codec") << 9 << QVariant(QStringLiteral("Opus")) << "Opus";
        QTest::newRow("codec full name") << 10 << QVariant(QStringLiteral("Opus Interactive Audio Codec"))
                                         << "Opus Interactive Audio Codec";
        QTest::newRow("is lossy") << 11 << QVariant(QStringLiteral("Lossy")) << "Lossy";
        // A number that belongs to no attribute gives an invalid variant, and its conversion to a
        // string is the empty text expected here.
        QTest::newRow("unknown") << 12 << QVariant() << "";
    }

    void audioAttributes()
    {
        QFETCH(int, attribute);
        QFETCH(QVariant, rawValue);
        QFETCH(QString, shown);
        const AudioAttributeType type = static_cast<AudioAttributeType>(attribute);
        const AudioAttributes attributes = sampleAttributes();
        QCOMPARE(ModelDataProvider::data(attributes, type, raw), rawValue);
        QCOMPARE(ModelDataProvider::data(attributes, type, sortKey), rawValue);
        QCOMPARE(ModelDataProvider::data(attributes, type, display).toString(), shown);
        QVERIFY(!ModelDataProvider::data(attributes, type, edit).isValid());
        // The copy keeps all its numbers and loses only the valid flag, which shows that the flag
        // alone decides whether there are attributes at all.
        AudioAttributes invalid = attributes;
        invalid.valid = false;
        QVERIFY(!ModelDataProvider::data(invalid, type, raw).isValid());
        QVERIFY(!ModelDataProvider::data(invalid, type, display).isValid());
    }

    void zeroAttributes()
    {
        // The attributes are marked valid, so a missing value in the loop comes from the zero or
        // the empty name itself. For channels, rates, sample size and duration 0 means unknown,
        // and so no role has a value.
        AudioAttributes zero;
        zero.valid = true;
        zero.containerType = AudioContainerType::None;
        for (const AudioAttributeType type :
             {AudioAttributeType::AudioChannels, AudioAttributeType::AudioBitrate, AudioAttributeType::AudioSampleRate,
              AudioAttributeType::AudioSampleSize, AudioAttributeType::PlayDuration, AudioAttributeType::AudioCodec,
              AudioAttributeType::AudioCodecFullName}) {
            for (const int role : {display, raw, sortKey})
                QVERIFY2(!ModelDataProvider::data(zero, type, role).isValid(), qPrintable(toUiString(type)));
        }
        // A size of 0 is a value.
        QCOMPARE(ModelDataProvider::data(zero, AudioAttributeType::AudioSize, raw), QVariant(qint64(0)));
        // Sizes are the exception, since nothing stored is a meaningful answer. The container is
        // one too: None is a value of its enum and has a name to show.
        QCOMPARE(ModelDataProvider::data(zero, AudioAttributeType::AudioSize, display).toString(),
                 QStringLiteral("0 bytes"));
        QCOMPARE(ModelDataProvider::data(zero, AudioAttributeType::AudioContainer, display).toString(),
                 QStringLiteral("None"));
    }

    void pathAttributes_data()
    {
        QTest::addColumn<QString>("path");
        // Cast to FileAttributeType, so the numbers follow the order of that enum. The paths are
        // only taken apart as text and need not exist.
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QString>("expected");
        const QString path = QStringLiteral("/music/artist/album/a.b.mp3");
        QTest::newRow("path") << path << 0 << QDir::toNativeSeparators(path);
        QTest::newRow("name") << path << 1 << "a.b.mp3";
        // The name loses just its last suffix, while the extension below starts after the first
        // dot. For "a.b.mp3" the two overlap in "b", so joining them does not give back the file
        // name.
        QTest::newRow("name without extension") << path << 2 << "a.b";
        QTest::newRow("extension") << path << 3 << "b.mp3";
        QTest::newRow("folder path") << path << 4 << QDir::toNativeSeparators(QStringLiteral("/music/artist/album"));
        QTest::newRow("folder name") << path << 5 << "album";
        QTest::newRow("parent folder path") << path << 6 << QDir::toNativeSeparators(QStringLiteral("/music/artist"));
        QTest::newRow("parent folder name") << path << 7 << "artist";
        QTest::newRow("no extension") << QStringLiteral("/music/readme") << 3 << "";
        // A leading dot counts like any other, so the whole rest of a hidden file's name is its
        // extension.
        QTest::newRow("hidden file") << QStringLiteral("/music/.hidden") << 3 << "hidden";
        // The trailing slash is ignored and the last folder is treated like a file name, which
        // gives "d" for "box.d/".
        QTest::newRow("folder with trailing slash") << QStringLiteral("/music/box.d/") << 3 << "d";
        QTest::newRow("root") << QStringLiteral("/") << 3 << "";
        // The file lies directly in the root folder, and that has no name.
        QTest::newRow("root folder name") << QStringLiteral("/a.mp3") << 5 << "";
        QTest::newRow("unknown attribute") << path << 11 << "";
    }

    void pathAttributes()
    {
        QFETCH(QString, path);
        QFETCH(int, attribute);
        QFETCH(QString, expected);
        const FileAttributeType type = static_cast<FileAttributeType>(attribute);
        // For these attributes the text shown, the raw value and the sort key are the same.
        QCOMPARE(ModelDataProvider::data(path, type, display).toString(), expected);
        QCOMPARE(ModelDataProvider::data(path, type, raw).toString(), expected);
        QCOMPARE(ModelDataProvider::data(path, type, sortKey).toString(), expected);
        // Only the path answers other roles.
        QCOMPARE(ModelDataProvider::data(path, type, edit).isValid(), type == FileAttributeType::FilePath);
    }

    void fileSystemAttributes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.b.mp3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        // Closing writes out what is still buffered. Before that the file on disk could be shorter
        // than the 2048 bytes expected below.
        file.close();

        QCOMPARE(ModelDataProvider::data(path, FileAttributeType::FileSize, raw), QVariant(qint64(2048)));
        QCOMPARE(ModelDataProvider::data(path, FileAttributeType::FileSize, sortKey), QVariant(qint64(2048)));
        QCOMPARE(ModelDataProvider::data(path, FileAttributeType::FileSize, display).toString(),
                 QStringLiteral("2.0 KiB"));
        const QVariant modified = ModelDataProvider::data(path, FileAttributeType::FileDateModified, sortKey);
        // Dates are sorted as QDateTime and not as text; only the display role formats them.
        QCOMPARE(modified.userType(), int(QMetaType::QDateTime));
        QCOMPARE(modified.toDateTime(), QFileInfo(path).lastModified());
        const QString shown = ModelDataProvider::data(path, FileAttributeType::FileDateModified, display).toString();
        // The pattern is written out once more here, the same one that the "date and time" row of
        // formatting_data() expects.
        QCOMPARE(shown, QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")));
        const QVariant created = ModelDataProvider::data(path, FileAttributeType::FileDateCreated, sortKey);
        QCOMPARE(created.userType(), int(QMetaType::QDateTime));
        QCOMPARE(created.toDateTime(), QFileInfo(path).birthTime());

        // A file that is gone keeps its path attributes, loses size and dates, and logs nothing.
        QVERIFY(QFile::remove(path));
        // Created after the file has been removed, so the check further down speaks of the lookups
        // on the missing file. A missing file is an ordinary case and must leave neither an error
        // nor a warning.
        BufferedLogger logger;
        for (const FileAttributeType type :
             {FileAttributeType::FileSize, FileAttributeType::FileDateCreated, FileAttributeType::FileDateModified}) {
            for (const int role : {display, raw, sortKey})
                QVERIFY(!ModelDataProvider::data(path, type, role).isValid());
        }
        // The suffix and the path need only the text of the path, so they outlast the file.
        QCOMPARE(ModelDataProvider::data(path, FileAttributeType::FileSuffix, display).toString(),
                 QStringLiteral("b.mp3"));
        QCOMPARE(ModelDataProvider::data(path, FileAttributeType::FilePath, display).toString(),
                 QDir::toNativeSeparators(path));
        QCOMPARE(logger.lastErrorOrWarning().type(), MessageType::None);
        // A folder has no size.
        QVERIFY(!ModelDataProvider::data(dir.path(), FileAttributeType::FileSize, raw).isValid());
    }

    void tagFields()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is never created on disk. Its tag is put in by hand below, and the audio
        // properties have nothing to be read from.
        auto file = std::make_unique<AudioFile>(new FileStream(dir.filePath(QStringLiteral("x.mp3"))));
        // No combined tag: no value.
        QVERIFY(!ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), display).isValid());
        auto *tag = new AudioTag(nullptr);
        // The index -1 adds a value: the second call does not replace the first title, as the
        // count of 2 below confirms. A result of 0 or more means the value was accepted.
        QVERIFY(tag->setTagValue(TagItemType::Title, QStringLiteral("First"), -1) >= 0);
        QVERIFY(tag->setTagValue(TagItemType::Title, QStringLiteral("Second"), -1) >= 0);
        QVERIFY(tag->setTagValue(TagItemType::Rating, 0.5, -1) >= 0);
        // The tag is handed to the file and not deleted here. It is set as AudioTagType::All, the
        // one data() looks into; before this call the title had no value.
        file->setTag(tag, AudioTagType::All);
        QCOMPARE(tag->tagItems(TagItemType::Title).size(), 2);
        // Of several titles the first is shown and sorted by. Types that show names differ and
        // join all their items, see namedValues().
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), display).toString(),
                 QStringLiteral("First"));
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), sortKey).toString(),
                 QStringLiteral("First"));
        // A rating of 0.5 is formatted with the hint of its type, 0.5 * 4 + 1 = 3 stars, while the
        // raw value stays the number.
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Rating), display).toString(), stars(3));
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Rating), raw), QVariant(0.5));
        QVERIFY(!ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Album), display).isValid());
        QVERIFY(!ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), edit).isValid());
        QVERIFY(!ModelDataProvider::data(file.get(), ModelDataType(), display).isValid());
        // A file whose audio properties cannot be read (it does not exist) has no audio attributes.
        QVERIFY(!value(file.get(), AudioAttributeType::AudioChannels, raw).isValid());
        // The name comes from the path, so it is there even though the file does not exist.
        QCOMPARE(value(file.get(), FileAttributeType::FileName, display).toString(), QStringLiteral("x.mp3"));
    }

    // Fields that store codes or words show and sort by their names, every item of several; the
    // raw value stays the first item's stored value, and a name or stored value changed in the text
    // gives back the values it stands for.
    void namedValues_data()
    {
        QTest::addColumn<TagItemType>("type");
        // The stored values go into the tag as they are. The shown text joins their names with a
        // semicolon and a space, and the stored text joins the codes in the same way.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("country") << TagItemType::ReleaseCountry << QStringList{"DE"} << "Germany" << "DE";
        QTest::newRow("two languages") << TagItemType::Language << QStringList{"deu", "eng"} << "German; English"
                                       << "deu; eng";
        QTest::newRow("script") << TagItemType::Script << QStringList{"Cyrl"} << "Cyrillic" << "Cyrl";
        // Here the name is the same as the stored word. In the last row the word is not in the
        // table at all and is shown unchanged.
        QTest::newRow("status") << TagItemType::ReleaseStatus << QStringList{"pseudo-release"} << "pseudo-release"
                                << "pseudo-release";
        QTest::newRow("type") << TagItemType::ReleaseType << QStringList{"ep"} << "EP" << "ep";
        QTest::newRow("a word no type has") << TagItemType::ReleaseType << QStringList{"Remix"} << "Remix" << "Remix";
    }

    void namedValues()
    {
        QFETCH(TagItemType, type);
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedText);
        QVERIFY(ModelDataProvider::showsNames(type));
        // A title is free text without a table of names, so the answer has to be no.
        QVERIFY(!ModelDataProvider::showsNames(TagItemType::Title));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto file = std::make_unique<AudioFile>(new FileStream(dir.filePath(QStringLiteral("x.mp3"))));
        auto *tag = new AudioTag(nullptr);
        QVERIFY(tag->setTagValues(type, QList<QVariant>(stored.cbegin(), stored.cend()), false));
        file->setTag(tag, AudioTagType::All);
        const ModelDataType dataType(type);
        // Display and sort key take the names of all items, "German; English" for two languages.
        // The raw value is the first code alone, "deu".
        QCOMPARE(ModelDataProvider::data(file.get(), dataType, display).toString(), shown);
        QCOMPARE(ModelDataProvider::data(file.get(), dataType, sortKey).toString(), shown);
        QCOMPARE(ModelDataProvider::data(file.get(), dataType, raw).toString(), stored.first());
        QCOMPARE(ModelDataProvider::storedValuesText(file.get(), type), storedText);
        const QList<QVariant> values(stored.cbegin(), stored.cend());
        // The last argument says whether the text holds names or stored values. With false, "deu;
        // eng" is split back into the two codes that were put in, in the same order.
        QCOMPARE(ModelDataProvider::valuesOfText(type, storedText, false), values);
        // Back from the names: a code the item takes for each name.
        AudioTag again;
        // With true the shown names are looked up and become values for a second, empty tag. The
        // comparison is between the strings that both tags hold and not the looked-up values,
        // since a name may lead to another code that the item turns into the same entry.
        QVERIFY(again.setTagValues(type, ModelDataProvider::valuesOfText(type, shown, true), false));
        QCOMPARE(again.tagStrings(type), tag->tagStrings(type));
    }

    // A name typed with a straight apostrophe is the name the tables write with a typographic one.
    void namesTypedWithStraightApostrophes_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("country") << TagItemType::ReleaseCountry << QStringLiteral("Côte d'Ivoire") << "CI";
        // The same name with the typographic apostrophe, so both ways of typing have to lead to
        // one code.
        QTest::newRow("country as written") << TagItemType::ReleaseCountry << QStringLiteral("Côte d\u2019Ivoire")
                                            << "CI";
        // This name stands for a language and for a script. The type decides which table is
        // searched: as a language it gives "nqo", as a script "Nkoo".
        QTest::newRow("language") << TagItemType::Language << QStringLiteral("N'Ko") << "nqo";
        QTest::newRow("script") << TagItemType::Script << QStringLiteral("N'Ko") << "Nkoo";
    }

    void namesTypedWithStraightApostrophes()
    {
        QFETCH(TagItemType, type);
        QFETCH(QString, typed);
        QFETCH(QString, code);
        // The object needs a name, because the language is meant to hold for the whole test; a
        // temporary would be destroyed at the end of this line.
        const TestSupport::InterfaceLanguage german(QLocale::German);
        QCOMPARE(ModelDataProvider::valuesOfText(type, typed, true), QList<QVariant>{code});
        // The check whether a text can be a value has to accept the same spelling that
        // valuesOfText() understands.
        QVERIFY(ModelDataProvider::isValueText(type, typed));
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("lossy");
        // In milliseconds. The last column chooses which bitrate of ffprobe the result is compared
        // with, and how strictly.
        QTest::addColumn<int>("durationTolerance");
        QTest::addColumn<bool>("constantBitrate");
        // lame pads the MPEG stream: its duration differs from ffprobe's by up to a frame or two.
        QTest::newRow("lame mp3") << "mpeg/cbr128.mp3" << "None" << "Lossy" << 60 << true;
        QTest::newRow("flac") << "flac/tagged.flac" << "None" << "Lossless" << 1 << false;
        QTest::newRow("ogg vorbis") << "ogg/vorbis.ogg" << "Ogg" << "Lossy" << 30 << false;
    }

    void fixtures()
    {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The test renames and later deletes the file, so it works on a copy in its own folder.
        const QString copied = Fixtures::copy(fixture, dir.path());
        QVERIFY2(!copied.isEmpty(), qPrintable(Fixtures::lastError()));
        // The second dot in the name tells the full extension, "b.mp3" for example, from the last
        // suffix alone. The rename comes before ffprobe and before loading, so both see the final
        // path.
        const QString path = dir.filePath(QStringLiteral("a.b.") + QFileInfo(copied).suffix());
        QVERIFY(QFile::rename(copied, path));
        const QJsonObject probe = Oracle::ffprobe(path);
        // An empty object means that ffprobe gave no result. Without this stop the values read
        // below would all be 0 or empty.
        QVERIFY2(!probe.isEmpty(), qPrintable(Oracle::lastError()));
        const QJsonObject stream = probe.value("streams").toArray().first().toObject();
        const QJsonObject format = probe.value("format").toObject();
        std::unique_ptr<AudioFile> file = loadFile(path);

        QCOMPARE(value(file.get(), FileAttributeType::FileName, display).toString(), QFileInfo(path).fileName());
        QCOMPARE(value(file.get(), FileAttributeType::FileSuffix, display).toString(),
                 QStringLiteral("b.") + QFileInfo(path).suffix());
        QCOMPARE(value(file.get(), FileAttributeType::FileNameWithoutSuffix, display).toString(), QStringLiteral("a.b"));
        const qint64 size = QFileInfo(path).size();
        QCOMPARE(value(file.get(), FileAttributeType::FileSize, sortKey), QVariant(size));
        QCOMPARE(value(file.get(), FileAttributeType::FileSize, display).toString(),
                 UiString::fromSize(size, true).toString(true));

        const int channels = stream.value("channels").toInt();
        QCOMPARE(value(file.get(), AudioAttributeType::AudioChannels, sortKey), QVariant(channels));
        QCOMPARE(value(file.get(), AudioAttributeType::AudioChannels, display).toString(), QString::number(channels));
        // ffprobe writes the channel count as a number but the sample rate, duration and bitrate
        // as strings, so these are converted from text.
        const int rate = stream.value("sample_rate").toString().toInt();
        // The rate is pinned down first because the text "44.1 kHz" expected below is fixed and
        // would not fit another fixture.
        QCOMPARE(rate, 44100);
        QCOMPARE(value(file.get(), AudioAttributeType::AudioSampleRate, sortKey), QVariant(rate));
        QCOMPARE(value(file.get(), AudioAttributeType::AudioSampleRate, display).toString(), QStringLiteral("44.1 kHz"));

        QFETCH(int, durationTolerance);
        const QVariant duration = value(file.get(), AudioAttributeType::PlayDuration, sortKey);
        QCOMPARE(duration.userType(), int(QMetaType::Int));
        // ffprobe gives seconds and the attribute milliseconds. The fraction is kept, so the
        // tolerance of 1 ms for FLAC leaves room for rounding.
        const double probedDuration = stream.value("duration").toString().toDouble() * 1000;
        QVERIFY2(qAbs(duration.toInt() - probedDuration) <= durationTolerance,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(duration.toInt()).arg(probedDuration)));
        // The milliseconds are left out, so a fixture has to last about one second for this text
        // to hold.
        QCOMPARE(value(file.get(), AudioAttributeType::PlayDuration, display).toString(), QStringLiteral("00:01"));

        // The bit rate of the audio data; ffprobe gives a constant rate per stream, and for the others
        // only the rate of the whole file, tags and headers included.
        const QVariant bitrate = value(file.get(), AudioAttributeType::AudioBitrate, sortKey);
        QCOMPARE(bitrate.userType(), int(QMetaType::Int));
        QFETCH(bool, constantBitrate);
        if (constantBitrate) {
            const int probed = stream.value("bit_rate").toString().toInt();
            // Allows a difference of 5% either way, which is 6400 for a rate of 128000.
            QVERIFY2(qAbs(bitrate.toInt() - probed) <= probed / 20,
                     qPrintable(QStringLiteral("%1 against %2").arg(bitrate.toInt()).arg(probed)));
        } else {
            const int probed = format.value("bit_rate").toString().toInt();
            // The rate of the whole file includes tags and headers, so it is an upper limit for
            // the audio data and not an expected value. 1% is added for rounding.
            QVERIFY2(bitrate.toInt() > 0 && bitrate.toInt() <= probed + probed / 100,
                     qPrintable(QStringLiteral("%1 against %2").arg(bitrate.toInt()).arg(probed)));
        }
        // The text is rounded to the nearest whole kbit/s: 127600 would be shown as 128.
        QCOMPARE(value(file.get(), AudioAttributeType::AudioBitrate, display).toString(),
                 QStringLiteral("%1 kbit/s").arg(qRound(bitrate.toInt() / 1000.0)));
        QTEST(value(file.get(), AudioAttributeType::AudioContainer, display).toString(), "container");
        QTEST(value(file.get(), AudioAttributeType::AudioIsLossy, display).toString(), "lossy");
        const qint64 audioSize = value(file.get(), AudioAttributeType::AudioSize, raw).toLongLong();
        // This has to hold before the next check makes sense, because there the meta data size is
        // expected to be the whole rest of the file.
        QVERIFY(audioSize > 0 && audioSize <= size);
        QCOMPARE(value(file.get(), AudioAttributeType::AudioMetaDataSize, raw).toLongLong(), size - audioSize);

        // A file deleted after loading keeps its path attributes and loses size and dates.
        QVERIFY(QFile::remove(path));
        // Size and dates are asked from the disk each time and not remembered from loading, so
        // they vanish with the file while the loaded object lives on.
        QVERIFY(!value(file.get(), FileAttributeType::FileSize, raw).isValid());
        QVERIFY(!value(file.get(), FileAttributeType::FileDateModified, display).isValid());
        QVERIFY(!value(file.get(), FileAttributeType::FileDateCreated, sortKey).isValid());
        QCOMPARE(value(file.get(), FileAttributeType::FileSuffix, display).toString(),
                 QStringLiteral("b.") + QFileInfo(path).suffix());
        QCOMPARE(value(file.get(), FileAttributeType::FolderPath, display).toString(),
                 QDir::toNativeSeparators(dir.path()));
        // The full path is the one attribute that also answers the edit role, and it does so
        // without the file.
        QCOMPARE(value(file.get(), FileAttributeType::FilePath, edit).toString(), QDir::toNativeSeparators(path));
    }

    void fixtureTags()
    {
        // The fixture is only read here, so it can be opened in place without a copy.
        std::unique_ptr<AudioFile> file = loadFile(Fixtures::path(QStringLiteral("flac/tagged.flac")));
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), display).toString(),
                 QStringLiteral("Fixture Title"));
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Title), raw).toString(),
                 QStringLiteral("Fixture Title"));
        // The cover: a thumbnail to show, its bytes to sort by.
        const QVariant thumbnail = ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Artwork), display);
        QCOMPARE(thumbnail.userType(), int(QMetaType::QImage));
        const QSize shown = thumbnail.value<QImage>().size();
        // At least one side has to be exactly 32 and neither longer, so the check fits a cover of
        // any proportions.
        QVERIFY(shown.width() <= 32 && shown.height() <= 32 && (shown.width() == 32 || shown.height() == 32));
        // The original picture file serves as the reference: the sort key has to hold the cover's
        // bytes just as they were embedded, not a new encoding of it.
        const QByteArray cover = CodedImage(Fixtures::path(QStringLiteral("source/cover.jpg"))).data();
        // Were the reference empty because it could not be read, an empty sort key would match it
        // and the comparison would prove nothing.
        QVERIFY(!cover.isEmpty());
        QCOMPARE(ModelDataProvider::data(file.get(), ModelDataType(TagItemType::Artwork), sortKey).toByteArray(), cover);
    }
};

} // namespace ModelDataProviderTests

QUAVERO_TEST_GUILESS_MAIN(ModelDataProviderTests::TestModelDataProvider)
#include "tst_modeldataprovider.moc"
