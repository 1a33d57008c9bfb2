#pragma once

#include "coreutil/IoStream.h"

#include <QBuffer>

// A byte buffer that fails on demand: its k-th write or read call transfers nothing and reports
// an error, and it may claim to be sequential. For tests of what streams do when a device fails.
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

protected:
    qint64 writeData(const char *data, qint64 len) override;
    qint64 readData(char *data, qint64 len) override;
};

// An IoStream over a FaultyBuffer, resizable like a memory stream.
class FaultyStream : public IoStream
{
    Q_OBJECT

public:
    explicit FaultyStream(const QByteArray &data = QByteArray(), QObject *parent = nullptr);

    QIODevice *device() const override { return _buffer; }
    FaultyBuffer *buffer() const { return _buffer; }
    QByteArray content() const { return _buffer->data(); }
    void resize_E(qint64 size) override;

private:
    FaultyBuffer *_buffer;
};
