#include "support/PermissionsObeyed.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// The capabilities of the running thread: its effective set decides what it may do now.
bool threadCapabilities(__user_cap_data_struct *data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setThreadCapabilities(__user_cap_data_struct *data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Writing and reading past the permissions, and looking into folders past them.
constexpr unsigned int overrideBit = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

PermissionsObeyed::PermissionsObeyed()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!threadCapabilities(data))
        return;
    if ((data[0].effective & overrideBit) == 0) {
        _bound = true;
        return;
    }
    // Only the effective set: the permitted one keeps the capability, so that it can come back.
    data[0].effective &= ~overrideBit;
    _dropped = setThreadCapabilities(data);
    _bound = _dropped;
}

PermissionsObeyed::~PermissionsObeyed()
{
    if (!_dropped)
        return;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (threadCapabilities(data)) {
        data[0].effective |= overrideBit;
        setThreadCapabilities(data);
    }
}

} // namespace TestSupport
