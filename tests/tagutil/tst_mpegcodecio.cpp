// The MPEG audio probe: real files from lame and ffmpeg checked against ffprobe, and byte-built
// streams for the header search, the Xing/Info/VBRI headers, the frame walk and damaged data.
#include "support/TestMain.h"

#include "coreutil/FileStream.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/MessageId.h"
#include "support/Fixtures.h"
#include "support/Oracle.h"
#include "support/ThrownException.h"
#include "tagutil/streamio/MpegCodecIo.h"
#include "tagutil/streamio/StreamIoRegistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace MpegCodecIoTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;

namespace {

// One frame: the three header bytes after the sync byte, then the body, zero-filled to length.
QByteArray rawFrame(const QByteArray &header, int length, const QByteArray &body = QByteArray())
{
    QByteArray bytes = char(0xFF) + header + body;
    bytes.append(qMax(0, length - bytes.size()), '\0');
    return bytes;
}

// An MPEG-1 Layer III frame at 44.1 kHz, stereo; 128 kbit/s (index 9) is 417 bytes, 418 padded.
QByteArray frame(int bitrateIndex = 9, bool padding = false, const QByteArray &body = QByteArray())
{
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    QByteArray header(3, '\0');
    header[0] = char(0xFB);
    header[1] = char((bitrateIndex << 4) | (padding ? 2 : 0));
    // A free-format frame has no length of its own here: just its header and body.
    const int length = bitrateIndex == 0 ? 4 + body.size() : 144 * kbps[bitrateIndex] * 1000 / 44100 + (padding ? 1 : 0);
    return rawFrame(header, length, body);
}

QByteArray frames(int count, int bitrateIndex = 9)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += frame(bitrateIndex);
    return bytes;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// A first MPEG-1 stereo frame carrying a length header 36 bytes from its start.
QByteArray headerFrame(const QByteArray &header)
{
    return frame(9, false, QByteArray(32, '\0') + header);
}

AudioAttributes probe(const QByteArray &bytes, qint64 offset = 0, qint64 size = -1)
{
    MemoryStream stream(bytes, QIODevice::ReadOnly);
    stream.seek_E(offset);
    return MpegCodecIo::instance()->readAudioAttributes_E(&stream, size < 0 ? bytes.size() - offset : size);
}

AudioAttributes probeFile(const QString &path)
{
    FileStream stream(path);
    stream.open_E(QIODevice::ReadOnly);
    return MpegCodecIo::instance()->readAudioAttributes_E(&stream, stream.device()->size());
}

// ffprobe's duration in milliseconds and its count of audio frames (packets).
bool ffprobeFrames(const QString &path, double *duration, int *frameCount)
{
    const Oracle::Result result = Oracle::run(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                                    QStringLiteral("-show_entries"), QStringLiteral("format=duration:stream=nb_read_packets"),
                                    QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    if (!result.ok())
        return false;
    bool durationOk = false;
    bool countOk = false;
    for (const QByteArray &line : result.out.split('\n')) {
        if (line.startsWith("duration="))
            *duration = line.mid(9).toDouble(&durationOk) * 1000;
        else if (line.startsWith("nb_read_packets="))
            *frameCount = line.mid(16).toInt(&countOk);
    }
    return durationOk && countOk;
}

} // namespace

class TestMpegCodecIo : public QObject
{
    Q_OBJECT

private slots:
    void registered();
    void realFiles_data();
    void realFiles();
    void tenSecondsOfConstantFramesDecide();
    void versionsAndLayers_data();
    void versionsAndLayers();
    void lengthHeaders_data();
    void lengthHeaders();
    void frameWalk_data();
    void frameWalk();
    void headerSearch();
    void failures_data();
    void failures();
    void damagedDataEndsWithAnExceptionOrAResult_data();
    void damagedDataEndsWithAnExceptionOrAResult();
    void damagedDataSweeps();
};

void TestMpegCodecIo::registered()
{
    QCOMPARE(StreamIoRegistry::codecIo(QStringLiteral("MpegCodecIo")), static_cast<ICodecIo *>(MpegCodecIo::instance()));
}

void TestMpegCodecIo::realFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("samplesPerFrame");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("bitrateType");

