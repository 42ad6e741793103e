/*
 * String helpers for slash-separated paths, plus two disk checks. One finds a file name in its
 * folder regardless of case; the other tests a name's byte length against the file system's limit.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace paths {

QString join(const QString &folder, const QString &name)
{
    // An empty folder returns the name unchanged. Leading slashes are stripped from the name, so
    // join("a", "/b") gives "a/b".
    if (folder.isEmpty())
        return name;
    QString n = name;
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    return withTrailingSlash(folder) + n;
}

QString toSlashes(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString realNameOnDisk(const QString &path)
{
    const QFileInfo fi(path);
    // An existing non-folder path comes back as given. Otherwise files, hidden and system entries
    // are matched ignoring case, so "Song.MP3" finds "song.mp3"; the result is empty when nothing
    // matches.
    if (fi.exists() && !fi.isDir())
        return path;
    const QDir dir = fi.dir();
    if (!dir.exists())
        return {};
    const QString wanted = fi.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool nameFits(const QString &path)
{
    const QFileInfo fi(path);
    const QByteArray name = QFile::encodeName(fi.fileName());
    QString folder = fi.absolutePath();
    // Walks up to the nearest existing folder so that pathconf has a real path. When pathconf
    // fails or reports no limit, NAME_MAX applies.
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot() && !folder.isEmpty())
        folder = QFileInfo(folder).absolutePath();
    long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    return !name.isEmpty() && name.size() <= limit;
}

bool hasExtension(const QString &path, const QString &ext)
{
    const QString name = QFileInfo(path).fileName();
    // Only the part after the last dot counts: "a.tar.gz" matches "gz", and a name with no dot
    // never matches.
    const int dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot + 1).compare(ext, Qt::CaseInsensitive) == 0;
}

} // namespace paths
