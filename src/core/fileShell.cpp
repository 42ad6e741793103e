/*
 * Helpers for paths, links and file copies that the rest of the program calls. Every web and mail
 * open goes through outside_Link_Target before the shell sees it. file_Copy splits its
 * NUL-separated list and hands each name to copyOne, which writes through safe_file so that a
 * target is replaced only by a finished copy. get_File_Version_Info fills the shared
 * file_Version_Info record, which callers read afterwards.
 */
#include "core/fileShell.h"

#include "core/Form.h"
#include "core/playSetRules.h"
#include "core/publciParameter.h"
#include "platform/message_box.h"
#include "platform/safe_file.h"
#include "platform/shell.h"
#include "platform/version_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFiles, "dq.core.files")

namespace {

// Entries are upper-case because get_File_Ext upper-cases before the lookup, so "song.flac"
// matches as "FLAC".
const QStringList mediaTypes = QStringLiteral("MP3|WMA|WAV|MID|MIDI|OGG|RMVB|RM|MPG|AVI|WMV|FLV|MP4|DAT|CD|FLAC|TTA|AIFF|AU|APE")
                                   .split(u'|');

// Copies one file into `folder`; false on any failure. An existing target is
// replaced only after the user agreed, and only once the new copy is complete.
bool copyOne(const QString &source, const QString &folder)
{
    const QFileInfo from(source);
    if (!from.isFile() || !QFileInfo(folder).isDir())
        return false;
    const QString target = QDir(folder).filePath(from.fileName());
    const QFileInfo to(target);
    if (to.exists()) {
        // Resolved paths are compared, so a file reached through a link to its own folder is still
        // recognised as itself.
        if (to.canonicalFilePath() == from.canonicalFilePath())
            return false; // the file itself
        if (to.isDir())
            return false;
        const QString question = QStringLiteral("目标文件夹中已有同名文件：\r\n%1\r\n\r\n是否替换？").arg(target);
        if (msgbox::show(question, msgbox::YesNo | msgbox::Question, QStringLiteral("青禾乐匣")) != msgbox::Yes)
            return true; // kept at the user's wish: not a failure
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Through the one writer of user files: the copy is complete and synced
    // before it takes the name, and a copy cut off by a kill leaves nothing
    // behind, or a temporary the next start removes. A link at the name is
    // replaced itself, as the copy the user agreed to replace it with.
    safe_file::Writer part(target, safe_file::Links::Replace);
    struct stat sourceStat;
    // Only the permission bits are copied: 0777 masks out setuid, setgid and sticky. When fstat
    // fails, no mode is set.
    if (::fstat(in.handle(), &sourceStat) == 0)
        part.setMode(sourceStat.st_mode & 0777);
    if (!part.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // read returns 0 at end of file and a negative value on error. A read error or a failed
        // write returns before commit, so the target name is never taken by a partial copy.
        if (n < 0 || (n > 0 && !part.write(buffer, n)))
            return false;
        if (n == 0)
            break;
    }
    if (!part.commit()) {
        qCWarning(lcFiles) << "copy not written:" << target << part.errorString();
        return false;
    }
    return true;
}

} // namespace

QString get_File_Ext(const QString &path)
{
    // Example: "/music/a.b/song.mp3" gives "MP3". "/music/a.b/song" gives "B/SONG", because the
    // search covers the whole path.
    const int dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1).toUpper();
}

