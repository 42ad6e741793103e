/*
 * Reads LRC lyrics and sorts their lines for the desktop strip and the editor. `readFile` opens
 * the file and caps its size. `readBytes` decodes the bytes through `charset::decodeLines`, splits
 * them at any line end and keeps the non-blank lines. `forDesktop` and `forEditor` then separate
 * the `[ti:]`, `[ar:]`, `[al:]` and `[by:]` tags from the lyric lines. `listIndex`, `lyricText`,
 * `shownLine` and `unstamp` work on single lines once they are loaded.
 */
#include "lyrics/lrcReader.h"

#include "platform/charset.h"

#include <QFile>

namespace lrc {

// Accepts "\r\n", "\r" and "\n" alike. For example, "a\r\nb\rc\n" gives "a", "b", "c". By
// contrast, "a\n\nb" gives "a", "", "b": empty lines are kept here and dropped later by
// `readBytes`.
QStringList splitLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a line; a final line end adds none.
    if (start < n)
        out.append(text.mid(start));
    return out;
}

// Only U+0020 is trimmed. Tabs and other whitespace stay, unlike with `QString::trimmed`.
QString trimSpaces(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == u' ')
        ++b;
    while (e > b && text.at(e - 1) == u' ')
        --e;
    return text.mid(b, e - b);
}

// An empty line counts as blank, but a line holding a tab does not.
bool isBlank(const QString &line)
{
    for (const QChar c : line)
        if (c != u' ')
            return false;
    return true;
}

FileLines readBytes(const QByteArray &bytes)
{
    FileLines result;
    // The byte cap is checked before decoding and the line cap after splitting. On either failure
    // `ok` stays false and `lines` stays empty.
    if (bytes.size() > maxFileBytes) {
        result.error = QStringLiteral("File too large");
        return result;
    }
    const QStringList all = splitLines(charset::decodeLines(bytes));
    if (all.size() > maxFileLines) {
        result.error = QStringLiteral("Too many lines");
        return result;
    }
    for (const QString &line : all)
        if (!isBlank(line))
            result.lines.append(line);
    result.ok = true;
    return result;
}

FileLines readFile(const QString &path)
{
    FileLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Refuses an oversized file before reading anything.
    if (file.size() > maxFileBytes) {
        result.error = QStringLiteral("File too large");
        return result;
    }
    // One byte more than the cap tells a file that grew while we read it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    return readBytes(bytes);
}

bool endsWithBracket(const QString &line)
{
    return trimSpaces(line).endsWith(u']');
}

Tag tagOf(const QString &line, QString *value)
{
    const QString t = trimSpaces(line);
    // Tags match without regard to case. For "[ti:Song]" the length is 9, so the value is
    // `t.mid(4, 4)`, which is "Song". `*value` is written only when a tag was found.
    if (!t.endsWith(u']') || t.size() < 4)
        return Tag::None;
    const QString head = t.left(4).toUpper();
    Tag tag = Tag::None;
    if (head == u"[TI:")
        tag = Tag::Title;
    else if (head == u"[AR:")
        tag = Tag::Artist;
    else if (head == u"[AL:")
        tag = Tag::Album;
    else if (head == u"[BY:")
        tag = Tag::By;
    if (tag != Tag::None && value)
        *value = t.mid(4, t.size() - 5);
    return tag;
}

QString lyricText(const QString &line)
{
    // Keeps what follows the last ']'. For example, "[00:12.34][00:40.00]Hello" gives "Hello", and
    // a line without ']' is returned whole.
    const qsizetype last = line.lastIndexOf(u']');
    return last < 0 ? line : line.mid(last + 1);
}

QString shownLine(const QString &line)
{
    if (line.size() <= shownLineMax)
        return line;
    // Never end on half of a surrogate pair.
    const qsizetype n = line.at(shownLineMax - 1).isHighSurrogate() ? shownLineMax - 1 : shownLineMax;
    return line.left(n);
}

static void storeTag(Tag tag, const QString &value, QString &ti, QString &ar, QString &al, QString &by)
{
    switch (tag) {
    case Tag::Title: ti = value; break;
    case Tag::Artist: ar = value; break;
    case Tag::Album: al = value; break;
    case Tag::By: by = value; break;
    case Tag::None: break;
    }
}

Lyrics forDesktop(const QStringList &nonBlankLines)
{
    Lyrics out;
    // Every non-blank line goes into `lines`, tag lines included. Only lines with text after their
    // last ']' add to `full`, so "[ti:x]" adds nothing there. A later tag of the same kind
    // overwrites an earlier one.
    for (const QString &line : nonBlankLines) {
        if (isBlank(line))
            continue;
        const QString text = lyricText(line);
        if (!text.isEmpty())
            out.full += text + QStringLiteral("\r\n");
        out.lines.append(line);
        QString value;
        storeTag(tagOf(line, &value), value, out.ti, out.ar, out.al, out.by);
    }
    return out;
}

EditorLines forEditor(const QStringList &nonBlankLines)
{
    EditorLines out;
    // Tag lines go only into the tag fields; every other line becomes an editor row.
    for (const QString &line : nonBlankLines) {
        if (isBlank(line))
            continue;
        QString value;
        const Tag tag = tagOf(line, &value);
        if (tag == Tag::None)
            out.rows.append(line);
        else
            storeTag(tag, value, out.ti, out.ar, out.al, out.by);
    }
    return out;
}

int listIndex(const QStringList &lines, const QString &key)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(key, Qt::CaseSensitive))
            return i;
    return -1;
}

namespace {

// The shape tests of the editor's unstamp, on the first n characters of the
// trimmed row: it ends with "]", holds a ":" before it and, for the longer
// shapes, a "." after the ":".
bool stampShape(const QString &t, int n, bool needsDot)
{
    // For "[01:23]", n is 7, p ends with ']' and the colon sits at 3, which is below 6, so the
    // test passes.
    if (t.size() < n)
        return false;
    const QString p = t.left(n);
    if (!p.endsWith(u']'))
        return false;
    const qsizetype colon = p.indexOf(u':');
    if (colon < 0 || colon >= n - 1)
        return false;
    if (!needsDot)
        return true;
    const qsizetype dot = p.indexOf(u'.', colon + 1);
    return dot >= 0 && dot < n - 1;
}

} // namespace

QString unstamp(const QString &row)
{
    const QString t = trimSpaces(row);
    // The cut counts characters of the trimmed row: leading spaces before a
    // stamp go with it instead of shifting the cut into the lyric text.
    QString r = row;
    qsizetype lead = 0;
    while (lead < r.size() && r.at(lead) == u' ')
        ++lead;
    // The leading spaces are cut once, by the first matching shape.
    bool cut = false;
    auto cutFirst = [&](int n) {
        if (!cut) {
            r = r.mid(lead);
            cut = true;
        }
        r = r.mid(n);
    };
    // All three tests look at the trimmed row. For "[00:12.34]Hi", only the 10-character shape
    // ends with ']', with its colon at 3 and dot at 6, so the row is cut to "Hi". For "[01:23]Hi",
    // only the 7-character shape passes.
    if (stampShape(t, 7, false))
        cutFirst(7);
    if (stampShape(t, 9, true))
        cutFirst(9);
    if (stampShape(t, 10, true))
        cutFirst(10);
    return r;
}

} // namespace lrc
