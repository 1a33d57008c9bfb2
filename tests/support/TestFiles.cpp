/*
 * Offers file helpers for fixtures and guards that change process-wide state, namely HOME, the
 * file size limit and a signal handler, and put it back when they are destroyed. Guards of the
 * same kind must therefore end in reverse order of their creation. TemporaryHome builds on
 * HomeFolder and marks its home in the environment for child processes.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TestSupport::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

QByteArray TestSupport::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestSupport::linkText(const QString &path)
{
    char buffer[4096];
    // readlink adds no terminating zero, so the returned length sets the end of the text.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QByteArray() : QByteArray(buffer, int(length));
}

bool TestSupport::backdate(const QString &path)
{
    // The first entry is the access time, which UTIME_OMIT leaves unchanged.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 10, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

TestSupport::HomeFolder::HomeFolder(const QString &path)
    : _old(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(path));
}

TestSupport::HomeFolder::~HomeFolder()
{
    qputenv("HOME", _old);
}

TestSupport::FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    _oldCurrent = qint64(limit.rlim_cur);
    // Ignored before the limit drops, because the default action of SIGXFSZ would kill the process
    // on the first oversized write.
    _oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    _signalSet = true;
    // The hard limit stays as it was, which lets the destructor raise the soft limit again without
    // privileges.
    limit.rlim_cur = rlim_t(bytes);
    _set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TestSupport::FileSizeLimit::~FileSizeLimit()
{
    // Tests _signalSet rather than _set, since the handler needs restoring even where setrlimit
    // failed.
    if (!_signalSet)
        return;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(_oldCurrent);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, _oldSignal);
}

namespace {

// Set while a test program's own home is in use: the copies it starts inherit it.
const char temporaryHomeVariable[] = "QUAVERO_TEST_HOME";

} // namespace

TestSupport::TemporaryHome::TemporaryHome()
{
    if (qEnvironmentVariableIsSet(temporaryHomeVariable))
        return;
    _dir = std::make_unique<QTemporaryDir>();
    if (!_dir->isValid())
        qFatal("cannot make a temporary home folder: %s", qPrintable(_dir->errorString()));
    _home = std::make_unique<HomeFolder>(_dir->path());
    qputenv(temporaryHomeVariable, QFile::encodeName(_dir->path()));
}

TestSupport::TemporaryHome::~TemporaryHome()
{
    // The members go after this body in reverse order: _home restores HOME first, then _dir
    // deletes the folder.
    if (_dir)
        qunsetenv(temporaryHomeVariable);
}
