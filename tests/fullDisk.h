#pragma once
// A real full file system for the save tests: a small tmpfs mounted in a
// private mount namespace of the test process (so nothing leaks out, and it
// goes away with the process), then filled to its last page. Needs root;
// tests skip this path when it cannot be had and use the write-failure seam.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fullDisk {

inline bool privateMounts()
{
    static int state = -1;
    if (state < 0) {
        state = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                    ? 1
                    : 0;
    }
    return state == 1;
}

// Mounts a tmpfs of `bytes` at `dir` (created when missing).
inline bool mountSmall(const QString &dir, qint64 bytes = 256 * 1024)
{
    if (!privateMounts() || !QDir().mkpath(dir))
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
}

inline void unmount(const QString &dir)
{
    ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
}

// Writes a filler file in `dir` until the file system refuses another byte.
// True when it did end full.
inline bool fill(const QString &dir)
{
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'f');
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace fullDisk
