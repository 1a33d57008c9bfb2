// Duplicate rules: the verdict of one condition over every kind of value, the resolution of
// duplicate sets with real files, the stored form of conditions, and the strategies' texts.
#include "support/TestMain.h"

#include "app/library/DuplicateFilesGroup.h"
#include "app/library/DuplicateResolutionCondition.h"
#include "app/library/DuplicateResolutionStrategy.h"
#include "app/script/TsVariable.h"
#include "coreutil/FileStream.h"
#include "coreutil/PartialDateTime.h"
#include "coreutil/Settings.h"
#include "coreutil/UiString.h"
#include "guiutil/CodedImage.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace DuplicateResolutionTests {

namespace {

// Bitwise CRC-32 without a table: it starts from all ones, takes each byte in at the low end and
// inverts the result, which is the form a PNG reader expects at the end of a chunk.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and flip the upper 24 bits as well.
        crc ^= quint8(byte);
        // One step per bit. The mask 0u - (crc & 1u) is all ones when the low bit is set and zero
        // when it is not, so the polynomial goes in only when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds length, type, data and checksum in that order. The length counts the data alone, while
// the checksum covers type and data but not the length.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    // QDataStream writes big-endian by default, as PNG needs. The stream still stands at offset 4
    // after the length, so the rest is appended to the array directly; a further write through the
    // stream would overwrite the type.
    QDataStream stream(&chunk, QIODevice::WriteOnly);
    stream << quint32(data.size());
    chunk += type + data;
    QByteArray crc;
    QDataStream(&crc, QIODevice::WriteOnly) << crc32(type + data);
    return chunk + crc;
}

// A PNG that claims a picture of w x h pixels; its size is read from the header alone.
QVariant hugeImage(quint32 width, quint32 height)
{
    // The header comes to 13 bytes: two four-byte numbers and five single bytes. The quint8 casts
    // keep those five at one byte each, where a plain int would be written as four.
    QByteArray header;
    QDataStream(&header, QIODevice::WriteOnly) << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0)
                                               << quint8(0);
    // qCompress puts a four-byte length of its own before the zlib data, and mid(4) drops it. The
    // input is empty, so the file carries no pixels and stays tiny however large the claimed
    // picture is.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                           + pngChunk("IDAT", qCompress(QByteArray()).mid(4)) + pngChunk("IEND", QByteArray());
    return QVariant::fromValue(CodedImage(png));
}

// A square picture, so its area is extent times extent: image(10) has 100 pixels and image(20) has
// 400. The image rows below rest on these areas.
QVariant image(int extent)
{
    QImage picture(extent, extent, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return QVariant::fromValue(CodedImage(picture, QStringLiteral("PNG"), -1));
}

// Parses with the format that belongs to the condition class. A text may stop early: "2001" has no
// month and "2001-05" no day, and the date rows depend on those parts staying absent.
QVariant date(const QString &text)
{
    return QVariant::fromValue(PartialDateTime(text, DuplicateResolutionCondition::dateTimeFormat));
}

// A file of the size in the folder, with a title in its in-memory tag when one is given.
AudioFile *sizedFile(const QString &folder, const QString &name, int size, const QString &title, QObject *parent)
{
    const QString path = folder + '/' + name;
    QFile file(path);
    // A file that cannot be opened or is written short gives null, so callers have to check the
    // result before using it.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
        return nullptr;
    // Closing flushes QFile's buffer, so the file has its full size on disk before anything else
    // looks at it by path.
    file.close();
    auto *audioFile = new AudioFile(new FileStream(path), parent);
    // Without a title the file gets no tag here at all, which is how the resolve rows make a title
    // missing rather than empty.
    if (!title.isEmpty()) {
        auto *tag = new AudioTag();
        tag->setTagValue(TagItemType::Title, title, 0);
        // The tag is only set on the object and not saved, so the file on disk keeps exactly the
        // requested number of bytes.
        audioFile->setTag(tag, AudioTagType::All);
    }
    return audioFile;
}

// The default for preferred is an invalid QVariant, meaning no preferred value. The name is looked
// up, so a test can also pass one that is not known, as the "noSuchValue" row does.
DuplicateResolutionCondition condition(const QString &dataType, int type, const QVariant &preferred = {})
{
    DuplicateResolutionCondition result;
    result.dataType = TsVariable::modelDataTypeForName(dataType);
    result.type = type;
    result.preferredValue = preferred;
    return result;
}

} // namespace

