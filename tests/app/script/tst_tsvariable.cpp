// Tag-script variables: the name tables, data-type values and the dynamic variables on real files.
#include "support/Fixtures.h"
#include "support/TestMain.h"

#include "app/script/TsVariable.h"
#include "app/script/TsVariableNameTable.h"
#include "coreutil/FileStream.h"
#include "coreutil/UiString.h"
#include "tagutil/ArtworkTagItem.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace TsVariableTests {

using TestSupport::Fixtures;

namespace {

// The tags are read before the file is returned, so variables that depend on them see what is on
// disk. Tests that need just stream or file properties build an AudioFile themselves and skip this
// step.
std::unique_ptr<AudioFile> load(const QString &path)
{
    auto file = std::make_unique<AudioFile>(new FileStream(path));
    file->readTag_E(AudioTagType::All, true);
    return file;
}

// Builds a fresh TsVariable for each evaluation, so anything that must last between two calls,
// such as the numbers given out by _counter, has to live outside the instance.
QVariant value(const AudioFile *file, const QString &name,
               TsExpression::EvaluationContext context = TsExpression::StringContext)
{
    return TsVariable(name).evaluate(file, context);
}

} // namespace

// Each test copies its fixtures into a temporary folder and evaluates variables by name through
// load() and value(). Two pieces of state are static in TsVariable and outlast a test: the counter
// hash, which counter() empties first, and the provider of the file total, which totalFiles()
// removes again.
class TestTsVariable : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the interface language, because tests compare literal English texts such as "ID3
    // version 1" and "Stereo" that would otherwise follow the machine's locale.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    void nameTables()
    {
        // The counts are pinned one by one because they do not add up: 132 names and 91 aliases
        // make 223, while the lookup map holds 198 keys. A new name or alias needs these numbers
        // adjusted by hand.
        QCOMPARE(TsVariableNameTable::nameCount, 132);
        QCOMPARE(TsVariableNameTable::aliasCount, 91);
        QCOMPARE(TsVariable::nameForModelDataTypeMap().size(), 132);
        QCOMPARE(TsVariable::modelDataTypeForNameMap().size(), 198);
        const QMap<ModelDataType, QString> &names = TsVariable::nameForModelDataTypeMap();
        // Each canonical name must lead back to its own type. This fails when two types share a
        // name, or when an alias takes over a name that belongs to another type.
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            QCOMPARE(TsVariable::modelDataTypeForName(it.value()), it.key());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ModelDataType>("type");
        QTest::newRow("upper case") << "TITLE" << ModelDataType(TagItemType::Title);
        QTest::newRow("mixed case") << "Title" << ModelDataType(TagItemType::Title);
        QTest::newRow("alias") << "titlesort" << ModelDataType(TagItemType::TitleSortName);
        QTest::newRow("alias with blank") << "rating wmp" << ModelDataType(TagItemType::Rating);
        QTest::newRow("file alias") << "_filename_ext" << ModelDataType(FileAttributeType::FileName);
        QTest::newRow("audio alias") << "_codec" << ModelDataType(AudioAttributeType::AudioCodecFullName);
        // A dynamic variable has no data type, so the lookup answers as it does for an unknown
        // name. The difference shows on evaluation: in tagsAndSizes() "year" gives a valid empty
        // text and "bogus" an invalid value.
        QTest::newRow("dynamic") << "year" << ModelDataType();
        QTest::newRow("bogus") << "bogus" << ModelDataType();
        // Names are matched without regard to case but are not trimmed, so a leading blank makes a
        // known name unknown.
        QTest::newRow("leading blank") << " title" << ModelDataType();
    }

    void lookups()
    {
        QFETCH(QString, name);
        QFETCH(ModelDataType, type);
        QCOMPARE(TsVariable::modelDataTypeForName(name), type);
    }

    void canonicalNames()
    {
        // A type without a name, like a default-constructed one, yields an empty string. The
        // numbered types spot-check that name and number have not shifted against each other.
        QCOMPARE(TsVariable::nameForModelDataType(ModelDataType(ModelDataTypeCategory::TagField, 32)), QString());
        QCOMPARE(TsVariable::nameForModelDataType(ModelDataType(FileAttributeType::FileSize)), QString("fileSize"));
        QCOMPARE(TsVariable::nameForModelDataType(ModelDataType(ModelDataTypeCategory::TagField, 63)),
                 QString("movementName"));
        QCOMPARE(TsVariable::nameForModelDataType(ModelDataType(ModelDataTypeCategory::TagField, 125)), QString("writer"));
        QCOMPARE(TsVariable::nameForModelDataType(ModelDataType()), QString());
    }

    void counter()
    {
        // The hash is shared by the whole process. Numbers left in it by an earlier evaluation
        // would shift the 1 expected below.
        TsVariable::_counterHash = {};
        QTemporaryDir dir;
        auto a = load(Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path()));
        auto b = load(Fixtures::copy(QStringLiteral("mpeg/vbr.mp3"), dir.path()));
        auto c = load(Fixtures::copy(QStringLiteral("mpeg/noxing.mp3"), dir.path()));
        // A file keeps the number it first got, and asking again uses none up: a gets 1, b gets 2,
        // a is still 1, and c gets 3, not 4. The upper-case spelling continues the same series.
        QCOMPARE(value(a.get(), "_counter"), QVariant(1));
        QCOMPARE(value(b.get(), "_COUNTER"), QVariant(2));
        QCOMPARE(value(a.get(), "_counter"), QVariant(1));
        QCOMPARE(value(c.get(), "_counter"), QVariant(3));
    }

    void tagsAndSizes()
    {
        QTemporaryDir dir;
        auto file = load(Fixtures::copy(QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"), dir.path()));
        QCOMPARE(value(file.get(), "_tag").toString(),
                 QString("ID3 version 1, ID3 version 2, ") + UiString::capitalized(toUiString(AudioTagType::Ape)));
        // An ID3v2 header alone takes 10 bytes and an ID3v1 tag 128, so the bounds show that the
        // ID3v2 content and the APE tag are counted too.
        QVERIFY(value(file.get(), "_tag_size_prepended").toInt() > 10);
        QVERIFY(value(file.get(), "_tag_size_appended").toInt() > 128);
        QCOMPARE(value(file.get(), "_covers"), QVariant(0));
        QCOMPARE(value(file.get(), "_cover_type"), QVariant(QString("")));
        QCOMPARE(value(file.get(), "_cover_width"), QVariant(0));

        auto plain = load(Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path()));
        // Without a tag the dynamic variables still give valid values, an empty text or 0, whereas
        // the plain field releaseDate gives an invalid one.
        QCOMPARE(value(plain.get(), "_tag"), QVariant(QString("")));
        QCOMPARE(value(plain.get(), "_tag_size_prepended"), QVariant(0));
        QVERIFY(!value(plain.get(), "releaseDate").isValid());
        QCOMPARE(value(plain.get(), "year"), QVariant(QString("")));
        QVERIFY(!value(plain.get(), "bogus").isValid());
    }

    void covers()
    {
        QTemporaryDir dir;
        auto file = load(Fixtures::copy(QStringLiteral("mpeg/id3v24.mp3"), dir.path()));
        QFile cover(Fixtures::path(QStringLiteral("source/cover.jpg")));
        QVERIFY(cover.open(QIODevice::ReadOnly));
        QCOMPARE(value(file.get(), "_covers"), QVariant(1));
        QCOMPARE(value(file.get(), "_cover_width"), QVariant(16));
        QCOMPARE(value(file.get(), "_cover_height"), QVariant(16));
        // The expected size comes from the source picture itself, so the embedded cover must have
        // the same number of bytes.
        QCOMPARE(value(file.get(), "_cover_size"), QVariant(int(cover.size())));
        QCOMPARE(value(file.get(), "_cover_mimetype"), QVariant(QString("image/jpeg")));
        QCOMPARE(value(file.get(), "_cover_type").toString(), UiString::capitalized(toUiString(ArtworkTagType::FrontCover)));
        QCOMPARE(value(file.get(), "year"), QVariant(QString("2001")));
    }

    void coverWithoutPixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no bytes (a link to a missing file)") << QByteArray();
        QTest::newRow("bytes no reader knows") << QByteArray("no image at all");
    }

    // A cover whose pixels are not known has no width or height in a pattern: never "-1".
    void coverWithoutPixels()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        auto file = load(Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path()));
        AudioTag *tag = file->tag(AudioTagType::All);
        // The fixture has no tag of its own, so one is made in memory; nothing is saved to the
        // file.
        if (!tag) {
            tag = new AudioTag;
            file->setTag(tag, AudioTagType::All);
        }
        tag->appendTagItem(new ArtworkTagItem(CodedImage(bytes), ArtworkTagType::FrontCover, QString()));
        // The cover still counts, and its size is that of the bytes, 0 or 15 here, although no
        // pixel size can be read from them.
        QCOMPARE(value(file.get(), "_covers"), QVariant(1));
        QCOMPARE(value(file.get(), "_cover_width"), QVariant(0));
        QCOMPARE(value(file.get(), "_cover_height"), QVariant(0));
        QCOMPARE(value(file.get(), "_cover_size"), QVariant(bytes.size()));
    }

    void modes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariant>("mode");
        QTest::newRow("mono") << "mpeg/mpeg2-mono-22k.mp3" << QVariant(QString("Mono"));
        QTest::newRow("stereo") << "mpeg/cbr128.mp3" << QVariant(QString("Stereo"));
        // A file without a channel count gives an invalid value, which differs from an empty text.
        QTest::newRow("no channel count") << "source/cover.jpg" << QVariant();
    }

    void modes()
    {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        AudioFile file(new FileStream(Fixtures::copy(fixture, dir.path())));
        QTEST(value(&file, "_mode"), "mode");
    }

    void fileValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.mp3"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // One byte short of 1024, so the size in kilobytes must be cut to 0; rounding would give
        // 1.
        out.write(QByteArray(1023, 'x'));
        out.close();
        AudioFile file(new FileStream(path));
        QCOMPARE(value(&file, "_file_size_kb"), QVariant(qint64(0)));
        QCOMPARE(value(&file, "_file_size_mb"), QVariant(qint64(0)));
        const QFileInfo info(path);
        QCOMPARE(value(&file, "_file_mod_date").toString(), info.lastModified().toString("yyyy-MM-dd"));
        QCOMPARE(value(&file, "_file_mod_datetime").toString(), info.lastModified().toString("yyyy-MM-dd hh-mm-ss"));
        // The raw time is in whole seconds, with the milliseconds cut off: 1500 ms would give 1.
        QCOMPARE(value(&file, "_file_mod_datetime_raw"), QVariant(info.lastModified().toMSecsSinceEpoch() / 1000));
        // In the path context a value loses its slashes, so it cannot add folders to a file name:
        // "/tmp/small.mp3" becomes "tmpsmall.mp3".
        QCOMPARE(value(&file, "_path", TsExpression::FileSystemPathContext).toString(),
                 QString(path).remove(QLatin1Char('/')));
        QCOMPARE(value(&file, "_file_size_kb", TsExpression::FileSystemPathContext), QVariant(qint64(0)));
    }

    void totalFiles()
    {
        QTemporaryDir dir;
        AudioFile file(new FileStream(Fixtures::copy(QStringLiteral("mpeg/cbr128.mp3"), dir.path())));
        TsVariable::setTotalFilesProvider([] { return 7; });
        QCOMPARE(value(&file, "_total_files"), QVariant(7));
        // Without a provider the total is 0. Removing it also keeps the 7 from reaching later
        // evaluations.
        TsVariable::setTotalFilesProvider(nullptr);
        QCOMPARE(value(&file, "_total_files"), QVariant(0));
    }
};

} // namespace TsVariableTests

QUAVERO_TEST_GUILESS_MAIN(TsVariableTests::TestTsVariable)
#include "tst_tsvariable.moc"
