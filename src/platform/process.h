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

// Processes of the current user. Entries that vanish while being read, or
// whose executable cannot be read (other users, kernel threads), are skipped.
// `procRoot` lets tests read a prepared tree.
QList<Entry> running(const QString &procRoot = QStringLiteral("/proc"));

} // namespace process
