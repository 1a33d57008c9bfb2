// The records of the user's settings file that steer work on files: any bytes as the file over the
// program's defaults, then the tagging options read from it as a save reads them, and a small tag
// written with them into a FLAC, a WAVE and an AIFF file (built here, a few hundred bytes each);
// and the music libraries' records (naming patterns, duplicate conditions with their dates) read
// as the library list reads them. Padding sizes, ID3 versions and text encodings come straight
// from the file: a write with them ends in an Exception or in a file that reads back with the
// title, never in a crash or a huge allocation.
#include "app/AppResources.h"
#include "app/library/FsMusicLibrary.h"
#include "coreutil/Exception.h"
#include "coreutil/MemoryStream.h"
#include "coreutil/Settings.h"
#include "support/FuzzSupport.h"
#include "tagutil/AudioTag.h"
#include "tagutil/AudioTaggingOptions.h"
#include "tagutil/TagItemType.h"
#include "tagutil/streamio/AiffStreamIo.h"
#include "tagutil/streamio/FlacStreamIo.h"
#include "tagutil/streamio/RiffStreamIo.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// "fLaC", STREAMINFO as the last block (44.1 kHz, stereo, 16 bits, one second) and the start of
// a frame.
QByteArray smallFlac()
{
    QByteArray info;
    info += QByteArray::fromHex("10001000000000000000");
    QByteArray fields(8, '\0');
    qToBigEndian<quint64>((quint64(44100) << 44) | (quint64(1) << 41) | (quint64(15) << 36) | 44100, fields.data());
    info += fields + QByteArray(16, '\0');
    return "fLaC" + QByteArray::fromHex("80000022") + info + QByteArray::fromHex("fff8") + QByteArray(62, '\0');
}

// RIFF WAVE: 16-bit stereo PCM at 44.1 kHz with 64 bytes of silence.
QByteArray smallWave()
{
    const QByteArray format = QByteArray::fromHex("0100020044ac000010b1020004001000");
    const QByteArray body = "WAVE" + QByteArray("fmt ") + littleEndian32(16) + format + "data" + littleEndian32(64)
                            + QByteArray(64, '\0');
    return "RIFF" + littleEndian32(body.size()) + body;
}

// AIFF: COMM (stereo, 16 frames of 16 bits at 44.1 kHz) and SSND with 64 bytes of silence.
QByteArray smallAiff()
{
    const QByteArray common = QByteArray::fromHex("0002000000100010400eac44000000000000");
    const QByteArray body = "AIFF" + QByteArray("COMM") + bigEndian32(18) + common + "SSND" + bigEndian32(72)
                            + QByteArray(72, '\0');
    return "FORM" + bigEndian32(body.size()) + body;
}

void writeAndReadBack(const IAudioStreamIo *io, const QByteArray &file, const QString &name,
                      const AudioTaggingOptions &options)
{
    std::unique_ptr<MemoryStream> stream(FuzzSupport::memoryStream(file, name, QIODevice::ReadWrite));
    AudioTag tag;
    tag.setTagValue(TagItemType::Title, QStringLiteral("fuzz title"), 0);
    tag.setTagValue(TagItemType::Artist, QStringLiteral("fuzz artist"), 0);
    try {
        io->writeTags_E(stream.get(), &tag, {}, &options);
    } catch (const Exception &) {
        return;
    }
    FuzzSupport::requireTitleReadsBack(io, stream.get(), QStringLiteral("fuzz title"), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool defaultsLoaded = [] {
        AppResources::registerResources();
        try {
            Settings::loadDefaults_E(QStringLiteral(":/settings/defaults.xml"));
        } catch (const Exception &) {
            fprintf(stderr, "the default settings do not load\n");
            std::abort();
        }
        return true;
    }();
    Q_UNUSED(defaultsLoaded);
    static const QByteArray flac = smallFlac();
    static const QByteArray wave = smallWave();
    static const QByteArray aiff = smallAiff();

    const QString path = QDir(FuzzSupport::workDir()).filePath(QStringLiteral("settings.xml"));
    QFile file(path);
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    file.close();
    try {
        Settings::load_E(path);
    } catch (const Exception &) {
        return 0;
    }
    const AudioTaggingOptions options = AudioTaggingOptions::readFromSettings(QStringLiteral("tagging"));
    writeAndReadBack(FlacStreamIo::instance(), flac, QStringLiteral("fuzz.flac"), options);
    writeAndReadBack(RiffStreamIo::instance(), wave, QStringLiteral("fuzz.wav"), options);
    writeAndReadBack(AiffStreamIo::instance(), aiff, QStringLiteral("fuzz.aif"), options);

    // A few entries are enough: every one is read alike.
    const int libraries = std::min(Settings::count(MusicLibrary::librariesSetting), 4);
    for (int i = 0; i < libraries; ++i) {
        FsMusicLibrary library;
        library.readData(QStringLiteral("%1[%2]").arg(MusicLibrary::librariesSetting).arg(i));
    }
    FsMusicLibrary defaults;
    defaults.readData(MusicLibrary::libraryDefaultSettingsSetting);
    return 0;
}
