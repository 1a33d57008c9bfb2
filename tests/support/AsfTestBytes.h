#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtEndian>

namespace TestSupport {

// Hand-built pieces of ASF files, laid out as the ASF format describes them: little-endian numbers,
// GUIDs with their first three fields little-endian.

inline QByteArray asfLe(quint64 value, int width)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes.left(width);
}

inline QByteArray asfGuid(const QUuid &uuid)
{
    return asfLe(uuid.data1, 4) + asfLe(uuid.data2, 2) + asfLe(uuid.data3, 2)
           + QByteArray(reinterpret_cast<const char *>(uuid.data4), 8);
}

// An object: GUID, size (the payload plus 24 unless given) and payload.
inline QByteArray asfObject(const QUuid &uuid, const QByteArray &payload, qint64 size = -1)
{
    return asfGuid(uuid) + asfLe(quint64(size < 0 ? payload.size() + 24 : size), 8) + payload;
}

// A Header Object around the objects given, with their count (or the count given).
inline QByteArray asfHeaderObject(const QUuid &headerUuid, const QList<QByteArray> &childs, int count = -1)
{
    QByteArray payload = asfLe(quint32(count < 0 ? childs.size() : count), 4) + QByteArray("\x01\x02", 2);
    for (const QByteArray &child : childs)
        payload += child;
    return asfObject(headerUuid, payload);
}

// A Header Extension Object around the objects given: reserved GUID, reserved 6, data size.
inline QByteArray asfExtensionObject(const QUuid &extensionUuid, const QList<QByteArray> &childs)
{
    QByteArray inner;
    for (const QByteArray &child : childs)
        inner += child;
    const QByteArray fixed = QByteArray(16, '\x11') + asfLe(6, 2) + asfLe(quint32(inner.size()), 4);
    return asfObject(extensionUuid, fixed + inner);
}

// UTF-16LE text with one zero code unit after it.
inline QByteArray asfText(const QString &text)
{
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes + QByteArray(2, '\0');
}

} // namespace TestSupport
