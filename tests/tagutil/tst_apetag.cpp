// APE tags: header and footer blocks and the key tables.
#include "support/TestMain.h"

#include "tagutil/TagItemType.h"
#include "tagutil/tagio/ApeTagHeader.h"
#include "tagutil/tagio/ApeTagKeyTable.h"

#include <QtEndian>

namespace {

QByteArray block(const char *marker, quint32 version, quint32 size, quint32 count, quint32 flags)
{
    QByteArray bytes(marker, 8);
    for (quint32 value : {version, size, count, flags}) {
        char field[4];
        qToLittleEndian(value, field);
        bytes.append(field, 4);
    }
    return bytes + QByteArray(8, '\0');
}

} // namespace

class TestApeTag : public QObject
{
    Q_OBJECT

private slots:
    void keyTables()
    {
        QList<QPair<QString, TagItemType>> plainRead;
#define X(key, type) plainRead.append({QStringLiteral(key), TagItemType::type});
        QUAVERO_APE_PLAIN_READ_KEYS(X)
#undef X
        QCOMPARE(plainRead.size(), 68);
        QVERIFY(plainRead.contains({"albumartist", TagItemType::AlbumArtist}));
        QVERIFY(plainRead.contains({"weblink", TagItemType::ArtistWebsiteUrl}));
        QVERIFY(plainRead.contains({"debutalbum", TagItemType::OriginalAlbum}));
        QCOMPARE(plainRead.first().first, QStringLiteral("acoustidfingerprint"));
        QCOMPARE(plainRead.last(), qMakePair(QStringLiteral("writer"), TagItemType::Writer));

        QList<QPair<QString, TagItemType>> convertedRead;
#define X(key, type) convertedRead.append({QStringLiteral(key), TagItemType::type});
        QUAVERO_APE_CONVERTED_READ_KEYS(X)
#undef X
        QCOMPARE(convertedRead.size(), 23);
        QVERIFY(convertedRead.contains({"originalyear", TagItemType::OriginalReleaseDate}));
        QVERIFY(convertedRead.contains({"replaygaintrackpeak", TagItemType::VolumeAdjustment}));

        QList<QPair<TagItemType, QString>> plainWrite;
#define X(type, key) plainWrite.append({TagItemType::type, QStringLiteral(key)});
        QUAVERO_APE_PLAIN_WRITE_KEYS(X)
#undef X
        QCOMPARE(plainWrite.size(), 69);
        QVERIFY(plainWrite.contains({TagItemType::RecordingDate, "Record Date"}));
        QVERIFY(plainWrite.contains({TagItemType::PhonographicCopyright, "Publicationright"}));
        QCOMPARE(plainWrite.first(), qMakePair(TagItemType::AcoustId, QStringLiteral("ACOUSTID_ID")));
        QCOMPARE(plainWrite.last(), qMakePair(TagItemType::Writer, QStringLiteral("Writer")));

        QList<int> supported;
#define X(type) supported.append(int(TagItemType::type));
        QUAVERO_APE_SUPPORTED_TYPES(X)
#undef X
        QCOMPARE(supported.size(), 82);
        QCOMPARE(supported.mid(15, 4), QList<int>({15, 16, 18, 19}));
        QCOMPARE(supported.last(), 125);
        QVERIFY(std::is_sorted(supported.cbegin(), supported.cend()));
    }

    void parseHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("version 2 footer") << block("APETAGEX", 2000, 47, 1, 0x80000000) << true;
        QTest::newRow("version 1 footer") << block("APETAGEX", 1000, 47, 1, 0) << true;
        QTest::newRow("marker in another case") << block("APETAGEx", 2000, 47, 1, 0) << false;
        QTest::newRow("version 1999") << block("APETAGEX", 1999, 47, 1, 0) << false;
        QTest::newRow("31 bytes") << block("APETAGEX", 2000, 47, 1, 0).left(31) << false;
    }

    void parseHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        ApeTagHeader header(1, 2, 3, 4);
        QCOMPARE(ApeTagHeader::parse(bytes, &header), valid);
        if (!valid) {
            QCOMPARE(header.tagSize(), 2u);
            return;
        }
        QCOMPARE(header.tagSize(), 47u);
        QCOMPARE(header.itemCount(), 1u);
        QCOMPARE(header.toBytes(), bytes);
    }

    void headerFlags()
    {
        const ApeTagHeader header(2000, 32, 0, 0xA0000000);
        QVERIFY(header.hasHeader());
        QVERIFY(!header.hasNoFooter());
        QCOMPARE(header.toBytes(), block("APETAGEX", 2000, 32, 0, 0xA0000000));
        QVERIFY(ApeTagHeader(1000, 32, 0, 0x40000000).hasNoFooter());
    }
};

QUAVERO_TEST_GUILESS_MAIN(TestApeTag)
#include "tst_apetag.moc"
