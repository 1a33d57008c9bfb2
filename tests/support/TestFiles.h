#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Writes a fixture file (making its folder); a failure ends the test program.
void writeFile(const QString &path, const QByteArray &content);
// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The text of a symbolic link as it was written; empty for anything else.
QByteArray linkText(const QString &path);

// Points HOME, and the folders derived from it, somewhere else for the life of the object.
class HomeFolder
{
public:
    explicit HomeFolder(const QString &path);
    ~HomeFolder();
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;

private:
    QByteArray _old;
};

// Lowers the size up to which this process may write files (RLIMIT_FSIZE) for the life of the
// object, with SIGXFSZ ignored: writes past it fail with EFBIG, as on a disk that refuses them.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // Whether the limit was set.
    bool isSet() const { return _set; }

private:
    qint64 _oldCurrent = 0;
    void (*_oldSignal)(int) = nullptr;
    bool _signalSet = false;
    bool _set = false;
};

} // namespace TestSupport
