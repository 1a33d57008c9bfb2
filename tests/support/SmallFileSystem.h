#pragma once

#include <QString>

namespace TestSupport {

// A small tmpfs mounted on a folder (inside a QTemporaryDir), to run a save on a real full disk.
// Mounting needs the right to mount (CI runs as root); where it is missing isMounted() is false and
// errorString() says why, for a QSKIP. The folder is unmounted when the object goes.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString &mountPoint, qint64 size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return _mounted; }
    QString errorString() const { return _error; }
    QString path() const { return _path; }

    // Takes every free block with a filler file; false when that did not end in a full disk.
    bool fill();
    // Gives back about bytes of the filler (whole pages, rounded down).
    bool release(qint64 bytes);
    // Removes the filler: the rest of the file system is free again.
    void empty();

private:
    QString _path;
    QString _filler;
    bool _mounted = false;
    QString _error;
};

} // namespace TestSupport
