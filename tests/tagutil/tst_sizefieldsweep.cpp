// Files whose size and length fields lie: for a small file of every container and tag format, each
// size field of its structures (file sizes, chunk, box, object, block, page and frame sizes, tag
// sizes and header flags) set to 0, one less and one more than right, the file's size plus one,
// 2^32 - 1 and, where the field is 64 bits wide, 2^48 - 16 and 2^64 - 16. A size that ends where
// the audio begins (a tag or block before it) also reaches into the first audio frame, onto the
// second frame's header and a whole frame further. The audio of eight kinds under an ID3v2 tag
// without padding has sizes that lie together: the tag's and its last frame's, a frame header cut
// off at the tag's end, a padding of leftover frames. Each variant is read and
// saved with a new title: the save is refused with the file byte-identical, or the file is saved
// with its audio unchanged (ffmpeg decodes the same, or, where the damage changed what ffmpeg
// decodes or it has no decoder, the audio bytes stand in the file as they stood; where sizes lie
// together, the audio bytes stand in the file once) and mutagen and our reader find the new title.
#include "support/TestMain.h"

#include "support/AudioFileLoading.h"
#include "support/AudioFrames.h"
#include "support/CodecHeaderBytes.h"
#include "support/Fixtures.h"
#include "support/Id3v2TestBytes.h"
#include "support/Oracle.h"
#include "support/TestFiles.h"

#include "coreutil/Exception.h"
#include "tagutil/AudioFile.h"
#include "tagutil/AudioTag.h"
#include "tagutil/TagItemType.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <memory>

