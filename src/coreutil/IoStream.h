#pragma once

#include "coreutil/LineBreakType.h"
#include "coreutil/SizeFieldType.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QSysInfo>
#include <QUuid>

class TextCodec;

// The one byte stream: reads and writes at the position of the device below it, and throws an
// Exception on every failure, so callers never test a return value. insert_E, remove_E, replace_E
// and resize_E edit the content in place: a tag grows or shrinks inside an audio file without a
// temporary copy, by moving the bytes behind it in chunks. An edit that makes the content longer
// takes the room first (grow_E), so that a full disk refuses it before any old byte is touched; one
// that makes it shorter writes first and cuts last. (A save of a file records its edits in an
// EditStream instead, which overrides these.) A stream belongs to one thread at a time.
class IoStream : public QObject
{
    Q_OBJECT

public:
    // The most bytes one move holds in memory: a few MiB, so that moving the media of a large
    // file costs the same memory as moving that of a small one.
    static constexpr qint64 maxChunkSize = 4194304;

    explicit IoStream(QObject *parent = nullptr);
    ~IoStream() override;

    virtual QIODevice *device() const = 0;
    // The absolute, cleaned form of the name; empty when the stream has none.
    virtual QString name() const;
    virtual void setName(const QString &name);
    virtual QByteArray data_E();
    virtual void setData_E(const QByteArray &bytes);
    virtual void resize_E(qint64 size);

    LineBreakType readLineBreakType() const { return _readLineBreakType; }
    LineBreakType writeLineBreakType() const { return _writeLineBreakType; }
    void setWriteLineBreakType(LineBreakType type) { _writeLineBreakType = type; }

    // The chunk limit of moves and of repeated byte writes: maxChunkSize unless set lower (tests
    // set a small one to exercise the chunking on small content). Clamped to 1 ... maxChunkSize.
    qint64 chunkSize() const { return _chunkSize; }
    void setChunkSize(qint64 size);

    bool canOpen(QIODevice::OpenMode mode);
    void open_E(QIODevice::OpenMode mode);
    // The access an open mode asks for, as messages name it ("read and write access").
    static QString modeWords(QIODevice::OpenMode mode);

    // How messages name the stream: its name with native separators, or the device class and size.
    QString identifier() const;

    void seek_E(qint64 offset);
    void read_E(char *buffer, qint64 count);
    QByteArray read_E(qint64 count);
    // Like read_E(count), failing with the same message, but into the caller's buffer: small
    // fixed-size reads then allocate nothing.
    void readBytes_E(char *buffer, qint64 count);
    // Reads on from the position until bytes holds size bytes (nothing when it holds them already):
    // a reader that walks records grows its buffer only as far as the next record needs.
    void readOnUntil_E(QByteArray &bytes, qint64 size);
    QByteArray readAll_E();

    void write_E(const QByteArray &bytes);
    void write_E(const char *data, qint64 count);
    // count copies of one byte, written from one block of at most chunkSize bytes.
    void write_E(char value, qint64 count);

    // Makes the content size bytes long when it is shorter. The new bytes read as zero and their
    // storage is taken now (written, not left as a hole), so that later writes inside the content
    // cannot find the disk full. A failure cuts the content back to its old length and throws; the
    // position stays.
    virtual void grow_E(qint64 size);
    // Inserts the bytes at the position; the position ends right after them.
    virtual void insert_E(const QByteArray &bytes);
    // Inserts count zero bytes at the position with one growth of the content; the position ends
    // right after them.
    virtual void insertZeros_E(qint64 count);
    // Removes count bytes at the position; the position stays.
    virtual void remove_E(qint64 count);
    // Puts bytes in place of the count bytes at the position, whatever the two lengths; the
    // position ends right after the new bytes.
    virtual void replace_E(qint64 count, const QByteArray &bytes);

    // ---- Typed values: bytes, integers by bits, 80-bit floats, UUIDs and strings ----
    char readByte_E();
    void writeByte_E(char value);
    // An unsigned integer of bitCount bits (0 to 64) at the absolute bit position *bitPosition,
    // which advances by bitCount. Big-endian bit order takes each byte from its top bit down.
    quint64 readUInt_E(qint64 *bitPosition, int bitCount, QSysInfo::Endian bitOrder);
    // A 10-byte IEEE 754 extended-precision number, cut (never rounded) to a double.
    double readFloat80_E(QSysInfo::Endian byteOrder);
    // 16 bytes: the first three fields in the given byte order, the last 8 bytes as stored.
    QUuid readUuid_E(QSysInfo::Endian byteOrder);
    void writeUuid_E(const QUuid &uuid, QSysInfo::Endian byteOrder);
    // A string behind an optional size field, up to a terminator or a byte limit (-1: none),
    // decoded by codec, or by the likely codec of its bytes when codec is null. Line breaks come
    // back as the read line-break type.
    QString readString_E(const TextCodec *codec, SizeFieldType sizeField, int minBytes, int maxBytes,
                         bool zeroTerminated, bool lineTerminated);
    // The text with the write line-break type, encoded within the limits and the capacity of the
    // size field, which is written first.
    void writeString_E(const QString &text, const TextCodec *codec, SizeFieldType sizeField, int minBytes,
                       int maxBytes, bool byteOrderMark, bool terminated);
    // ---- end of typed values ----

private:
    void checkWritten_E(qint64 written, qint64 count, qint64 position, unsigned int id);
    // Moves size - source bytes from source to target, from the end backwards when the target lies
    // behind the source (making room, after growing the content by the distance), from the front
    // forwards otherwise (closing a gap).
    void moveTail_E(qint64 source, qint64 target, qint64 size);
    // Appends count zero bytes at offset (the end) straight to a file's descriptor; false when the
    // device is no open file, which then takes them through write_E.
    bool writeZerosToFile_E(qint64 offset, qint64 count);

    LineBreakType _readLineBreakType = LineBreakType::Lf;
    LineBreakType _writeLineBreakType = LineBreakType::Native;
    QString _name;
    // The absolute form of an absolute name, made on first use: readers and writers name every
    // stream they make (one per frame) after the file, and cleaning the name each time cost more
    // than the frame.
    mutable QString _absoluteName;
    qint64 _chunkSize = maxChunkSize;
};
