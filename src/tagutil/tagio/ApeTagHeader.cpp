/*
 * Converts between the raw 32-byte block of an APE tag and its four numbers, at the same fixed
 * offsets in both directions.
 */
#include "tagutil/tagio/ApeTagHeader.h"

#include <QtEndian>

namespace {

const char marker[] = "APETAGEX";
constexpr int markerSize = 8;

} // namespace

ApeTagHeader::ApeTagHeader(quint32 version, quint32 tagSize, quint32 itemCount, quint32 flags)
    : _version(version), _tagSize(tagSize), _itemCount(itemCount), _flags(flags)
{
}

bool ApeTagHeader::parse(const QByteArray &bytes, ApeTagHeader *header)
{
    // The length test comes first: the field reads below go up to byte 23 without a check of their
    // own.
    if (bytes.size() < size || !bytes.startsWith(QByteArray::fromRawData(marker, markerSize)))
        return false;
    const auto field = [&bytes](int offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); };
    const quint32 version = field(8);
    if (version != version1 && version != version2)
        return false;
    *header = ApeTagHeader(version, field(12), field(16), field(20));
    return true;
}

QByteArray ApeTagHeader::toBytes() const
{
    // The zero fill also supplies the reserved bytes 24 to 31, which nothing below sets.
    QByteArray bytes(size, '\0');
    bytes.replace(0, markerSize, marker, markerSize);
    qToLittleEndian(_version, bytes.data() + 8);
    qToLittleEndian(_tagSize, bytes.data() + 12);
    qToLittleEndian(_itemCount, bytes.data() + 16);
    qToLittleEndian(_flags, bytes.data() + 20);
    return bytes;
}
