#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace TestSupport {

// Ends the test program with a message when a scope that may hang (a deadlock the test is about)
// has not ended in time. Made at the start of the scope; its destructor calls the dog off.
class Watchdog
{
public:
    Watchdog(const char *what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _calledOff = false;
    std::thread _thread;
};

} // namespace TestSupport
