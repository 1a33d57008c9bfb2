#pragma once

#include "coreutil/StreamLogger.h"

// Appends log lines to a file; the folder must exist, the file is created when missing.
class FileLogger : public StreamLogger
{
public:
    explicit FileLogger(const QString &path, QObject *parent = nullptr);
    ~FileLogger() override;

    void setFile(const QString &path);
    QString path() const;

private:
    QString _path;
};
