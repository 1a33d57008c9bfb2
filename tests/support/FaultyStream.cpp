#include "support/FaultyStream.h"

qint64 FaultyBuffer::writeData(const char *data, qint64 len)
{
    if (++writeCalls == failWriteAt) {
        setErrorString(QStringLiteral("write %1 refused").arg(writeCalls));
        return -1;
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
    bytes.resize(int(size));
    if (size > oldSize)
        bytes.replace(oldSize, int(size) - oldSize, QByteArray(int(size) - oldSize, '\0'));
    if (_buffer->pos() > size)
        seek_E(size);
}
