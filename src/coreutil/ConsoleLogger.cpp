/*
 * Wraps stdout in a QFile that serves as the base logger's stream.
 */
#include "coreutil/ConsoleLogger.h"

#include <QFile>

#include <cstdio>

ConsoleLogger::ConsoleLogger(QObject *parent) : StreamLogger(parent)
{
    auto *out = new QFile(this);
    out->open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    setStream(out);
    setEnabled(true);
}

ConsoleLogger::~ConsoleLogger()
{
    // Must precede ~QObject, which deletes the QFile.
    setEnabled(false);
}
