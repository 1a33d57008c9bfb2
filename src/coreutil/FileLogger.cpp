#include "coreutil/FileLogger.h"

#include <QFile>

#include <memory>

FileLogger::FileLogger(const QString &path, QObject *parent) : StreamLogger(parent)
{
    setFile(path);
    setEnabled(true);
}

FileLogger::~FileLogger()
{
    setEnabled(false);
}

void FileLogger::setFile(const QString &path)
{
    QMutexLocker locker(&_lock);
    auto file = std::make_unique<QFile>(path);
    // Append mode: lines always land at the end, even when two loggers share the file.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append) || !file->seek(file->size()))
        return;
    setStream(file.release());
    _path = path;
}

QString FileLogger::path() const
{
    QMutexLocker locker(&_lock);
    return _path;
}
