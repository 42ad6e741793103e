/*
 * Converts between lyrics font records and QFont, and holds the settings dialog's window-free
 * checks. These cover the desktop-lyrics action after saving, whether a folder text can be saved
 * or created, and whether a mail address is plain. Each function stands alone and reads only its
 * arguments, plus the file system in folderProblem's case.
 */
#include "core/playSetRules.h"

#include "core/setControl.h"
#include "platform/numbers.h"

#include <QDir>
#include <QFileInfo>

namespace playSetRules {

namespace {
// The largest size the system font dialog offers.
constexpr int kMaxPointSize = 1638;
} // namespace

void applyRecord(const lrcFont_Type &r, QFont &font)
{
    font.setBold(r.Bold);
    // The charset has no place in a QFont: the caller keeps it beside the font.
    font.setItalic(r.Italic);
    if (!r.Name.trimmed().isEmpty())
        font.setFamily(r.Name);
    // A size out of range, including 0 from an unset record, keeps the font's size.
    if (r.Size >= 1 && r.Size <= kMaxPointSize)
        font.setPointSizeF(r.Size);
    font.setStrikeOut(r.Strikethrough);
    font.setUnderline(r.Underline);
    // Applied after bold, so a stored weight in range overrides the bold flag.
    if (r.Weight >= 1 && r.Weight <= 1000)
        font.setWeight(QFont::Weight(r.Weight));
}

void fillRecord(const QFont &font, int charset, lrcFont_Type &r)
{
    r.Bold = font.bold();
    r.Charset = charset;
    r.Italic = font.italic();
    r.Name = font.family();
    // Rounds half to even, so 10.5 points is stored as 10.
    r.Size = num::roundHalfEvenInt(font.pointSizeF());
    r.Strikethrough = font.strikeOut();
    r.Underline = font.underline();
    r.Weight = int(font.weight());
}

LineAction lineAfterSave(bool autoOpen, bool isOK, bool isVisible)
{
    if (autoOpen)
        return isOK ? LineAction::Reshow : LineAction::Leave;
    return isOK && isVisible ? LineAction::Reshow : LineAction::Hide;
}

bool isSavableFolder(const QString &text)
{
    return !text.trimmed().isEmpty() && text.startsWith(QLatin1Char('/'));
}

FolderProblem folderProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return FolderProblem::Empty;
    if (!isSavableFolder(text))
        return FolderProblem::Relative;
    // The nearest part of the path that exists must be a folder the user
    // may make folders in, unless it is the folder itself.
    QString path = QDir::cleanPath(text);
    bool whole = true;
    // Climbs until something exists. For "/a/b/c" where only "/a" exists, path ends at "/a" and
    // whole becomes false.
    while (!QFileInfo::exists(path)) {
        whole = false;
        const QString parent = QFileInfo(path).path();
        // The parent of the root is the root itself, which ends the climb.
        if (parent == path)
            return FolderProblem::NotCreatable;
        path = parent;
    }
    const QFileInfo found(path);
    if (!found.isDir())
        return FolderProblem::NotCreatable;
    // A folder that already exists is accepted without a permission check; only one still to be
    // made needs write and search rights on its nearest existing ancestor.
    if (!whole && !(found.isWritable() && found.isExecutable()))
        return FolderProblem::NotCreatable;
    return FolderProblem::None;
}

bool isPlainMailAddress(const QString &address)
{
    const QString a = address.trimmed();
    // Requires exactly one "@", neither first nor last, after trimming.
    if (a.isEmpty() || a.size() > 254 || a.count(QLatin1Char('@')) != 1 || a.startsWith(QLatin1Char('@'))
        || a.endsWith(QLatin1Char('@')))
        return false;
    for (const QChar c : a)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace() || c == QLatin1Char('?')
            || c == QLatin1Char('&') || c == QLatin1Char('%') || c == QLatin1Char('/')
            || c == QLatin1Char('\\') || c == QLatin1Char('#'))
            return false;
    return true;
}

} // namespace playSetRules
