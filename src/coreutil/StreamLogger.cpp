/*
 * Owns one output device and writes events to it under a lock, so the device cannot be replaced in
 * the middle of a line.
 */
#include "coreutil/StreamLogger.h"

#include "coreutil/StringUtil.h"

#include <QFile>

StreamLogger::StreamLogger(QObject *parent) : Logger(parent) {}

StreamLogger::~StreamLogger()
{
    // A plain stream logger is registered by hand; never leave a dangling sink in the registry.
    setEnabled(false);
}

void StreamLogger::setStream(QIODevice *device)
{
    QMutexLocker locker(&_lock);
    if (device == _device)
        return;
    // The logger owns its device, so replacing it deletes the old one.
    delete _device;
    _device = device;
    if (_device)
        _device->setParent(this);
}

void StreamLogger::log(const LogEvent *event)
{
    QMutexLocker locker(&_lock);
    if (!_device)
        return;
    auto *file = qobject_cast<QFile *>(_device);
    LineBreakType lineBreak = LineBreakType::Lf;
    // Handles 1 and 2 are standard output and standard error.
    if (file && file->handle() != 1 && file->handle() != 2)
        lineBreak = LineBreakType::Native;
    const QString line = event->toString(_showTime, _showId, _showType) + QLatin1Char('\n');
    _device->write(StringUtil::convertNewlines(line, lineBreak).toUtf8());
    if (file)
        file->flush();
}
