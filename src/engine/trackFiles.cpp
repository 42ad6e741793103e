#include "engine/trackFiles.h"

#include "platform/charset.h"
#include "platform/paths.h"
#include "platform/safe_file.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTrackFiles, "dq.engine.files")

bool save_Lrc_File(const QString &path, int mode, const QStringList &lines, const lrcTags &tags)
{
    QByteArray out;
    auto put = [&out](const QString &line) {
        out += charset::encodeUtf8(line);
        out += "\r\n";
    };
    if (mode == 1) {
        put(QStringLiteral("[Ti:") + tags.Ti + u']');
        put(QStringLiteral("[Ar:") + tags.Ar + u']');
        put(QStringLiteral("[Al:") + tags.Al + u']');
        put(QStringLiteral("[By:") + tags.By + u']');
    } else if (mode != 0) {
        return false;
    }
    for (const QString &l : lines)
        put(l);
    // An empty .Lrc would hide the track's lyrics from every later lookup.
    if (out.isEmpty())
        return false;
    QString error;
    if (!safe_file::writeFile(path, charset::asUtf8File(out), &error)) {
        qCWarning(lcTrackFiles) << "lyrics not saved:" << path << error;
        return false;
    }
    return true;
}

bool check_Folder_Write(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // A fresh name created exclusively: a link or file planted under a fixed
    // probe name must never redirect (or truncate) what we write here.
    QByteArray probe = QFile::encodeName(paths::join(folder, QStringLiteral("dqPlay.tmp"))) + ".XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A few bytes of text: the write is what is probed, the file goes at once.
    const QByteArray title = charset::encodeUtf8(QStringLiteral("青禾乐匣"));
    bool written = true;
    for (qsizetype done = 0; written && done < title.size();) {
        const ssize_t n = ::write(fd, title.constData() + done, size_t(title.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? n : 0;
    }
    written = ::close(fd) == 0 && written;
    const bool removed = ::unlink(probe.constData()) == 0;
    return written && removed;
}

bool file_Exists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile() && !fi.isHidden();
}

