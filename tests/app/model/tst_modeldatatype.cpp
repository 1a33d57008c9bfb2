// Data types: their order, hash and lists, their QVariant comparisons, and the display names of the
// attribute tables.
#include "support/TestMain.h"

#include "app/model/ModelDataType.h"
#include "coreutil/UiString.h"
#include "tagutil/TagItemType.h"

#include <QSet>

namespace ModelDataTypeTests {

// Gives "(2, 5)" for category 2, type 5. QTest::toString allocates the text with new[], so whoever
// calls this must release it with delete[].
char *toString(const ModelDataType &dataType)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(int(dataType.category())).arg(dataType.type()));
}

namespace {

// Builds a data type from raw numbers without a range check, so the tests can also pass categories
// and types that don't exist, such as category 7 or type -1.
ModelDataType dt(int category, int type)
{
    return ModelDataType(static_cast<ModelDataTypeCategory>(category), type);
}

// The QVariant comparison that sorting and item views use, through the registered comparators.
int compareVariants(const QVariant &a, const QVariant &b)
{
    // Both values are read as the type of a, so b must hold the same type. QMetaType::compare
    // returns false when no comparator is registered; 42 then can't be mistaken for -1, 0 or 1,
    // and the caller's QCOMPARE fails.
    int result = 0;
    if (!QMetaType::compare(a.constData(), b.constData(), a.userType(), &result))
        return 42;
    return result;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in order of declaration. A slot
// whose name ends in _data fills the table for the slot of the same name, which runs once per row.
class TestModelDataType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The display names come from translations shared by the whole process. Fixing both
        // locales to US English keeps the expected names independent of the machine's settings.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    void defaultIsNoDataType()
    {
        const ModelDataType none;
        QCOMPARE(none.category(), ModelDataTypeCategory::None);
        QCOMPARE(none.type(), 0);
        QVERIFY(!none.isValid());
        QVERIFY(toUiString(none).isEmpty());
        // Type 0 is a real type in category 1, so validity can't be judged by a type of 0, which
        // the default value has too.
        QVERIFY(dt(1, 0).isValid());
        QVERIFY(!dt(7, 0).isValid());
    }

    void orderAndEquality()
    {
        // The category decides before the type: 125 is greater than 0, yet category 0 sorts before
        // category 1.
        QVERIFY(dt(0, 125) < dt(1, 0));
        QVERIFY(dt(1, 10) < dt(2, 0));
        QVERIFY(dt(1, 2) < dt(1, 3));
        QCOMPARE(dt(1, 3), dt(1, 3));
        QVERIFY(!(dt(1, 3) < dt(1, 3)));
        QVERIFY(dt(1, 3) != dt(2, 3));
        QCOMPARE(ModelDataType(TagItemType::Title), dt(0, 104));
        QCOMPARE(ModelDataType(FileAttributeType::FileSize), dt(1, 8));
        QCOMPARE(ModelDataType(AudioAttributeType::PlayDuration), dt(2, 5));
    }

    void hashPutsTheCategoryInTheTopByte()
    {
        // The type fills the low bits and the category is shifted by 24: 5 + 2 * 16777216 =
        // 33554437.
        QCOMPARE(qHash(dt(2, 5)), 5u + (2u << 24));
        QCOMPARE(qHash(dt(0, 125)), 125u);
        QCOMPARE(qHash(dt(3, 0)), 3u << 24);
        // Every data type hashes apart, so hash sets of them never collide.
        QSet<uint> hashes;
        for (const ModelDataType &type : ModelDataType::allDataTypes())
            hashes.insert(qHash(type));
        // The set drops equal values, so it reaches 149 only if no two data types share a hash.
        QCOMPARE(hashes.size(), 149);
    }

    void allDataTypes()
    {
        const QList<ModelDataType> all = ModelDataType::allDataTypes();
        QCOMPARE(all.size(), 149);
        QCOMPARE(all.first(), dt(0, 0));
        // The list holds 126 tag types at 0 to 125, 11 file attributes at 126 to 136 and 12 audio
        // attributes at 137 to 148, 149 in total.
        QCOMPARE(all.at(125), dt(0, 125));
        QCOMPARE(all.at(126), dt(1, 0));
        QCOMPARE(all.at(137), dt(2, 0));
        QCOMPARE(all.last(), dt(2, 11));
        QVERIFY(std::is_sorted(all.cbegin(), all.cend()));
    }

    void byTypeCategories_data()
    {
        QTest::addColumn<QList<int>>("categories");
        QTest::addColumn<int>("count");
        QTest::addColumn<ModelDataType>("first");
        QTest::addColumn<ModelDataType>("last");
        // The result follows data type order, not the order of the request: 126 tag types come
        // first, then 12 audio attributes, 138 in total.
        QTest::newRow("audio and tags, reversed") << QList<int>{2, 0} << 138 << dt(0, 0) << dt(2, 11);
        // A repeated category counts once, giving 11 types and not 22.
        QTest::newRow("file twice") << QList<int>{1, 1} << 11 << dt(1, 0) << dt(1, 10);
        QTest::newRow("none") << QList<int>{} << 0 << ModelDataType() << ModelDataType();
        QTest::newRow("category 3") << QList<int>{3} << 0 << ModelDataType() << ModelDataType();
        // Unknown categories are skipped and don't empty the result; the 12 audio attributes
        // remain.
        QTest::newRow("unknown and audio") << QList<int>{-1, 9, 2} << 12 << dt(2, 0) << dt(2, 11);
    }

    void byTypeCategories()
    {
        QFETCH(QList<int>, categories);
        QFETCH(int, count);
        QList<ModelDataTypeCategory> list;
        for (int category : categories)
            list.append(static_cast<ModelDataTypeCategory>(category));
        const QList<ModelDataType> types = ModelDataType::byTypeCategories(list);
        QCOMPARE(types.size(), count);
        // first() and last() must not be called on an empty list, so rows with count 0 end here
        // and their last two columns go unused.
        if (count == 0)
            return;
        QTEST(types.first(), "first");
        QTEST(types.last(), "last");
        QVERIFY(std::is_sorted(types.cbegin(), types.cend()));
        if (categories == QList<int>{2, 0})
            QCOMPARE(types.at(126), dt(2, 0));
    }

    void variantsCompareAsDataTypes()
    {
        const QVariant a = QVariant::fromValue(dt(1, 2));
        QCOMPARE(a.userType(), QMetaType::type("ModelDataType"));
        // The two variants hold separate copies, so equality has to come from the values.
        QVERIFY(a == QVariant::fromValue(dt(1, 2)));
        QVERIFY(a != QVariant::fromValue(dt(1, 3)));
        QCOMPARE(compareVariants(QVariant::fromValue(dt(0, 7)), QVariant::fromValue(dt(2, 0))), -1);
        QCOMPARE(compareVariants(QVariant::fromValue(dt(2, 0)), QVariant::fromValue(dt(0, 7))), 1);
        QCOMPARE(compareVariants(a, QVariant::fromValue(dt(1, 2))), 0);
        QCOMPARE(a.value<ModelDataType>(), dt(1, 2));
    }

    void displayNames_data()
    {
        QTest::addColumn<ModelDataType>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("tag field") << dt(0, 104) << "title";
        QTest::newRow("first file attribute") << dt(1, 0) << "file path";
        QTest::newRow("file extension") << dt(1, 3) << "file extension";
        QTest::newRow("last file attribute") << dt(1, 10) << "modification date";
        QTest::newRow("first audio attribute") << dt(2, 0) << "channels";
        QTest::newRow("sample size") << dt(2, 4) << "bits per sample";
        // Named so that "Compression: Lossy" reads well, not "Is lossy: Lossy".
        QTest::newRow("last audio attribute") << dt(2, 11) << "compression";
        QTest::newRow("metadata size") << dt(2, 7) << "metadata size";
        // File attributes end at type 10 and audio attributes at 11. This row and those below step
        // just outside a range or use no real category, and each must give an empty name.
        QTest::newRow("file attribute 11") << dt(1, 11) << "";
        QTest::newRow("audio attribute 12") << dt(2, 12) << "";
        QTest::newRow("negative") << dt(2, -1) << "";
        QTest::newRow("unknown tag item") << dt(0, 126) << "";
        QTest::newRow("none") << dt(3, 0) << "";
    }

    void displayNames()
    {
        QFETCH(ModelDataType, type);
        QTEST(toUiString(type), "name");
    }

    void attributeTables()
    {
        // The attribute tables: the count of each and the canonical names that the tag script reads.
        QStringList names;
// Turns each table row into a statement that appends its third argument as text. The semicolon is
// part of the macro, so the table calls below need none.
#define QUAVERO_NAME(value, enumerator, name, id) names << QStringLiteral(#name);
        QUAVERO_FILE_ATTRIBUTE_TYPES(QUAVERO_NAME)
        QCOMPARE(names.size(), fileAttributeTypeCount);
        // The literal count catches an added or removed row even if the constant changes along
        // with the table.
        QCOMPARE(names.size(), 11);
        // The position in the table is the type number, so moving a row would change which
        // attribute a number means.
        QCOMPARE(names.at(2), QStringLiteral("fileNameWithoutSuffix"));
        QCOMPARE(names.at(9), QStringLiteral("fileDateCreated"));
        // Without this the audio names would follow the 11 file names, and both the count and the
        // positions below would be wrong.
        names.clear();
        QUAVERO_AUDIO_ATTRIBUTE_TYPES(QUAVERO_NAME)
#undef QUAVERO_NAME
        QCOMPARE(names.size(), audioAttributeTypeCount);
        QCOMPARE(names.size(), 12);
        QCOMPARE(names.at(4), QStringLiteral("audioSampleSize"));
        QCOMPARE(names.at(5), QStringLiteral("playDuration"));
        QCOMPARE(toUiString(FileAttributeType::ParentFolderName), QStringLiteral("parent folder name"));
        QCOMPARE(toUiString(AudioAttributeType::AudioCodecFullName), QStringLiteral("audio codec full name"));
    }

    void germanDisplayNames()
    {
        UiString::createTranslations_E(QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English));
        // The names are stored first and compared only after English is back. A failed QCOMPARE
        // returns at once, which would otherwise leave German active for any test that runs later.
        const QString size = toUiString(ModelDataType(FileAttributeType::FileSize));
        const QString rate = toUiString(ModelDataType(AudioAttributeType::AudioSampleRate));
        const QString metadata = toUiString(ModelDataType(AudioAttributeType::AudioMetaDataSize));
        const QString compression = toUiString(ModelDataType(AudioAttributeType::AudioIsLossy));
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
        QCOMPARE(size, QStringLiteral("Dateigröße"));
        QCOMPARE(rate, QStringLiteral("Abtastrate"));
        QCOMPARE(metadata, QStringLiteral("Metadatengröße"));
        QCOMPARE(compression, QStringLiteral("Komprimierung"));
    }
};

} // namespace ModelDataTypeTests

QUAVERO_TEST_GUILESS_MAIN(ModelDataTypeTests::TestModelDataType)
#include "tst_modeldatatype.moc"
