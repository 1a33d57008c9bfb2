#pragma once

#include "coreutil/IoStream.h"

class QFile;

// The stream on a file, named by its path. It starts closed: open it with open_E.
class FileStream : public IoStream
{
    Q_OBJECT

public:
    explicit FileStream(const QString &path, QObject *parent = nullptr);
    ~FileStream() override;

    QIODevice *device() const override;
    QString name() const override;
    // A file stream is always named by its path: a new name is ignored.
    void setName(const QString &name) override;
    // Cuts the file or extends it with zero bytes; a position beyond the new end moves to it.
    void resize_E(qint64 size) override;

private:
    QFile *_file;
    // The absolute form of an absolute path, made once (see IoStream::name).
    QString _absoluteName;
};
