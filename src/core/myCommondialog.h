#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct lrcFont_Type;

// The common dialogs: folder picker, colour, open/save file and font. Each is
// one blocking call on the user-interface thread that shows a modal dialog
// owned by the caller's window and returns a plain result. Nothing is shown
// to the user besides the dialog; cancel is "" or False.

// The chosen folder ending with one "/" ("/" itself stays "/"), or "" on cancel.
// The picker opens on `startFolder` when that is an existing folder.
QString browse_Folder(QWidget *owner, const QString &title, const QString &startFolder = QString());

// Mode 1 shows the open dialog (the file must exist), any other mode the save
// dialog (asks before replacing a file). `filter` is description/pattern pairs
// separated by NUL characters or by "|" ("Lyrics (*.lrc)|*.lrc"); patterns
// match whatever the letter case on disk. Returns the full path or "".
QString file_Dialog(QWidget *owner, int mode, const QString &title, const QString &defaultName,
                    const QString &filter, const QString &initialFolder, const QString &defaultExt);

// The colour picker, starting from the target's text colour with sixteen
// black custom colours. On OK the target's text colour becomes the choice and
// True is returned.
bool choose_Color(QWidget *owner, QWidget *target);
// The same for a 0x00BBGGRR colour value, starting from the value given.
bool choose_Color(QWidget *owner, quint32 &foreColor);

// The font picker, opened on the target's face name, size, bold, italic and
// underline. On OK those five are written back (size rounded to whole
// points, halves to even); strike-out and colour chosen in the dialog are not.
bool choose_Font(QWidget *owner, QWidget *target);
// The same on a lyrics font record (Name, Size, Bold, Italic, Underline).
bool choose_Font(QWidget *owner, lrcFont_Type &record);

namespace myCommondialog {

enum class Kind { Folder, OpenFile, SaveFile, Colour, Font };

// What a dialog would have shown.
struct Request {
    Kind kind = Kind::Folder;
    QString title;
    QString defaultName;
    QStringList nameFilters; // as given to the file dialog
    QString initialFolder;
    QString defaultExt;
    QFont font;              // the font dialog's starting font
    QColor colour;           // the colour picker's starting colour
};

// The user's answer. `accepted` false is a cancel.
struct Answer {
    bool accepted = false;
    QString path;  // folder or file dialogs: the chosen path as the dialog returns it
    QColor colour;
    QFont font;
};

// Tests install an answerer; with one installed no dialog is ever shown.
using Answerer = std::function<Answer(const Request &)>;
void setAnswerer(Answerer answerer);
void clearAnswerer();

// The kind's name as the test seam logs it: folder, open, save, colour, font.
QString kindName(Kind kind);

// "description|pattern|..." or NUL-separated pairs to the file dialog's name
// filters: "description (*.[mM][pP]3 *.[wW][aA][vV])"; "*.*" becomes "*".
QStringList nameFilters(const QString &filter);

// One Windows pattern ("*.Mp3") as a pattern matching any letter case.
QString caseFreePattern(const QString &pattern);

} // namespace myCommondialog
