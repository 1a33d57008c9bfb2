// The ASF tables: their sizes and spot rows.
#include "support/TestMain.h"

#include "tagutil/streamio/AsfTables.h"

#include <QSet>

#include <algorithm>

namespace AsfTablesTests {

// Pins down the lookup tables that the ASF reading and writing code uses: their row counts, the
// uniqueness of their keys, and a few rows at the start, the end and known positions. A change to
// a table shows up here as a changed count, a repeated key or a shifted row, so sizes and fixed
// indexes have to be adapted together with the table.
class TestAsfTables : public QObject
{
    Q_OBJECT

private slots:
    void tableSizes()
    {
        QCOMPARE(int(asfTextAttributes().size()), 80);
        QCOMPARE(int(asfBytesAttributes().size()), 6);
        QCOMPARE(int(asfNumberAttributes().size()), 11);
        // Seven rows; the one for 0x0050 and 0x0055 becomes two.
        QCOMPARE(int(asfCodecs().size()), 8);
        QCOMPARE(int(asfTextAttributeNames().size()), 66);
    }

    void keysAreUniquePerTable()
    {
        // A failed check returns from the lambda alone, so the remaining tables are still
        // examined. The set starts empty for each table: a key may appear in two tables, but not
        // twice in one.
        const auto check = [](const auto &rows) {
            QSet<QString> seen;
            for (const auto &row : rows) {
                // One row can serve several names, separated by blanks. "wmpicture id3apic" counts
                // as two keys.
                for (const QString &key : QString::fromLatin1(row.keys).split(QLatin1Char(' '))) {
                    QVERIFY2(!seen.contains(key), qPrintable(key));
                    seen.insert(key);
                }
            }
        };
        check(asfTextAttributes());
        check(asfBytesAttributes());
        check(asfNumberAttributes());
    }

    void spotRows()
    {
        const auto &texts = asfTextAttributes();
        // Keys are written in lower case without the slash, so "wmpicture" stands for WM/Picture.
        QCOMPARE(QLatin1String(texts.front().keys), QLatin1String("acoustidfingerprint"));
        QCOMPARE(texts.front().type, TagItemType::Fingerprint);
        // Searched by its whole key text, as its position is not fixed by this test. The row fills
        // two item types from one number pair such as "7/12".
        const auto trackNumber = std::find_if(texts.begin(), texts.end(), [](const auto &row) {
            return QLatin1String(row.keys) == QLatin1String("wmtracknumber id3trck");
        });
        QVERIFY(trackNumber != texts.end());
        QCOMPARE(trackNumber->type, TagItemType::TrackNumber);
        QCOMPARE(trackNumber->secondType, TagItemType::TrackCount);
        QCOMPARE(trackNumber->conversion, AsfTextConversion::NumberPair);
        QCOMPARE(QLatin1String(texts.back().keys), QLatin1String("wmyear id3tyer"));
        QCOMPARE(texts.back().conversion, AsfTextConversion::Date);

        const auto &bytes = asfBytesAttributes();
        QCOMPARE(QLatin1String(bytes.at(3).keys), QLatin1String("wmpicture id3apic"));
        QCOMPARE(bytes.at(3).conversion, AsfBytesConversion::Picture);

        const auto &numbers = asfNumberAttributes();
        QCOMPARE(numbers.front().conversion, AsfNumberConversion::Drop);
        QCOMPARE(QLatin1String(numbers.at(7).keys), QLatin1String("wmshareduserrating"));
        QCOMPARE(numbers.at(7).type, TagItemType::Rating);

        const auto &codecs = asfCodecs();
        QCOMPARE(codecs.front().formatTag, 0x0001);
        QCOMPARE(QLatin1String(codecs.front().fullName), QLatin1String("Pulse Code Modulation"));
        QCOMPARE(codecs.at(4).formatTag, 0x0161);
        QCOMPARE(QLatin1String(codecs.at(4).fullName), QLatin1String("Windows Media Audio version 2"));
        // The last row carries -1, which no 16-bit format tag from a file can equal.
        QCOMPARE(codecs.back().formatTag, -1);
        QCOMPARE(codecs.back().compressionType, CompressionType::Unknown);

        const auto &names = asfTextAttributeNames();
        QCOMPARE(names.front().type, TagItemType::AcoustId);
        QCOMPARE(QLatin1String(names.front().name), QLatin1String("Acoustid/Id"));
        QCOMPARE(names.back().type, TagItemType::Writer);
        QCOMPARE(QLatin1String(names.back().name), QLatin1String("WM/MusicWriter"));
        // Strictly ascending types mean that the table is sorted and that no type has two names.
        for (std::size_t i = 1; i < names.size(); ++i)
            QVERIFY(int(names.at(i - 1).type) < int(names.at(i).type));
    }
};

} // namespace AsfTablesTests

QUAVERO_TEST_GUILESS_MAIN(AsfTablesTests::TestAsfTables)
#include "tst_asftables.moc"
