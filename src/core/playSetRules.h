#pragma once
#include <QColor>
#include <QFont>
#include <QString>

struct lrcFont_Type;

// The rules of the settings dialog that need no window: how a lyrics font
// record and a font meet, what saving does to the desktop-lyrics line, which
// folder and mail texts are usable, and the restart after the defaults are
// restored.
namespace playSetRules {

// Puts a stored font record onto a font, in the record's order (Bold before
// Weight, so the weight decides). A value Qt would refuse or that no font
// dialog gives (a size outside 1..1638 points, a weight outside 1..1000, an
// empty name) leaves the font's own.
void applyRecord(const lrcFont_Type &record, QFont &font);

// The font's eight values into the record (size in whole points, halves to
// even); colours and charset are the caller's.
void fillRecord(const QFont &font, int charset, lrcFont_Type &record);

// What saving does to the desktop-lyrics line.
enum class LineAction { Leave, Reshow, Hide };
// autoOpen: the dialog's auto-show box; isOK: lyrics are loaded; isVisible:
// the user's desktop-lyrics switch. Ticked: re-shown while lyrics are loaded,
// else left alone. Clear: shown only while lyrics are loaded and the switch is
// on, else hidden.
LineAction lineAfterSave(bool autoOpen, bool isOK, bool isVisible);

// A path box's text is saved only when it names an absolute folder; an
// emptied box would send the files to "/", where every save fails.
bool isSavableFolder(const QString &text);

// Why a folder box's text cannot be saved: nothing in it, no absolute path
// (it would follow the working folder of whoever started the player), or a
// folder that cannot be made (a file of that name on the way, a parent the
// user may not write). Nothing is created to find out.
enum class FolderProblem { None, Empty, Relative, NotCreatable };
FolderProblem folderProblem(const QString &text);

// An address usable after "mailto:": nothing that could add headers, a body
// or attachments ("?", "&", "%", "/", blanks, control characters), one "@",
// at most 254 characters. Surrounding blanks are trimmed first.
bool isPlainMailAddress(const QString &address);

} // namespace playSetRules
