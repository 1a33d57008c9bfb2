#pragma once

#include "coreutil/StreamLogger.h"

// Writes log lines to the process's standard output.
class ConsoleLogger : public StreamLogger
{
public:
    explicit ConsoleLogger(QObject *parent = nullptr);
    ~ConsoleLogger() override;
};
