#include "coreutil/ByteArrayUtil.h"

#include <algorithm>
#include <array>

namespace {

// The register change for each top byte, so that a byte takes one step instead of eight.
std::array<unsigned int, 256> crcTable(unsigned int polynomial)
{
    std::array<unsigned int, 256> table{};
    for (unsigned int byte = 0; byte < 256; ++byte) {
        unsigned int value = byte << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ polynomial : value << 1;
        table[byte] = value;
    }
    return table;
}

} // namespace

unsigned int ByteArrayUtil::crc32(const QByteArray &data, unsigned int crc, unsigned int polynomial)
{
    // The checksum of Ogg pages is by far the most frequent: its table is built once.
    static const std::array<unsigned int, 256> oggTable = crcTable(0x04C11DB7u);
    std::array<unsigned int, 256> otherTable;
    const std::array<unsigned int, 256> *table = &oggTable;
    if (polynomial != 0x04C11DB7u) {
        otherTable = crcTable(polynomial);
        table = &otherTable;
    }
    for (const char c : data)
        crc = (crc << 8) ^ (*table)[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFF];
    return crc;
}

QString ByteArrayUtil::toBase64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

QByteArray ByteArrayUtil::fromBase64(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('-', '+').replace('_', '/').replace("%3d", "=").replace("%3D", "=");
    return QByteArray::fromBase64(bytes);
}

QString ByteArrayUtil::toHex(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex());
}

QByteArray ByteArrayUtil::fromData(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), int(bytes.size()));
}

QByteArray ByteArrayUtil::leftRef(const QByteArray &data, int n)
{
    if (n <= 0 || data.isEmpty())
        return QByteArray();
    if (n >= data.size())
        return data;
    return QByteArray::fromRawData(data.constData(), n);
}

QByteArray ByteArrayUtil::midRef(const QByteArray &data, int position, int length)
{
    position = std::max(position, 0);
    if (position >= data.size() || length == 0)
        return QByteArray();
    if (length < 0 || length > data.size() - position)
        length = data.size() - position;
    return QByteArray::fromRawData(data.constData() + position, length);
}

bool ByteArrayUtil::isZeroed(const QByteArray &data, int first, int count)
{
    first = std::clamp(first, 0, data.size());
    const int end = count < 0 ? data.size() : int(std::min<qint64>(data.size(), qint64(first) + count));
    return std::all_of(data.constBegin() + first, data.constBegin() + end, [](char c) { return c == 0; });
}
