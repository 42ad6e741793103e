#include "platform/safe_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio> // renameat2
#include <cstdlib> // realpath
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSafeFile, "dq.platform.file")

namespace safe_file {

namespace {

const char tempTag[] = ".dqtmp-";

struct Injection {
    int err = 0;
    qint64 budget = -1;
};

Injection &injection()
{
    static Injection i;
    return i;
}

bool &unnamedAllowed()
{
    static bool on = true;
    return on;
}

QByteArray &recordFolder()
{
    static QByteArray folder;
    return folder;
}

std::function<void(const QString &)> &namedHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path as the kernel walks it: no lexical clean-up,
// which would take "link/.." for the link's folder rather than its target's.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// `path` with its folder written as the folder's real path, so that the
// temporary beside it and the rename meet the same folder whatever links
// and ".." the way there holds.
QByteArray inRealFolder(const QByteArray &path)
{
    char real[PATH_MAX];
    if (!::realpath(folderOf(path).constData(), real))
        return path;
    const QByteArray folder(real);
    return (folder == "/" ? QByteArray() : folder) + path.mid(path.lastIndexOf('/'));
}

// The file a save of `path` writes: the end of its whole chain of links, each
// hop read against the folder of the link that holds it, as the kernel reads
// it. A file the user keeps behind links stays reachable through every one
// of them, and the links stay as they are. Only a regular file, or a new one
// under a name that is not a link, can be written: a dangling link, a chain
// that loops or a link to a device, a pipe or a folder is refused (errno in
// `err`), as the bytes would never reach a file of the user's.
QByteArray chainEnd(const QByteArray &path, int &err)
{
    err = 0;
    QByteArray at = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(at.constData(), &st) != 0) {
            err = hops > 0 ? errno : 0; // a name not taken yet is a new file
            return at;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                err = EISDIR;
            else if (!S_ISREG(st.st_mode))
                err = EINVAL;
            return hops > 0 ? inRealFolder(at) : at;
        }
        if (hops >= 40) {
            err = ELOOP;
            return at;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(at.constData(), buffer, sizeof buffer - 1);
        if (n <= 0) {
            err = n < 0 ? errno : ENOENT;
            return at;
        }
        const QByteArray hop(buffer, int(n));
        at = hop.startsWith('/') ? hop : folderOf(at) + '/' + hop;
    }
}

// A file the user may not write is theirs to keep: renaming over it would
// pass over its mode. Asked with the effective ids and capabilities, so root
// without its override of file modes is refused as any user is.
int replaceRefusal(const QByteArray &target)
{
    struct stat st;
    if (::lstat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void syncFolder(const QByteArray &folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    ::fsync(dfd); // the rename is already done; a folder that cannot sync loses nothing we can save
    ::close(dfd);
}

// ".dqtmp-" and six letters or digits in `folder`: short, so that any name
// the folder accepts for the target leaves room for it.
QByteArray temporaryName(const QByteArray &folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + '/' + tempTag;
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// A record of a named temporary: a link named after it in the record
// folder, pointing at it. Links are made and removed in one step each, so a
// kill at any moment leaves either no record or a whole one.
QByteArray makeRecord(const QByteArray &temp)
{
    const QByteArray folder = recordFolder();
    if (folder.isEmpty())
        return {};
    QDir().mkpath(QFile::decodeName(folder));
    const QByteArray record = folder + '/' + QCryptographicHash::hash(temp, QCryptographicHash::Sha1).toHex();
    if (::symlink(temp.constData(), record.constData()) != 0) {
        qCWarning(lcSafeFile) << "no pending record for" << temp << std::strerror(errno);
        return {};
    }
    return record;
}

void dropRecord(QByteArray &record)
{
    if (!record.isEmpty())
        ::unlink(record.constData());
    record.clear();
}

} // namespace

Writer::Writer(const QString &path, Links links)
    : m_path(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath()), m_target(m_path), m_links(links)
{
}

Writer::~Writer()
{
    cancel();
}

void Writer::fail(int err, const char *what)
{
    m_failed = true;
    if (m_error.isEmpty()) {
        m_errno = err;
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
    }
}

bool Writer::open()
{
    cancel();
    m_failed = false;
    m_errno = 0;
    m_error.clear();
    if (m_path.isEmpty()) {
        fail(ENOENT, "no file name");
        return false;
    }
    if (m_links == Links::Follow) {
        int err = 0;
        m_target = QFile::decodeName(chainEnd(QFile::encodeName(m_path), err));
        if (err) {
            fail(err, err == EINVAL ? "not a regular file" : "open");
            return false;
        }
    }
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st;
    if (::lstat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        fail(EISDIR, "open");
        return false;
    }
    if (const int err = replaceRefusal(target)) {
        fail(err, "open");
        return false;
    }
    if (!m_noted)
        noteTarget();
    const bool regular = ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode);
    const mode_t mode = m_mode >= 0 ? mode_t(m_mode) : regular ? (st.st_mode & 07777) : newFileMode();
    const QByteArray folder = folderOf(target);

    int fd = -1;
    if (unnamedAllowed()) {
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // Not every file system has unnamed files; those take the named path.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail(errno, "open");
            return false;
        }
    }
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Recorded before it exists, as a name given later is.
        const QByteArray name = temporaryName(folder);
        m_record = makeRecord(name);
        fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_temp = name;
            break;
        }
        const int err = errno;
        dropRecord(m_record);
        if (err != EEXIST) {
            fail(err, "open");
            return false;
        }
    }
    if (fd < 0) {
        fail(EEXIST, "open");
        return false;
    }
    ::fchmod(fd, mode);
    m_fd = fd;
    return true;
}

void Writer::setMode(mode_t mode)
{
    m_mode = int(mode & 07777);
}

