#include "tagutil/streamio/CachedReadStream.h"

#include "coreutil/FileStream.h"
#include "coreutil/SystemErrorText.h"

#include <QFileDevice>

#include <algorithm>

CachedReadStream::Device::Device(QIODevice *file, QObject *parent)
    : QIODevice(parent)
    , _file(file)
    , _size(file->size())
    // A failed block stays empty: the view reads no block twice.
    , _blocks(&Device::readBlocks, this, {/*recycleBlocks*/ false, /*keepFailedBlocks*/ true})
{
    // A file stream's device keeps its blocks itself: the view reads through it, so that a save
    // that looks at the file through a view and then through the stream reads it once.
    if (auto *positional = dynamic_cast<FileStream::Device *>(file); positional && positional->isPositional())
        _positional = positional;
    auto *fileDevice = qobject_cast<QFileDevice *>(file);
    _handle = fileDevice ? fileDevice->handle() : -1;
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CachedReadStream::Device::readData(char *data, qint64 maxSize)
{
    const qint64 start = pos();
    if (start < 0 || maxSize < 0)
        return -1;
    const qint64 count = std::min(maxSize, std::max<qint64>(0, _size - start));
    if (count == 0)
        return 0;
    if (_positional) {
        const qint64 read = _positional->readAt(start, data, count);
        if (read < 0)
            setErrorString(SystemErrorText::ofDevice(_positional));
        return read;
    }
    const qint64 read = _blocks.read(start, data, count, _size);
    // Short of the end, nothing read from the blocks is a failure; a read straight from the file
    // tells for itself.
    return read == 0 && count < FileBlockCache::directReadSize ? -1 : read;
}

qint64 CachedReadStream::Device::readBlocks(void *device, qint64 offset, char *data, qint64 count)
{
    return static_cast<Device *>(device)->readFile(offset, data, count);
}

qint64 CachedReadStream::Device::readFile(qint64 offset, char *data, qint64 count)
{
#ifdef Q_OS_UNIX
    if (_handle >= 0) {
        int error = 0;
        const qint64 read = FileStream::Device::readDescriptor(_handle, offset, data, count, &error);
        if (error != 0)
            setErrorString(SystemErrorText::of(error));
        return read;
    }
#endif
    if (!_file->seek(offset)) {
        setErrorString(SystemErrorText::ofDevice(_file));
        return -1;
    }
    const qint64 read = _file->read(data, count);
    if (read < 0)
        setErrorString(SystemErrorText::ofDevice(_file));
    return read;
}

CachedReadStream::CachedReadStream(QIODevice *file, const QString &name, QObject *parent)
    : IoStream(parent)
    , _device(file, this)
    , _name(name)
{
}

CachedReadStream::~CachedReadStream() = default;

QIODevice *CachedReadStream::device() const
{
    return &_device;
}

void CachedReadStream::setName(const QString & /*name*/) {}
