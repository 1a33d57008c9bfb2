/*
 * Makes an in-memory buffer fail at a chosen read or write call or run out of room, and wraps it
 * as a stream. The overrides check the call numbers and the capacity before passing a call on to
 * QBuffer. Resizing works on the same byte array and refuses growth by the same capacity.
 */
#include "support/FaultyStream.h"

#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"

qint64 FaultyBuffer::writeData(const char *data, qint64 len)
{
    // Counted before the comparison, so the first call is number 1 and a failWriteAt of 0 matches
    // none.
    if (++writeCalls == failWriteAt) {
        setErrorString(QStringLiteral("write %1 refused").arg(writeCalls));
        return -1;
    }
    // The limit is at least the present size, so overwriting existing bytes still works on a full
    // buffer. With capacity 10, size 8 and position 6, a write of 5 would end at 11, so 4 bytes go
    // in.
    if (capacity >= 0 && pos() + len > qMax(capacity, qint64(buffer().size()))) {
        // A full disk: what still fits is written, the rest is refused.
        const qint64 fits = qMax<qint64>(0, qMax(capacity, qint64(buffer().size())) - pos());
        setErrorString(QStringLiteral("No space left on device"));
        if (fits == 0)
            return -1;
        return QBuffer::writeData(data, fits);
    }
    return QBuffer::writeData(data, len);
}

qint64 FaultyBuffer::readData(char *data, qint64 len)
{
    if (++readCalls == failReadAt) {
        setErrorString(QStringLiteral("read %1 refused").arg(readCalls));
        return -1;
    }
    return QBuffer::readData(data, len);
}

FaultyStream::FaultyStream(const QByteArray &data, QObject *parent) : IoStream(parent), _buffer(new FaultyBuffer(this))
{
    _buffer->setData(data);
    _buffer->open(QIODevice::ReadWrite);
}

void FaultyStream::resize_E(qint64 size)
{
    QByteArray &bytes = _buffer->buffer();
    const int oldSize = bytes.size();
    if (_buffer->capacity >= 0 && size > oldSize && size > _buffer->capacity)
        throw Exception(0x976dee66_msg, {identifier(), size});
    // QByteArray::resize leaves added bytes uninitialised, so a growth is filled with zeros
    // afterwards.
    bytes.resize(int(size));
    if (size > oldSize)
        bytes.replace(oldSize, int(size) - oldSize, QByteArray(int(size) - oldSize, '\0'));
    if (_buffer->pos() > size)
        seek_E(size);
}

void FaultyStream::setFreeSpace(qint64 free)
{
    _buffer->capacity = free < 0 ? -1 : _buffer->buffer().size() + free;
}
