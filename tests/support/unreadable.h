#pragma once
// Files that cannot be read, even by root. Mode 000 stops other users, but
// root reads through it by its capabilities to pass over file modes
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), and CI runs as root. While an
// OwnerModesOnly lives, the calling thread lays those two down (it keeps
// them in its permitted set and takes them up again when the guard goes),
// so a file's mode decides for root too. A user without them loses nothing.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace unreadable {

class OwnerModesOnly
{
public:
    OwnerModesOnly()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~OwnerModesOnly()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    OwnerModesOnly(const OwnerModesOnly &) = delete;
    OwnerModesOnly &operator=(const OwnerModesOnly &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// For a child about to run a program (QProcess::setChildProcessModifier):
// lays the two down for good, out of the bounding and inheritable sets too,
// so that the program it runs as root does not take them up again. Only
// system calls, as the moment between fork and exec allows. A program run
// this way by a user without them loses nothing; where they cannot be laid
// down the program has them still, which a test finds out by asking a
// child made the same way to read an unreadable file.
inline void layDownForGood()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    const unsigned both = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~both;
    data[0].permitted &= ~both;
    data[0].inheritable &= ~both;
    ::syscall(SYS_capset, &header, data);
}

} // namespace unreadable
