#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// LRC and plain-text lyrics, read the same way everywhere:
// - bytes are decoded by charset::decodeLines: a BOM is stripped (UTF-16 is
//   recognised by its BOM), each line UTF-8 when valid, else GB18030;
// - a line ends at CR LF, CR or a lone LF;
// - a blank line (empty or nothing but spaces) is skipped by every reader;
// - a file over 1 MiB or 20,000 lines, or one that fails while being read,
//   is unreadable as a whole: no half-loaded lyrics.
// Stamps are never parsed into times; the desktop window finds lines by the
// "mm:ss" key as a substring and the editor recognises leading stamps by shape.
namespace lrc {

constexpr qint64 maxFileBytes = 1024 * 1024;
constexpr int maxFileLines = 20000;

struct FileLines {
    bool ok = false;
    QString error;       // platform wording of why the file could not be read
    QStringList lines;   // the non-blank lines, exactly as read
};

FileLines readFile(const QString &path);
FileLines readBytes(const QByteArray &bytes);

// Every line of the text (blank ones included), split at CR LF, CR or LF.
QStringList splitLines(const QString &text);

// Trims spaces only (not tabs), as the lyrics format does.
QString trimSpaces(const QString &text);
bool isBlank(const QString &line);

enum class Tag { None, Title, Artist, Album, By };

// A line whose trimmed text ends with "]" (a tag, a bare stamp, [offset:...]).
bool endsWithBracket(const QString &line);
// The tag of a line ([ti:], [ar:], [al:], [by:] in any letter case) and its value.
Tag tagOf(const QString &line, QString *value = nullptr);
// The text after the last "]"; the whole line when it has none.
QString lyricText(const QString &line);
// What a window lays out of a lyric line: its first shownLineMax characters.
// A line is a few dozen characters; a file holding a megabyte on one line
// would otherwise cost a core on every tick of every window showing it.
constexpr qsizetype shownLineMax = 1000;
QString shownLine(const QString &line);

// What the desktop window keeps of a file's non-blank lines.
struct Lyrics {
    QStringList lines;   // every non-blank line as read
    QString full;        // lyric texts, each followed by CR LF
    QString ti, ar, al, by;
};
Lyrics forDesktop(const QStringList &nonBlankLines);

// What the editor keeps: the four tags go to their boxes, every other line
// (bare stamps, [offset:], lines ending in "]" included) is a row as read.
struct EditorLines {
    QStringList rows;
    QString ti, ar, al, by;
};
EditorLines forEditor(const QStringList &nonBlankLines);

// Index of the first line containing key (case-sensitive), -1 when none.
int listIndex(const QStringList &lines, const QString &key);

// The row with one leading stamp removed ([mm:ss], [mm:ss.x] or [mm:ss.xx]
// shapes, judged on the trimmed row); leading spaces go with the stamp.
QString unstamp(const QString &row);

} // namespace lrc
