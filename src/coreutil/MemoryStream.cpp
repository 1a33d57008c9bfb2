/*
 * Wraps a QBuffer as an IoStream and adds shortcuts that hand a whole byte array over by Qt's
 * implicit sharing instead of copying it. Replacing or resizing content works on the buffer's
 * array directly where it can, so the read/write position must be put right by hand afterwards.
 * The two static helpers take any IoStream and use the shortcut only when it gives the same result
 * as an ordinary read or write.
 */
#include "coreutil/MemoryStream.h"

#include "coreutil/Exception.h"
#include "coreutil/MessageId.h"

#include <QBuffer>

#include <algorithm>
#include <new>

MemoryStream::MemoryStream(const QByteArray &data, QIODevice::OpenMode mode, QObject *parent)
    : IoStream(parent), _buffer(this)
{
    // QBuffer refuses setData while open, so the content goes in first.
    _buffer.setData(data);
    // A mode without any access is refused quietly (QBuffer would warn about it).
    if (mode & (QIODevice::ReadWrite | QIODevice::Append))
        _buffer.open(mode);
}

MemoryStream::~MemoryStream() = default;

QIODevice *MemoryStream::device() const
{
    return &_buffer;
}

QByteArray MemoryStream::data_E()
{
    return _buffer.data();
}

void MemoryStream::setData_E(const QByteArray &bytes)
{
    if (!_buffer.isOpen()) {
        _buffer.setData(bytes);
        return;
    }
    const QIODevice::OpenMode mode = _buffer.openMode();
    if (!(mode & (QIODevice::Append | QIODevice::Truncate))) {
        // Reopening would land at the start of the same content: readers that take one stream
        // through many small blocks skip closing and opening the buffer each time.
        _buffer.buffer() = bytes;
        // The assignment leaves the old position, which may lie past the end of shorter content.
        _buffer.seek(0);
        return;
    }
    _buffer.close();
    _buffer.setData(bytes);
    open_E(mode);
}

void MemoryStream::resize_E(qint64 size)
{
    // Checked before the cast to int below, which would otherwise change larger values.
    if (size < 0 || size > 2147483647)
        throw Exception(0xe8afdd55_msg, {identifier(), size});
    QByteArray &bytes = _buffer.buffer();
    const int oldSize = bytes.size();
    try {
        bytes.resize(int(size));
    } catch (const std::bad_alloc &) {
        throw Exception(0xe8afdd55_msg, {identifier(), size});
    }
    // QByteArray::resize leaves added bytes uninitialized: growing from 3 to 5 bytes zeroes
    // indexes 3 and 4.
    if (size > oldSize)
        std::fill(bytes.begin() + oldSize, bytes.end(), '\0');
    // After a cut from 10 bytes to 4, a position of 8 moves to 4.
    if (_buffer.isOpen() && _buffer.pos() > size)
        seek_E(size);
}

bool MemoryStream::takeWhole_E(IoStream *stream, qint64 start, qint64 count, QByteArray *bytes)
{
    auto *memory = qobject_cast<MemoryStream *>(stream);
    if (!memory || start != 0 || count != memory->device()->size())
        return false;
    const QByteArray whole = memory->data_E();
    if (whole.size() != count)
        return false;
    // Moves the position as a real read would; should the seek throw, the caller's array is still
    // untouched.
    memory->seek_E(count);
    *bytes = whole;
    return true;
}

void MemoryStream::writeWhole_E(IoStream *stream, const QByteArray &bytes)
{
    auto *memory = qobject_cast<MemoryStream *>(stream);
    QIODevice *device = memory ? memory->device() : nullptr;
    if (device && device->isWritable() && !(device->openMode() & (QIODevice::Append | QIODevice::Truncate))
        && device->size() == 0) {
        memory->setData_E(bytes);
        // setData_E leaves the position at 0, but a write must end behind its bytes.
        memory->seek_E(bytes.size());
        return;
    }
    stream->write_E(bytes);
}
