#pragma once
#include <QList>
#include <QString>

// The running processes of this user and the executables they run (the
// Windows process list's ExecutablePath), read from /proc.
namespace process {

struct Entry {
    qint64 pid = 0;
    QString exePath;   // where the executable lies; empty if it was deleted or replaced
    QString exeLink;   // /proc/<pid>/exe: opens the running file even after it was replaced
    quint64 startTicks = 0; // when it started, in clock ticks since boot
};

// The order in which processes started: by start time, and between two
// started in the same clock tick by process id, so that two processes always
// agree which of them came first.
bool startedBefore(const Entry &a, const Entry &b);
// This process as running() lists it.
Entry self();

// One variable of a process's start-up environment; empty when the process
// has no such variable, has ended, or its environment cannot be read.
QString environmentValue(const QString &procDir, const QByteArray &name);

// Processes of the current user. Entries that vanish while being read, or
// whose executable cannot be read (other users, kernel threads), are skipped.
// `procRoot` lets tests read a prepared tree.
QList<Entry> running(const QString &procRoot = QStringLiteral("/proc"));

// The earlier-instance flag (the forms toolkit's PrevInstance): takes a lock
// named after `exePath` in `lockFolder` and keeps it for the life of the
// process. True when another process already holds it, i.e. an earlier
// instance of the same executable runs. The kernel lets go of the lock when
// its holder ends in any way, and programs we start do not inherit it. Once
// had, the lock is kept and asking again answers that; other answers are
// asked afresh.
bool earlierInstanceRunning(const QString &lockFolder, const QString &exePath);

// The same lock with its third answer: it could not be had at all (the
// folder is missing or not ours), and only then may a caller fall back on
// the process list.
enum class InstanceLock { Ours, Elsewhere, Unavailable };
InstanceLock instanceLock(const QString &lockFolder, const QString &exePath);

} // namespace process
