// The display names of the tag model's enumerations, kept in one table: the row
// count of each table and sample rows through the message catalogue.
#include "support/TestMain.h"

#include "coreutil/UiString.h"
#include "tagutil/ArtworkTagType.h"
#include "tagutil/AudioAttributes.h"
#include "tagutil/AudioTagType.h"
#include "tagutil/TagModelNameTables.h"

namespace TagModelNamesTests {

// Checks the text that toUiString gives for sample values of five enumerations against fixed
// English words. The language is set once, then the table sizes are compared, then one data-driven
// slot goes through the sample rows. The sizes and the rows belong together: a value at or past
// the size of its table is expected to give an empty text.
class TestTagModelNames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the data slot, which already calls toUiString, so the language must
    // be set here. The expected words are English, whatever the machine's locale.
    void initTestCase()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        UiString::createTranslations_E(english, english);
    }

    // A new enumeration value changes a size here and moves the first value without a name: with 8
    // container types, 0 to 7 have names and 8 has none.
    void rowCounts()
    {
        QCOMPARE(TagModelNameTables::audioTagTypes().size(), 12);
        QCOMPARE(TagModelNameTables::audioContainerTypes().size(), 8);
        QCOMPARE(TagModelNameTables::bitrateTypes().size(), 3);
        QCOMPARE(TagModelNameTables::compressionTypes().size(), 3);
        QCOMPARE(TagModelNameTables::artworkTagTypes().size(), 21);
    }

    // The names are looked up while the rows are built; displayNames() only compares two finished
    // strings.
    void displayNames_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tag type all") << toUiString(AudioTagType::All) << "all";
        QTest::newRow("tag type ID3v1") << toUiString(AudioTagType::Id3v1) << "ID3 version 1";
        QTest::newRow("tag type Vorbis") << toUiString(AudioTagType::VorbisComment) << "Vorbis Comment";
        QTest::newRow("tag type Matroska") << toUiString(AudioTagType::Matroska) << "Matroska metadata";
        QTest::newRow("tag type 12") << toUiString(AudioTagType(12)) << "";
        // A negative value must also give an empty text, not an access before the first row.
        QTest::newRow("tag type -1") << toUiString(AudioTagType(-1)) << "";
        QTest::newRow("container none") << toUiString(AudioContainerType(0)) << "none";
        QTest::newRow("container Ogg") << toUiString(AudioContainerType::Ogg) << "Ogg";
        QTest::newRow("container unknown") << toUiString(AudioContainerType::Unknown) << "unknown";
        QTest::newRow("container 8") << toUiString(AudioContainerType(8)) << "";
        QTest::newRow("bit rate variable") << toUiString(BitrateType::Variable) << "variable";
        QTest::newRow("bit rate 5") << toUiString(BitrateType(5)) << "";
        QTest::newRow("compression lossless") << toUiString(CompressionType::Lossless) << "lossless";
        QTest::newRow("compression unknown") << toUiString(CompressionType::Unknown) << "unknown";
        QTest::newRow("picture other") << toUiString(ArtworkTagType::Other) << "other";
        QTest::newRow("picture front") << toUiString(ArtworkTagType::FrontCover) << "front cover";
        QTest::newRow("picture leaflet") << toUiString(ArtworkTagType::LeafletPage) << "page of CD leaflet";
        // 17 lies within the 21 picture types, so it has a text of its own; 21 is the first value
        // past them.
        QTest::newRow("picture 17") << toUiString(ArtworkTagType(17)) << "unknown";
        QTest::newRow("picture publisher") << toUiString(ArtworkTagType::PublisherLogo) << "publisher logo";
        QTest::newRow("picture 21") << toUiString(ArtworkTagType(21)) << "";
    }

    void displayNames()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        // A null QString equals an empty one, so the rows expecting "" accept both.
        QCOMPARE(actual, expected);
    }
};

} // namespace TagModelNamesTests

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QUAVERO_TEST_GUILESS_MAIN(TagModelNamesTests::TestTagModelNames)
#include "tst_tagmodelnames.moc"