    QTest::newRow("lame CBR 128k, Info") << "mpeg/cbr128.mp3" << 2 << 44100 << 1152 << "MP3" << "MPEG-1 Layer 3" << 0;
    QTest::newRow("lame VBR, Xing") << "mpeg/vbr.mp3" << 2 << 44100 << 1152 << "MP3" << "MPEG-1 Layer 3" << 1;
    QTest::newRow("lame -t, no Xing") << "mpeg/noxing.mp3" << 2 << 44100 << 1152 << "MP3" << "MPEG-1 Layer 3" << 0;
    QTest::newRow("ffmpeg CBR 128k, Info") << "mpeg/ffmpeg-cbr128.mp3" << 2 << 44100 << 1152 << "MP3"
                                           << "MPEG-1 Layer 3" << 0;
    QTest::newRow("ffmpeg VBR, Xing") << "mpeg/ffmpeg-vbr.mp3" << 2 << 44100 << 1152 << "MP3" << "MPEG-1 Layer 3" << 1;
    // Mono MPEG-2 and MPEG-2.5 keep their Info header 13 bytes after the frame start.
    QTest::newRow("MPEG-2 mono 22.05 kHz") << "mpeg/mpeg2-mono-22k.mp3" << 1 << 22050 << 576 << "MP3"
                                           << "MPEG-2 Layer 3" << 0;
    QTest::newRow("MPEG-2.5 8 kHz") << "mpeg/mpeg25-8k.mp3" << 1 << 8000 << 576 << "MPEG-2.5 Layer 3"
                                    << "MPEG-2.5 Layer 3" << 0;
    QTest::newRow("ffmpeg MPEG-1 Layer II") << "mpeg/layer2.mp2" << 2 << 44100 << 1152 << "MP2" << "MPEG-1 Layer 2" << 0;
    QTest::newRow("ffmpeg MPEG-2 Layer II") << "mpeg/mpeg2-layer2-24k.mp2" << 2 << 24000 << 1152 << "MP2"
                                            << "MPEG-2 Layer 2" << 0;
}

void TestMpegCodecIo::realFiles()
{
    QFETCH(QString, file);
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, samplesPerFrame);
    QFETCH(QString, codecName);
    QFETCH(QString, fullName);
    QFETCH(int, bitrateType);

    const QString path = Fixtures::path(file);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const qint64 fileSize = QFileInfo(path).size();
    const AudioAttributes attributes = probeFile(path);
    QVERIFY(attributes.valid);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.codecName, codecName);
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(int(attributes.bitrateType), bitrateType);
    QCOMPARE(attributes.codec, AudioCodecType::MpegAudio);
    QCOMPARE(attributes.containerType, AudioContainerType::None);
    QCOMPARE(attributes.compressionType, CompressionType::Lossy);
    QCOMPARE(attributes.bitsPerSample, 0);
    QCOMPARE(attributes.streamSize, fileSize);
    // These files carry no tags, and their Xing/Info stream bytes, where present, are the file.
    QCOMPARE(attributes.audioSize, fileSize);

    // All are shorter than ten seconds: the length comes from the frame count of the Xing/Info
    // header or of the walk, which is ffprobe's count of audio frames (the header frame is none).
    double seenDuration = 0;
    int seenFrames = 0;
    QVERIFY2(ffprobeFrames(path, &seenDuration, &seenFrames), qPrintable(Oracle::lastError()));
    const int duration = int(seenFrames * samplesPerFrame / (sampleRate / 1000.0));
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(attributes.bitrate, int(fileSize * 8 / (duration / 1000.0)));
    // Within a frame of ffprobe's duration.
    const double frameDuration = samplesPerFrame * 1000.0 / sampleRate;
    QVERIFY2(qAbs(attributes.duration - seenDuration) <= frameDuration,
             qPrintable(QStringLiteral("duration %1 ms, ffprobe %2 ms").arg(attributes.duration).arg(seenDuration)));
}