void Writer::noteTarget()
{
    // What a download may replace is what stood at its name when it began.
    struct stat st;
    m_noted = true;
    m_found = !m_target.isEmpty() && ::lstat(QFile::encodeName(m_target).constData(), &st) == 0;
    m_foundDev = m_found ? st.st_dev : 0;
    m_foundIno = m_found ? st.st_ino : 0;
}

bool Writer::write(const QByteArray &bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool Writer::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed) {
        if (!m_failed)
            fail(EBADF, "write");
        return false;
    }
    qint64 done = 0;
    while (done < size) {
        qint64 chunk = size - done;
        Injection &inj = injection();
        if (inj.budget >= 0 && chunk > inj.budget)
            chunk = inj.budget;
        if (chunk == 0) {
            fail(inj.err, "write");
            return false;
        }
        const ssize_t n = ::write(m_fd, data + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, "write");
            return false;
        }
        if (n == 0) {
            fail(EIO, "write");
            return false;
        }
        done += n;
        if (inj.budget >= 0)
            inj.budget -= n;
    }
    return true;
}

// An unnamed temporary gets its name only now, just before the rename.
bool Writer::giveName()
{
    if (!m_temp.isEmpty())
        return true;
    const QByteArray folder = folderOf(QFile::encodeName(m_target));
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(folder);
        // Recorded before it exists: a kill between naming and moving leaves
        // a whole file under a name the next start finds in the records.
        m_record = makeRecord(name);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = name;
            return true;
        }
        const int err = errno;
        dropRecord(m_record);
        if (err != EEXIST) {
            fail(err, "link");
            return false;
        }
    }
    fail(EEXIST, "link");
    return false;
}

bool Writer::commit()
{
    if (m_fd < 0 || m_failed) {
        if (!m_failed)
            fail(EBADF, "commit");
        cancel();
        return false;
    }
    if (::fsync(m_fd) != 0) {
        fail(errno, "sync");
        cancel();
        return false;
    }
    if (!giveName()) {
        cancel();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(errno, "close");
        cancel();
        return false;
    }
    if (namedHook())
        namedHook()(QFile::decodeName(m_temp));
    if (!moveIntoPlace()) {
        cancel();
        return false;
    }
    m_temp.clear();
    dropRecord(m_record);
    syncFolder(folderOf(QFile::encodeName(m_target)));
    return true;
}

bool Writer::moveIntoPlace()
{
    const QByteArray target = QFile::encodeName(m_target);
    // The file may have been made read-only while it was being written.
    if (const int err = replaceRefusal(target)) {
        fail(err, "rename");
        return false;
    }
    if (m_links == Links::Follow) {
        if (::rename(m_temp.constData(), target.constData()) != 0) {
            fail(errno, "rename");
            return false;
        }
        return true;
    }
    // A download replaces only what stood at its name when it began: a file
    // the user put there meanwhile is theirs and stays.
    struct stat st;
    const bool there = ::lstat(target.constData(), &st) == 0;
    if (there && m_found && st.st_dev == m_foundDev && st.st_ino == m_foundIno) {
        if (::rename(m_temp.constData(), target.constData()) != 0) {
            fail(errno, "rename");
            return false;
        }
        return true;
    }
    if (there) {
        fail(EEXIST, "rename");
        return false;
    }
    if (::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        fail(errno, "rename");
        return false;
    }
    // File systems without the flag: a hard link never replaces either.
    if (::link(m_temp.constData(), target.constData()) != 0) {
        fail(errno, "link");
        return false;
    }
    ::unlink(m_temp.constData());
    return true;
}

void Writer::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    dropRecord(m_record);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error, int *errorNumber)
{
    Writer w(path);
    const bool ok = w.open() && w.write(bytes) && w.commit();
    if (!ok)
        qCWarning(lcSafeFile) << "not written:" << path << w.errorString();
    if (error)
        *error = w.errorString();
    if (errorNumber)
        *errorNumber = w.errorNumber();
    return ok;
}

bool isOwnTemporary(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral("^.*\\.dqtmp-[A-Za-z0-9]{6}$"));
    return re.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !fi.isFile() || !isOwnTemporary(fi.fileName()))
            continue;
        if (QFile::remove(fi.absoluteFilePath())) {
            qCInfo(lcSafeFile) << "removed the leftover of an interrupted save:" << fi.absoluteFilePath();
            ++removed;
        }
    }
    return removed;
}

void setPendingRecordFolder(const QString &folder)
{
    recordFolder() = QFile::encodeName(folder);
}

int removePendingTemporaries()
{
    const QByteArray folder = recordFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList records = QDir(QFile::decodeName(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : records) {
        const QByteArray record = folder + '/' + QFile::encodeName(name);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(record.constData(), buffer, sizeof buffer - 1);
        if (n > 0) {
            const QByteArray temp(buffer, int(n));
            struct stat st;
            // Only a regular file of our naming goes, never what a link names.
            if (temp.startsWith('/') && isOwnTemporary(QFileInfo(QFile::decodeName(temp)).fileName())
                && ::lstat(temp.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(temp.constData()) == 0) {
                qCInfo(lcSafeFile) << "removed the leftover of an interrupted write:" << QFile::decodeName(temp);
                ++removed;
            }
        }
        ::unlink(record.constData());
    }
    return removed;
}

void injectWriteFailure(int err, qint64 byteBudget)
{
    injection() = byteBudget < 0 ? Injection{} : Injection{err, byteBudget};
}

void setNamedHook(std::function<void(const QString &temporary)> hook)
{
    namedHook() = std::move(hook);
}

void setUnnamedTemporaries(bool on)
{
    unnamedAllowed() = on;
}

} // namespace safe_file
