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
};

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
// its holder ends in any way, and programs we start do not inherit it. Asked
// again, the first answer is returned.
bool earlierInstanceRunning(const QString &lockFolder, const QString &exePath);

} // namespace process
