#include "platform/process.h"

#include <QFile>
#include <QLoggingCategory>

#include <QCryptographicHash>

#include <algorithm>
#include <map>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

Q_LOGGING_CATEGORY(lcProcess, "dq.platform.process")

namespace process {

namespace {

// Field 22 of /proc/<pid>/stat. The name in field 2 may hold blanks and
// parentheses, so the fields are counted from its closing parenthesis.
quint64 startTicksOf(const QString &procDir)
{
    QFile f(procDir + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Fields from the third on: the start time is the 20th of them.
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// One process as running() lists it; empty when it is not this user's, has
// ended, or its executable cannot be read.
std::optional<Entry> entryOf(const QString &procRoot, const QString &name, qint64 pid)
{
    const QString dir = procRoot + u'/' + name;
    struct stat st{};
    // The process may end between the listing and here: skip it quietly.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != ::getuid())
        return std::nullopt;
    const QString link = dir + QStringLiteral("/exe");
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    QString target = QFile::decodeName(QByteArray(buffer, int(n)));
    // The kernel marks an executable that was deleted or replaced on disk.
    if (target.endsWith(QLatin1String(" (deleted)")) && !QFile::exists(target))
        target.clear();
    return Entry{pid, target, link, startTicksOf(dir)};
}

} // namespace

QList<Entry> running(const QString &procRoot)
{
    QList<Entry> result;
    // Read straight from the directory: a listing through QDir would look up
    // every entry's file information and sort the names first.
    DIR *dir = ::opendir(QFile::encodeName(procRoot).constData());
    if (!dir)
        return result;
    while (const dirent *d = ::readdir(dir)) {
        if (d->d_type != DT_DIR && d->d_type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(d->d_name);
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        if (std::optional<Entry> entry = entryOf(procRoot, name, pid))
            result.append(*entry);
    }
    ::closedir(dir);
    std::sort(result.begin(), result.end(), [](const Entry &a, const Entry &b) { return a.pid < b.pid; });
    return result;
}

QString environmentValue(const QString &procDir, const QByteArray &name)
{
    QFile f(procDir + QStringLiteral("/environ"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Bounded: an environment is a few KiB; a huge one is not worth reading.
    const QByteArray all = f.read(1 << 20);
    const QByteArray prefix = name + '=';
    for (const QByteArray &entry : all.split('\0'))
        if (entry.startsWith(prefix))
            return QFile::decodeName(entry.mid(prefix.size()));
    return {};
}

bool earlierInstanceRunning(const QString &lockFolder, const QString &exePath)
{
    return instanceLock(lockFolder, exePath) == InstanceLock::Elsewhere;
}

InstanceLock instanceLock(const QString &lockFolder, const QString &exePath)
{
    // A lock once had is kept: a second ask must not open a second
    // descriptor, which would conflict with the lock this process holds.
    // Other answers are asked afresh: the holder may have ended meanwhile.
    static std::map<QString, InstanceLock> answers;
    const QString key = QStringLiteral("dqplayer-%1.lock")
        .arg(QString::fromLatin1(QCryptographicHash::hash(exePath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    const QString path = lockFolder + u'/' + key;
    if (const auto it = answers.find(path); it != answers.end())
        return it->second;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcProcess) << "instance lock cannot be opened:" << path;
        return InstanceLock::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return answers[path] = InstanceLock::Ours; // held until the process ends; fd stays open on purpose
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceLock::Elsewhere : InstanceLock::Unavailable;
}

bool startedBefore(const Entry &a, const Entry &b)
{
    if (a.startTicks != b.startTicks)
        return a.startTicks < b.startTicks;
    return a.pid < b.pid;
}

// Only our own folder is read: the start-up lists every process once more
// right after, and each listing reads a few files of every process.
Entry self()
{
    const qint64 pid = ::getpid();
    const QString name = QString::number(pid);
    if (std::optional<Entry> entry = entryOf(QStringLiteral("/proc"), name, pid))
        return *entry;
    return Entry{pid, {}, {}, startTicksOf(QStringLiteral("/proc/") + name)};
}

} // namespace process
