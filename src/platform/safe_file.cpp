#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cerrno>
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

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString resolvedTarget(const QString &path)
{
    // A link is written through, as an editor would: the file it names is replaced.
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString target = fi.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return fi.absoluteFilePath();
}

void syncFolder(const QByteArray &folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    ::fsync(dfd); // the rename is already done; a folder that cannot sync loses nothing we can save
    ::close(dfd);
}

} // namespace

Writer::Writer(const QString &path)
    : m_target(path.isEmpty() ? QString() : resolvedTarget(path))
{
}

Writer::~Writer()
{
    cancel();
}

void Writer::fail(int err, const char *what)
{
    m_failed = true;
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)));
}

bool Writer::open()
{
    cancel();
    m_failed = false;
    m_error.clear();
    if (m_target.isEmpty()) {
        fail(ENOENT, "no file name");
        return false;
    }
    if (QFileInfo(m_target).isDir()) {
        fail(EISDIR, "open");
        return false;
    }
    QByteArray tmpl = QFile::encodeName(m_target) + tempTag + "XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errno, "open");
        return false;
    }
    struct stat st;
    const QByteArray target = QFile::encodeName(m_target);
    const mode_t mode = ::stat(target.constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    ::fchmod(fd, mode);
    m_fd = fd;
    m_temp = tmpl;
    return true;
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
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(errno, "close");
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    const QByteArray target = QFile::encodeName(m_target);
    if (::rename(m_temp.constData(), target.constData()) != 0) {
        fail(errno, "rename");
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    syncFolder(QFile::encodeName(QFileInfo(m_target).absolutePath()));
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
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    Writer w(path);
    const bool ok = w.open() && w.write(bytes) && w.commit();
    if (!ok) {
        qCWarning(lcSafeFile) << "not written:" << path << w.errorString();
        if (error)
            *error = w.errorString();
    }
    return ok;
}

bool isOwnTemporary(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral("^.+\\.dqtmp-[A-Za-z0-9]{6}$"));
    return re.match(fileName).hasMatch();
}

int removeStaleTemporaries(const QString &folder, const QStringList &ownNames)
{
    if (folder.isEmpty())
        return 0;
    static const QRegularExpression older(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || !fi.isFile())
            continue;
        const QString name = fi.fileName();
        bool ours = isOwnTemporary(name);
        if (!ours) {
            const auto m = older.match(name);
            ours = m.hasMatch() && ownNames.contains(m.captured(1));
        }
        if (ours && QFile::remove(fi.absoluteFilePath())) {
            qCInfo(lcSafeFile) << "removed the leftover of an interrupted save:" << fi.absoluteFilePath();
            ++removed;
        }
    }
    return removed;
}

void injectWriteFailure(int err, qint64 byteBudget)
{
    injection() = byteBudget < 0 ? Injection{} : Injection{err, byteBudget};
}

} // namespace safe_file
