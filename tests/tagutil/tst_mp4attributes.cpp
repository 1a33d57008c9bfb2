// MP4 audio attributes from byte-built files: the decoder configuration of AAC and other MPEG-4
// audio ("esds"), ALAC, the media header and time-to-sample durations, the bitrate cases, and the
// choice of the first audio track, and the tables of sampling frequencies and object type names.
#include "support/TestMain.h"

#include "support/Mp4TestBytes.h"
#include "support/TestMetaTypes.h"

#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "tagutil/streamio/Mp4StreamIo.h"

// Needed at global scope before the test table uses the enum: QTest keeps column values as
// QVariant, which requires a registered metatype.
Q_DECLARE_METATYPE(CompressionType)

namespace Mp4AttributesTests {

using namespace TestSupport;

namespace {

// Bits, most significant first.
class BitWriter
{
public:
    // Appends the low bits of value, highest first, so put(4, 4) adds 0, 1, 0, 0. Higher bits of
    // value are dropped. Returning the writer lets fields be chained in stream order.
    BitWriter &put(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            _bits << ((value >> i) & 1);
        return *this;
    }
    QByteArray bytes() const
    {
        // Rounds up to whole bytes. Bits left over at the end stay 0, so 13 bits give two bytes
        // with three zero bits of padding.
        QByteArray result((_bits.size() + 7) / 8, '\0');
        // Bit 0 lands on mask 0x80 of the first byte. Object type 2, frequency index 4 and
        // channels 2 are written as 00010 0100 0010 and come out as 12 10 in hex.
        for (int i = 0; i < _bits.size(); ++i)
            if (_bits.at(i))
                result[i / 8] = char(result.at(i / 8) | (0x80 >> (i % 8)));
        return result;
    }

private:
    QList<int> _bits;
};

// The 28 fixed bytes of an audio sample entry and its children.
QByteArray sampleEntry(const QString &type, int channels, quint32 rate, const QByteArray &children = QByteArray())
{
    // The rate is the last field, in 16.16 fixed point: 44100 becomes 0xAC440000. A rate above
    // 65535 has no room in the upper half, so 0 is written and the reader must find the rate in a
    // child box.
    const QByteArray fixed = QByteArray(6, '\0') + mp4UInt16(1) + QByteArray(8, '\0') + mp4UInt16(quint16(channels))
                             + mp4UInt16(16) + QByteArray(4, '\0') + mp4UInt32(rate > 0xFFFF ? 0 : rate << 16);
    return mp4Box(type, fixed + children);
}

// An elementary stream descriptor; flags 0xE0 adds every optional field of the ES descriptor.
QByteArray esds(quint32 maximum, quint32 average, const QByteArray &specific, quint8 flags = 0)
{
    // The optional fields must follow the flags byte in the order 0x80, 0x40, 0x20. With 0xE0 they
    // add 2 + 4 + 2 = 8 bytes that a reader has to step over to reach the decoder configuration.
    QByteArray es = mp4UInt16(1) + QByteArray(1, char(flags));
    if (flags & 0x80)
        es += mp4UInt16(2);
    // A length byte of 3 and three characters. The explicit size 4 keeps the terminating zero out.
    if (flags & 0x40)
        es += QByteArray("\x03url", 4);
    if (flags & 0x20)
        es += mp4UInt16(3);
    // The maximum stands before the average. With the five leading bytes this makes 13 bytes ahead
    // of any decoder specific information.
    QByteArray config = QByteArray::fromHex("4015000300") + mp4UInt32(maximum) + mp4UInt32(average);
    // An empty argument leaves out the whole descriptor, tag and length included, instead of
    // writing one of length 0.
    if (!specific.isEmpty())
        config += QByteArray("\x05", 1) + QByteArray(1, char(specific.size())) + specific;
    // Sizes in the four-byte form, as some muxers write them.
    es += QByteArray("\x04\x80\x80\x80", 4) + QByteArray(1, char(config.size())) + config;
    // The outer descriptor has a one-byte length, whose top bit would announce another length
    // byte. Its content must therefore stay below 128 bytes; the longest one built here has 37.
    return mp4Box(QStringLiteral("esds"), QByteArray(4, '\0') + QByteArray("\x03", 1) + QByteArray(1, char(es.size())) + es);
}

// Builds the start of an MPEG-4 audio configuration. Types from 32 up do not fit in five bits:
// they are written as 31 followed by the type minus 32 in six bits, so 42 becomes 31 and 10. The
// last argument counts only with frequency index 15.
QByteArray audioSpecific(int objectType, int frequencyIndex, int channels, quint32 explicitRate = 0)
{
    BitWriter bits;
    if (objectType >= 32)
        bits.put(31, 5).put(quint32(objectType - 32), 6);
    else
        bits.put(quint32(objectType), 5);
    bits.put(quint32(frequencyIndex), 4);
    // Index 15 is the escape value: the frequency itself follows in 24 bits, before the channel
    // field.
    if (frequencyIndex == 15)
        bits.put(explicitRate, 24);
    // This is the channel configuration, not a count: the value 7 is expected to read as 8
    // channels.
    bits.put(quint32(channels), 4);
    return bits.bytes();
}

// Version 1 widens the two times before the time scale and the duration to 64 bits, so the time
// scale sits at body offset 20 instead of 12. Version 0 keeps just the low 32 bits of the
// duration.
QByteArray mdhd(int version, quint32 timeScale, quint64 duration)
{
    if (version == 1)
        return mp4Box(QStringLiteral("mdhd"), QByteArray(1, '\1') + QByteArray(19, '\0') + mp4UInt32(timeScale)
                                                  + mp4UInt64(duration) + QByteArray(4, '\0'));
    return mp4Box(QStringLiteral("mdhd"), QByteArray(12, '\0') + mp4UInt32(timeScale) + mp4UInt32(quint32(duration))
                                              + QByteArray(4, '\0'));
}

// The count is passed apart from the entries so that a row can announce more entries than the box
// holds.
QByteArray stts(quint32 count, const QList<QPair<quint32, quint32>> &entries)
{
    QByteArray body = QByteArray(4, '\0') + mp4UInt32(count);
    for (const auto &entry : entries)
        body += mp4UInt32(entry.first) + mp4UInt32(entry.second);
    return mp4Box(QStringLiteral("stts"), body);
}

// Nests the boxes as trak, mdia, minf, stbl, with the media header beside minf. Without
// timeToSample there is no stts box at all, and the duration has to come from the header.
QByteArray track(const QByteArray &entry, const QByteArray &header, const QByteArray &timeToSample = QByteArray())
{
    const QByteArray stsd = mp4Box(QStringLiteral("stsd"), QByteArray(4, '\0') + mp4UInt32(1) + entry);
    const QByteArray stbl = mp4Box(QStringLiteral("stbl"), stsd + timeToSample + mp4Box(QStringLiteral("stsz"), QByteArray(12, '\0')));
    return mp4Box(QStringLiteral("trak"), mp4Box(QStringLiteral("mdia"), header + mp4Box(QStringLiteral("minf"), stbl)));
}

// ftyp, moov with the tracks, and 1000 bytes of media data in all.
QByteArray file(const QByteArray &tracks)
{
    // The 8-byte header and 992 bytes make the 1000 that the audio size check expects. Over 10
    // seconds this gives 1000 * 8 / 10 = 800 bit/s, the computed bitrate in the rows below.
    return mp4Ftyp() + mp4Box(QStringLiteral("moov"), tracks) + mp4Box(QStringLiteral("mdat"), QByteArray(992, 'm'));
}

} // namespace

// QTest runs the private slots as tests and calls attributes() once for each row of
// attributes_data().
class TestMp4Attributes : public QObject
{
    Q_OBJECT

private slots:
    void attributes_data()
    {
        // The values of a row are streamed in the order of these columns, and QFETCH looks them up
        // by name and type, so a change here has to be made in both places. The bitrate is in
        // bit/s, the duration in milliseconds.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<AudioCodecType>("codec");
        QTest::addColumn<CompressionType>("compression");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<BitrateType>("bitrateType");
        QTest::addColumn<int>("duration");

        // 441000 units at 44100 per second.
        const QByteArray tenSeconds = mdhd(0, 44100, 441000);
        // Equal maximum and average bitrates, neither of them 0, are reported as constant.
        QTest::newRow("AAC LC, constant bitrate")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(128000, 128000, audioSpecific(2, 4, 2))), tenSeconds))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 2
            << 44100 << 128000 << BitrateType::Constant << 10000;
        // The configuration wins over the sample entry: index 6 gives 24000 Hz instead of 48000,
        // and one channel instead of two. Maximum and average differ and neither is 0, which
        // leaves the bitrate type unknown.
        QTest::newRow("HE-AAC reports the core frequency")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 48000, esds(160000, 128000, audioSpecific(5, 6, 1))), tenSeconds))
            << "AAC" << "Advanced Audio Coding High Efficiency" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 1
            << 24000 << 128000 << BitrateType::Unknown << 10000;
        // A maximum of 0 with a known average keeps that average but not a type. The codec has
        // names from the tables although its enum value stays unknown.
        QTest::newRow("object type 31 + 10, explicit rate, 8 channels")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(0, 96000, audioSpecific(42, 15, 7, 22050), 0xE0)),
                          tenSeconds))
            << "USAC" << "Unified Speech and Audio Coding" << AudioCodecType::Unknown << CompressionType::Unknown << 8
            << 22050 << 96000 << BitrateType::Unknown << 10000;
        QTest::newRow("MP3 in MP4 keeps the unknown codec")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(0, 0, audioSpecific(34, 4, 2))), tenSeconds))
            << "MP3" << "MPEG-1 Layer 3" << AudioCodecType::Unknown << CompressionType::Unknown << 2 << 44100 << 800
            << BitrateType::Variable << 10000;
        // The "drms" entry is read just like "mp4a", down to its descriptor.
        QTest::newRow("average 0 gives a computed variable bitrate")
            << file(track(sampleEntry(QStringLiteral("drms"), 2, 44100, esds(0, 0, audioSpecific(2, 4, 2))), tenSeconds))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 2
            << 44100 << 800 << BitrateType::Variable << 10000;
        // Channels and rate fall back to the sample entry, 6 and 32000, while the bitrate still
        // comes from the descriptor.
        QTest::newRow("no decoder specific information")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 6, 32000, esds(64000, 64000, QByteArray())), tenSeconds))
            << "" << "" << AudioCodecType::Unknown << CompressionType::Unknown << 6 << 32000 << 64000
            << BitrateType::Constant << 10000;
        // 430 * 1024 = 440320 samples at 44100 Hz last 9984.58 ms, cut to 9984. The divisor is the
        // sampling rate, not the time scale of 1000, and the 5 seconds of the media header are
        // overridden.
        QTest::newRow("mdhd version 1, replaced by stts")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(1, 1, audioSpecific(2, 4, 2))), mdhd(1, 1000, 5000),
                          stts(1, {{430, 1024}})))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 2
            << 44100 << 1 << BitrateType::Constant << 9984;
        // 44100 * 1 + 1 * 44100 = 88200 samples, which is 2 seconds. Taking the delta 0 literally
        // would give 1 second.
        QTest::newRow("stts delta 0 counts as 1")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(1, 1, audioSpecific(2, 4, 2))), mdhd(1, 1000, 5000),
                          stts(2, {{44100, 0}, {1, 44100}})))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 2
            << 44100 << 1 << BitrateType::Constant << 2000;
        // Two entries are announced but one is there. The table is then dropped as a whole, not
        // used in part, and 5000 / 1000 gives 5 seconds.
        QTest::newRow("stts count beyond its data keeps mdhd")
            << file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, esds(1, 1, audioSpecific(2, 4, 2))), mdhd(1, 1000, 5000),
                          stts(2, {{430, 1024}})))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 2
            << 44100 << 1 << BitrateType::Constant << 5000;
        // The video track would give 1200 / 600 = 2 seconds. Expecting 10 shows that the header is
        // taken from the same track as the audio entry, with its own time scale of 44100 although
        // the audio runs at 22050 Hz.
        QTest::newRow("video track first")
            << file(track(sampleEntry(QStringLiteral("mp4v"), 0, 0), mdhd(0, 600, 1200))
                    + track(sampleEntry(QStringLiteral("mp4a"), 1, 22050, esds(0, 0, audioSpecific(2, 7, 1))), tenSeconds))
            << "AAC" << "Advanced Audio Coding Low Complexity" << AudioCodecType::Mpeg4Audio << CompressionType::Lossy << 1
            << 22050 << 800 << BitrateType::Variable << 10000;
        // The inner box holds zeros, so channels and rate come from the sample entry. The bitrate
        // is computed, yet its type stays unknown, unlike the computed AAC rows.
        QTest::newRow("ALAC")
            << file(track(sampleEntry(QStringLiteral("alac"), 2, 44100, mp4Box(QStringLiteral("alac"), QByteArray(28, '\0'))),
                          tenSeconds))
            << "ALAC" << "Apple Lossless Audio Codec" << AudioCodecType::Alac << CompressionType::Lossless << 2 << 44100
            << 800 << BitrateType::Unknown << 10000;
        // The sample entry holds 0 for this rate; 96000 is found in the last four bytes of the
        // inner box, at body offset 24.
        QTest::newRow("ALAC above 65535 Hz")
            << file(track(sampleEntry(QStringLiteral("alac"), 2, 96000,
                                      mp4Box(QStringLiteral("alac"), QByteArray(24, '\0') + mp4UInt32(96000))),
                          mdhd(0, 96000, 960000)))
            << "ALAC" << "Apple Lossless Audio Codec" << AudioCodecType::Alac << CompressionType::Lossless << 2 << 96000
            << 800 << BitrateType::Unknown << 10000;
        // A file without tracks is no error: the attributes are valid and keep the container,
        // stream and audio sizes, with the rest at its defaults.
        QTest::newRow("no audio track") << file(QByteArray()) << "" << "" << AudioCodecType::Unknown
                                        << CompressionType::Unknown << 0 << 0 << 0 << BitrateType::Unknown << 0;
    }

    void attributes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, codecName);
        QFETCH(QString, fullName);
        QFETCH(AudioCodecType, codec);
        QFETCH(CompressionType, compression);
        QFETCH(int, channels);
        QFETCH(int, sampleRate);
        QFETCH(int, bitrate);
        QFETCH(BitrateType, bitrateType);
        QFETCH(int, duration);

        MemoryStream stream(bytes, QIODevice::ReadOnly);
        const AudioAttributes a = Mp4StreamIo::instance()->readAudioAttributes_E(&stream, nullptr);
        QVERIFY(a.valid);
        QCOMPARE(a.containerType, AudioContainerType::Mp4);
        QCOMPARE(a.codecName, codecName);
        QCOMPARE(a.codecFullName, fullName);
        QCOMPARE(a.codec, codec);
        QCOMPARE(a.compressionType, compression);
        QCOMPARE(a.channels, channels);
        QCOMPARE(a.sampleRate, sampleRate);
        QCOMPARE(a.bitrate, bitrate);
        QCOMPARE(a.bitrateType, bitrateType);
        QCOMPARE(a.duration, duration);
        // The sample entries store 16 after the channel count, but this value is not passed on.
        QCOMPARE(a.bitsPerSample, 0);
        QCOMPARE(a.streamSize, qint64(bytes.size()));
        // The media data box is counted with its header, also in the row without a track.
        QCOMPARE(a.audioSize, qint64(1000));
    }

    void shortDescriptorThrows()
    {
        // The descriptor announces 0x19 = 25 bytes, but the box ends after two, before the flags
        // byte. This has to throw instead of returning half-filled attributes.
        const QByteArray cut = mp4Box(QStringLiteral("esds"), QByteArray(4, '\0') + QByteArray("\x03\x19\x00\x01", 4));
        MemoryStream stream(file(track(sampleEntry(QStringLiteral("mp4a"), 2, 44100, cut), mdhd(0, 1, 1))), QIODevice::ReadOnly);
        QVERIFY_EXCEPTION_THROWN(Mp4StreamIo::instance()->readAudioAttributes_E(&stream, nullptr), Exception);
    }

    void tables()
    {
        // The position is the frequency index of the configuration, 0 to 12; the escape value 15
        // has no entry.
        QCOMPARE(Mp4StreamIo::_sampleRates().size(), 13);
        QCOMPARE(Mp4StreamIo::_sampleRates().first(), 96000);
        QCOMPARE(Mp4StreamIo::_sampleRates().last(), 7350);
        // Both name tables are indexed by object type, 0 to 45, and must keep equal lengths.
        QCOMPARE(Mp4StreamIo::_audioCodecShortNames().size(), 46);
        QCOMPARE(Mp4StreamIo::_audioCodecFullNames().size(), 46);
        // A type without a name keeps an empty slot, so that the types after it do not shift.
        QCOMPARE(Mp4StreamIo::_audioCodecShortNames().at(10), QString());
        QCOMPARE(Mp4StreamIo::_audioCodecFullNames().at(39),
                 QStringLiteral("Error Resilient Advanced Audio Coding Enhanced Low Delay"));
    }
};

} // namespace Mp4AttributesTests

// The .moc include has to follow the class: it supplies the meta-object code that Q_OBJECT needs
// in a source file, and the test does not link without it.
QUAVERO_TEST_GUILESS_MAIN(Mp4AttributesTests::TestMp4Attributes)
#include "tst_mp4attributes.moc"
