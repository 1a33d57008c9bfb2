#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Byte-built MP4 boxes for the tests of the MP4 reader-writer.
namespace TestSupport {

inline QByteArray mp4UInt32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray mp4UInt16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray mp4UInt64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The four header bytes of a type; "©" becomes the byte 0xA9.
inline QByteArray mp4Type(const QString &type)
{
    return type.toLatin1();
}

// A box with an 8-byte header and the size that fits its body.
inline QByteArray mp4Box(const QString &type, const QByteArray &body = QByteArray())
{
    return mp4UInt32(quint32(body.size() + 8)) + mp4Type(type) + body;
}

// A box with a 16-byte header (size field 1 and a 64-bit size).
inline QByteArray mp4Box64(const QString &type, const QByteArray &body = QByteArray())
{
    return mp4UInt32(1) + mp4Type(type) + mp4UInt64(quint64(body.size() + 16)) + body;
}

// A header with the size as given, whatever follows.
inline QByteArray mp4Header(quint32 size, const QString &type)
{
    return mp4UInt32(size) + mp4Type(type);
}

// The body of a "data" box: version, the type indicator in three bytes, locale, payload.
inline QByteArray mp4DataBody(int typeIndicator, const QByteArray &payload, char version = 0)
{
    return QByteArray(1, version) + mp4UInt32(quint32(typeIndicator)).mid(1) + QByteArray(4, '\0') + payload;
}

inline QByteArray mp4DataBox(int typeIndicator, const QByteArray &payload)
{
    return mp4Box(QStringLiteral("data"), mp4DataBody(typeIndicator, payload));
}

// An item box of an "ilst" with one "data" box.
inline QByteArray mp4Item(const QString &type, int typeIndicator, const QByteArray &payload)
{
    return mp4Box(type, mp4DataBox(typeIndicator, payload));
}

inline QByteArray mp4TextItem(const QString &type, const QString &text)
{
    return mp4Item(type, 1, text.toUtf8());
}

// A "mean" or "name" box of a freeform item.
inline QByteArray mp4FreeformPart(const QString &type, const QString &text)
{
    return mp4Box(type, QByteArray(4, '\0') + text.toUtf8());
}

inline QByteArray mp4FreeformItem(const QString &mean, const QString &name, int typeIndicator,
                                  const QByteArray &payload)
{
    return mp4Box(QStringLiteral("----"), mp4FreeformPart(QStringLiteral("mean"), mean)
                                              + mp4FreeformPart(QStringLiteral("name"), name)
                                              + mp4DataBox(typeIndicator, payload));
}

inline QByteArray mp4Ftyp(const QByteArray &brand = QByteArrayLiteral("M4A "))
{
    return mp4Box(QStringLiteral("ftyp"), brand + mp4UInt32(0) + QByteArrayLiteral("isom"));
}

// A small whole file: "ftyp", "moov" with the item boxes in "udta.meta.ilst" (a "meta" with version
// and flags and a handler), then "mdat" with the media bytes.
inline QByteArray mp4FileWithItems(const QByteArray &items, const QByteArray &media = QByteArray(16, '\x55'),
                                   const QByteArray &moovExtra = QByteArray())
{
    const QByteArray handler = mp4Box(QStringLiteral("hdlr"), QByteArray(8, '\0') + QByteArrayLiteral("mdirappl")
                                                                  + QByteArray(9, '\0'));
    const QByteArray meta = mp4Box(QStringLiteral("meta"), QByteArray(4, '\0') + handler + mp4Box(QStringLiteral("ilst"), items));
    return mp4Ftyp() + mp4Box(QStringLiteral("moov"), moovExtra + mp4Box(QStringLiteral("udta"), meta))
           + mp4Box(QStringLiteral("mdat"), media);
}

} // namespace TestSupport
