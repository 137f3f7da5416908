#pragma once
// Runs part of a test as a user without privileges: removes capabilities from the calling
// thread's effective set for the object's lifetime (Linux). A test run by root that drops
// CAP_FOWNER and CAP_DAC_OVERRIDE meets another user's files as any other user would.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

class DropCapability
{
public:
    DropCapability(std::initializer_list<int> caps)
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        for (const int cap : caps)
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_ok = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~DropCapability()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    DropCapability(const DropCapability &) = delete;
    DropCapability &operator=(const DropCapability &) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_ok = false;
};
