#include "coreutil/UtfTextCodec.h"

#include "coreutil/StringIterator.h"

#include <cmath>
#include <cstdlib>

namespace {

// What the byte-order decision measures of a text decoded one way: how widely its code points
// scatter, and how far the trailing zero bits of its code points stray from one per character.
// Text read in the wrong byte order has code points all over the range and many low zero bytes.
struct TextStatistics
{
    quint64 variance = 0;
    double spread = 0; // the square root of twice the count
    qint64 zeroBitDeviation = 0;

    explicit TextStatistics(const QString &text)
    {
        QVector<uint> codePoints;
        codePoints.reserve(text.size());
        for (StringIterator it(text); it.hasNext();)
            codePoints.append(it.next());
        const qint64 count = codePoints.size();
        if (count == 0)
            return;
        quint64 sum = 0;
        qint64 zeroBits = 0;
        for (uint codePoint : codePoints) {
            sum += codePoint;
            if (codePoint == 0)
                zeroBits += 32;
            else if (codePoint % 2 == 0)
                zeroBits += __builtin_ctz(codePoint);
        }
        const qint64 mean = qint64(sum / quint64(count));
        unsigned __int128 squares = 0;
        for (uint codePoint : codePoints) {
            const qint64 difference = qint64(codePoint) - mean;
            squares += quint64(difference * difference);
        }
        variance = quint64(squares / quint64(count));
        spread = std::sqrt(2.0 * double(count));
        zeroBitDeviation = std::llabs(zeroBits - count);
    }

    // Whether this reading strays from one zero bit per character by far more than the other.
    bool isSuspicious(const TextStatistics &other) const
    {
        return double(zeroBitDeviation) > 2 * other.spread + double(other.zeroBitDeviation);
    }
};

} // namespace

TextCodec::ByteOrder UtfTextCodec::byteOrder(const QByteArray &data) const
{
    constexpr ByteOrder undetermined{true, QSysInfo::LittleEndian};
    constexpr ByteOrder bigEndian{false, QSysInfo::BigEndian};
    constexpr ByteOrder littleEndian{false, QSysInfo::LittleEndian};
    const int unit = codeUnitSize();
    if (unit == 1 || data.isEmpty())
        return undetermined;
    const TextCodec *big = unit == 2 ? TextCodec::utf16Be : TextCodec::utf32Be;
    const TextCodec *little = unit == 2 ? TextCodec::utf16Le : TextCodec::utf32Le;
    if (data.startsWith(big->bom()))
        return bigEndian;
    if (data.startsWith(little->bom()))
        return littleEndian;

    const bool bigValid = big->canDecodeString(data);
    const bool littleValid = little->canDecodeString(data);
    if (!bigValid && !littleValid)
        return undetermined;
    if (bigValid != littleValid)
        return bigValid ? bigEndian : littleEndian;

    const TextStatistics b(big->decode_E(data, -1, false, Drop));
    const TextStatistics l(little->decode_E(data, -1, false, Drop));
    if (9 * b.variance < l.variance)
        return b.isSuspicious(l) ? undetermined : bigEndian;
    if (9 * l.variance < b.variance)
        return l.isSuspicious(b) ? undetermined : littleEndian;
    const bool littleSuspicious = l.isSuspicious(b);
    const bool bigSuspicious = b.isSuspicious(l);
    if (littleSuspicious == bigSuspicious)
        return undetermined;
    return littleSuspicious ? bigEndian : littleEndian;
}

bool UtfTextCodec::canEncodeCharacter(UnicodeChar) const
{
    return true;
}

QSysInfo::Endian UtfTextCodec::encoderByteOrder(EncoderData &data) const
{
    if (data.first) {
        const ByteOrder order = byteOrder(QByteArray());
        data.byteOrder = order.first ? QSysInfo::LittleEndian : order.second;
        data.first = false;
    }
    return data.byteOrder;
}

QSysInfo::Endian UtfTextCodec::decoderByteOrder(DecoderData &data) const
{
    if (data.first) {
        const ByteOrder order = byteOrder(*data.data);
        data.byteOrder = order.first ? QSysInfo::LittleEndian : order.second;
        data.first = false;
    }
    return data.byteOrder;
}
