// The metadata key table of the service protocol: its size and rows, the reverse map from tag item
// types to their lowest key, and the labelled pairs that keys make of their values.
#include "support/TestMain.h"
#include "support/TestMetaTypes.h"

#include "app/serverapi/ServerApi.h"

namespace ServerApiKeysTests {

// Pins the service's key table from both directions and the label and value split built on it. The
// table tests fix its size, a sample of rows and the numbers behind named keys. The reverse map is
// then checked against that table, where several keys can share one type and only the lowest is
// kept. The last tests feed raw values to the pair function and sweep the keys for musician
// credits. Each test reads the static maps and functions directly, so none depends on another
// having run.
class TestServerApiKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyTableHasEveryKeyOnce()
    {
        const auto &keys = ServerApi::keyToItemMap();
        // The keys are distinct and sorted, so 156 of them running from 0 to 155 leave no room for
        // a gap.
        QCOMPARE(keys.size(), 156);
        QCOMPARE(int(keys.firstKey()), 0);
        QCOMPARE(int(keys.lastKey()), 155);
        QCOMPARE(&ServerApi::keyToItemMap(), &keys); // built once
    }

    void keyRows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<TagItemType>("type");
        QTest::newRow("0 AcoustId") << 0 << TagItemType::AcoustId;
        QTest::newRow("9 site link") << 9 << TagItemType::UserDefinedLink;
        QTest::newRow("13 art director") << 13 << TagItemType::InvolvedPeopleList;
        QTest::newRow("19 artwork") << 19 << TagItemType::Artwork;
        QTest::newRow("51 encoding date") << 51 << TagItemType::EncodingDate;
        QTest::newRow("66 musician split") << 66 << TagItemType::InvolvedPeopleList;
        QTest::newRow("105 play duration") << 105 << TagItemType::PlayDuration;
        QTest::newRow("120 recording MBID") << 120 << TagItemType::RecordingMbid;
        QTest::newRow("144 track number") << 144 << TagItemType::TrackNumber;
        QTest::newRow("147 user text") << 147 << TagItemType::UserDefinedText;
        QTest::newRow("154 writer") << 154 << TagItemType::Writer;
        QTest::newRow("155 video site") << 155 << TagItemType::UserDefinedLink;
    }

    void keyRows()
    {
        QFETCH(int, key);
        QFETCH(TagItemType, type);
        // value() returns a default-constructed type for an absent key, so presence itself is
        // settled by the size and range checks above.
        QCOMPARE(int(ServerApi::keyToItemMap().value(ServerApi::MetadataKey(key))), int(type));
    }

    void namedKeys()
    {
        // The data rows use bare numbers, so these checks tie the enumerators to the same
        // numbering.
        QCOMPARE(int(ServerApi::AlbumKey), 1);
        QCOMPARE(int(ServerApi::ArtworkKey), 19);
        QCOMPARE(int(ServerApi::MusicianCreditKey), 66);
        QCOMPARE(int(ServerApi::PerformerKey), 100);
        QCOMPARE(int(ServerApi::VideoSharingPlatformLinkKey), 155);
    }

    void itemToKey_data()
    {
        QTest::addColumn<TagItemType>("type");
        QTest::addColumn<int>("key"); // -1: absent
        // Keys 13 and 66 both map to this type, and the reverse map must answer 13.
        QTest::newRow("involved people: lowest key") << TagItemType::InvolvedPeopleList << 13;
        // Keys 9 and 155 share this type, so 9 is expected.
        QTest::newRow("web links: lowest key") << TagItemType::UserDefinedLink << 9;
        QTest::newRow("user text") << TagItemType::UserDefinedText << 147;
        QTest::newRow("album") << TagItemType::Album << 1;
        QTest::newRow("encoding date") << TagItemType::EncodingDate << 51;
        QTest::newRow("writer") << TagItemType::Writer << 154;
        QTest::newRow("33 has no key") << TagItemType(33) << -1;
        for (int type = 109; type <= 119; ++type)
            QTest::addRow("%d has no key", type) << TagItemType(type) << -1;
    }

    void itemToKey()
    {
        QFETCH(TagItemType, type);
        QFETCH(int, key);
        const auto &map = ServerApi::itemToKeyMap();
        // Presence is compared first, because value() on a missing type would yield key 0, which
        // is a real key.
        QCOMPARE(map.contains(type), key >= 0);
        if (key >= 0)
            QCOMPARE(int(map.value(type)), key);
    }

    void itemToKeyCoversEveryTypeWithAKey()
    {
        // 126 types less 33 and 109 to 119.
        QCOMPARE(ServerApi::itemToKeyMap().size(), 126 - 12);
        // Each reverse entry must lead back to its own type. This alone would accept any key of
        // that type, so the lowest-key rule rests on the rows of itemToKey().
        for (auto it = ServerApi::itemToKeyMap().cbegin(); it != ServerApi::itemToKeyMap().cend(); ++it)
            QCOMPARE(ServerApi::keyToItemMap().value(it.value()), it.key());
    }

    void keyValuePairs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expectedLabel");
        QTest::addColumn<QString>("expectedValue");
        QTest::newRow("66 instrument and name") << 66 << "cello:Ines Varga" << "cello" << "Ines Varga";
        QTest::newRow("66 without colon") << 66 << "Ines Varga" << "" << "Ines Varga";
        // Only the first colon splits, and nothing is trimmed: the rest keeps its leading space
        // and its own colon.
        QTest::newRow("68 first colon") << 68 << "mastering: A:B" << "mastering" << " A:B";
        QTest::newRow("68 without colon") << 68 << "Jo Smith" << "" << "Jo Smith";
        // A leading colon gives an empty label and is itself dropped from the value.
        QTest::newRow("68 empty role") << 68 << ":Jo" << "" << "Jo";
        // This key has a fixed label, so the value is never split and "Tom" doesn't become a
        // label.
        QTest::newRow("100 fixed label keeps colons") << 100 << "Tom: Reyes" << "performer" << "Tom: Reyes";
        QTest::newRow("146 label and URL") << 146 << "fan site:https://example.org/x" << "fan site"
                                           << "https://example.org/x";
        QTest::newRow("147 description and text") << 147 << "mood:calm" << "mood" << "calm";
        QTest::newRow("13 art director") << 13 << "Lee Park" << "art director" << "Lee Park";
        QTest::newRow("43 discography site") << 43 << "https://www.discogs.com/master/1"
                                             << "discogs.com" << "https://www.discogs.com/master/1";
        QTest::newRow("80 lyrics link") << 80 << "https://lyrics.example/1" << "lyrics" << "https://lyrics.example/1";
        // A key without a label returns the whole value, colon included.
        QTest::newRow("1 plain key") << 1 << "Album: Vol. 2" << "" << "Album: Vol. 2";
    }

    void keyValuePairs()
    {
        QFETCH(int, key);
        QFETCH(QString, value);
        QFETCH(QString, expectedLabel);
        QFETCH(QString, expectedValue);
        const QPair<QString, QString> pair = ServerApi::getKeyValuePair(ServerApi::MetadataKey(key), value);
        QCOMPARE(pair.first, expectedLabel);
        QCOMPARE(pair.second, expectedValue);
    }

    void musicianCredits()
    {
        QList<int> credits;
        // Running over every key also proves that the others are refused. Key 68 splits its value
        // like 66 but is no musician credit, while 100 is one despite its fixed label.
        for (int key = 0; key < 156; ++key) {
            if (ServerApi::isMusicianCredit(ServerApi::MetadataKey(key)))
                credits.append(key);
        }
        QCOMPARE(credits, QList<int>({66, 90, 100, 132}));
    }
};

} // namespace ServerApiKeysTests

QUAVERO_TEST_GUILESS_MAIN(ServerApiKeysTests::TestServerApiKeys)
#include "tst_serverapikeys.moc"
