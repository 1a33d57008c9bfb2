/*
 * Gives a test a size-limited tmpfs whose free space it can control. The constructor mounts it and
 * records either success or an error text; fill() then grows one filler file until writes stop,
 * release() shortens that file, and empty() deletes it. The filler is the shared state, so
 * release() makes sense after fill().
 */
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport {

SmallFileSystem::SmallFileSystem(const QString &mountPoint, qint64 size)
    : _path(mountPoint)
    , _filler(QDir(mountPoint).filePath(QStringLiteral(".filler")))
{
    if (!QDir().mkpath(mountPoint)) {
        _error = QStringLiteral("cannot make %1").arg(mountPoint);
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        _error = QStringLiteral("cannot mount a tmpfs on %1: %2").arg(mountPoint, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    _mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // After a failed constructor nothing was mounted here, so the folder is left alone.
    if (!_mounted)
        return;
    const QByteArray path = QFile::encodeName(_path);
    // A file still open somewhere keeps the mount busy: it is detached then, and goes when closed.
    if (::umount2(path.constData(), 0) != 0)
        ::umount2(path.constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    // O_APPEND lets a second fill() after release() extend the existing filler rather than
    // overwrite it.
    const int fd = ::open(QFile::encodeName(_filler).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    const QByteArray block(int(page), 'f');
    bool full = false;
    for (;;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written == block.size())
            continue;
        // A short write means the space ran out midway, so it counts as full just like ENOSPC;
        // other errors do not.
        full = written >= 0 || errno == ENOSPC;
        break;
    }
    // A page written only in part would still hold free bytes: the filler ends at a page boundary.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end >= 0 && ::ftruncate(fd, end - end % page) != 0)
        full = false;
    ::close(fd);
    return full;
}

bool SmallFileSystem::release(qint64 bytes)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    QFile filler(_filler);
    const qint64 size = filler.size();
    // With 4096-byte pages, a request for 10000 bytes frees 8192; qMin keeps the new size from
    // going below zero.
    const qint64 freed = qMin(size, bytes - bytes % page);
    return QFile::resize(_filler, size - freed);
}

void SmallFileSystem::empty()
{
    QFile::remove(_filler);
}

} // namespace TestSupport
