#pragma once
// A real full file system for the save tests: a small tmpfs mounted in a
// private mount namespace of the test process (so nothing leaks out, and it
// goes away with the process), then filled to its last page. Needs root;
// tests skip this path when it cannot be had and use the write-failure seam.
#include "platform/safe_file.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>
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

// The two rows of a full-disk test: a real small tmpfs filled up, and the
// writer's ENOSPC seam. Column "tmpfs".
inline void addRows()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("small tmpfs filled up") << true;
    QTest::newRow("ENOSPC injected") << false;
}

// A folder that a test fills up: on the tmpfs row a mounted small tmpfs, on
// the other a plain folder whose writes the seam refuses. Undoes both when
// it goes.
class Disk
{
public:
    Disk(const QString &dir, bool tmpfs) : m_dir(dir), m_tmpfs(tmpfs)
    {
        QDir().mkpath(dir);
        m_ready = !tmpfs || mountSmall(dir);
    }
    ~Disk()
    {
        safe_file::injectWriteFailure(0, -1);
        if (m_tmpfs && m_ready)
            unmount(m_dir);
    }
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;

    // False on the tmpfs row where no tmpfs can be mounted (not root).
    bool ready() const { return m_ready; }
    const QString &path() const { return m_dir; }

    // From now on writes fail: the tmpfs is filled to its last byte, or the
    // seam refuses every write after `seamBytes` more bytes.
    bool fill(qint64 seamBytes)
    {
        if (m_tmpfs)
            return fullDisk::fill(m_dir);
        safe_file::injectWriteFailure(ENOSPC, seamBytes);
        return true;
    }

    // The files left in the folder besides the tmpfs filler, sorted.
    QStringList files() const
    {
        QStringList left = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        left.sort();
        return left;
    }

private:
    QString m_dir;
    bool m_tmpfs;
    bool m_ready = false;
};

} // namespace fullDisk

#define DQ_SKIP_UNLESS_READY(disk)                                                                       \
    if (!(disk).ready())                                                                                 \
    QSKIP("no small tmpfs here (needs root); the injected row covers the same path")
