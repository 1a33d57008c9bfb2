#pragma once

#include "tagutil/tagio/Id3v2TagIo.h"

#include <QByteArray>

// Hand-built ID3v2 bytes for the tests of the ID3v2 reader and writer.
namespace TestSupport {

// The bytes of a literal that may hold zero bytes.
template <int N>
QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

inline QByteArray bigEndianBytes(quint32 value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
    return bytes;
}

inline QByteArray syncSafeBytes(quint32 value)
{
    return bigEndianBytes(Id3v2TagIo::toSyncSafeInteger_E(value), 4);
}

// A frame as a writer lays it out: 2.2 with a 24-bit size; 2.3 with a plain and 2.4 with a
// sync-safe size (unless plain is asked for), then the status and format bytes.
inline QByteArray id3Frame(int version, const QByteArray &id, const QByteArray &data, uchar status = 0,
                           uchar format = 0, bool plainSize = false)
{
    if (version == 2)
        return id + bigEndianBytes(data.size(), 3) + data;
    const QByteArray size = version == 4 && !plainSize ? syncSafeBytes(data.size()) : bigEndianBytes(data.size(), 4);
    return id + size + char(status) + char(format) + data;
}

// A tag of the body: header with the flags, and a footer when asked.
inline QByteArray id3Tag(int version, const QByteArray &body, int flags = 0, bool footer = false)
{
    const QByteArray header = "ID3" + QByteArray(1, char(version)) + '\0' + char(flags) + syncSafeBytes(body.size());
    return header + body + (footer ? "3DI" + header.mid(3) : QByteArray());
}

} // namespace TestSupport