namespace SizeFieldSweepTests {

using TestSupport::Fixtures;
using TestSupport::Oracle;
using TestSupport::loadAudioFile_E;
namespace Bytes = TestSupport::CodecHeaderBytes;

namespace {

const QString sweptTitle = QStringLiteral("Swept Title");

// How a field stores its number.
enum class Coding { LittleEndian, BigEndian, SyncSafe, Flags };

struct SizeField
{
    QString name;
    int offset;
    int width; // bytes
    Coding coding;
    // Whether what the field sizes ends where the audio (or the container that holds it) begins.
    bool bordersAudio = false;
};

// Where the audio lies in a file: the bytes no tag writer may change.
struct AudioRange
{
    int start = 0;
    int end = 0;
};

// A small file of one format, where its size fields lie and where its audio lies.
struct SweepFile
{
    QString format;
    QString fileName;
    QByteArray bytes;
    // Whether ffmpeg decodes it; only the audio bytes are compared otherwise.
    bool decodable;
    QList<SizeField> fields;
    AudioRange audio;
    // Whether it is the audio under an ID3v2 tag without padding that gets the rows of
    // lastFrameVariants.
    bool lastFrameRows = false;
};

quint64 fieldValue(const QByteArray &bytes, const SizeField &field)
{
    quint64 value = 0;
    for (int i = 0; i < field.width; ++i) {
        const quint64 byte = quint8(bytes.at(field.offset + i));
        switch (field.coding) {
        case Coding::LittleEndian:
            value |= byte << (8 * i);
            break;
        case Coding::SyncSafe:
            value = (value << 7) | (byte & 0x7f);
            break;
        default:
            value = (value << 8) | byte;
            break;
        }
    }
    return value;
}

void setFieldValue(QByteArray &bytes, const SizeField &field, quint64 value)
{
    for (int i = 0; i < field.width; ++i) {
        const int back = field.width - 1 - i;
        char byte = 0;
        switch (field.coding) {
        case Coding::LittleEndian:
            byte = char((value >> (8 * i)) & 0xff);
            break;
        case Coding::SyncSafe:
            byte = char((value >> (7 * back)) & 0x7f);
            break;
        default:
            byte = char((value >> (8 * back)) & 0xff);
            break;
        }
        bytes[field.offset + i] = byte;
    }
}

// The values a field is set to, by name, within what it can hold: flags none and all, sizes 0, one
// off either way, past the file's end and the largest 32-bit and 64-bit sizes, and the reaches into
// the audio given.
QList<QPair<QString, quint64>> lyingValues(const SizeField &field, quint64 right, qint64 fileSize,
                                           const QList<QPair<QString, quint64>> &reaches = {})
{
    const int bits = field.coding == Coding::SyncSafe ? 7 * field.width : 8 * field.width;
    const quint64 largest = bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    QList<QPair<QString, quint64>> values;
    if (field.coding == Coding::Flags) {
        values = {{QStringLiteral("none"), 0}, {QStringLiteral("all"), largest}};
    } else {
        values = {{QStringLiteral("0"), 0},
                  {QStringLiteral("right+1"), right + 1},
                  {QStringLiteral("file size+1"), quint64(fileSize + 1)},
                  {QStringLiteral("2^32-1"), std::min<quint64>(0xffffffffu, largest)}};
        if (right > 0)
            values.insert(1, {QStringLiteral("right-1"), right - 1});
        for (const auto &reach : reaches)
            values << qMakePair(reach.first, right + reach.second);
        // 2^48 - 16 as well: a size that a signed 64-bit reading takes as positive.
        if (bits == 64)
            values << qMakePair(QStringLiteral("2^48-16"), (quint64(1) << 48) - 16)
                   << qMakePair(QStringLiteral("2^64-16"), ~quint64(0) - 15);
    }
    // Each value once, none that the field cannot hold, and never the right one.
    QList<QPair<QString, quint64>> distinct;
    QSet<quint64> seen{right};
    for (const auto &value : values) {
        if (value.second <= largest && !seen.contains(value.second)) {
            seen.insert(value.second);
            distinct.append(value);
        }
    }
    return distinct;
}

// --- where the fields lie ---------------------------------------------------------------------

quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint32 be32(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// An ID3v2 tag's flags, size and first frame size, the tag at offset (before the audio when
// bordersAudio).
QList<SizeField> id3v2Fields(const QByteArray &bytes, int offset, const QString &prefix = QString(),
                             bool bordersAudio = false)
{
    const bool v4 = bytes.at(offset + 3) == 4;
    return {{prefix + QStringLiteral("ID3v2 flags"), offset + 5, 1, Coding::Flags},
            {prefix + QStringLiteral("ID3v2 size"), offset + 6, 4, Coding::SyncSafe, bordersAudio},
            {prefix + QStringLiteral("ID3v2 frame size"), offset + 14, 4, v4 ? Coding::SyncSafe : Coding::BigEndian}};
}

// The last APE tag: its footer's size, item count and flags, its header's size and the first item's
// value size.
QList<SizeField> apeFields(const QByteArray &bytes)
{
    const int footer = bytes.lastIndexOf("APETAGEX");
    const int end = footer + 32;
    const quint32 size = le32(bytes, footer + 12);
    const bool hasHeader = le32(bytes, footer + 20) & 0x80000000u;
    const int items = end - int(size);
    QList<SizeField> fields{{QStringLiteral("APE footer size"), footer + 12, 4, Coding::LittleEndian},
                            {QStringLiteral("APE footer item count"), footer + 16, 4, Coding::LittleEndian},
                            {QStringLiteral("APE footer flags"), footer + 20, 4, Coding::Flags},
                            {QStringLiteral("APE item size"), items, 4, Coding::LittleEndian}};
    if (hasHeader)
        fields.append({QStringLiteral("APE header size"), items - 32 + 12, 4, Coding::LittleEndian});
    return fields;
}

QList<SizeField> flacFields(const QByteArray &bytes, AudioRange &audio)
{
    static const char *const names[] = {"STREAMINFO", "PADDING", "APPLICATION", "SEEKTABLE",
                                        "VORBIS_COMMENT", "CUESHEET", "PICTURE"};
    // Another program's ID3v2 tag may stand in front of the marker.
    QList<SizeField> fields;
    if (bytes.startsWith("ID3"))
        fields = id3v2Fields(bytes, 0, QString(), true);
    int position = bytes.indexOf("fLaC") + 4;
    for (bool last = false; !last;) {
        const int type = quint8(bytes.at(position)) & 0x7f;
        last = quint8(bytes.at(position)) & 0x80;
        const int length = int(qFromBigEndian<quint32>(bytes.constData() + position) & 0xffffff);
        const QString name = QString::fromLatin1(type < 7 ? names[type] : "unknown");
        fields.append({name + QStringLiteral(" block length"), position + 1, 3, Coding::BigEndian, last});
        if (type == 4) {
            const int vendor = int(le32(bytes, position + 4));
            fields.append({QStringLiteral("vendor length"), position + 4, 4, Coding::LittleEndian});
            fields.append({QStringLiteral("comment count"), position + 8 + vendor, 4, Coding::LittleEndian});
        }
        position += 4 + length;
    }
    audio = {position, int(bytes.size())};
    return fields;
}

// The segment count and first lacing value of the first pages, the comment header's lengths, and
// for FLAC in Ogg the comment block's length.
QList<SizeField> oggFields(const QByteArray &bytes, AudioRange &audio)
{
    QList<SizeField> fields;
    QList<int> bodies;
    int position = 0;
    for (int page = 0; page < 3; ++page) {
        // The pages after the first two hold the audio in every file of the sweep.
        if (page == 2)
            audio = {position, int(bytes.size())};
        const int segments = quint8(bytes.at(position + 26));
        int bodySize = 0;
        for (int i = 0; i < segments; ++i)
            bodySize += quint8(bytes.at(position + 27 + i));
        fields.append({QStringLiteral("page %1 segment count").arg(page), position + 26, 1, Coding::BigEndian});
        fields.append({QStringLiteral("page %1 lacing value").arg(page), position + 27, 1, Coding::BigEndian});
        bodies << position + 27 + segments;
        position += 27 + segments + bodySize;
    }
    int vendor = bodies.at(1);
    if (bytes.mid(vendor, 7) == "\x03vorbis") {
        vendor += 7;
    } else if (bytes.mid(vendor, 8) == "OpusTags") {
        vendor += 8;
    } else if ((quint8(bytes.at(vendor)) & 0x7f) == 4) {
        fields.append({QStringLiteral("comment block length"), vendor + 1, 3, Coding::BigEndian});
        vendor += 4;
    }
    fields.append({QStringLiteral("vendor length"), vendor, 4, Coding::LittleEndian});
    fields.append({QStringLiteral("comment count"), vendor + 4 + int(le32(bytes, vendor)), 4, Coding::LittleEndian});
    return fields;
}

// The boxes of the path list, found by walking the containers.
QList<SizeField> mp4Fields(const QByteArray &bytes, AudioRange &audio)
{
    static const QStringList wanted{"ftyp", "free", "mdat", "moov", "moov.mvhd", "moov.trak", "moov.trak.mdia",
                                    "moov.trak.mdia.minf.stbl", "moov.trak.mdia.minf.stbl.stco", "moov.udta",
                                    "moov.udta.meta", "moov.udta.meta.hdlr", "moov.udta.meta.ilst",
                                    "moov.udta.meta.ilst.item", "moov.udta.meta.ilst.item.data", "moov.udta.meta.free"};
    static const QStringList containers{"moov", "trak", "mdia", "minf", "stbl", "udta", "meta", "ilst", "item"};
    QList<SizeField> fields;
    int before = -1;
    std::function<void(int, int, const QString &)> walk = [&](int start, int end, const QString &parent) {
        bool firstItem = true;
        for (int position = start; position + 8 <= end;) {
            const quint32 size = be32(bytes, position);
            QString type = QString::fromLatin1(bytes.mid(position + 4, 4));
            if (parent.endsWith(QLatin1String("ilst"))) {
                if (!firstItem)
                    break;
                type = QStringLiteral("item");
                firstItem = false;
            }
            const QString path = parent.isEmpty() ? type : parent + QLatin1Char('.') + type;
            // The top-level box before the media data ends where the audio begins.
            if (path == QLatin1String("mdat") && before >= 0)
                fields[before].bordersAudio = true;
            if (parent.isEmpty())
                before = -1;
            if (wanted.contains(path)) {
                fields.append({QStringLiteral("box %1 size").arg(path), position, 4, Coding::BigEndian});
                if (parent.isEmpty())
                    before = fields.size() - 1;
            }
            if (path == QLatin1String("mdat"))
                audio = {position + 8, position + int(size)};
            if (size < 8)
                break;
            if (containers.contains(type))
                walk(position + 8 + (type == QLatin1String("meta") ? 4 : 0), position + int(size), path);
            if (path == QLatin1String("moov.trak.mdia.minf.stbl.stco"))
                fields.append({QStringLiteral("stco entry count"), position + 12, 4, Coding::BigEndian});
            position += int(size);
        }
    };
    walk(0, bytes.size(), QString());
    return fields;
}

QString asfObjectName(const QByteArray &bytes, int offset)
{
    static const QMap<quint32, QString> names{
        {0x75B22630, "header"}, {0x75B22636, "data"}, {0x8CABDCA1, "file properties"},
        {0xB7DC0791, "stream properties"}, {0x5FBF03B5, "header extension"}, {0x86D15240, "codec list"},
        {0x75B22633, "content description"}, {0xD2D0A440, "extended content description"},
        {0x1806D474, "padding"}, {0x33000890, "simple index"}, {0xC5F8CBEA, "metadata"},
        {0x44231C94, "metadata library"}, {0x7C4346A9, "language list"}, {0x14E6A5CB, "extended stream properties"},
        {0x7BF875CE, "stream bitrate properties"}, {0xD6E229DF, "index"}};
    const quint32 id = le32(bytes, offset);
    return names.value(id, QString::number(id, 16));
}

QList<SizeField> asfFields(const QByteArray &bytes, AudioRange &audio)
{
    QList<SizeField> fields;
    const auto objectSize = [&](int position, const QString &parent) {
        const QString name = asfObjectName(bytes, position);
        fields.append({parent + name + QStringLiteral(" size"), position + 16, 8, Coding::LittleEndian});
        return name;
    };
    const auto children = [&](int start, int end, const QString &parent) {
        for (int position = start; position + 24 <= end; position += int(qFromLittleEndian<quint64>(bytes.constData() + position + 16))) {
            const QString name = objectSize(position, parent);
            if (name == QLatin1String("file properties"))
                fields.append({QStringLiteral("file properties file size"), position + 40, 8, Coding::LittleEndian});
            if (name == QLatin1String("header extension"))
                fields.append({QStringLiteral("header extension data size"), position + 42, 4, Coding::LittleEndian});
        }
    };
    const int headerSize = int(qFromLittleEndian<quint64>(bytes.constData() + 16));
    objectSize(0, QString());
    // The header object ends where the data object begins.
    fields.last().bordersAudio = true;
    fields.append({QStringLiteral("header object count"), 24, 4, Coding::LittleEndian});
    children(30, headerSize, QStringLiteral("header: "));
    for (int position = headerSize; position + 24 <= bytes.size();
         position += int(qFromLittleEndian<quint64>(bytes.constData() + position + 16))) {
        if (objectSize(position, QString()) == QLatin1String("data")) {
            fields.append({QStringLiteral("data packet count"), position + 40, 8, Coding::LittleEndian});
            audio = {position + 50, position + int(qFromLittleEndian<quint64>(bytes.constData() + position + 16))};
        }
    }
    return fields;
}

// RIFF and AIFF chunks: the file chunk's size, each chunk's size, a list's first sub-chunk, the
// ID3v2 tag of an ID3 chunk.
QList<SizeField> chunkFields(const QByteArray &bytes, bool bigEndian, AudioRange &audio)
{
    const Coding coding = bigEndian ? Coding::BigEndian : Coding::LittleEndian;
    const auto sizeAt = [&](int offset) { return bigEndian ? be32(bytes, offset) : le32(bytes, offset); };
    QList<SizeField> fields{{QString::fromLatin1(bytes.left(4)) + QStringLiteral(" size"), 4, 4, coding}};
    int previousChunk = -1;
    for (int position = 12; position + 8 <= bytes.size();) {
        const QString id = QString::fromLatin1(bytes.mid(position, 4));
        const int size = int(sizeAt(position + 4));
        // The chunk before the audio's ends where the audio chunk begins.
        if ((id == QLatin1String("SSND") || id == QLatin1String("data")) && previousChunk >= 0)
            fields[previousChunk].bordersAudio = true;
        previousChunk = fields.size();
        fields.append({QStringLiteral("chunk \"%1\" size").arg(id), position + 4, 4, coding});
        if (id == QLatin1String("LIST"))
            fields.append({QStringLiteral("first INFO entry size"), position + 16, 4, coding});
        if (id.trimmed().compare(QLatin1String("id3"), Qt::CaseInsensitive) == 0)
            fields += id3v2Fields(bytes, position + 8, QStringLiteral("chunk: "));
        if (id == QLatin1String("SSND"))
            fields.append({QStringLiteral("SSND offset"), position + 8, 4, coding});
        if (id == QLatin1String("SSND") || id == QLatin1String("data"))
            audio = {position + 8, position + 8 + size};
        if (id == QLatin1String("COMM"))
            fields.append({QStringLiteral("COMM frame count"), position + 10, 4, coding});
        position += 8 + size + (size & 1);
    }
    return fields;
}

// The bytes between the tags of a file without container: after an ID3v2 tag at the start, before
// an APE tag and an ID3v1 tag at the end.
AudioRange freeStreamAudio(const QByteArray &bytes)
{
    AudioRange audio{0, int(bytes.size())};
    if (bytes.startsWith("ID3"))
        audio.start = 10 + int(fieldValue(bytes, {QString(), 6, 4, Coding::SyncSafe}));
    if (bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG")
        audio.end -= 128;
    const int footer = bytes.lastIndexOf("APETAGEX");
    if (footer >= 0 && footer + 32 == audio.end) {
        const bool hasHeader = le32(bytes, footer + 20) & 0x80000000u;
        audio.end = footer + 32 - int(le32(bytes, footer + 12)) - (hasHeader ? 32 : 0);
    }
    return audio;
}

// Where a file's size fields lie; it sets where its audio lies.
using FieldWalker = std::function<QList<SizeField>(const QByteArray &, AudioRange &)>;

// A file without container: the codec fields given, the ID3v2 tag in front and the APE tag at the end.
FieldWalker freeStreamWalker(const QList<SizeField> &codecFields)
{
    return [codecFields](const QByteArray &bytes, AudioRange &audio) {
        audio = freeStreamAudio(bytes);
        QList<SizeField> fields = codecFields;
        if (bytes.startsWith("ID3"))
            fields += id3v2Fields(bytes, 0, QString(), true);
        if (bytes.contains("APETAGEX"))
            fields += apeFields(bytes);
        return fields;
    };
}

SweepFile sweepFile(const QString &format, const QString &fileName, const QByteArray &bytes, bool decodable,
                    const FieldWalker &walker)
{
    if (bytes.isEmpty())
        qFatal("no bytes for %s: %s", qPrintable(fileName), qPrintable(Fixtures::lastError()));
    SweepFile file{format, QFileInfo(fileName).fileName(), bytes, decodable, {}, {}, false};
    file.fields = walker(file.bytes, file.audio);
    return file;
}

SweepFile fixtureFile(const QString &format, const QString &name, const FieldWalker &walker)
{
    return sweepFile(format, name, TestSupport::readFile(Fixtures::path(name)), true, walker);
}

// Codec bytes the readers accept, without an encoder at hand, under an APE tag and an ID3v1 tag.
SweepFile builtFile(const QString &format, const QString &fileName, const QByteArray &audio,
                    const QList<SizeField> &codecFields)
{
    QTemporaryDir dir;
    const QString path = Bytes::writeTaggedFile_E(dir.path(), fileName, audio + QByteArray(200, '\x5a'),
                                                  QStringLiteral("Built Title"), QStringLiteral("Artist"));
    return sweepFile(format, fileName, TestSupport::readFile(path), false, freeStreamWalker(codecFields));
}

// The audio under an ID3v2.4 tag with an album and zero padding, as taggers write one. No title:
// a format that keeps the ID3v2 tag as it is takes the new title into its APE tag.
QByteArray withId3v2(const QByteArray &audio)
{
    if (audio.isEmpty())
        return audio;
    return TestSupport::id3Tag(4, TestSupport::id3Frame(4, "TALB", "\x03Tone") + QByteArray(256, '\0')) + audio;
}

QList<SweepFile> sweepFiles()
{
    const auto chunks = [](bool bigEndian) {
        return [bigEndian](const QByteArray &bytes, AudioRange &audio) { return chunkFields(bytes, bigEndian, audio); };
    };
    const auto littleEndian = [](const char *name, int offset, int width = 4) {
        return SizeField{QString::fromLatin1(name), offset, width, Coding::LittleEndian};
    };
    QList<SweepFile> files{
        fixtureFile(QStringLiteral("MPEG"), QStringLiteral("mpeg/id3v2-ape-id3v1.mp3"), freeStreamWalker({})),
        // Frames from the first byte on, without an info frame: an ID3v2 size too large reaches
        // into a frame of audio.
        sweepFile(QStringLiteral("MPEG without info frame"), QStringLiteral("noxing.mp3"),
                  withId3v2(TestSupport::readFile(Fixtures::path(QStringLiteral("mpeg/noxing.mp3")))), true,
                  freeStreamWalker({})),
        fixtureFile(QStringLiteral("FLAC"), QStringLiteral("flac/tagged.flac"), flacFields),
        fixtureFile(QStringLiteral("MP4 moov first"), QStringLiteral("mp4/mutagen.m4a"), mp4Fields),
        fixtureFile(QStringLiteral("MP4 moov last"), QStringLiteral("mp4/aac.m4a"), mp4Fields),
        fixtureFile(QStringLiteral("Ogg Vorbis"), QStringLiteral("ogg/vorbis.ogg"), oggFields),
        fixtureFile(QStringLiteral("Ogg Opus"), QStringLiteral("opus/plain.opus"), oggFields),
        fixtureFile(QStringLiteral("Ogg Speex"), QStringLiteral("speex/tagged.spx"), oggFields),
        fixtureFile(QStringLiteral("Ogg FLAC"), QStringLiteral("flac/ogg-flac.oga"), oggFields),
        fixtureFile(QStringLiteral("ASF"), QStringLiteral("asf/wma2.wma"), asfFields),
        fixtureFile(QStringLiteral("WAVE"), QStringLiteral("riff/info-id3.wav"), chunks(false)),
        fixtureFile(QStringLiteral("AIFF"), QStringLiteral("aiff/id3.aiff"), chunks(true)),
        fixtureFile(QStringLiteral("MusePack"), QStringLiteral("musepack/tagged.mpc"),
                    freeStreamWalker({{QStringLiteral("stream header packet size"), 6, 1, Coding::BigEndian}})),
        fixtureFile(QStringLiteral("WavPack"), QStringLiteral("wavpack/tagged.wv"),
                    freeStreamWalker({littleEndian("block size", 4), littleEndian("total samples", 12)})),
        fixtureFile(QStringLiteral("True Audio"), QStringLiteral("truaudio/id3v24.tta"),
                    [&](const QByteArray &bytes, AudioRange &audio) {
                        return freeStreamWalker({littleEndian("sample count", bytes.indexOf("TTA1") + 10)})(bytes, audio);
                    }),
    };

    Bytes::MonkeysAudio monkeys;
    monkeys.totalFrames = 10;
    monkeys.finalFrameBlocks = 1000;
    files << builtFile(QStringLiteral("Monkey's Audio"), QStringLiteral("sweep.ape"), monkeys.bytes(),
                       {littleEndian("descriptor length", 8), littleEndian("total frames", 64)});
    Bytes::OptimFrog optimFrog;
    optimFrog.totalSamples = 88200;
    files << builtFile(QStringLiteral("OptimFROG"), QStringLiteral("sweep.ofr"), optimFrog.bytes(),
                       {littleEndian("header size", 4)});
    files << builtFile(QStringLiteral("TAK"), QStringLiteral("sweep.tak"),
                       "tBaK" + Bytes::takBlock(1, Bytes::takStreamInformation(44100, 44100, 16, 2))
                           + Bytes::takBlock(0, QByteArray()),
                       {littleEndian("stream information size", 5, 3)});

    // Every other kind of audio with an ID3v2 tag in front of it: only the tag's fields lie.
    const FieldWalker id3v2Only = [](const QByteArray &bytes, AudioRange &audio) {
        audio = freeStreamAudio(bytes);
        return id3v2Fields(bytes, 0, QString(), true);
    };
    const int built = files.size() - 3;
    for (int i = built; i < built + 3; ++i)
        files << sweepFile(files.at(i).format + QStringLiteral(" with ID3v2"), files.at(i).fileName,
                           withId3v2(files.at(i).bytes), false, id3v2Only);
    for (const auto &[format, name] : {qMakePair(QStringLiteral("WavPack with ID3v2"), QStringLiteral("wavpack/plain.wv")),
                                       qMakePair(QStringLiteral("MusePack with ID3v2"), QStringLiteral("musepack/tagged.mpc"))})
        files << sweepFile(format, QFileInfo(name).fileName(), withId3v2(TestSupport::readFile(Fixtures::path(name))),
                           true, id3v2Only);
    // ffmpeg finds no raw AAC in a file whose ADTS frames do not follow the ID3v2 tag at once, as
    // they do not once a size too small has left the rest of the old tag behind the new one: the
    // audio bytes decide, and a saved file must have its first frame right behind the tag.
    files << sweepFile(QStringLiteral("raw AAC with ID3v2"), QStringLiteral("plain.aac"),
                       withId3v2(TestSupport::readFile(Fixtures::path(QStringLiteral("aac/plain.aac")))), false,
                       id3v2Only);
    files << fixtureFile(QStringLiteral("FLAC with ID3v2"), QStringLiteral("flac/id3v2-front.flac"), flacFields);

    // The audio of eight kinds under an ID3v2.3 and an ID3v2.4 tag without padding, for the rows of
    // lastFrameVariants alone.
    const FieldWalker noFields = [](const QByteArray &bytes, AudioRange &audio) {
        audio = freeStreamAudio(bytes);
        return QList<SizeField>();
    };
    QList<SweepFile> bare;
    for (const SweepFile &file : qAsConst(files)) {
        static const QStringList formats{"MPEG", "MPEG without info frame", "True Audio", "raw AAC with ID3v2",
                                         "Monkey's Audio", "WavPack with ID3v2", "MusePack with ID3v2", "OptimFROG",
                                         "TAK"};
        if (!formats.contains(file.format))
            continue;
        const QString format = QString(file.format).remove(QStringLiteral(" with ID3v2"));
        for (const int version : {3, 4}) {
            const auto text = [version](const char *value) { return (version == 3 ? '\0' : '\3') + QByteArray(value); };
            const QByteArray frames = TestSupport::id3Frame(version, "TALB", text("Tone"))
                                      + TestSupport::id3Frame(version, "TPE1", text("Artist"));
            const QByteArray tag = TestSupport::id3Tag(version, frames);
            bare << sweepFile(QStringLiteral("%1 under ID3v2.%2 without padding").arg(format).arg(version), file.fileName,
                              tag + file.bytes.mid(file.audio.start), file.decodable, noFields);
            bare.last().lastFrameRows = true;
        }
    }
    return files + bare;
}

const QList<SweepFile> &theSweepFiles()
{
    static const QList<SweepFile> files = sweepFiles();
    return files;
}

// --- the checks ---------------------------------------------------------------------------------

// One variant: a sweep file with one field set to a lying value, in a folder of its own.
struct Variant
{
    QString name;
    const SweepFile *file;
    QByteArray damaged;
    QString path;
    // Whether the lying field sizes what ends where the audio begins.
    bool bordersAudio = false;
    bool saved = false;
    // Empty while the variant passes every check.
    QString problem;
    // Where the audio lies in the damaged bytes: the file's range, unless frames were added.
    AudioRange audio = file->audio;
    // Whether the audio bytes alone decide, and stand once in the saved file: no audio a tag took
    // in may be copied into another tag.
    bool audioOnce = false;
};

// How far past the audio's start a size that ends there is made to reach: into the first frame,
// onto the second frame's header and a whole frame further, as far as the audio's frames are
// known.
QList<QPair<QString, quint64>> reachesIntoAudio(const SweepFile &file, const SizeField &field)
{
    if (!field.bordersAudio)
        return {};
    const QList<int> starts = TestSupport::laterFrameStarts(file.bytes, file.audio.start, 2);
    const int into = starts.isEmpty() ? 100 : std::min(100, (starts.first() - file.audio.start) / 2);
    QList<QPair<QString, quint64>> reaches{{QStringLiteral("right+%1 (into the first frame)").arg(into), quint64(into)}};
    if (starts.size() > 0)
        reaches << qMakePair(QStringLiteral("right+%1 (on the second frame)").arg(starts.at(0) - file.audio.start),
                             quint64(starts.at(0) - file.audio.start));
    if (starts.size() > 1)
        reaches << qMakePair(QStringLiteral("right+%1 (on the third frame)").arg(starts.at(1) - file.audio.start),
                             quint64(starts.at(1) - file.audio.start));
    return reaches;
}

// The offset of the last frame of an ID3v2.3 or 2.4 body that its frames fill.
int lastFrameOffset(const QByteArray &body, int version)
{
    const SizeField size{QString(), 0, 4, version == 4 ? Coding::SyncSafe : Coding::BigEndian};
    int last = -1;
    for (int at = 0; at + 10 <= body.size(); at += 10 + int(fieldValue(body.mid(at + 4, 4), size)))
        last = at;
    return last;
}

// The file's tag (without padding) with the frames added to its body, the last frame's size made
// frameExtra larger and the tag's size tagExtra larger than they are, before the file's audio.
QByteArray withLyingSizes(const SweepFile &file, const QByteArray &added, qint64 tagExtra, qint64 frameExtra)
{
    const int version = file.bytes.at(3);
    const Coding coding = version == 4 ? Coding::SyncSafe : Coding::BigEndian;
    QByteArray body = file.bytes.mid(10, file.audio.start - 10) + added;
    const int last = lastFrameOffset(body, version);
    const SizeField frameSize{QString(), last + 4, 4, coding};
    setFieldValue(body, frameSize, fieldValue(body, frameSize) + quint64(frameExtra));
    QByteArray tag = file.bytes.left(10) + body;
    setFieldValue(tag, {QString(), 6, 4, Coding::SyncSafe}, quint64(body.size() + tagExtra));
    return tag + file.bytes.mid(file.audio.start);
}

// A frame header of the file's tag version that states size bytes, without them.
QByteArray bareFrameHeader(const SweepFile &file, const QByteArray &id, quint32 size)
{
    QByteArray header = TestSupport::id3Frame(file.bytes.at(3), id, QByteArray());
    setFieldValue(header, {QString(), 4, 4, file.bytes.at(3) == 4 ? Coding::SyncSafe : Coding::BigEndian}, size);
    return header;
}

// The rows of a file under an ID3v2 tag without padding whose sizes lie together: the tag's and its
// last frame's by the same amount and by different ones; a frame header cut off at the tag's end
// that states 1,000 bytes, with a tag size too large; and a padding of leftover whole frames that
// ends with a frame header stating the first audio frame, with the tag size as large as that. Each
// takes the audio's first bytes into a frame.
QList<Variant> lastFrameVariants(const SweepFile &file, const QString &root, int firstIndex)
{
    const int start = file.audio.start;
    const QList<int> starts = TestSupport::laterFrameStarts(file.bytes, start, 2);
    const qint64 second = starts.isEmpty() ? 417 : starts.at(0) - start;
    const qint64 into = std::min<qint64>(100, second / 2);
    struct Row
    {
        QString name;
        QByteArray added;
        qint64 tagExtra;
        qint64 frameExtra;
    };
    const QString both = QStringLiteral("tag and last frame %1 too large%2");
    const QString apart = QStringLiteral("tag %1, last frame %2 too large");
    QList<Row> rows{{both.arg(1).arg(QString()), {}, 1, 1},
                    {both.arg(into).arg(QStringLiteral(" (into the first frame)")), {}, into, into},
                    {both.arg(second).arg(QStringLiteral(" (on the second frame)")), {}, second, second},
                    {apart.arg(QStringLiteral("%1 (on the second frame)").arg(second)).arg(into), {}, second, into},
                    {apart.arg(into).arg(QStringLiteral("%1 (on the second frame)").arg(second)), {}, into, second}};
    if (starts.size() > 1) {
        const qint64 third = starts.at(1) - start;
        rows << Row{both.arg(third).arg(QStringLiteral(" (on the third frame)")), {}, third, third}
             << Row{apart.arg(QStringLiteral("%1 (on the third frame)").arg(third)).arg(1), {}, third, 1};
    }
    // A frame header that a cut left at the tag's end: its 1,000 bytes and more are the audio's.
    const QByteArray cutHeader = bareFrameHeader(file, "PRIV", 1000);
    const QList<int> beyond = TestSupport::laterFrameStarts(file.bytes, start, 8);
    rows << Row{QStringLiteral("bare frame header stating 1000, tag 1000 too large"), cutHeader, 1000, 0}
         << Row{QStringLiteral("bare frame header stating 1000, tag 1252 too large"), cutHeader, 1252, 0};
    for (const int at : beyond)
        if (at - start > 1000) {
            rows << Row{QStringLiteral("bare frame header stating 1000, tag %1 too large (on a frame)").arg(at - start),
                        cutHeader, at - start, 0};
            break;
        }
    // The leftover of a longer tag, whole frames of it, and a frame header at its end.
    const QByteArray leftover = TestSupport::id3Frame(file.bytes.at(3), "TIT2", QByteArray(1, '\0') + "Leftover title");
    rows << Row{QStringLiteral("padding of 39 leftover frames and a header stating %1, tag %1 too large").arg(second),
                leftover.repeated(39) + bareFrameHeader(file, "TIT2", quint32(second)), second, 0};

    QList<Variant> list;
    for (const Row &row : qAsConst(rows)) {
        Variant variant{QStringLiteral("%1: %2").arg(file.format, row.name), &file,
                        withLyingSizes(file, row.added, row.tagExtra, row.frameExtra), QString(), true, false, QString()};
        variant.audio = {start + int(row.added.size()), file.audio.end + int(row.added.size())};
        variant.audioOnce = true;
        variant.path = QDir(root).filePath(QStringLiteral("%1/%2").arg(firstIndex + list.size()).arg(file.fileName));
        list << variant;
    }
    return list;
}

// Every sweep file with each of its fields set to each lying value, and the rows of
// lastFrameVariants.
QList<Variant> variants(const QString &root)
{
    QList<Variant> list;
    for (const SweepFile &file : theSweepFiles()) {
        if (file.lastFrameRows)
            list << lastFrameVariants(file, root, list.size());
        for (const SizeField &field : file.fields) {
            const quint64 right = fieldValue(file.bytes, field);
            for (const auto &[label, value] : lyingValues(field, right, file.bytes.size(), reachesIntoAudio(file, field))) {
                Variant variant{QStringLiteral("%1: %2 %3").arg(file.format, field.name, label), &file, file.bytes,
                                QString(), field.bordersAudio, false, QString()};
                setFieldValue(variant.damaged, field, value);
                variant.path = QDir(root).filePath(QStringLiteral("%1/%2").arg(list.size()).arg(file.fileName));
                list << variant;
            }
        }
    }
    return list;
}

// Loads the variant, sets the new title and saves. A load that fails or a save that is refused must
// leave the file as it was.
void loadAndSave(Variant &variant)
{
    TestSupport::writeFile(variant.path, variant.damaged);
    try {
        const std::unique_ptr<AudioFile> audio = loadAudioFile_E(variant.path, true);
        // A file whose tags could not be read loads without them; a user may still give it a title.
        AudioTag *tag = audio->tag(AudioTagType::All);
        if (!tag) {
            tag = new AudioTag;
            audio->setTag(tag, AudioTagType::All);
        }
        if (tag->setTagValue(TagItemType::Title, sweptTitle, 0) < 0) {
            variant.problem = QStringLiteral("no title can be set");
            return;
        }
        audio->saveTag_E(AudioTagType::All);
        variant.saved = true;
    } catch (const Exception &e) {
        if (TestSupport::readFile(variant.path) != variant.damaged)
            variant.problem = QStringLiteral("refused (%1), but the file changed").arg(e.id(), 8, 16, QLatin1Char('0'));
    }
}

// The checks of a saved variant: the audio bytes stand in the file as they stood, or ffmpeg
// decodes what it decoded before the damage or before the save (after, before: its MD5s); mutagen
// and our reader find the new title.
QString savedFileProblem(const Variant &variant, const QString &wholeMd5, const QString &after, const QString &before)
{
    const SweepFile &file = *variant.file;
    const QByteArray saved = TestSupport::readFile(variant.path);
    const QByteArray audio = variant.damaged.mid(variant.audio.start, variant.audio.end - variant.audio.start);
    const bool bytesKept = saved.contains(audio);
    // The audio's first four bytes, mostly a magic of letters, stay as they are when a text frame
    // took them in and another tag took them over.
    if (variant.audioOnce && !(bytesKept && saved.count(audio.left(4)) == audio.count(audio.left(4))))
        return QStringLiteral("saved, but the audio bytes do not stand once in the file as they stood");
    if (file.format.startsWith(QLatin1String("raw AAC"))) {
        const int tagEnd = saved.startsWith("ID3") ? freeStreamAudio(saved).start : 0;
        if (saved.mid(tagEnd, 2) != "\xff\xf1")
            return QStringLiteral("saved, but no ADTS frame follows the ID3v2 tag");
    }
    // Where the damage changed what ffmpeg decodes, or ffmpeg has no decoder, the bytes decide. So
    // they do where the size before the audio lies: ffmpeg skips what the size says, so that it
    // decodes the same whether or not the save overwrote those bytes.
    const bool audioKept =
        variant.bordersAudio ? bytesKept || (file.decodable && !after.isEmpty() && after == wholeMd5)
        : file.decodable     ? (!after.isEmpty() && (after == wholeMd5 || after == before)) || (bytesKept && before != wholeMd5)
                             : bytesKept;
    if (!audioKept)
        return QStringLiteral("saved, but the audio changed: %1 before, %2 after, %3 undamaged")
            .arg(before, after, wholeMd5);
    const QJsonObject seen = Oracle::mutagen(variant.path);
    if (seen.isEmpty())
        return Oracle::lastError();
    if (!QJsonDocument(seen).toJson().contains(sweptTitle.toUtf8())) {
        // Damage that mutagen cannot read past before the save (and that the save keeps) excuses it.
        const QString damagedCopy = variant.path + QStringLiteral(".damaged");
        TestSupport::writeFile(damagedCopy, variant.damaged);
        const QJsonObject seenBefore = Oracle::mutagen(damagedCopy);
        if (seenBefore.contains(QLatin1String("file")) && !seenBefore.contains(QLatin1String("fileError")))
            return QStringLiteral("mutagen finds no new title: %1").arg(QString::fromUtf8(QJsonDocument(seen).toJson()));
    }
    try {
        const QString title = loadAudioFile_E(variant.path, true)->tag(AudioTagType::All)->tagValue(TagItemType::Title, 0).toString();
        if (title != sweptTitle)
            return QStringLiteral("our reader finds the title \"%1\"").arg(title);
    } catch (const Exception &e) {
        return QStringLiteral("the saved file does not load: %1").arg(e.message());
    }
    return QString();
}

} // namespace

class TestSizeFieldSweep : public QObject
{
    Q_OBJECT

private slots:
    // Every variant is loaded and saved here, so that ffmpeg decodes them all in a few runs; the
    // rows of lyingSizeField tell what each came to.
    void initTestCase()
    {
        QVERIFY2(!Fixtures::dir().isEmpty(), qPrintable(Fixtures::lastError()));
        QVERIFY(_dir.isValid());
        const QList<SweepFile> &files = theSweepFiles();
        QStringList wholePaths;
        for (int i = 0; i < files.size(); ++i) {
            wholePaths << _dir.filePath(QStringLiteral("whole-%1/%2").arg(i).arg(files.at(i).fileName));
            TestSupport::writeFile(wholePaths.last(), files.at(i).bytes);
        }
        const QStringList wholeMd5s = Oracle::audioMd5s(wholePaths);
        QHash<const SweepFile *, QString> wholeMd5;
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY2(!files.at(i).decodable || !wholeMd5s.at(i).isEmpty(), qPrintable(files.at(i).format));
            wholeMd5.insert(&files.at(i), wholeMd5s.at(i));
        }

        _variants = variants(_dir.path());
        QList<Variant *> decoded;
        for (Variant &variant : _variants) {
            loadAndSave(variant);
            if (variant.saved && variant.file->decodable)
                decoded << &variant;
        }
        // What ffmpeg decodes after the save, and where that is not the undamaged audio, before it.
        QStringList afterPaths;
        for (const Variant *variant : qAsConst(decoded))
            afterPaths << variant->path;
        const QStringList after = Oracle::audioMd5s(afterPaths);
        QStringList beforePaths;
        for (int i = 0; i < decoded.size(); ++i) {
            if (after.at(i) != wholeMd5.value(decoded.at(i)->file)) {
                beforePaths << decoded.at(i)->path + QStringLiteral(".before");
                TestSupport::writeFile(beforePaths.last(), decoded.at(i)->damaged);
            }
        }
        const QStringList before = Oracle::audioMd5s(beforePaths);
        for (int i = 0, b = 0; i < decoded.size(); ++i) {
            const bool changed = after.at(i) != wholeMd5.value(decoded.at(i)->file);
            decoded[i]->problem = savedFileProblem(*decoded.at(i), wholeMd5.value(decoded.at(i)->file), after.at(i),
                                                   changed ? before.at(b++) : QString());
        }
        for (Variant &variant : _variants) {
            if (variant.saved && !variant.file->decodable)
                variant.problem = savedFileProblem(variant, QString(), QString(), QString());
        }
    }

    void lyingSizeField_data()
    {
        QTest::addColumn<QString>("problem");
        for (const Variant &variant : qAsConst(_variants))
            QTest::newRow(qPrintable(variant.name)) << variant.problem;
    }

    void lyingSizeField()
    {
        QFETCH(QString, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

private:
    QTemporaryDir _dir;
    QList<Variant> _variants;
};

} // namespace SizeFieldSweepTests

QUAVERO_TEST_GUILESS_MAIN(SizeFieldSweepTests::TestSizeFieldSweep)
#include "tst_sizefieldsweep.moc"
