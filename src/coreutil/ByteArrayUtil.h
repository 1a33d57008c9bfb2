#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Byte-level helpers shared by the tag formats, the containers and the service client.
class ByteArrayUtil
{
public:
    ByteArrayUtil() = delete;

    // A 32-bit CRC, most significant bit first, without reflection and without a final XOR,
    // starting from crc. With crc 0 and the polynomial 0x04C11DB7 it is the checksum of Ogg pages.
    static unsigned int crc32(const QByteArray &data, unsigned int crc, unsigned int polynomial);

    // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
    static QString toBase64(const QByteArray &data);
    // The same as the bytes of the ASCII text.
    static QByteArray toBase64Ascii(const QByteArray &data);
    // Those bytes appended to text.
    static void appendBase64Ascii(QByteArray &text, const QByteArray &data);
    // Base64 that may use the URL-safe alphabet and percent-encoded padding; characters outside the
    // alphabet are skipped.
    static QByteArray fromBase64(const QString &text);
    // The same for the bytes of an ASCII text.
    static QByteArray fromBase64(const char *ascii, int size);
    // Two lower-case hexadecimal digits per byte.
    static QString toHex(const QByteArray &data);
    static QByteArray fromData(std::initializer_list<char> bytes);

    // Views that share the memory of data instead of copying it: valid only while data lives
    // unchanged, meant for reading within the caller's scope.
    static QByteArray leftRef(const QByteArray &data, int n);
    static QByteArray midRef(const QByteArray &data, int position, int length = -1);

    // Whether the bytes from first, count of them (to the end when count is negative), are all 0.
    static bool isZeroed(const QByteArray &data, int first, int count = -1);
    // Whether the count bytes at data are all 0.
    static bool isZeroed(const char *data, qint64 count);
};
