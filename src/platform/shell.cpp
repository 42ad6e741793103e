/*
 * Hands links, local files and programs to the desktop, and finds special and private folders.
 * Each request passes its own check and then goes through launch(). launch() calls the hook set by
 * setLauncher when there is one, and otherwise the desktop or a detached process. startProgram
 * admits a path only if it is this executable, or if approveProgram recorded it with a hash that
 * the file's current content still matches, so an update must be approved first. The folder
 * helpers create or check a folder of mode 0700 owned by the current user.
 */
#include "platform/shell.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <map>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcShell, "dq.platform.shell")

namespace shell {

namespace {

// A function-local static, so the hook exists from first use; while it is empty, launch() does the
// real work.
std::function<bool(const Launch &)> &launcher()
{
    static std::function<bool(const Launch &)> l;
    return l;
}

// Maps a canonical path to its approved 32-byte digest; approving the same path again replaces the
// earlier digest.
std::map<QString, QByteArray> &approved()
{
    static std::map<QString, QByteArray> a;
    return a;
}

// An empty folder becomes "/", which is what an unknown special-folder code gives.
QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// A folder only this user can enter: made with mode 0700 when missing; an
// existing one must be a real directory (not a symlink) owned by us.
bool ownPrivateFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st{};
    // lstat does not follow links, so a symlink at the path shows as a non-directory and is
    // refused below.
    if (::lstat(p.constData(), &st) != 0) {
        // Only a missing path is created; after mkdir the folder is examined again so that the
        // owner and type checks below cover it too.
        if (errno != ENOENT || ::mkdir(p.constData(), 0700) != 0 || ::lstat(p.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // An existing folder of ours with a looser mode such as 0755 is tightened to 0700; if chmod
    // fails, the folder is refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

bool launch(const Launch &what)
{
    // With a hook set, nothing reaches the desktop and the hook's answer becomes the caller's
    // result.
    if (launcher())
        return launcher()(what);
    if (what.kind == Launch::Url)
        return QDesktopServices::openUrl(what.url);
    // The arguments go straight to the program; no shell parses them.
    return QProcess::startDetached(what.program, what.arguments);
}

bool isViewableText(const QFileInfo &file)
{
    // An executable file, such as a script, never counts as viewable text, whatever its MIME type.
    if (file.isExecutable())
        return false;
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    return mime == QLatin1String("text/plain") || mime == QLatin1String("text/x-log");
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    // Any open or read failure gives an empty array, which never equals an approved digest because
    // approveProgram stores only 32-byte ones.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result();
}

} // namespace

QString privateTempFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or missing runtime folder is skipped, not created.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        const QString p = runtime + QStringLiteral("/dqplayer");
        if (ownPrivateFolder(p))
            return p;
    }
    const QString tmp = QDir::tempPath() + QStringLiteral("/dqplayer-%1").arg(::getuid());
    if (ownPrivateFolder(tmp))
        return tmp;
    qCWarning(lcShell) << "temp folder not usable, falling back to the cache folder:" << tmp;
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString fallback = cache + QStringLiteral("/dqplayer-tmp");
    ownPrivateFolder(fallback);
    return fallback;
}

QString specialFolder(int code)
{
    QString folder;
    switch (code) {
    case 0: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 5:
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        break;
    case 20: folder = QStandardPaths::writableLocation(QStandardPaths::FontsLocation); break;
    case 26: folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); break;
    case 32: folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation); break;
    case 51: folder = privateTempFolder(); break;
    default: break;
    }
    return withSlash(folder);
}

bool openWebLink(const QString &link)
{
    const QString text = link.trimmed();
    // Control characters still inside the link after trimming, such as an embedded newline, refuse
    // it before any parsing.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // http and https links need a host, while a mailto link is accepted without one.
    if (!url.isValid() || (!web && scheme != QLatin1String("mailto")) || (web && url.host().isEmpty())) {
        qCWarning(lcShell) << "refused to open a link that is not http, https or mailto";
        return false;
    }
    return launch(Launch{Launch::Url, url, {}, {}});
}

bool openLocal(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    QString target = info.canonicalFilePath();
    // Anything that is neither a folder nor viewable text is replaced by the folder holding the
    // resolved file: for an executable /home/u/bin/run.sh, the file manager opens /home/u/bin.
    if (!info.isDir() && !isViewableText(info))
        target = info.canonicalPath(); // show the folder, never run the file
    return launch(Launch{Launch::Url, QUrl::fromLocalFile(target), {}, {}});
}

void approveProgram(const QString &path, const QByteArray &sha256)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && sha256.size() == 32)
        approved()[canonical] = sha256;
}

bool startProgram(const QString &path, const QStringList &arguments)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    bool allowed = !own.isEmpty() && canonical == own;
    if (!allowed) {
        const auto it = approved().find(canonical);
        // The file is hashed again at every start, so content changed after approval is refused.
        allowed = it != approved().end() && sha256Of(canonical) == it->second;
    }
    if (!allowed) {
        qCWarning(lcShell) << "refused to start a program that is neither this player nor an approved update";
        return false;
    }
    return launch(Launch{Launch::Program, {}, canonical, arguments});
}

void setLauncher(std::function<bool(const Launch &)> l)
{
    // Setting an empty function restores the real launch.
    launcher() = std::move(l);
}

} // namespace shell
