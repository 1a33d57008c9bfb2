#include "support/TestMain.h"

#include "coreutil/ReadChecksum.h"

#include <QRandomGenerator>

namespace ReadChecksumTests {

class TestReadChecksum : public QObject
{
    Q_OBJECT

private slots:
    // The vector instructions the processor has give the value of the word-at-a-time sum, for every
    // length around the 64-byte stripes and for a start that is not aligned; a byte changed anywhere,
    // or two stripes that changed places, change it.
    void vectorSumIsTheWordSum_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("offset");
        for (const int length : {0, 1, 7, 63, 64, 65, 127, 128, 129, 191, 256, 1000, 4096, 65537})
            for (const int offset : {0, 3})
                QTest::addRow("%d bytes from offset %d", length, offset) << length << offset;
    }

    void vectorSumIsTheWordSum()
    {
        QFETCH(int, length);
        QFETCH(int, offset);
        QRandomGenerator random(quint32(length * 31 + offset));
        QByteArray buffer(length + offset, Qt::Uninitialized);
        for (char &byte : buffer)
            byte = char(random.bounded(256));
        const char *data = buffer.constData() + offset;
        const quint64 sum = ReadChecksum::of(data, length);
        QCOMPARE(sum, ReadChecksum::portable(data, length));
        if (length == 0)
            return;
        for (const int at : {0, length / 2, length - 1}) {
            QByteArray changed = buffer;
            changed[offset + at] = char(changed.at(offset + at) ^ 0x10);
            QVERIFY(ReadChecksum::of(changed.constData() + offset, length) != sum);
        }
        if (length >= 128) {
            QByteArray swapped = buffer;
            std::swap_ranges(swapped.data() + offset, swapped.data() + offset + 64, swapped.data() + offset + 64);
            QVERIFY(ReadChecksum::of(swapped.constData() + offset, length) != sum);
        }
    }
};

} // namespace ReadChecksumTests

QUAVERO_TEST_GUILESS_MAIN(ReadChecksumTests::TestReadChecksum)
#include "tst_readchecksum.moc"
