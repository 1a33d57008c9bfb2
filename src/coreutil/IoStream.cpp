#include "coreutil/IoStream.h"

#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/MessageId.h"

#include <QDir>
#include <QFileDevice>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The largest byte array Qt can hold.
constexpr qint64 maxByteArraySize = std::numeric_limits<int>::max() - 32;

} // namespace

IoStream::IoStream(QObject *parent) : QObject(parent) {}

IoStream::~IoStream() = default;

QString IoStream::name() const
{
    return _name.isEmpty() ? QString() : FileSystem::absolutePath(_name);
}

void IoStream::setName(const QString &name)
{
    _name = name;
}

void IoStream::setChunkSize(qint64 size)
{
    _chunkSize = std::clamp<qint64>(size, 1, maxChunkSize);
}

bool IoStream::canOpen(QIODevice::OpenMode mode)
{
    QIODevice *d = device();
    if (d->isOpen() || !d->open(mode))
        return false;
    d->close();
    return true;
}

void IoStream::open_E(QIODevice::OpenMode mode)
{
    QIODevice *d = device();
    if (!d->open(mode))
        throw Exception(0xe4551ae1_msg, {identifier(), modeWords(mode), d->errorString()});
}

QString IoStream::modeWords(QIODevice::OpenMode mode)
{
    static const std::pair<QIODevice::OpenModeFlag, const char *> words[] = {
        {QIODevice::ReadOnly, "read"},         {QIODevice::WriteOnly, "write"},
        {QIODevice::Append, "append"},         {QIODevice::Truncate, "truncate"},
        {QIODevice::Text, "text"},             {QIODevice::Unbuffered, "unbuffered"},
        {QIODevice::NewOnly, "new only"},      {QIODevice::ExistingOnly, "existing only"},
    };
    QStringList result;
    for (const auto &[flag, word] : words) {
        if ((mode & flag) == flag)
            result << QString::fromLatin1(word);
    }
    return result.isEmpty() ? QStringLiteral("unspecified") : result.join(QLatin1Char(' '));
}

QString IoStream::identifier() const
{
    const QString n = name();
    if (!n.isEmpty())
        return QDir::toNativeSeparators(n);
    const QIODevice *d = device();
    return QStringLiteral("[%1, size = %2]")
        .arg(QString::fromLatin1(d->metaObject()->className()))
        .arg(d->size());
}

void IoStream::seek_E(qint64 offset)
{
    QIODevice *d = device();
    if (!d->seek(offset))
        throw Exception(0x1bf792a2_msg, {offset, identifier(), d->errorString()});
}

void IoStream::read_E(char *buffer, qint64 count)
{
    QIODevice *d = device();
    const qint64 position = d->pos();
    if (count < 0 || d->read(buffer, count) != count)
        throw Exception(0xcc0808e7_msg, {count, position, identifier(), d->errorString()});
}

QByteArray IoStream::read_E(qint64 count)
{
    QIODevice *d = device();
    const qint64 position = d->pos();
    // The count often comes from the bytes of a file: check it against what is there before
    // anything is allocated for it.
    const bool possible = count >= 0 && count <= maxByteArraySize
                          && (d->isSequential() || count <= d->size() - position);
    QByteArray result;
    if (possible) {
        result = d->read(count);
        if (result.size() == count)
            return result;
    }
    throw Exception(0xed254e67_msg, {count, position, identifier(), d->errorString()});
}

QByteArray IoStream::readAll_E()
{
    QIODevice *d = device();
    const qint64 available = d->bytesAvailable();
    if (available <= maxByteArraySize) {
        const QByteArray result = d->readAll();
        if (result.size() == available)
            return result;
    }
    throw Exception(0xa4fbb2db_msg, {identifier(), d->errorString()});
}

void IoStream::checkWritten_E(qint64 written, qint64 count, qint64 position, unsigned int id)
{
    QIODevice *d = device();
    // A file device keeps small writes in its buffer and would report their failure only at a
    // later seek or, worse, at close, where nobody sees it: push them out now.
    bool ok = written == count;
    if (ok) {
        if (auto *file = qobject_cast<QFileDevice *>(d))
            ok = file->flush();
    }
    if (!ok)
        throw Exception(id, {count, position, identifier(), d->errorString()});
}

