#pragma once
#include "core/Controls.h"

#include <QString>

#include <functional>

class Form;
class ListBox;
class QLineEdit;
class QPoint;
class dqButton;

// The controls both web search windows are built from, named as the skin and
// the interface texts look them up, placed in twips.
namespace searchWindow {

// The Esc key's code, which closes either window.
inline constexpr int kKeyEscape = 27;

// The skinned window itself: frameless, no taskbar entry, colour-key
// background of the given client size. Shown, it takes the keyboard, and
// its keys reach it first.
void makeWindow(Form *form, const QString &name, double width, double height);

Label *label(QWidget *parent, const char *name, const QString &text, quint32 colour, double left, double top,
             double width, double height);
// A field's caption left of its box, level with it: the box's top and
// height, the text on the box's middle line as the box centres its own. It
// stays one line (a font wider than the design's lets it grow to the right).
Label *fieldLabel(QWidget *parent, const char *name, const QString &text, double left, double width,
                  const QWidget *box);
QLineEdit *textBox(QWidget *parent, const char *name, double left, double top, double width, double height);
ListBox *resultList(QWidget *parent, const char *name, double left, double top, double width, double height);
// An image stretched over its place wearing the skin's `picture`; with no
// picture name, a plain image that takes the size of the picture the skin
// later gives it.
Image *image(QWidget *parent, const char *name, const QString &picture, double left, double top, double width,
             double height);
// The four picture boxes of a result list's scrollbar (up, thumb, down,
// track), hidden, over the list's right edge, with the scrollbar that drives
// them; the list shows `rows` rows.
void scrollbar(QWidget *parent, ListBox *list, PictureBox *&P1, PictureBox *&P2, PictureBox *&P3, PictureBox *&P4,
               const int *rows);

// Mouse moves over a list's rows reach `handler` with the button and shift
// masks and the position in twips within the rows.
void onRowMoves(QWidget *viewport, std::function<void(int, int, double, double)> handler);

// Fills the song and singer boxes from the playing track: its tags when they
// read, else the title taken from the file name.
void fillWordsFromTrack(QLineEdit *songName, QLineEdit *singer);

// What both windows show instead of searching when no service is configured.
QString noEndpointText();

// Puts the window in the middle of the screen.
void centreOnScreen(QWidget *window);

// A tooltip that shows the text literally, even when it looks like markup.
QString plainTip(const QString &text);

// The playlist's fonts: the window's font to `form`, its list's to `list`.
void copyPlaylistFonts(QWidget *form, QWidget *list);

} // namespace searchWindow