// Each data-driven test has a _data slot that fills its table, and Qt Test runs the slot of the
// same name once per row. The settings are shared by the whole process, so the tests that write
// them keep to keys below "test" and remove these at the end.
class TestDuplicateResolution : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before any other slot, so both value types are registered before the
    // tables put them into variants, and the texts are English before strategyTexts compares them.
    void initTestCase()
    {
        PartialDateTime::registerMetaType();
        CodedImage::registerMetaType();
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    // The expected number is seen from the candidate: 1 means it beats the best so far, -1 means
    // it loses, 0 means the condition does not decide. Type 0 prefers the lower value, 1 the
    // higher and 2 the one closest to the preferred value.
    void verdict_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("preferred");
        QTest::addColumn<QVariant>("candidate");
        QTest::addColumn<QVariant>("best");
        QTest::addColumn<int>("expected");

        const QVariant none;
        QTest::newRow("both missing") << 1 << none << none << none << 0;
        // A missing value loses to a present one whichever way the condition points: here under
        // "higher", in the next row under "lower".
        QTest::newRow("candidate missing") << 1 << none << none << QVariant(5) << -1;
        QTest::newRow("best missing") << 0 << none << QVariant(5) << none << 1;
        // The empty text is a valid variant and so counts as present. The row uses type 2 without
        // a preferred value, so presence must be settled before any distance is looked at.
        QTest::newRow("empty text is a value") << 2 << none << QVariant(QString("")) << none << 1;
        // The text is not converted to a number; values of different types leave the condition
        // undecided.
        QTest::newRow("different types") << 0 << none << QVariant(1) << QVariant(QStringLiteral("1")) << 0;
        QTest::newRow("unknown condition type") << 7 << none << QVariant(1) << QVariant(2) << 0;

        QTest::newRow("int lower") << 0 << none << QVariant(3) << QVariant(4) << 1;
        QTest::newRow("int higher") << 1 << none << QVariant(3) << QVariant(4) << -1;
        QTest::newRow("int equal") << 1 << none << QVariant(4) << QVariant(4) << 0;
        // The distances are 1 for 9 and 2 for 12, so the candidate wins. The preferred value is a
        // qint64 and the others are int, so integer widths may be mixed.
        QTest::newRow("int closest") << 2 << QVariant(qint64(10)) << QVariant(9) << QVariant(12) << 1;
        QTest::newRow("int closest tie") << 2 << QVariant(qint64(10)) << QVariant(8) << QVariant(12) << 0;
        QTest::newRow("int closest without preferred") << 2 << none << QVariant(9) << QVariant(12) << 0;
        // With the text read as the number 10 the candidate would win as in the row "int closest";
        // a preferred value of the wrong type decides nothing instead.
        QTest::newRow("int closest to a text") << 2 << QVariant(QStringLiteral("10")) << QVariant(9)
                                               << QVariant(12) << 0;
        // The distances from 0 are 2^63 for the minimum and 2^63 - 1 for the maximum, so the best
        // stays by one. The larger distance does not fit in a qint64, so signed subtraction would
        // overflow here.
        QTest::newRow("int64 extremes closest")
            << 2 << QVariant(qint64(0)) << QVariant(std::numeric_limits<qint64>::min())
            << QVariant(std::numeric_limits<qint64>::max()) << -1;

        QTest::newRow("double lower") << 0 << none << QVariant(1.5) << QVariant(2.5) << 1;
        QTest::newRow("double higher") << 1 << none << QVariant(1.5) << QVariant(2.5) << -1;
        // The distances are 0.9 and 0.1, so the best stays.
        QTest::newRow("double closest") << 2 << QVariant(2.4) << QVariant(1.5) << QVariant(2.5) << -1;
        // Distances of 0.5 and 0.9 would favour the candidate, but an integer is not accepted as
        // the preferred value for doubles.
        QTest::newRow("double closest to an int") << 2 << QVariant(qint64(2)) << QVariant(1.5) << QVariant(2.9)
                                                  << 0;

        QTest::newRow("bool lower") << 0 << none << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("bool higher") << 1 << none << QVariant(false) << QVariant(true) << -1;
        // Closeness has no meaning for booleans: even a candidate equal to the preferred value
        // gets no verdict. The row "text closest" holds the same rule for texts.
        QTest::newRow("bool closest") << 2 << QVariant(true) << QVariant(true) << QVariant(false) << 0;
        QTest::newRow("bool equal") << 0 << none << QVariant(true) << QVariant(true) << 0;

        QTest::newRow("text lower") << 0 << none << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abd"))
                                    << 1;
        QTest::newRow("text higher") << 1 << none << QVariant(QStringLiteral("abc"))
                                     << QVariant(QStringLiteral("abd")) << -1;
        QTest::newRow("text closest") << 2 << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc"))
                                      << QVariant(QStringLiteral("abd")) << 0;

        // A date without a month ranks after every dated month shown here: "2001" beats "2001-05"
        // when the higher value is wanted and loses when the lower is, as the next row checks.
        QTest::newRow("year without month is later") << 1 << none << date("2001") << date("2001-05") << 1;
        QTest::newRow("year with month is earlier") << 0 << none << date("2001") << date("2001-05") << -1;
        QTest::newRow("dates equal") << 0 << none << date("2001-05") << date("2001-05") << 0;
        // 30 May is two days from 1 June and 1 July is thirty, so the candidate wins.
        QTest::newRow("date closest") << 2 << date("2001-06-01") << date("2001-05-30") << date("2001-07-01") << 1;
        // March and September both lie within the preferred year 2001, so neither is closer.
        QTest::newRow("date closest tie nested") << 2 << date("2001") << date("2001-03") << date("2001-09") << 0;
        QTest::newRow("date closest without preferred") << 2 << none << date("2001") << date("2002") << 0;

        const QDateTime early(QDate(2000, 1, 1), QTime(10, 0), Qt::UTC);
        const QDateTime late(QDate(2000, 1, 3), QTime(10, 0), Qt::UTC);
        QTest::newRow("date-time lower") << 0 << none << QVariant(early) << QVariant(late) << 1;
        QTest::newRow("date-time higher") << 1 << none << QVariant(early) << QVariant(late) << -1;
        QTest::newRow("calendar date lower") << 0 << none << QVariant(QDate(2000, 1, 2)) << QVariant(QDate(2000, 1, 1))
                                             << -1;
        // The preferred value is a partial date while the others are QDateTime. The best falls on
        // the preferred day and the candidate two days earlier.
        QTest::newRow("date-time closest") << 2 << date("2000-01-03") << QVariant(early) << QVariant(late) << -1;

        // Images are ranked by area, here 100 against 400 pixels.
        QTest::newRow("image smaller") << 0 << none << image(10) << image(20) << 1;
        QTest::newRow("image larger") << 1 << none << image(10) << image(20) << -1;
        // The preferred number is an area too: 100 is 50 away from 150 and 400 is 250 away.
        // Measured by side length, 20 would be closer than 10 and the verdict would turn round.
        QTest::newRow("image closest") << 2 << QVariant(qint64(150)) << image(10) << image(20) << 1;
        QTest::newRow("image equal area") << 1 << none << image(10) << image(10) << 0;
        // Areas beyond 32 bits: 50000 x 50000 is larger than 20 x 20.
        QTest::newRow("image area beyond 32 bits") << 1 << none << hugeImage(50000, 50000) << image(20) << 1;
        // The areas are 2,400,000,000 and 2,500,000,000, both above the signed 32-bit limit of
        // 2,147,483,647. Capping them at that limit would make them equal and give 0.
        QTest::newRow("image areas both beyond 32 bits") << 0 << none << hugeImage(40000, 60000)
                                                          << hugeImage(50000, 50000) << 1;
    }

    void verdict()
    {
        QFETCH(int, type);
        QFETCH(QVariant, preferred);
        QFETCH(QVariant, candidate);
        QFETCH(QVariant, best);
        QFETCH(int, expected);
        // The data type is left unset on purpose of the check: the verdict has to follow from the
        // types of the two values alone.
        DuplicateResolutionCondition rule;
        rule.type = type;
        rule.preferredValue = preferred;
        QCOMPARE(rule.verdict(candidate, best), expected);
    }

    // Secures what the rows with huge areas assume: the size is known although the picture has no
    // pixel data to decode.
    void imageSizeComesFromTheHeader()
    {
        QCOMPARE(hugeImage(50000, 50000).value<CodedImage>().size(), QSize(50000, 50000));
    }

    void resolve_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("titles");
        // How many of the files, from the front, are being added; the rest are in the library.
        QTest::addColumn<int>("newCount");
        // Each condition is written as "name:type", so "fileSize:1" keeps the larger file. Their
        // order in the list is their order of precedence.
        QTest::addColumn<QStringList>("conditions");
        // The index, within the set, of the file that must be kept.
        QTest::addColumn<int>("kept");

        // With nothing to decide, the first file stays if all are new or all are in the library;
        // in the mixed row below, a library file goes before a new one even though it comes later.
        QTest::newRow("no conditions, two new files") << QList<int>{10, 20} << QStringList{"", ""} << 2
                                                      << QStringList() << 0;
        QTest::newRow("no conditions, new and library") << QList<int>{10, 20} << QStringList{"", ""} << 1
                                                        << QStringList() << 1;
        QTest::newRow("no conditions, library first") << QList<int>{10, 20} << QStringList{"", ""} << 0
                                                      << QStringList() << 0;
        QTest::newRow("larger stays") << QList<int>{10, 30, 20} << QStringList{"", "", ""} << 3
                                      << QStringList{"fileSize:1"} << 1;
        QTest::newRow("smaller stays") << QList<int>{10, 30, 5} << QStringList{"", "", ""} << 3
                                       << QStringList{"fileSize:0"} << 2;
        QTest::newRow("equal sizes keep the library file") << QList<int>{10, 10} << QStringList{"", ""} << 1
                                                           << QStringList{"fileSize:1"} << 1;
        // Only the second file has a title. It stays under "lower" here and under "higher" in the
        // next row, so a missing value is never treated as a lowest or highest one.
        QTest::newRow("the file with the tag field stays, lower") << QList<int>{10, 10} << QStringList{"", "Song"} << 2
                                                                  << QStringList{"title:0"} << 1;
        QTest::newRow("the file with the tag field stays, higher")
            << QList<int>{10, 10} << QStringList{"Song", ""} << 2 << QStringList{"title:1"} << 0;
        // The sizes tie and "A" sorts before "B", so the second file stays. Without the second
        // condition the first would, as both are new.
        QTest::newRow("second condition breaks the tie")
            << QList<int>{10, 10} << QStringList{"B", "A"} << 2 << QStringList{"fileSize:1", "title:0"} << 1;
        // The title condition alone would keep the first file; it is not reached because the sizes
        // already differ.
        QTest::newRow("first condition decides")
            << QList<int>{10, 20} << QStringList{"A", "B"} << 2 << QStringList{"fileSize:1", "title:0"} << 1;
        QTest::newRow("unknown data type decides nothing") << QList<int>{10, 20} << QStringList{"", ""} << 1
                                                           << QStringList{"noSuchValue:1"} << 1;
    }

    void resolve()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, titles);
        QFETCH(int, newCount);
        QFETCH(QStringList, conditions);
        QFETCH(int, kept);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Declared after the folder and so destroyed before it: the audio files are gone by the
        // time the temporary folder is deleted.
        QObject owner;
        DuplicateFileSet set;
        QList<const AudioFile *> newFiles;
        for (int i = 0; i < sizes.size(); ++i) {
            const AudioFile *file =
                sizedFile(dir.path(), QStringLiteral("f%1.mp3").arg(i), sizes.at(i), titles.at(i), &owner);
            QVERIFY(file);
            set.files.append(file);
            if (i < newCount)
                newFiles.append(file);
        }
        QList<DuplicateResolutionCondition> rules;
        for (const QString &text : conditions)
            rules.append(condition(text.section(':', 0, 0), text.section(':', 1).toInt()));

        DuplicateFilesGroup group;
        // The empty set goes in beside the real one to show that resolving copes with it and
        // leaves its kept file null.
        group.fileSets() = {set, DuplicateFileSet()};
        group.resolveDuplicates(rules, newFiles);
        QCOMPARE(group.fileSets().at(0).keptFile, set.files.at(kept));
        QCOMPARE(group.fileSets().at(1).keptFile, nullptr);
    }

    // A file counts as a duplicate when its set keeps another file. The path lookups must give the
    // same answers as the pointer lookups.
    void membership()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject owner;
        const AudioFile *a = sizedFile(dir.path(), "a.mp3", 1, {}, &owner);
        const AudioFile *b = sizedFile(dir.path(), "b.flac", 1, {}, &owner);
        const AudioFile *c = sizedFile(dir.path(), "c.ogg", 1, {}, &owner);
        const AudioFile *d = sizedFile(dir.path(), "d.ogg", 1, {}, &owner);
        QVERIFY(a && b && c && d);
        DuplicateFilesGroup group;
        // File b loses in the first set but is the kept file of the second, so the order of the
        // sets matters. The third set has no kept file.
        group.fileSets() = {DuplicateFileSet{{a, b}, a}, DuplicateFileSet{{b, c}, b}, DuplicateFileSet{{d}, nullptr}};
        QVERIFY(!group.isDuplicateAudioFile(a));
        // The first set that holds a file decides, even when a later one would say otherwise.
        QVERIFY(group.isDuplicateAudioFile(b));
        QVERIFY(group.isDuplicateAudioFile(c));
        // No file was kept in this set, so d has lost to nothing and is not a duplicate.
        QVERIFY(!group.isDuplicateAudioFile(d));
        // Null must not match the null kept file of the third set.
        QVERIFY(!group.isDuplicateAudioFile(nullptr));
        QVERIFY(group.isDuplicateAudioFilePath(dir.path() + "/b.flac"));
        QVERIFY(!group.isDuplicateAudioFilePath(dir.path() + "/a.mp3"));
        QVERIFY(!group.isDuplicateAudioFilePath(dir.path() + "/d.ogg"));
        QVERIFY(!group.isDuplicateAudioFilePath(dir.path() + "/e.ogg"));
    }

    // A stored type of -1 stands for "neither value key may exist". Otherwise the text and the
    // type id must be stored as given, and readBack is what a later read returns.
    void storage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("preferred");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<int>("storedType");
        QTest::addColumn<QVariant>("readBack");

        const QVariant none;
        QTest::newRow("keep lower stores no value") << 0 << QVariant(5) << QString() << -1 << none;
        QTest::newRow("keep higher stores no value") << 1 << QVariant(5.0) << QString() << -1 << none;
        // The number needs more than 32 bits, so a detour through int would lose it.
        QTest::newRow("integer") << 2 << QVariant(qint64(-1234567890123)) << "-1234567890123" << 4
                                 << QVariant(qint64(-1234567890123));
        // The value comes back as a qint64 rather than an int; storage keeps the kind of number,
        // not its width.
        QTest::newRow("int as integer") << 2 << QVariant(42) << "42" << 4 << QVariant(qint64(42));
        QTest::newRow("double") << 2 << QVariant(2.5) << "2.500000" << 6 << QVariant(2.5);
        // 1.25 has an exact binary form, so the float and the double read back compare equal.
        QTest::newRow("float as double") << 2 << QVariant(1.25f) << "1.250000" << 6 << QVariant(1.25);
        QTest::newRow("text") << 2 << QVariant(QStringLiteral("Live, 1999")) << "Live, 1999" << 10
                              << QVariant(QStringLiteral("Live, 1999"));
        // The day stays missing after the round trip instead of being filled in.
        QTest::newRow("date") << 2 << date("2001-05") << "2001-05" << DuplicateResolutionCondition::partialDateTimeTypeId
                              << date("2001-05");
        QTest::newRow("full date") << 2 << date("2001-05-06T07:08:09:010") << "2001-05-06T07:08:09:010"
                                   << DuplicateResolutionCondition::partialDateTimeTypeId
                                   << date("2001-05-06T07:08:09:010");
        QTest::newRow("no value") << 2 << none << "" << 0 << none;
        // A type that cannot be stored leaves its id with an empty text, and reading that gives no
        // value.
        QTest::newRow("other value") << 2 << QVariant(QByteArray("x")) << "" << int(QMetaType::QByteArray) << none;
    }

    void storage()
    {
        QFETCH(int, type);
        QFETCH(QVariant, preferred);
        QFETCH(QString, storedText);
        QFETCH(int, storedType);
        QFETCH(QVariant, readBack);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString key = QStringLiteral("test/conditions/condition[0]");
        // A condition written over an older one leaves nothing of it behind.
        DuplicateResolutionCondition::writeToSettings(condition("title", 2, QVariant(QStringLiteral("old"))), key);
        // Written to the same key as the text condition above. In the rows of type 0 and 1 the
        // check for absent value keys fails if the old preferred value survives.
        DuplicateResolutionCondition::writeToSettings(condition("fileSize", type, preferred), key);
        const QString file = dir.filePath("settings.xml");
        Settings::save_E(file);
        // Emptying the settings in memory, and checking that they are empty, makes sure that what
        // is read further down came from the saved file.
        Settings::remove(QStringLiteral("test"));
        QCOMPARE(Settings::count(key), 0);
        Settings::load_E(file);

        QCOMPARE(Settings::stringValue(key + "/dataType"), QStringLiteral("fileSize"));
        QCOMPARE(Settings::intValue(key + "/type"), type);
        if (storedType < 0) {
            QCOMPARE(Settings::count(key + "/preferredValue"), 0);
            QCOMPARE(Settings::count(key + "/preferredValueType"), 0);
        } else {
            QCOMPARE(Settings::stringValue(key + "/preferredValue"), storedText);
            QCOMPARE(Settings::intValue(key + "/preferredValueType"), storedType);
        }
        const DuplicateResolutionCondition read = DuplicateResolutionCondition::readFromSettings(key);
        QCOMPARE(read.dataType, TsVariable::modelDataTypeForName("fileSize"));
        QCOMPARE(read.type, type);
        // Compared apart from the value, because QVariant can find numbers of different types
        // equal: an int 42 equals a qint64 42.
        QCOMPARE(read.preferredValue.userType(), readBack.userType());
        QCOMPARE(read.preferredValue, readBack);
        Settings::remove(QStringLiteral("test"));
    }

    // The rows give the raw stored texts, and an empty one means that its key is not written.
    void readingStoredForms_data()
    {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("valueType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");

        // The data type name is found in any letter case, and a value stored under the float id is
        // read as a double.
        QTest::newRow("float id") << "FILESIZE" << "2" << "38" << "0.5" << QVariant(0.5);
        QTest::newRow("short id") << "fileSize" << "2" << "33" << "12" << QVariant(qint64(12));
        // A number that cannot be parsed becomes 0 and still counts as a value, unlike the unknown
        // id in the next row, which gives none.
        QTest::newRow("unparsable number") << "fileSize" << "2" << "4" << "many" << QVariant(qint64(0));
        QTest::newRow("unknown id") << "fileSize" << "2" << "12345" << "x" << QVariant();
        QTest::newRow("missing everything") << "" << "" << "" << "" << QVariant();
    }

    void readingStoredForms()
    {
        QFETCH(QString, dataType);
        QFETCH(QString, type);
        QFETCH(QString, valueType);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("test/condition");
        if (!dataType.isEmpty())
            Settings::setValue(key + "/dataType", dataType);
        if (!type.isEmpty())
            Settings::setValue(key + "/type", type);
        // The value is written only together with its type id, so the last row reads a condition
        // without any keys.
        if (!valueType.isEmpty()) {
            Settings::setValue(key + "/preferredValueType", valueType);
            Settings::setValue(key + "/preferredValue", value);
        }
        const DuplicateResolutionCondition read = DuplicateResolutionCondition::readFromSettings(key);
        QCOMPARE(read.dataType, dataType.isEmpty() ? ModelDataType() : TsVariable::modelDataTypeForName("fileSize"));
        // An empty text converts to 0, so a condition without a stored type is expected to read as
        // type 0, keep the lower.
        QCOMPARE(read.type, type.toInt());
        QCOMPARE(read.preferredValue.userType(), expected.userType());
        QCOMPARE(read.preferredValue, expected);
        Settings::remove(QStringLiteral("test"));
    }

    // The first text is compared in full, the others by a telling word. Numbers outside the known
    // strategies must give an empty text.
    void strategyTexts()
    {
        QCOMPARE(toUiString(DuplicateResolutionStrategy::LeaveInPlace).toString(false),
                 QStringLiteral("Don't do anything with duplicate files. Just simply leave them within their original "
                                "folders."));
        QVERIFY(toUiString(DuplicateResolutionStrategy::MoveToDuplicateFolder).toString(false).contains("without"));
        QVERIFY(toUiString(DuplicateResolutionStrategy::OrganizeInDuplicateFolder).toString(false).contains("still"));
        QVERIFY(toUiString(DuplicateResolutionStrategy::Delete).toString(false).startsWith("Delete duplicate files."));
        QVERIFY(toUiString(DuplicateResolutionStrategy(4)).isEmpty());
        QVERIFY(toUiString(DuplicateResolutionStrategy(-1)).isEmpty());
    }
};

} // namespace DuplicateResolutionTests

// The include after this line is needed because the Q_OBJECT class is defined in a source file:
// moc's output has to be compiled where the class is visible.
QUAVERO_TEST_GUILESS_MAIN(DuplicateResolutionTests::TestDuplicateResolution)
#include "tst_duplicateresolution.moc"
