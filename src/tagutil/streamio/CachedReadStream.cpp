#include "tagutil/streamio/CachedReadStream.h"

#include "coreutil/FileStream.h"

#include <QFileDevice>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <iterator>

class CachedReadStream::Device : public QIODevice
{
public:
    static constexpr int maxKeptBlocks = 16;

    Device(QIODevice *file, QObject *parent)
        : QIODevice(parent)
        , _file(file)
        , _size(file->size())
    {
        // A file stream's device keeps its blocks itself: the view reads through it, so that a
        // save that looks at the file through a view and then through the stream reads it once.
        if (auto *positional = dynamic_cast<FileStream::Device *>(file); positional && positional->isPositional())
            _positional = positional;
        auto *fileDevice = qobject_cast<QFileDevice *>(file);
        _handle = fileDevice ? fileDevice->handle() : -1;
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return _size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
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
                setErrorString(_positional->errorString());
            return read;
        }
        if (count >= 4 * blockSize)
            return readFile(start, data, count);
        qint64 done = 0;
        while (done < count) {
            const qint64 position = start + done;
            const QByteArray &block = blockAt(position / blockSize);
            const qint64 offset = position % blockSize;
            const qint64 n = std::min<qint64>(count - done, block.size() - offset);
            if (n <= 0)
                break;
            std::memcpy(data + done, block.constData() + offset, size_t(n));
            done += n;
        }
        return done > 0 ? done : -1;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &blockAt(qint64 index)
    {
        auto it = _blocks.find(index);
        if (it == _blocks.end()) {
            // A reader walking through a huge file (a packet that never ends) must not keep all of
            // it: past the limit only the head and the tail, which readers come back to, stay.
            if (_blocks.size() >= maxKeptBlocks) {
                const qint64 last = (_size - 1) / blockSize;
                for (auto kept = _blocks.begin(); kept != _blocks.end();)
                    kept = kept.key() == 0 || kept.key() == last ? std::next(kept) : _blocks.erase(kept);
            }
            const qint64 offset = index * blockSize;
            QByteArray bytes(int(std::min(blockSize, _size - offset)), Qt::Uninitialized);
            const qint64 read = readFile(offset, bytes.data(), bytes.size());
            bytes.truncate(int(std::max<qint64>(0, read)));
            it = _blocks.insert(index, bytes);
        }
        return it.value();
    }

    qint64 readFile(qint64 offset, char *data, qint64 count)
    {
#ifdef Q_OS_UNIX
        if (_handle >= 0) {
            int error = 0;
            const qint64 read = FileStream::Device::readDescriptor(_handle, offset, data, count, &error);
            if (error != 0)
                setErrorString(qt_error_string(error));
            return read;
        }
#endif
        if (!_file->seek(offset)) {
            setErrorString(_file->errorString());
            return -1;
        }
        const qint64 read = _file->read(data, count);
        if (read < 0)
            setErrorString(_file->errorString());
        return read;
    }

    QIODevice *_file;
    FileStream::Device *_positional = nullptr;
    qint64 _size;
    int _handle = -1;
    QHash<qint64, QByteArray> _blocks;
};

CachedReadStream::CachedReadStream(QIODevice *file, const QString &name, QObject *parent)
    : IoStream(parent)
    , _device(new Device(file, this))
    , _name(name)
{
}

CachedReadStream::~CachedReadStream() = default;

QIODevice *CachedReadStream::device() const
{
    return _device;
}

void CachedReadStream::setName(const QString & /*name*/) {}
