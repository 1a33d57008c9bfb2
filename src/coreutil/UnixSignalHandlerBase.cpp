/*
 * Carries a signal from the asynchronous handler into the Qt event loop. A process-wide table maps
 * each signal number to the descriptor the handler writes to, and an entry other than -1 also
 * marks the signal as taken, so one object at most watches it. watchUnixSignal claims the entry
 * before it installs the handler, and unwatch undoes this in the opposite direction.
 */
#include "coreutil/UnixSignalHandlerBase.h"

#include <QSocketNotifier>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int maxSignal = 64;

// The write end of each watched signal's socket pair, -1 when not watched. Read by the
// asynchronous handler, so plain lock-free atomics.
std::atomic<int> &writeEnd(int unixSignal)
{
    static std::atomic<int> ends[maxSignal + 1] = {};
    // Runs once, on first use. The entries start as 0, which is a valid descriptor, so they must
    // be set to -1.
    static const bool initialised = [] {
        for (std::atomic<int> &end : ends)
            end.store(-1);
        return true;
    }();
    Q_UNUSED(initialised)
    return ends[unixSignal];
}

void onAsyncSignal(int unixSignal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = unixSignal > 0 && unixSignal <= maxSignal ? writeEnd(unixSignal).load() : -1;
    if (fd >= 0) {
        const char byte = 1;
        // Nothing can be done about a full socket here; the signal is then dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

// The handler writes to fds[0] and the notifier reads from fds[1]. unwatch frees the whole record.
struct UnixSignalHandlerBase::Watch
{
    int unixSignal;
    int fds[2];
    struct sigaction previous;
    QSocketNotifier *notifier;
};

UnixSignalHandlerBase::UnixSignalHandlerBase(QObject *parent) : QObject(parent) {}

UnixSignalHandlerBase::~UnixSignalHandlerBase()
{
    for (Watch *watch : qAsConst(_watches))
        unwatch(watch);
}

bool UnixSignalHandlerBase::watchUnixSignal(int unixSignal)
{
    // The system does not let SIGKILL and SIGSTOP be caught.
    if (unixSignal <= 0 || unixSignal > maxSignal || unixSignal == SIGKILL || unixSignal == SIGSTOP)
        return false;
    // Make sure the table exists before any handler can read it.
    std::atomic<int> &end = writeEnd(unixSignal);
    if (end.load() != -1)
        return false;
    auto *watch = new Watch{unixSignal, {-1, -1}, {}, nullptr};
    // Non-blocking, so that a full socket cannot hang the handler; close-on-exec keeps the pair
    // out of programs started later.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, watch->fds) != 0) {
        delete watch;
        return false;
    }
    int expected = -1;
    // Decides between two threads that both passed the test above: the loser closes its own pair.
    if (!end.compare_exchange_strong(expected, watch->fds[0])) {
        ::close(watch->fds[0]);
        ::close(watch->fds[1]);
        delete watch;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onAsyncSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(unixSignal, &action, &watch->previous) != 0) {
        end.store(-1);
        ::close(watch->fds[0]);
        ::close(watch->fds[1]);
        delete watch;
        return false;
    }
    watch->notifier = new QSocketNotifier(watch->fds[1], QSocketNotifier::Read, this);
    watch->notifier->setProperty("unixSignal", unixSignal);
    connect(watch->notifier, &QSocketNotifier::activated, this, &UnixSignalHandlerBase::handleUnixSignal);
    _watches.append(watch);
    return true;
}

// The handler goes first, so that no new signal looks for the descriptor, and the notifier goes
// before the socket it watches is closed.
void UnixSignalHandlerBase::unwatch(Watch *watch)
{
    ::sigaction(watch->unixSignal, &watch->previous, nullptr);
    writeEnd(watch->unixSignal).store(-1);
    delete watch->notifier;
    ::close(watch->fds[0]);
    ::close(watch->fds[1]);
    delete watch;
}

void UnixSignalHandlerBase::handleUnixSignal()
{
    auto *notifier = qobject_cast<QSocketNotifier *>(sender());
    if (!notifier)
        return;
    // Keeps a slot that runs an event loop from re-entering here for the same signal. One byte is
    // read per activation; any left over activate the notifier again once it is enabled.
    notifier->setEnabled(false);
    char byte = 0;
    const ssize_t count = ::read(int(notifier->socket()), &byte, 1);
    if (count == 1)
        emit unixSignalReceived(notifier->property("unixSignal").toInt());
    notifier->setEnabled(true);
}
