#pragma once

#include "coreutil/Logger.h"

class QIODevice;

// Writes each event as one UTF-8 line to its device, flushing files after every line.
class StreamLogger : public Logger
{
public:
    explicit StreamLogger(QObject *parent = nullptr);
    ~StreamLogger() override;

    void setStream(QIODevice *device);
    void log(const LogEvent *event) override;

protected:
    QIODevice *_device = nullptr;
};
