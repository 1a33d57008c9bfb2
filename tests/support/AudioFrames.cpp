#include "support/AudioFrames.h"

#include <QtEndian>

namespace {

quint8 byteAt(const QByteArray &bytes, int offset)
{
    return offset < bytes.size() ? quint8(bytes.at(offset)) : 0;
}

// The length of the frame whose header starts at offset; 0 when no frame of a known kind is there.
int frameLength(const QByteArray &bytes, int offset)
{
    if (offset + 8 > bytes.size())
        return 0;
    const quint8 b1 = byteAt(bytes, offset + 1);
    if (byteAt(bytes, offset) == 0xFF && (b1 & 0xF6) == 0xF0) // ADTS
        return (byteAt(bytes, offset + 3) & 0x03) << 11 | byteAt(bytes, offset + 4) << 3 | byteAt(bytes, offset + 5) >> 5;
    if (byteAt(bytes, offset) == 0xFF && (b1 & 0xFE) == 0xFA) { // MPEG-1 Layer III
        static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        static const int rates[] = {44100, 48000, 32000, 0};
        const quint8 b2 = byteAt(bytes, offset + 2);
        const int rate = rates[(b2 >> 2) & 3];
        return rate == 0 ? 0 : 144 * kbps[b2 >> 4] * 1000 / rate + ((b2 >> 1) & 1);
    }
    if (bytes.mid(offset, 4) == "wvpk")
        return int(qFromLittleEndian<quint32>(bytes.constData() + offset + 4)) + 8;
    return 0;
}

} // namespace

QList<int> TestSupport::laterFrameStarts(const QByteArray &bytes, int start, int count)
{
    QList<int> starts;
    if (byteAt(bytes, start) == 0xFF && (byteAt(bytes, start + 1) & 0xFE) == 0xF8) {
        // FLAC: the header of frame n holds n in its fifth byte (n < 128), after the first one's fields.
        for (int frame = 1, from = start + 1; frame <= count; ++frame) {
            const QByteArray header = bytes.mid(start, 4) + char(frame);
            const int at = bytes.indexOf(header, from);
            if (at < 0)
                break;
            starts << at;
            from = at + 1;
        }
        return starts;
    }
    for (int at = start; starts.size() < count;) {
        const int length = frameLength(bytes, at);
        if (length <= 0 || at + length >= bytes.size())
            break;
        at += length;
        starts << at;
    }
    return starts;
}
