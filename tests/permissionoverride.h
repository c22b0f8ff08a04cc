#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

// Root writes into read-only files and folders through the CAP_DAC_OVERRIDE
// capability (and reads through CAP_DAC_READ_SEARCH). A test of a permission
// fault drops both from the calling thread's effective set while this object
// lives, so read-only modes hold for root as for anyone; a user without them
// sees no change. Capabilities belong to a thread: the code under test must
// open its files on the thread that made this object.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        m_saved = ::syscall(SYS_capget, &m_header, m_before) == 0;
        if (!m_saved)
            return;
        __user_cap_data_struct reduced[2] = { m_before[0], m_before[1] };
        reduced[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        __user_cap_header_struct header = m_header;
        m_dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

    // Whether file permissions now bind this thread.
    bool active() const
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct now[2] {};
        if (::syscall(SYS_capget, &header, now) != 0)
            return false;
        return (now[0].effective & CAP_TO_MASK(CAP_DAC_OVERRIDE)) == 0;
    }

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_before[2] {};
    bool m_saved = false;
    bool m_dropped = false;
};

} // namespace TestSupport