void TestMpegCodecIo::tenSecondsOfConstantFramesDecide()
{
    // Twelve seconds at 128 kbit/s without a Xing header: the first 382 frames decide the bitrate,
    // and the duration follows from the audio size.
    const QString path = Fixtures::path(QStringLiteral("mpeg/noxing-12s.mp3"));
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    const qint64 fileSize = QFileInfo(path).size();
    const AudioAttributes attributes = probeFile(path);
    QCOMPARE(attributes.bitrate, 128000);
    QCOMPARE(attributes.bitrateType, BitrateType::Constant);
    QCOMPARE(attributes.duration, int(fileSize * 8 / 128.0));
    QCOMPARE(attributes.audioSize, fileSize);
    double seenDuration = 0;
    int seenFrames = 0;
    QVERIFY2(ffprobeFrames(path, &seenDuration, &seenFrames), qPrintable(Oracle::lastError()));
    QVERIFY2(qAbs(attributes.duration - seenDuration) <= 1152 / 44.1,
             qPrintable(QStringLiteral("duration %1 ms, ffprobe %2 ms").arg(attributes.duration).arg(seenDuration)));
}

void TestMpegCodecIo::versionsAndLayers_data()
{
    // Header bytes 1-3, the frame length the standard gives for them, and what the probe reports.
    // 1,300 equal frames are more than ten seconds at every rate, so the bitrate is the table's.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("frameLength");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("fullName");

    QTest::newRow("MPEG-1 Layer I 448k 32 kHz") << QByteArray::fromHex("ffe800") << 672 << 32000 << 2 << 448 << "MP1"
                                                << "MPEG-1 Layer 1";
    QTest::newRow("MPEG-1 Layer I 32k 44.1 kHz padded") << QByteArray::fromHex("ff1200") << 36 << 44100 << 2 << 32
                                                        << "MP1" << "MPEG-1 Layer 1";
    QTest::newRow("MPEG-1 Layer II 384k 48 kHz mono") << QByteArray::fromHex("fde4c0") << 1152 << 48000 << 1 << 384
                                                      << "MP2" << "MPEG-1 Layer 2";
    QTest::newRow("MPEG-1 Layer III 32k 44.1 kHz padded") << QByteArray::fromHex("fb1240") << 105 << 44100 << 2 << 32
                                                          << "MP3" << "MPEG-1 Layer 3";
    QTest::newRow("MPEG-1 Layer III 320k 48 kHz") << QByteArray::fromHex("fbe480") << 960 << 48000 << 2 << 320
                                                  << "MP3" << "MPEG-1 Layer 3";
    QTest::newRow("MPEG-2 Layer I 256k 16 kHz") << QByteArray::fromHex("f7e800") << 768 << 16000 << 2 << 256 << "MP1"
                                                << "MPEG-2 Layer 1";
    QTest::newRow("MPEG-2 Layer II 160k 24 kHz") << QByteArray::fromHex("f5e400") << 960 << 24000 << 2 << 160 << "MP2"
                                                 << "MPEG-2 Layer 2";
    QTest::newRow("MPEG-2 Layer III 8k 22.05 kHz mono") << QByteArray::fromHex("f310c0") << 26 << 22050 << 1 << 8
                                                        << "MP3" << "MPEG-2 Layer 3";
    QTest::newRow("MPEG-2.5 Layer II 144k 12 kHz") << QByteArray::fromHex("e5d400") << 1728 << 12000 << 2 << 144
                                                   << "MPEG-2.5 Layer 2" << "MPEG-2.5 Layer 2";
    QTest::newRow("MPEG-2.5 Layer III 64k 8 kHz") << QByteArray::fromHex("e38840") << 576 << 8000 << 2 << 64
                                                  << "MPEG-2.5 Layer 3" << "MPEG-2.5 Layer 3";
}

void TestMpegCodecIo::versionsAndLayers()
{
    QFETCH(QByteArray, header);
    QFETCH(int, frameLength);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, kbps);
    QFETCH(QString, codecName);
    QFETCH(QString, fullName);

    // A wrong frame length would land the walk inside a frame, lose frames to the header search
    // and never reach ten seconds of equal frames.
    const QByteArray bytes = rawFrame(header, frameLength).repeated(1300);
    const AudioAttributes attributes = probe(bytes);
    QCOMPARE(attributes.sampleRate, sampleRate);
    QCOMPARE(attributes.channels, channels);
    QCOMPARE(attributes.codecName, codecName);
    QCOMPARE(attributes.codecFullName, fullName);
    QCOMPARE(attributes.bitrate, kbps * 1000);
    QCOMPARE(attributes.bitrateType, BitrateType::Constant);
    QCOMPARE(attributes.duration, int(bytes.size() * 8 / double(kbps)));
}

