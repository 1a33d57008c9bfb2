#pragma once

#include "coreutil/IoStream.h"

#include <QBuffer>

// The stream on a byte array in memory, which it holds as its own copy. It is open from
// construction in the mode given (it stays closed when the buffer refuses the mode).
class MemoryStream : public IoStream
{
    Q_OBJECT

public:
    explicit MemoryStream(const QByteArray &data = QByteArray(),
                          QIODevice::OpenMode mode = QIODevice::ReadWrite, QObject *parent = nullptr);
    ~MemoryStream() override;

    QIODevice *device() const override;
    // The whole content, open or not; the position stays.
    QByteArray data_E() override;
    // Replaces the whole content; an open stream is reopened in its mode.
    void setData_E(const QByteArray &bytes) override;
    // Cuts the content or appends zero bytes; 0 to 2147483647 bytes.
    void resize_E(qint64 size) override;

    // Where stream is a memory stream that holds exactly count bytes and start is 0 (a tag a save
    // has just written there): true, with its whole content in bytes, shared rather than copied, and
    // the position behind it. False, and nothing read, otherwise.
    static bool takeWhole_E(IoStream *stream, qint64 start, qint64 count, QByteArray *bytes);
    // Writes bytes at the stream's position. A memory stream open for writing that holds nothing
    // yet (a save building its new tag) takes them as they are, shared rather than copied: bytes
    // must hold their own data, not a view made by QByteArray::fromRawData.
    static void writeWhole_E(IoStream *stream, const QByteArray &bytes);

private:
    // A member, not a heap object of its own; still a child, so that it follows the stream into
    // another thread. Destroyed before the QObject below, which therefore never deletes it.
    mutable QBuffer _buffer;
};
