#pragma once

#include <QString>
#include <QStringList>

namespace TestSupport {

// Tells whether anything opened or read a file or listed a folder at the watched paths (inotify):
// a test shows that an operation never reached files it must leave alone. A folder's watch covers
// the entries directly inside it. isWatching() is false where inotify is refused.
class OpenWatch
{
public:
    explicit OpenWatch(const QStringList &paths);
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isWatching() const { return _fd >= 0; }
    // Whether an open or a read happened since the watch began; the events are taken only once.
    bool anythingOpened();

private:
    int _fd = -1;
};

} // namespace TestSupport
