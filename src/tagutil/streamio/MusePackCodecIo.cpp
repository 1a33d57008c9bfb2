#include "tagutil/streamio/MusePackCodecIo.h"

#include "coreutil/Exception.h"
#include "coreutil/IoStream.h"
#include "coreutil/MessageId.h"
#include "tagutil/streamio/ProbeSampleRateTables.h"

#include <QIODevice>
#include <QtEndian>

#include <iterator>
#include <limits>

#include <zlib.h>

namespace {

// Wide enough for the 70 bits of the longest size field.
using MusePackWideSize = unsigned __int128;

// The decimal text of a size field too long for 64 bits (up to 70 bits), for the message.
QString musePackWideNumber(MusePackWideSize value)
{
    QString digits;
    do {
        digits.prepend(QChar('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

void setMusePackLength(AudioAttributes &attributes, qint64 samples)
{
    if (samples == 0 || attributes.sampleRate == 0)
        return;
    attributes.duration = AudioAttributes::clampedInt(samples / (attributes.sampleRate / 1000.0));
    if (attributes.duration != 0)
        attributes.bitrate = AudioAttributes::clampedInt(attributes.audioSize * 8.0 / (attributes.duration / 1000.0));
}

// A size field of stream version 8 at bytes, of which available bytes are there: 7-bit groups, most
// significant first, the high bit set where another group follows, at most eight groups. Its length
// in bytes with its value; 0 where the bytes end inside it, -1 where it runs longer.
int parseMusePackSize(const char *bytes, int available, qint64 *value)
{
    constexpr int maxLength = 8;
    *value = 0;
    for (int length = 0;;) {
        if (length == available)
            return 0;
        if (length == maxLength)
            return -1;
        const quint8 byte = quint8(bytes[length++]);
        *value = *value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return length;
    }
}

} // namespace

MusePackCodecIo *MusePackCodecIo::instance()
{
    static MusePackCodecIo *const io = new MusePackCodecIo();
    return io;
}

const QList<int> &MusePackCodecIo::_sampleRates()
{
    static const QList<int> rates(std::begin(ProbeSampleRateTables::musePack),
                                  std::end(ProbeSampleRateTables::musePack));
    return rates;
}

qint64 readMusePackSize_E(IoStream *stream)
{
    const qint64 offset = stream->device()->pos();
    MusePackWideSize value = 0;
    for (int i = 0; i < 10; ++i) {
        const quint8 byte = quint8(stream->readByte_E());
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    if (value > MusePackWideSize(std::numeric_limits<qint64>::max()))
        throw Exception(0xac171e2b_msg, {stream->identifier(), musePackWideNumber(value), offset});
    return qint64(value);
}

AudioAttributes MusePackCodecIo::readAudioAttributes_E(IoStream *stream, qint64 size) const
{
    AudioAttributes attributes;
    attributes.valid = true;
    attributes.streamSize = stream->device()->size();
    attributes.audioSize = size;
    attributes.containerType = AudioContainerType::None;
    attributes.codec = AudioCodecType::MusePack;
    attributes.codecName = QStringLiteral("MusePack");
    attributes.codecFullName = QStringLiteral("MusePack");
    attributes.bitrateType = BitrateType::Variable;
    attributes.compressionType = CompressionType::Lossy;
    attributes.bitsPerSample = 0;

    const qint64 start = stream->device()->pos();
    const qint64 end = start + size;
    if (stream->read_E(4) == "MPCK") {
        qint64 samples = 0;
        qint64 packetStart = stream->device()->pos();
        while (packetStart < end) {
            const QByteArray key = stream->read_E(2);
            const qint64 packetSize = readMusePackSize_E(stream);
            // The size counts the whole packet; one that does not even cover its key and size
            // field would never move the walk forward.
            if (packetSize < stream->device()->pos() - packetStart)
                throw Exception(0xac171e2b_msg, {stream->identifier(), QString::number(packetSize), packetStart});
            if (key == "SH") {
                stream->seek_E(stream->device()->pos() + 5); // checksum and stream version
                samples = readMusePackSize_E(stream);
                readMusePackSize_E(stream); // silence at the beginning
                const QByteArray rateAndChannels = stream->read_E(2);
                const int rateIndex = quint8(rateAndChannels.at(0)) >> 5;
                if (rateIndex < _sampleRates().size())
                    attributes.sampleRate = _sampleRates().at(rateIndex);
                attributes.channels = (quint8(rateAndChannels.at(1)) >> 4) + 1;
                break;
            }
            if (packetSize >= end - packetStart)
                break;
            packetStart += packetSize;
            stream->seek_E(packetStart);
        }
        setMusePackLength(attributes, samples);
        return attributes;
    }

    stream->seek_E(start);
    if (stream->read_E(3) != "MP+")
        throw Exception(0x1a2260ff_msg, {stream->identifier(), -1});
    const int version = quint8(stream->readByte_E()) & 0x0F;
    if (version != 7)
        throw Exception(0x5eab6855_msg, {stream->identifier(), version});
    // From the frame count at offset 4 to the bytes at offsets 21 and 22 of the header.
    const QByteArray header = stream->read_E(19);
    const quint32 frames = qFromLittleEndian<quint32>(header.constData());
    attributes.sampleRate = _sampleRates().at(quint8(header.at(6)) & 3);
    const int byte21 = quint8(header.at(17));
    const int byte22 = quint8(header.at(18));
    const qint64 lastFrameLength = ((byte22 & 0x7F) << 4) | (byte21 >> 4);
    const qint64 total = qint64(frames) * 1152 + lastFrameLength - 1152;
    const qint64 samples = frames != 0 && total >= 481 ? total - 481 : 0;
    attributes.channels = 2;
    setMusePackLength(attributes, samples);
    return attributes;
}

bool MusePackCodecIo::startsAudio_E(IoStream *stream, qint64 end) const
{
    return startsWithMagic_E(stream, end, {"MPCK", "MP+"});
}

bool MusePackCodecIo::startsStream_E(IoStream *stream, qint64 end) const
{
    // Stream version 8: "MPCK" and its stream header packet whole: the key "SH", the packet's size,
    // and the CRC-32 of the rest of the packet, the stream version 8 first; magic letters and
    // capitals in a comment make none. Stream version 7: "MP+", the version 7 in the low half of the
    // next byte and a frame count below 2^24 (days of audio), which no text makes of four bytes.
    const QByteArray head = readCodecHead_E(stream, 8, end);
    if (head.size() >= 8 && head.startsWith("MP+"))
        return (quint8(head.at(3)) & 0x0F) == 7 && qFromLittleEndian<quint32>(head.constData() + 4) < (1u << 24);
    if (head.size() < 8 || !head.startsWith("MPCK") || head.mid(4, 2) != "SH")
        return false;
    // The size field: at most a few bytes for a header of a few dozen.
    qint64 size = 0;
    const int fieldLength = parseMusePackSize(head.constData() + 6, head.size() - 6, &size);
    if (fieldLength <= 0)
        return false;
    // Key, size field, checksum and version, and no more than a header holds.
    const qint64 prefix = 2 + fieldLength;
    if (size < prefix + 5 || size > 256)
        return false;
    const QByteArray packet = head + readCodecHead_E(stream, 4 + size - head.size(), end);
    if (packet.size() < 4 + size)
        return false;
    const char *checksummed = packet.constData() + 4 + prefix + 4;
    const quint32 checksum = qFromBigEndian<quint32>(packet.constData() + 4 + prefix);
    return quint8(checksummed[0]) == 8
           && checksum == quint32(crc32(0, reinterpret_cast<const Bytef *>(checksummed), uInt(size - prefix - 4)));
}

namespace {

// Stream version 7: the frame count of the header, then the frames in a bit stream of 32-bit
// little-endian words, read from the most significant bit, the first frame 8 bits into the word
// behind the 24 bytes of the header. Each frame begins with its length in bits (20 bits), and
// decoders read the words that hold it whole: from the word where it begins to the word where it
// ends. A word that holds the start of a length field cut off is cut short too.
ICodecIo::CutBlock musePackSv7CutFrame_E(IoStream *stream, qint64 end)
{
    const qint64 start = stream->device()->pos();
    const QByteArray header = readCodecHead_E(stream, 8, end);
    if (header.size() < 8 || !header.startsWith("MP+") || (quint8(header.at(3)) & 0x0F) != 7)
        return {};
    const quint32 frames = qFromLittleEndian<quint32>(header.constData() + 4);
    qint64 position = start + 24;
    int bit = 8;
    for (quint32 frame = 0; frame < frames; ++frame) {
        // The length field lies in this word, or reaches into the next.
        const int wordsNeeded = bit <= 12 ? 1 : 2;
        stream->seek_E(position);
        const QByteArray words = readCodecHead_E(stream, 4 * wordsNeeded, end);
        if (words.size() < 4 * wordsNeeded)
            return {position, 4 * wordsNeeded};
        const quint64 first = qFromLittleEndian<quint32>(words.constData());
        const quint64 length =
            (wordsNeeded == 1 ? first >> (12 - bit)
                              : first << (bit - 12) | qFromLittleEndian<quint32>(words.constData() + 4) >> (44 - bit))
            & 0xFFFFF;
        const qint64 frameEnd = bit + 20 + qint64(length);
        const qint64 size = (frameEnd + 31) / 32 * 4;
        if (size > end - position)
            return {position, size};
        bit = int(frameEnd % 32);
        // The next frame begins in the word where this one ends, unless it ends with that word.
        position += size - (bit != 0 ? 4 : 0);
    }
    return {};
}

} // namespace

namespace {

// A packet header of stream version 8 at position, read as decoders read it: a key of two capitals,
// then the size of the whole packet in 7-bit groups (high bit: more follow).
struct MusePackPacketHead
{
    enum class Kind { Packet, SizeCutOff, NoPacket };
    Kind kind = Kind::NoPacket;
    QByteArray key;
    qint64 size = 0;
    // The bytes of the key and the size field; those before end, where the field is cut off.
    qint64 headLength = 0;
};

MusePackPacketHead readMusePackPacketHead_E(IoStream *stream, qint64 position, qint64 end)
{
    using Kind = MusePackPacketHead::Kind;
    stream->seek_E(position);
    const QByteArray head = readCodecHead_E(stream, 12, end);
    if (head.size() < 2 || head.at(0) < 'A' || head.at(0) > 'Z' || head.at(1) < 'A' || head.at(1) > 'Z')
        return {};
    qint64 size = 0;
    const int fieldLength = parseMusePackSize(head.constData() + 2, head.size() - 2, &size);
    if (fieldLength == 0 && head.size() < 12)
        return {Kind::SizeCutOff, head.left(2), 0, head.size()};
    if (fieldLength <= 0)
        return {};
    // A size that does not even cover its key and field would never move a walk forward.
    if (size < 2 + fieldLength)
        return {};
    return {Kind::Packet, head.left(2), size, 2 + fieldLength};
}

// Whether a stream of version 8 from start ends whole before end, proven from the packets that
// encoders write for seeking: the seek table offset packet ("SO") among the header packets points
// to the seek table ("ST"), and behind it the stream end packet ("SE") ends by end. A cut removes a
// stream's end, and these packets stand at its end: in a stream they stand whole in, every packet
// before them is whole too, and the walk through every packet, which costs reads all along the
// audio, is spared. False where the packets stand otherwise: the walk decides.
bool endsWithSeekTable_E(IoStream *stream, qint64 start, qint64 end)
{
    using Kind = MusePackPacketHead::Kind;
    // The header packets lie in the first few hundred bytes; the audio packets follow them.
    constexpr int headerPackets = 8;
    qint64 position = start + 4;
    MusePackPacketHead packet;
    for (int i = 0; i < headerPackets && position < end; ++i, position += packet.size) {
        packet = readMusePackPacketHead_E(stream, position, end);
        if (packet.kind != Kind::Packet || packet.key == "AP" || packet.size > end - position)
            return false;
        if (packet.key != "SO")
            continue;
        // The offset from this packet's start, in the same 7-bit groups as sizes.
        stream->seek_E(position + packet.headLength);
        const QByteArray field = readCodecHead_E(stream, 8, position + packet.size);
        qint64 offset = 0;
        if (parseMusePackSize(field.constData(), field.size(), &offset) <= 0 || offset <= 0
            || offset >= end - position)
            return false;
        const qint64 seekTable = position + offset;
        const MusePackPacketHead table = readMusePackPacketHead_E(stream, seekTable, end);
        if (table.kind != Kind::Packet || table.key != "ST" || table.size > end - seekTable)
            return false;
        const MusePackPacketHead last = readMusePackPacketHead_E(stream, seekTable + table.size, end);
        return last.kind == Kind::Packet && last.key == "SE" && last.size <= end - seekTable - table.size;
    }
    return false;
}

} // namespace

ICodecIo::CutBlock MusePackCodecIo::cutBlock_E(IoStream *stream, qint64 end) const
{
    // Stream version 8: packet after packet by their sizes, as decoders read them, up to the stream
    // end packet ("SE"). A key whose size field is cut off is cut short too: bytes behind it would
    // complete the field. Bytes that make no packet header (a key of two capitals and a size field
    // that covers them) end the walk: no size of theirs reaches further.
    using Kind = MusePackPacketHead::Kind;
    const qint64 start = stream->device()->pos();
    const QByteArray magic = readCodecHead_E(stream, 4, end);
    if (magic.startsWith("MP+")) {
        stream->seek_E(start);
        return musePackSv7CutFrame_E(stream, end);
    }
    if (magic != "MPCK" || endsWithSeekTable_E(stream, start, end))
        return {};
    for (qint64 position = start + 4; position < end;) {
        const MusePackPacketHead packet = readMusePackPacketHead_E(stream, position, end);
        if (packet.kind == Kind::NoPacket)
            return {};
        if (packet.kind == Kind::SizeCutOff)
            return {position, packet.headLength + 1};
        if (packet.size > end - position)
            return {position, packet.size};
        if (packet.key == "SE")
            return {};
        position += packet.size;
    }
    return {};
}
