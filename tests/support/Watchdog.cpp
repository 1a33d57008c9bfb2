/*
 * Guards a scope with a second thread that waits until the destructor sets the flag, or aborts the
 * whole process when the time runs out first.
 */
#include "support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace TestSupport {

Watchdog::Watchdog(const char *what, int seconds)
{
    _thread = std::thread([this, what, seconds] {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate covers a flag set before the wait begins, and spurious wake-ups.
        if (!_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return _calledOff; })) {
            std::fprintf(stderr, "FAIL: %s did not end within %d s: it hangs\n", what, seconds);
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _calledOff = true;
    }
    _done.notify_all();
    _thread.join();
}

} // namespace TestSupport