void TestMpegCodecIo::lengthHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("bitrateType");
    QTest::addColumn<qint64>("audioSize");

    const QByteArray rest = frames(20);
    const int tenThousandFrames = 261224; // truncate(10000 * 1152 / 44.1)
    const QByteArray xing = headerFrame("Xing" + bigEndian(3) + bigEndian(10000) + bigEndian(1000)) + rest;
    QTest::newRow("Xing, 10000 frames, smaller stream bytes") << xing << tenThousandFrames << 1 << qint64(1000);
    const QByteArray info = headerFrame("Info" + bigEndian(1) + bigEndian(10000)) + rest;
    QTest::newRow("Info, 10000 frames") << info << tenThousandFrames << 0 << qint64(info.size());
    const QByteArray bigger = headerFrame("Xing" + bigEndian(3) + bigEndian(10000) + bigEndian(99999999)) + rest;
    QTest::newRow("Xing stream bytes above the size are ignored") << bigger << tenThousandFrames << 1
                                                                   << qint64(bigger.size());
    const QByteArray bytesOnly = headerFrame("Xing" + bigEndian(2) + bigEndian(2000)) + rest;
    QTest::newRow("Xing with stream bytes only: walked, size lowered")
        << bytesOnly << int(21 * 1152 / 44.1) << 0 << qint64(2000);
    const QByteArray vbri = headerFrame("VBRI" + QByteArray(6, '\0') + bigEndian(5000) + bigEndian(10000)) + rest;
    QTest::newRow("VBRI, 10000 frames") << vbri << tenThousandFrames << 1 << qint64(5000);
    const QByteArray vbriNoCount = headerFrame("VBRI" + QByteArray(6, '\0') + bigEndian(5000) + bigEndian(0)) + rest;
    QTest::newRow("VBRI without frames: walked") << vbriNoCount << int(21 * 1152 / 44.1) << 0 << qint64(5000);
    // Without the frame-count flag the frames are walked: 21 frames of 1152 samples.
    const QByteArray noCount = headerFrame("Xing" + bigEndian(0) + QByteArray(8, '\0')) + rest;
    QTest::newRow("Xing without frame count") << noCount << int(21 * 1152 / 44.1) << 0 << qint64(noCount.size());
    const QByteArray lowerCase = headerFrame("xing" + bigEndian(1) + bigEndian(10000)) + rest;
    QTest::newRow("xing in lower case is no header") << lowerCase << int(21 * 1152 / 44.1) << 0
                                                      << qint64(lowerCase.size());
    // The header's place depends on version and channels: MPEG-1 mono at 21, MPEG-2 stereo at 21.
    const QByteArray mpeg1Mono = rawFrame(QByteArray::fromHex("fb90c0"), 417,
                                          QByteArray(17, '\0') + "Xing" + bigEndian(1) + bigEndian(10000))
                                 + rest;
    QTest::newRow("MPEG-1 mono, Xing at 21") << mpeg1Mono << tenThousandFrames << 1 << qint64(mpeg1Mono.size());
    const QByteArray mpeg2Stereo = rawFrame(QByteArray::fromHex("f39000"), 417,
                                            QByteArray(17, '\0') + "Xing" + bigEndian(1) + bigEndian(10000))
                                   + QByteArray(100, '\0');
    QTest::newRow("MPEG-2 stereo, Xing at 21") << mpeg2Stereo << int(10000 * 576 / 22.05) << 1
                                               << qint64(mpeg2Stereo.size());
}

void TestMpegCodecIo::lengthHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, duration);
    QFETCH(int, bitrateType);
    QFETCH(qint64, audioSize);

    const AudioAttributes attributes = probe(bytes);
    QCOMPARE(attributes.duration, duration);
    QCOMPARE(int(attributes.bitrateType), bitrateType);
    QCOMPARE(attributes.audioSize, audioSize);
    QCOMPARE(attributes.bitrate, int(audioSize * 8 / (duration / 1000.0)));
    QCOMPARE(attributes.streamSize, qint64(bytes.size()));
}

