#include "support/OpenWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace TestSupport {

OpenWatch::OpenWatch(const QStringList &paths)
{
    _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const QString &path : paths) {
        if (_fd >= 0 && ::inotify_add_watch(_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) < 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
}

OpenWatch::~OpenWatch()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool OpenWatch::anythingOpened()
{
    // Events are queued when they happen: what the operation did before this call is there.
    alignas(inotify_event) char buffer[4096];
    bool opened = false;
    while (_fd >= 0 && ::read(_fd, buffer, sizeof buffer) > 0)
        opened = true;
    return opened;
}

} // namespace TestSupport
