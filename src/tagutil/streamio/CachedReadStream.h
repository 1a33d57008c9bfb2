#pragma once

#include "coreutil/FileBlockCache.h"
#include "coreutil/FileStream.h"
#include "coreutil/IoStream.h"

// A read-only view of an open file, for the readers of one tag or attribute read. The readers make
// many small reads and seeks (headers, frames, pages, the tags at both ends); here the blocks of
// the file that they touch are read once and kept until the view ends, as FileBlockCache chooses
// them (few, so a walk through a huge file holds little; large reads go straight to the file), and
// the file's size is taken once. A file stream's own device keeps such blocks itself: the view
// then reads through it and keeps none of its own.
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
    class Device : public QIODevice
    {
    public:
        Device(QIODevice *file, QObject *parent);

        bool isSequential() const override { return false; }
        qint64 size() const override { return _size; }

    protected:
        qint64 readData(char *data, qint64 maxSize) override;
        qint64 writeData(const char *, qint64) override { return -1; }

    private:
        static qint64 readBlocks(void *device, qint64 offset, char *data, qint64 count);
        qint64 readFile(qint64 offset, char *data, qint64 count);

        QIODevice *_file;
        // The file stream's device when the file is one that reads at the position.
        FileStream::Device *_positional = nullptr;
        qint64 _size;
        int _handle = -1;
        FileBlockCache _blocks;
    };

    // A member, not a heap object of its own; still a child, so that it follows the view into
    // another thread. Destroyed before the QObject below, which therefore never deletes it.
    mutable Device _device;
    QString _name;
};