QString get_File_Folder(const QString &path)
{
    const int slash = path.lastIndexOf(u'/');
    // Example: "/music/song.mp3" gives "/music/", and a bare "song.mp3" gives "".
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool is_Media_File(const QString &path)
{
    return mediaTypes.contains(get_File_Ext(path));
}

bool del_File_Cmd(const QString &path)
{
    // isSymLink is checked on its own because isFile follows the link, so a dangling link, or one
    // to a folder, is still removed as a link.
    if (QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        QFile::remove(path);
    return true;
}

void make_Folder_Cmd(const QString &path)
{
    if (!path.isEmpty() && !QDir().mkpath(path))
        qCWarning(lcFiles) << "folder not created:" << path;
}

QString outside_Link_Target(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return {};
    // Control characters are checked on the text as given, before any parsing.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A link without a host, such as "http:/x", is refused. An accepted link is returned as the
    // trimmed text, not re-encoded.
    if (scheme == u"http" || scheme == u"https")
        return url.host().isEmpty() ? QString() : text;
    if (scheme != u"mailto")
        return {};
    const QString address = url.path();
    return playSetRules::isPlainMailAddress(address) && !address.contains(u':') ? QStringLiteral("mailto:") + address
                                                                                : QString();
}

bool open_Outside_Link(const QString &link)
{
    const QString target = outside_Link_Target(link);
    if (target.isEmpty()) {
        qCInfo(lcFiles) << "not opening a link that is not http, https or a plain mailto address";
        return false;
    }
    return shell::openWebLink(target);
}

QString mail_Address(const QString &text)
{
    const QString t = text.trimmed();
    // A bare value must be an address as it stands; one written as a link is
    // reduced as every mailto link is, and never prefixed a second time.
    if (!t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return playSetRules::isPlainMailAddress(t) && !t.contains(u':') ? t : QString();
    const QString target = outside_Link_Target(t);
    // mid(7) drops the seven characters of the "mailto:" that the filter always puts back, leaving
    // the bare address.
    return target.isEmpty() ? QString() : target.mid(7);
}

bool send_Mail(const QString &address)
{
    const QString plain = mail_Address(address);
    return !plain.isEmpty() && open_Outside_Link(QStringLiteral("mailto:") + plain);
}

bool open_Url(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return false;
    // A plain path such as "/home/u/Music" has no scheme, so it falls through to the absolute-path
    // test below.
    const QUrl url(t);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return open_Outside_Link(t);
    // A file: URL becomes a local path and goes to the shell directly, since the link filter
    // refuses file:.
    if (scheme == QLatin1String("file"))
        return shell::openLocal(url.toLocalFile());
    if (QDir::isAbsolutePath(t))
        return shell::openLocal(t);
    qCWarning(lcFiles) << "refused to open a target that is neither a web link nor a local path";
    return false;
}

bool file_Copy(const QString &source, const QString &destination)
{
    QCoreApplication::processEvents();
    bool failed = false;
    // SkipEmptyParts drops the empty pieces that a trailing or doubled NUL would produce.
    for (const QString &one : source.split(QChar(0), Qt::SkipEmptyParts)) {
        // A failure does not stop the remaining files, and a single message covers all of them.
        if (!copyOne(one, destination)) {
            qCWarning(lcFiles) << "copy failed:" << one;
            failed = true;
        }
    }
    if (failed)
        msgbox::show(copyFile_Error, msgbox::Critical, error_Title);
    return !failed;
}

QString get_Special_Folder(int code)
{
    QString folder = shell::specialFolder(code);
    // When the shell lookup gives "/", Documents falls back to home and code 51 to the private
    // temp folder. Other codes keep "/".
    if (code == 5 && folder == QLatin1String("/"))
        folder = QDir::homePath();
    if (code == 51 && folder == QLatin1String("/"))
        folder = shell::privateTempFolder();
    // Example: "/home/u/Documents" becomes "/home/u/Documents/". A result already ending in "/" is
    // unchanged.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void string_To_Bytes(QByteArray &bytes, QString &text)
{
    if (bytes.isEmpty()) {
        bytes = text.toUtf8();
        return;
    }
    const qsizetype n = bytes.size();
    // Example: a 4-byte array and "ab" leave "ab" plus two NULs in both. Encoded bytes beyond the
    // array's size are dropped, so the array never grows.
    if (text.size() < n)
        text += QString(n - text.size(), QChar(0));
    const QByteArray encoded = text.toUtf8();
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = i < encoded.size() ? encoded[i] : '\0';
}

bool isArray_Empty(const QByteArray &bytes)
{
    return bytes.isEmpty();
}

QString bytes_To_String(const QByteArray &bytes)
{
    // The full size is passed, so embedded NULs stay in the string instead of ending it.
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

fileVersion_Type file_Version_Info;

void get_File_Version_Info(const QString &path)
{
    // The record is reset first, so a read that yields nothing leaves InternalName empty rather
    // than stale.
    file_Version_Info = {};
    file_Version_Info.InternalName = version_info::read(path).internalName();
}
