#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The playlist file's format (dqPlayList.m3u), apart from any window: the
// playlist window's file module reads and writes the file through these.
namespace saveOrOpenFile {

// One entry read back from a playlist file: `line` is the line with one
// enclosing quote stripped at each end (its display title is worked out from
// it), `path` the same text trimmed.
struct PlayListLine {
    QString line;
    QString path;
};

// Reads playlist file bytes: BOM stripped, each line UTF-8 when valid else
// GB18030; lines end at CR LF, CR or LF; blank lines and lines holding a NUL are
// skipped; repeated paths (exact, case-sensitive) are dropped.
std::vector<PlayListLine> parsePlayList(const QByteArray &bytes);

// The playlist file's bytes for these paths: UTF-8, one path per line, CR LF.
// Paths holding a line break are left out (they would read back as two entries).
QByteArray formatPlayList(const QStringList &paths);

} // namespace saveOrOpenFile
