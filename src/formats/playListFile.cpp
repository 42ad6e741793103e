/*
 * Turns playlist bytes into a list of entries and a list of paths back into playlist bytes.
 * Reading splits the decoded text into lines and skips blank lines and lines holding a NUL. It
 * strips one surrounding quote from each end of a line and keeps only the first line for each
 * trimmed path. Writing puts each path on its own CRLF-ended UTF-8 line.
 */
#include "formats/playListFile.h"

#include "formats/textLines.h"
#include "platform/charset.h"

#include <QSet>

namespace saveOrOpenFile {

std::vector<PlayListLine> parsePlayList(const QByteArray &bytes)
{
    const QString text = charset::decodeLines(bytes);
    std::vector<PlayListLine> out;
    QSet<QString> seen;
    for (QString line : textLines::splitLines(text)) {
        if (line.trimmed().isEmpty() || line.contains(QChar(0)))
            continue;
        // Quotes are tested on the line as read: a blank before the opening
        // quote keeps that quote in the path.
        if (line.startsWith(u'"'))
            line.remove(0, 1);
        if (line.endsWith(u'"'))
            line.chop(1);
        const QString path = line.trimmed();
        // Duplicates are judged on the trimmed path: "a.mp3" and " a.mp3 " both give a.mp3, so the
        // second line is dropped. The kept entry still holds its untrimmed line.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        out.push_back(PlayListLine{line, path});
    }
    return out;
}

QByteArray formatPlayList(const QStringList &paths)
{
    QByteArray out;
    out.reserve(paths.size() * 64);
    for (const QString &p : paths) {
        // A path holding a line break would read back as two entries, so it is left out.
        if (p.contains(u'\n') || p.contains(u'\r'))
            continue;
        out += charset::encodeUtf8(p);
        out += "\r\n";
    }
    return charset::asUtf8File(out);
}

} // namespace saveOrOpenFile