void TestMpegCodecIo::frameWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frameCount"); // -1: decided by ten seconds of equal frames
    QTest::addColumn<int>("bitrate");    // when decided by ten seconds
    QTest::addColumn<int>("bitrateType");

    QTest::newRow("382 equal frames decide") << frames(400) << -1 << 128000 << 0;
    // Once ten seconds of equal frames have decided, later frames do not matter.
    QTest::newRow("a change after 382 frames is not seen") << frames(382) + frames(50, 11) << -1 << 128000 << 0;
    QTest::newRow("shorter than ten seconds") << frames(50) << 50 << 0 << 0;
    QTest::newRow("varying bitrate is walked to the end") << frames(300) + frames(300, 11) << 600 << 0 << 1;
    // A free-format frame is not counted; the search goes on after its header.
    QTest::newRow("free-format frame skipped") << frames(10) + frame(0, false, QByteArray(100, '\x11')) + frames(10)
                                               << 20 << 0 << 0;
    QByteArray padded;
    for (int i = 0; i < 30; ++i)
        padded += frame(9, i % 3 == 0);
    QTest::newRow("padding slots followed") << padded << 30 << 0 << 0;
    // A header must lie wholly inside the range: three stray bytes at its end are no frame.
    QTest::newRow("three stray bytes at the end") << frames(3) + QByteArray::fromHex("fffb90") << 3 << 0 << 0;
    // Padding after the last frame ends the walk with the frames counted so far.
    QTest::newRow("zeros after the last frame") << frames(40) + QByteArray(20000, '\0') << 40 << 0 << 0;
    QTest::newRow("junk after the last frame") << frames(40) + QByteArray(20000, 'x') << 40 << 0 << 0;
}

void TestMpegCodecIo::frameWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frameCount);
    QFETCH(int, bitrate);
    QFETCH(int, bitrateType);

    const AudioAttributes attributes = probe(bytes);
    QCOMPARE(int(attributes.bitrateType), bitrateType);
    if (frameCount < 0) {
        QCOMPARE(attributes.bitrate, bitrate);
        QCOMPARE(attributes.duration, int(bytes.size() * 8 / (bitrate / 1000.0)));
    } else {
        const int duration = int(frameCount * 1152 / 44.1);
        QCOMPARE(attributes.duration, duration);
        QCOMPARE(attributes.bitrate, int(bytes.size() * 8 / (duration / 1000.0)));
    }
}

void TestMpegCodecIo::headerSearch()
{
    // Leading bytes that are not audio, including near-misses of a header (reserved bitrate index,
    // bytes below 0xE0), are passed over; the walk starts at the first header and the range
    // begins at the entry position.
    const QByteArray junk = QByteArray(1000, 'x') + QByteArray::fromHex("fff7" "ff0f" "ffe2" "fffbf0");
    const QByteArray tagLike(300, 'T');
    const QByteArray bytes = tagLike + junk + frames(20);
    const AudioAttributes attributes = probe(bytes, tagLike.size(), bytes.size() - tagLike.size());
    QCOMPARE(attributes.duration, int(20 * 1152 / 44.1));
    QCOMPARE(attributes.audioSize, qint64(bytes.size() - tagLike.size()));

    // The range ends before the bytes that follow it (a tag after the audio).
    const QByteArray followed = frames(20) + frames(30, 11);
    QCOMPARE(probe(followed, 0, frames(20).size()).duration, int(20 * 1152 / 44.1));

    // A header across the border of two 1 KiB blocks is found.
    const QByteArray border = QByteArray(1023, 'x') + frames(5);
    QCOMPARE(probe(border).duration, int(5 * 1152 / 44.1));

    // 16 KiB less the header bytes of junk still leave the header in the window.
    const QByteArray edge = QByteArray(16384 - 3, 'x') + frames(5);
    QCOMPARE(probe(edge).duration, int(5 * 1152 / 44.1));

    // A chance header whose length leads to no frame is passed over for the frames after it.
    const QByteArray falseSync = QByteArray(100, 'x') + QByteArray::fromHex("fffb9000") + QByteArray(50, 'y') + frames(20);
    QCOMPARE(probe(falseSync).duration, int(20 * 1152 / 44.1));
    // Audio cut short after its start still counts: three frames and part of a fourth, whose
    // header the walk still counts.
    const QByteArray cut = frames(4).left(3 * 417 + 100);
    QCOMPARE(probe(cut).duration, int(4 * 1152 / 44.1));

    MemoryStream stream(QByteArray(2000, 'x') + frames(1), QIODevice::ReadOnly);
    locateMpegHeader_E(&stream);
    QCOMPARE(stream.device()->pos(), qint64(2000));
    // From a header the search stays on it.
    locateMpegHeader_E(&stream);
    QCOMPARE(stream.device()->pos(), qint64(2000));
}

