#include "coreutil/FileStream.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"

#include <QDir>
#include <QFile>

FileStream::FileStream(const QString &path, QObject *parent)
    : IoStream(parent)
    , _file(new QFile(path, this))
    , _absoluteName(QDir::isAbsolutePath(path) ? FileSystem::absolutePath(path) : QString())
{
}

FileStream::~FileStream() = default;

QIODevice *FileStream::device() const
{
    return _file;
}

QString FileStream::name() const
{
    if (!_absoluteName.isEmpty())
        return _absoluteName;
    const QString path = _file->fileName();
    return path.isEmpty() ? QString() : FileSystem::absolutePath(path);
}

void FileStream::setName(const QString & /*name*/) {}

void FileStream::resize_E(qint64 size)
{
    const bool open = _file->isOpen();
    const qint64 position = open ? _file->pos() : 0;
    if (open) {
        // QFile keeps read-ahead bytes that a resize does not drop: a read after shrinking would
        // return bytes that are gone. A backward seek, or one past everything buffered, empties it.
        seek_E(position > 0 ? 0 : maxChunkSize);
        seek_E(position);
    }
    if (size < 0 || !_file->resize(size))
        throw Exception(0x976dee66_msg, {identifier(), size});
    if (open && position > size)
        seek_E(size);
}
