#pragma once

#include <QByteArray>
#include <QtGlobal>

// The 32-byte block that ends an APE tag (its footer) and may also start it (its header); both have
// the same layout: the marker "APETAGEX", then version, tag size, item count and flags as unsigned
// 32-bit little-endian numbers, then eight reserved zero bytes. The tag size counts the items and
// the footer, never the header.
class ApeTagHeader
{
public:
    static constexpr int size = 32;
    static constexpr quint32 version1 = 1000;
    static constexpr quint32 version2 = 2000;

    // Tag flags.
    static constexpr quint32 hasHeaderFlag = 0x80000000u;
    static constexpr quint32 hasNoFooterFlag = 0x40000000u;
    static constexpr quint32 isHeaderFlag = 0x20000000u;

    ApeTagHeader() = default;
    ApeTagHeader(quint32 version, quint32 tagSize, quint32 itemCount, quint32 flags);

    // The block at the start of bytes; false, leaving header unchanged, when bytes are shorter than a
    // block, do not begin with the exact marker or name another version than 1000 or 2000.
    static bool parse(const QByteArray &bytes, ApeTagHeader *header);
    QByteArray toBytes() const;

    quint32 version() const { return _version; }
    quint32 tagSize() const { return _tagSize; }
    quint32 itemCount() const { return _itemCount; }
    quint32 flags() const { return _flags; }
    bool hasHeader() const { return _flags & hasHeaderFlag; }
    bool hasNoFooter() const { return _flags & hasNoFooterFlag; }

private:
    quint32 _version = version2;
    quint32 _tagSize = 0;
    quint32 _itemCount = 0;
    quint32 _flags = 0;
};