void TestMpegCodecIo::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("id");

    const quint32 noHeader = 0x3af077d2_msg;
    const quint32 shortRead = 0xed254e67_msg;
    QTest::newRow("16 KiB of junk before the header") << QByteArray(16384, 'x') + frames(5) << noHeader;
    QTest::newRow("empty") << QByteArray() << noHeader;
    QTest::newRow("zeros") << QByteArray(40, '\0') << noHeader;
    QTest::newRow("a lone sync byte") << QByteArray::fromHex("ff") << noHeader;
    // The third header byte is tested only when it lies in the block: at the end of the first block
    // a header with the reserved sample rate index gets through the search and is refused.
    QTest::newRow("reserved sample rate")
        << QByteArray(1022, 'x') + QByteArray::fromHex("fffb9c00") + frames(2) << quint32(0x00a07248_msg);
    // The stream ends inside the header, or before the place of a Xing header.
    QTest::newRow("cut inside the header") << QByteArray::fromHex("fffb90") << shortRead;
    QTest::newRow("cut before the Xing place") << QByteArray::fromHex("fffb9000") + QByteArray(40, '\0') << shortRead;
    // A free-format first frame followed by more than 16 KiB without a header: no frame to count.
    QTest::newRow("free format, then junk") << frame(0) + QByteArray(20000, 'x') << noHeader;
    // Sync words by chance, with no frame where their lengths say the next one starts.
    QRandomGenerator random(94);
    QByteArray noise(200000, '\0');
    for (char &byte : noise)
        byte = char(random.bounded(256));
    QTest::newRow("random bytes") << noise << noHeader;
    QTest::newRow("one header in junk") << QByteArray(100, 'x') + frame() + QByteArray(2000, 'x') << noHeader;
    QTest::newRow("two headers in junk") << QByteArray(100, 'x') + frames(2) + QByteArray(2000, 'x') << noHeader;
}

void TestMpegCodecIo::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, id);
    QUAVERO_COMPARE_THROWN(probe(bytes), id);
}

void TestMpegCodecIo::damagedDataEndsWithAnExceptionOrAResult_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    // The id of the Exception the probe must throw; 0 when it must give attributes whose length
    // is what ffprobe counts in the same damaged bytes.
    QTest::addColumn<quint32>("refusal");

    const quint32 noHeader = 0x3af077d2_msg;
    const quint32 shortRead = 0xed254e67_msg;
    QTest::newRow("cut inside the first header") << "mpeg/cbr128.mp3" << "cut header" << shortRead;
    QTest::newRow("every sync byte gone") << "mpeg/noxing.mp3" << "no sync" << noHeader;
    QTest::newRow("cut in the middle") << "mpeg/noxing.mp3" << "cut middle" << 0u;
    QTest::newRow("MPEG-2.5 cut in the middle") << "mpeg/mpeg25-8k.mp3" << "cut middle" << 0u;
    QTest::newRow("a frame with a forbidden bitrate") << "mpeg/noxing.mp3" << "bad bitrate" << 0u;
    QTest::newRow("junk over the middle") << "mpeg/noxing.mp3" << "junk" << 0u;
    QTest::newRow("Info header renamed") << "mpeg/cbr128.mp3" << "no info" << 0u;
}

