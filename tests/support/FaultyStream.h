#pragma once

#include "coreutil/IoStream.h"

#include <QBuffer>

// A byte buffer that fails on demand: its k-th write or read call transfers nothing and reports
// an error, and it may claim to be sequential. With a capacity it behaves as a full disk: a write
// that would make the content longer takes only the bytes that still fit and reports an error.
// For tests of what streams do when a device fails.
class FaultyBuffer : public QBuffer
{
    Q_OBJECT

public:
    using QBuffer::QBuffer;

    bool isSequential() const override { return sequential; }

    bool sequential = false;
    int failWriteAt = 0; // 1-based number of the write call that fails; 0: none
    int failReadAt = 0;
    int writeCalls = 0;
    int readCalls = 0;
    qint64 capacity = -1; // the most bytes the content may hold; -1: no limit

protected:
    qint64 writeData(const char *data, qint64 len) override;
    qint64 readData(char *data, qint64 len) override;
};

// An IoStream over a FaultyBuffer, resizable like a memory stream. A resize beyond the buffer's
// capacity throws, as a full disk refuses it.
class FaultyStream : public IoStream
{
    Q_OBJECT

public:
    explicit FaultyStream(const QByteArray &data = QByteArray(), QObject *parent = nullptr);

    QIODevice *device() const override { return _buffer; }
    FaultyBuffer *buffer() const { return _buffer; }
    QByteArray content() const { return _buffer->data(); }
    void resize_E(qint64 size) override;
    // Lets the content grow by free more bytes from its present size; -1 for no limit.
    void setFreeSpace(qint64 free);

private:
    FaultyBuffer *_buffer;
};
