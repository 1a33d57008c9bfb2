// The MP4 tables: their sizes and a few rows.
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "tagutil/streamio/Mp4Tables.h"

#include <algorithm>

namespace Mp4TablesTests {

// Pins the MP4 lookup tables by their row counts, then by single rows taken from the front, the
// back or a fixed index. The counts come first because QCOMPARE leaves the test at the first
// mismatch, so a table that has lost rows is reported before a row is read from it. A row that is
// added or moved on purpose needs its count and index changed here too.
class TestMp4Tables : public QObject
{
    Q_OBJECT

private slots:
    void tables()
    {
        // The text item table has 26 rows; two of them name two box types each.
        QCOMPARE(int(mp4TextItemRows().size()), 28);
        QCOMPARE(int(mp4IntegerItemRows().size()), 12);
        QCOMPARE(int(mp4FreeformItemRows().size()), 49);
        QCOMPARE(int(mp4SampleRateRows().size()), 13);
        QCOMPARE(int(mp4AudioObjectTypeNameRows().size()), 46);
        QCOMPARE(int(mp4AacObjectTypeRows().size()), 12);
        QCOMPARE(int(mp4ItemEncodingRows().size()), 88);
        QCOMPARE(int(mp4SupportedTagTypeRows().size()), 90);

        QCOMPARE(QString::fromLatin1(mp4TextItemRows().front().boxType), QStringLiteral("\u00a9alb"));
        QCOMPARE(mp4IntegerItemRows().back().conversion, Mp4IntegerConversion::NumberPair);
        QCOMPARE(mp4IntegerItemRows().back().secondType, TagItemType::DiscCount);
        const Mp4FreeformItemRow &country = mp4FreeformItemRows().at(24);
        // The keys are lower case without spaces, while the names to write in the encoding table
        // below keep theirs. Both separate alternatives with a bar.
        QCOMPARE(QString::fromLatin1(country.keys), QStringLiteral("musicbrainzalbumreleasecountry|country"));
        QCOMPARE(country.conversion, Mp4FreeformConversion::Country);
        QCOMPARE(QString::fromLatin1(mp4AudioObjectTypeNameRows().at(42).shortName), QStringLiteral("USAC"));
        QCOMPARE(mp4AacObjectTypeRows().back(), 39);

        // Found by type rather than by index, so rows may move.
        const Mp4ItemEncodingRow &releaseCountry = *std::find_if(
            mp4ItemEncodingRows().cbegin(), mp4ItemEncodingRows().cend(),
            [](const Mp4ItemEncodingRow &row) { return row.type == TagItemType::ReleaseCountry; });
        QCOMPARE(QString::fromLatin1(releaseCountry.names), QStringLiteral("MusicBrainz Album Release Country|Country"));
        QCOMPARE(releaseCountry.encoding, Mp4ItemEncoding::Freeform);
        QCOMPARE(mp4ItemEncodingRows().front().encoding, Mp4ItemEncoding::Freeform);
        QCOMPARE(mp4ItemEncodingRows().at(11).encoding, Mp4ItemEncoding::Artists);
        QCOMPARE(mp4SupportedTagTypeRows().back(), 125);
    }
};

} // namespace Mp4TablesTests

QUAVERO_TEST_GUILESS_MAIN(Mp4TablesTests::TestMp4Tables)
#include "tst_mp4tables.moc"