void TestMpegCodecIo::damagedDataEndsWithAnExceptionOrAResult()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(quint32, refusal);
    const QString path = Fixtures::path(file);
    QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const int middle = bytes.size() / 2;
    if (damage == QLatin1String("cut header")) {
        bytes.truncate(3);
    } else if (damage == QLatin1String("no sync")) {
        bytes.replace(char(0xFF), char(0x00));
    } else if (damage == QLatin1String("cut middle")) {
        bytes.truncate(middle);
    } else if (damage == QLatin1String("bad bitrate")) {
        // The first header after the middle (MPEG-1 Layer III, 128 kbit/s, with or without padding)
        // gets the bitrate index 15, which no frame may have.
        int header = -1;
        for (const char *pattern : {"\xff\xfb\x90", "\xff\xfb\x92"}) {
            const int found = bytes.indexOf(QByteArray(pattern, 3), middle);
            if (found >= 0 && (header < 0 || found < header))
                header = found;
        }
        QVERIFY(header > 0);
        bytes[header + 2] = char(quint8(bytes.at(header + 2)) | 0xF0);
    } else if (damage == QLatin1String("junk")) {
        bytes.replace(middle, 2000, QByteArray(2000, 'x'));
    } else if (damage == QLatin1String("no info")) {
        const int info = bytes.indexOf("Info");
        QVERIFY(info > 0 && info < 64);
        bytes[info + 3] = '0';
    }

    const std::optional<Exception> thrown = TestSupport::thrownBy([&] { probe(bytes); });
    if (refusal) {
        QVERIFY2(thrown.has_value(), "no exception thrown");
        QCOMPARE(QString::number(thrown->id(), 16), QString::number(refusal, 16));
        return;
    }
    QVERIFY2(!thrown.has_value(), thrown ? qPrintable(thrown->message()) : "");
    const AudioAttributes attributes = probe(bytes);
    QVERIFY(attributes.valid);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString damaged = dir.filePath(QStringLiteral("damaged.mp3"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
    out.close();
    double seenDuration = 0;
    int seenFrames = 0;
    QVERIFY2(ffprobeFrames(damaged, &seenDuration, &seenFrames), qPrintable(Oracle::lastError()));
    const AudioAttributes undamaged = probeFile(path);
    QCOMPARE(attributes.sampleRate, undamaged.sampleRate);
    QCOMPARE(attributes.channels, undamaged.channels);
    const int samples = attributes.sampleRate >= 32000 ? 1152 : 576;
    QCOMPARE(attributes.duration, int(seenFrames * samples / (attributes.sampleRate / 1000.0)));
}

// Cut, randomly damaged and random bytes: each ends in attributes of a valid MPEG stream or in an
// Exception of the probe or of the stream it reads; no crash, no endless walk, no read outside the
// stream.
void TestMpegCodecIo::damagedDataSweeps()
{
    // The probe's refusals, and the stream's when a read or a seek meets its end.
    const QList<quint32> refusals{0x3af077d2_msg, 0xd0e71e6a_msg, 0x726bd875_msg, 0x00a07248_msg, 0xed254e67_msg,
                                  0x1bf792a2_msg};
    const QList<int> sampleRates{44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
    int results = 0;
    int exceptions = 0;
    const auto check = [&](const QByteArray &bytes, qint64 size) {
        try {
            const AudioAttributes attributes = probe(bytes, 0, size);
            ++results;
            if (!attributes.valid || !sampleRates.contains(attributes.sampleRate)
                || (attributes.channels != 1 && attributes.channels != 2) || attributes.duration < 0)
                return false;
        } catch (const Exception &e) {
            ++exceptions;
            if (!refusals.contains(e.id()))
                return false;
        }
        return true;
    };
    for (const QString &name : {QStringLiteral("mpeg/cbr128.mp3"), QStringLiteral("mpeg/noxing.mp3"),
                                QStringLiteral("mpeg/mpeg25-8k.mp3")}) {
        const QString path = Fixtures::path(name);
        QVERIFY2(!path.isEmpty(), qPrintable(Fixtures::lastError()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        for (int cut = 0; cut < whole.size(); cut += 97)
            QVERIFY2(check(whole.left(cut), cut), qPrintable(QStringLiteral("%1 cut at %2").arg(name).arg(cut)));
        QRandomGenerator random(42);
        for (int round = 0; round < 200; ++round) {
            QByteArray damaged = whole;
            for (int i = 0; i < 20; ++i)
                damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
            QVERIFY2(check(damaged, damaged.size()), qPrintable(QStringLiteral("%1 round %2").arg(name).arg(round)));
        }
    }
    // Random bytes strewn with sync words.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(int(random.bounded(6000)), '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        for (int i = 0; i + 1 < bytes.size(); i += int(random.bounded(1, 400))) {
            bytes[i] = char(0xFF);
            bytes[i + 1] = char(0xE0 | random.bounded(32));
        }
        QVERIFY2(check(bytes, bytes.size()), qPrintable(QStringLiteral("random round %1").arg(round)));
    }
    // Both ends are met: the sweeps reach the walk as well as the refusals.
    QVERIFY(results > 0 && exceptions > 0);
}

} // namespace MpegCodecIoTests

QUAVERO_TEST_GUILESS_MAIN(MpegCodecIoTests::TestMpegCodecIo)
#include "tst_mpegcodecio.moc"
