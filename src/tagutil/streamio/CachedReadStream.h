#pragma once

#include "coreutil/FileBlockCache.h"
#include "coreutil/IoStream.h"

// A read-only view of an open file, for the readers of one tag or attribute read. The readers make
// many small reads and seeks (headers, frames, pages, the tags at both ends); here each 16 KiB
// block of the file that they touch is read once with one system call and kept until the view
// ends (at most 16 blocks besides the first and the last, so a walk through a huge file holds
// little), and the file's size is taken once. Reads of several blocks at once go straight to the
// file. A file stream's own device keeps such blocks itself: the view then reads through it and
// keeps none of its own.
// The view has the name of the stream it stands for, so messages and linked covers name the file.
class CachedReadStream : public IoStream
{
    Q_OBJECT

public:
    static constexpr qint64 blockSize = FileBlockCache::blockSize;

    // file: open for reading, not owned, and not read otherwise while the view is used.
    CachedReadStream(QIODevice *file, const QString &name, QObject *parent = nullptr);
    ~CachedReadStream() override;

    QIODevice *device() const override;
    QString name() const override { return _name; }
    void setName(const QString &name) override;

private:
    class Device;
    Device *_device;
    QString _name;
};
