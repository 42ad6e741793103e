/*
 * Reads and rewrites INI files line by line, keeping no state between calls, so each call sees the
 * file as it is on disk. Every call reads the whole file through charset::decode into lines.
 * find() then locates the first matching section's header, its last non-blank line and the first
 * matching key line. getString reads the value at that key line. writeString replaces that line,
 * inserts a new line after the section's last line, or appends a new section, and then saves the
 * whole file as UTF-8 with CRLF line ends through safe_file.
 */
#include "platform/profile.h"

#include "platform/charset.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcProfile, "dq.platform.profile")

namespace profile {

namespace {

// Larger files are not settings files; they are treated as unreadable.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// CRLF and lone CR become LF before splitting, so either line convention gives the same lines. The
// empty piece after a final line end is dropped: "a=1\r\n" gives one line, not two. `exists` is
// filled before the open, so a caller can tell a missing file from one that exists but cannot be
// read or is larger than maxFileSize.
bool readLines(const QString &file, QStringList &lines, bool *exists = nullptr)
{
    lines.clear();
    QFile f(file);
    if (exists)
        *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxFileSize)
        return false;
    QString text = charset::decode(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// "[name]" (blanks around the line and the name ignored): the section name.
bool sectionName(const QString &line, QString &name)
{
    // A line starting with "[" counts as a header even without "]": "[Main" names section "Main",
    // and it still ends the section before it.
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const int close = t.indexOf(u']');
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

bool keyLine(const QString &line, QString &key, QString &value)
{
    // The split is at the first "=", so a value may itself hold "=": "a = b=c" gives key "a" and
    // value "b=c".
    const int eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(const QString &value)
{
    // One pair is stripped only when both ends hold the same quote character: "'x'" gives x, while
    // "\"x'" and a lone quote come back unchanged.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Line numbers of the first matching section's header, its last key line and
// the matching key line (-1 when missing).
struct Found {
    int section = -1;
    // lastKey starts on the header itself, so a key added to an empty section goes right below the
    // header. Blank lines never move it, so an insert lands before the blank lines that separate
    // sections.
    int lastKey = -1;
    int key = -1;
};

Found find(const QStringList &lines, const QString &sectionArg, const QString &keyArg)
{
    // Names in the file are read trimmed, so the names asked for are too:
    // otherwise a name with an outer blank is written but never found again.
    const QString section = sectionArg.trimmed();
    const QString key = keyArg.trimmed();
    Found f;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionName(lines[i], name)) {
            if (inSection)
                break; // only the first matching section counts
            if (same(name, section)) {
                inSection = true;
                f.section = i;
                f.lastKey = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (keyLine(lines[i], k, v)) {
            f.lastKey = i;
            if (f.key < 0 && same(k, key))
                f.key = i;
        } else if (!lines[i].trimmed().isEmpty()) {
            f.lastKey = i;
        }
    }
    return f;
}

bool unsafe(const QString &text)
{
    // A CR or LF would split an entry across lines on rewrite, so writeString refuses any name or
    // value holding one.
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

QString getString(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    QStringList lines;
    if (!readLines(file, lines))
        return defaultValue;
    const Found f = find(lines, section, key);
    // A key that is present with an empty value returns an empty string, not the default.
    if (f.key < 0)
        return defaultValue;
    QString k, v;
    keyLine(lines[f.key], k, v);
    return unquote(v).left(maxValueChars);
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &file)
{
    // A key with "=" would be split at the wrong place on reading, and a key starting with "["
    // would be read back as a header. A section holding "]" would end its header early.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || key.contains(u'=') || key.trimmed().startsWith(u'[')
        || unsafe(section) || unsafe(key) || unsafe(value) || section.contains(u']')) {
        qCWarning(lcProfile) << "refused an INI entry that would break the file";
        return false;
    }
    QStringList lines;
    bool exists = false;
    // A missing file reads as no lines, and the write goes on to create it.
    if (!readLines(file, lines, &exists) && exists) {
        // A file we cannot read completely is never rewritten.
        qCWarning(lcProfile) << "INI file not readable, not written:" << file;
        return false;
    }
    const QString entry = key.trimmed() + u'=' + value;
    const Found f = find(lines, section, key.trimmed());
    if (f.key >= 0) {
        lines[f.key] = entry;
    } else if (f.section >= 0) {
        // A new key is placed right after the section's last non-blank line, so trailing blank
        // lines stay between sections.
        lines.insert(f.lastKey + 1, entry);
    } else {
        // A blank separator line is added before a new section only when the file does not already
        // end with a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section.trimmed() + u']');
        lines.append(entry);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file always gets CRLF line ends and a final CRLF, whatever line ends it had when read.
    const QByteArray bytes = charset::asUtf8File(charset::encodeUtf8(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QString error;
    if (!safe_file::writeFile(file, bytes, &error)) {
        qCWarning(lcProfile) << "INI file not written:" << file << error;
        return false;
    }
    return true;
}

} // namespace profile