void IoStream::write_E(const QByteArray &bytes)
{
    const qint64 position = device()->pos();
    checkWritten_E(device()->write(bytes), bytes.size(), position, 0xac2118a1_msg);
}

void IoStream::write_E(const char *data, qint64 count)
{
    const qint64 position = device()->pos();
    const qint64 written = count < 0 ? -1 : device()->write(data, count);
    checkWritten_E(written, count, position, 0xc1c99ebc_msg);
}

void IoStream::write_E(char value, qint64 count)
{
    if (count < 0)
        throw Exception(0x60e3e649_msg, {count});
    if (count == 0)
        return;
    const QByteArray block(int(std::min(count, _chunkSize)), value);
    for (qint64 owed = count; owed > 0;) {
        const qint64 n = std::min<qint64>(owed, block.size());
        write_E(block.constData(), n);
        owed -= n;
    }
}

QByteArray IoStream::data_E()
{
    QIODevice *d = device();
    if (!d->isOpen() || !d->isReadable() || d->isSequential())
        throw Exception(0x03ea6ce1_msg, {identifier()});
    const qint64 position = d->pos();
    seek_E(0);
    const QByteArray result = readAll_E();
    seek_E(position);
    return result;
}

void IoStream::setData_E(const QByteArray &bytes)
{
    QIODevice *d = device();
    if (!d->isOpen() || !d->isWritable() || d->isSequential())
        throw Exception(0x7e51cb2b_msg, {identifier()});
    seek_E(0);
    write_E(bytes);
    resize_E(bytes.size());
    seek_E(0);
}

void IoStream::resize_E(qint64 /*size*/)
{
    throw Exception(0x94c3fd61_msg, {identifier()});
}

void IoStream::moveTail_E(qint64 source, qint64 target, qint64 size)
{
    qint64 rest = size - source;
    if (rest <= 0 || source == target)
        return;
    // One buffer for every chunk: the most a move ever holds.
    QByteArray chunk(int(std::min(rest, _chunkSize)), Qt::Uninitialized);
    const bool backwards = target > source;
    qint64 from = backwards ? size : source;
    qint64 to = backwards ? target + rest : target;
    while (rest > 0) {
        const qint64 n = std::min<qint64>(rest, chunk.size());
        if (backwards) {
            from -= n;
            to -= n;
        }
        seek_E(from);
        read_E(chunk.data(), n);
        seek_E(to);
        write_E(chunk.constData(), n);
        if (!backwards) {
            from += n;
            to += n;
        }
        rest -= n;
    }
}

void IoStream::insert_E(const QByteArray &bytes)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0xa0ec4be8_msg, {identifier()});
    const qint64 size = d->size();
    const qint64 position = d->pos();
    if (position >= size || bytes.isEmpty()) {
        write_E(bytes);
        return;
    }
    moveTail_E(position, position + bytes.size(), size);
    seek_E(position);
    write_E(bytes);
}

void IoStream::remove_E(qint64 count)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0x144642ec_msg, {identifier()});
    if (count < 0)
        throw Exception(0x6d444d51_msg, {identifier(), count});
    if (count == 0)
        return;
    const qint64 position = d->pos();
    const qint64 size = d->size();
    if (count >= size - position) {
        resize_E(position);
        return;
    }
    moveTail_E(position + count, position, size);
    resize_E(size - count);
    seek_E(position);
}

void IoStream::replace_E(qint64 count, const QByteArray &bytes)
{
    QIODevice *d = device();
    if (d->isSequential())
        throw Exception(0xbb304548_msg, {identifier()});
    if (count < 0)
        throw Exception(0x5b7b5c89_msg, {identifier(), count});
    const qint64 n = bytes.size();
    const qint64 overwritten = std::min(count, n);
    write_E(bytes.constData(), overwritten);
    if (count < n)
        insert_E(bytes.mid(int(overwritten)));
    else if (n < count)
        remove_E(count - overwritten);
}
