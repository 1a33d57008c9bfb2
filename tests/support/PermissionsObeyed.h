#pragma once

namespace TestSupport {

// While it lives, file permissions bind the running thread, and the threads it starts, as they
// bind any user: a test that runs as root (CI does) gives up the capabilities that let root write
// into a read-only file and read an unreadable one, and takes them back at the end. Threads started before keep it. A user other
// than root is bound anyway. isBound() is false where the capabilities could not be given up (a
// QSKIP then).
class PermissionsObeyed
{
public:
    PermissionsObeyed();
    ~PermissionsObeyed();
    PermissionsObeyed(const PermissionsObeyed &) = delete;
    PermissionsObeyed &operator=(const PermissionsObeyed &) = delete;

    bool isBound() const { return _bound; }

private:
    bool _bound = false;
    bool _dropped = false;
};

} // namespace TestSupport
