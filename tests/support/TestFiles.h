#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace TestSupport {

// Writes a fixture file (making its folder); a failure ends the test program.
void writeFile(const QString &path, const QByteArray &content);
// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The text of a symbolic link as it was written; empty for anything else.
QByteArray linkText(const QString &path);
// Sets the modification time of a file or folder ten seconds back, as if it changed in an earlier
// tick of the clock: a look at a folder then takes its stamp as final, without the test waiting for
// the clock to move on. False where the time cannot be set.
bool backdate(const QString &path);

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

// A home folder of the test program's own in a temporary folder, for the life of the object: what
// the program keeps under HOME (Qt's test mode puts its folders into ~/.qttest/, the journals of
// saves among them) goes there and goes with it. A copy of the program that a test starts keeps
// the home it was given.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<HomeFolder> _home;
};

} // namespace TestSupport
