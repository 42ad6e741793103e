#pragma once
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;
class QWindow;

// Window services the skinned windows need: colour-keyed shapes, stacking,
// taskbar presence, the work area and system metrics.
namespace window {

// The skin's transparent colour (0x00BBGGRR 0xC7C7C7).
constexpr unsigned int colourKey = 0xC7C7C7;

// Makes the pixels of `picture` that carry the colour key see-through and
// click-through on `widget` (a window or a control).
void applyColourKey(QWidget *widget, const QImage &picture);

// The mask region of `picture` without its colour-keyed pixels.
QRegion colourKeyRegion(const QImage &picture);

// A skinned window: a frameless tool window. Call before the window is
// first shown.
void makeSkinWindow(QWidget *widget);

// Keeps a window out of the taskbar and the pager: the window manager finds
// the states with every map, the first included, so that no taskbar shows a
// button for it even for a moment. Creates the window if need be; nothing
// without X11.
void keepOffTaskbar(QWidget *widget);

// Writes the caption the desktop shows for `widget` (a created window)
// without going through the toolkit: on X11 only the EWMH name, which window
// managers and taskbars read in preference to the old WM_NAME. For a caption
// that moves several times a second: each title set through the toolkit
// rewrites both names, and the window manager answers each rewrite with two
// property changes of its own, every one of which wakes the program. False,
// writing nothing, when there is no X11 window.
bool writeShownCaption(QWidget *widget, const QString &text);

// Pins a window above all others or releases it, without moving, resizing,
// activating or re-creating it. False when `widget` is not a window.
bool setTopmost(QWidget *widget, bool on);
bool isTopmost(const QWidget *widget);

// Raises a shown window and makes it the active one through the window
// manager, as the desktop's own taskbar would: for a request the user made
// outside the window (the tray icon), which an application's own activation
// may not be granted.
void bringToFront(QWidget *widget);

// While `window` is shown, takes the activation back each time the window
// manager gives it to a window of another copy of this program (another
// process of the same window class): for the box of a copy that ends
// because one already runs, which that one's windows must not take the keys
// from as they come up. Nothing without X11.
void keepActiveOverOtherCopies(QWidget *window);

// Puts the program's shown windows that the window manager does not stack
// (the desktop strip, which raises itself above everything) just below
// `widget`'s frame where they lie above it: the window manager's own raise
// of a window stops below them. Menus and tips are left alone. Nothing
// without X11.
void raiseAboveUnmanaged(QWidget *widget);

// Keeps the toolkit's idea of where each top-level window of the program
// stands true to X each time the window manager takes a shown window in:
// a window shown again where it stood could otherwise be held by the toolkit
// at the screen's corner. Installs itself once; nothing without X11.
void keepPlacesTrue();

// Dialogs, message boxes and pickers belong to the window that opened them,
// as a modal dialog belongs to its owner on the desktop the player was
// designed for.
//
// The owner of a dialog opened from `given`: its window while that is shown,
// else the program's active window, else the newest visible window of the
// program that is not a dialog itself. nullptr when the program shows nothing.
QWidget *dialogOwner(QWidget *given);

// Makes `dialog` (a window, before it shows) belong to `owner`: the window
// manager keeps it above the owner (transient for it, not for the program's
// hidden leader window), offers no minimise for it, and a dialog minimised
// all the same comes back at once. While it is shown, a window of the
// program that gets the focus behind it (a click on it, the tray) brings the
// dialog to the front, activated, when the dialog is modal or `owner` is
// disabled.
void attachDialog(QWidget *dialog, QWidget *owner);

// Makes `dialog` belong to `owner` again while it is shown, when the window
// it belonged to hides or goes: it stays where it is and above the new
// owner; with none it belongs to no window.
void reattachDialog(QWidget *dialog, QWidget *owner);

// The top-left corner that centres a window of `size` on `owner`, kept inside
// the work area; centred on the work area without an owner. Given the
// frame the window manager puts around the window, the corner is the
// frame's (where a move puts it) and the whole frame stays inside.
QPoint centredOn(const QWidget *owner, const QSize &size, const QMargins &frame = {});
// The same over a rectangle of the screen; the work area's middle when it
// is empty.
QPoint centredOver(const QRect &over, const QSize &size, const QMargins &frame = {});

// The player's main window, over whose place a box stands when the window
// it speaks for is hidden or gone. Held weakly; nullptr when none is set.
void setMainWindow(QWidget *widget);
QWidget *mainWindow();

// Gives the activation back to `owner` after a dialog it opened has closed,
// and the keyboard to `focus` (a control of it, or the control that had it),
// also when the window manager activates another window of the program or
// leaves the focus to another application. Asked for once the current event
// is done (the dialog's hold let go), and called off when the program shows
// or brings forward another window first, or the user acts on one: a window
// activated after the dialog closed keeps the focus.
void returnFocus(QWidget *owner, QWidget *focus = nullptr);

// The player's own surfaces (the main, mini and video windows, the playlist
// and its control window, the desktop strip) mark themselves as they load.
// Every other window of the program (settings, About, the input dialogs, the
// information and search windows, the editor, the pickers, a box) is one the
// user works in: what the player raises or shows by itself keeps out of it.
void markPlayerSurface(QWidget *widget);
bool isPlayerSurface(const QWidget *widget);
// True once one of those surfaces has been shown: the start-up is over.
bool playerSurfaceShown();

// The window of the program the user works in, when it has the keyboard
// now; nullptr when the keyboard is in one of the player's surfaces, in a
// menu, or in no window of the program.
QWidget *workingWindow();

// True while another program's window has the keyboard: the desktop's
// active window is one that is not the program's. False without X11, or
// when no window is active.
bool anotherProgramHasKeyboard();

// Shows `widget` (through `show`, or its own show) for the player's own
// reasons (a video opening at a track change): when the player acts by
// itself and a window the user works in has the keyboard, the window comes
// up without taking it. Shown at the user's request it is activated as
// ever. While such a quiet show is under way the widget carries
// Qt::WA_ShowWithoutActivating, so that its own show handling leaves the
// activation alone too.
void showByItself(QWidget *widget, const std::function<void()> &show = {});
// Shows `window` (a top-level window) through `show`, or its own show,
// without taking the keyboard: the toolkit and the window manager are told
// no user's action asked for it. The window keeps
// Qt::WA_ShowWithoutActivating; the caller clears it when later shows are
// to be activated.
void showWithoutAsking(QWidget *window, const std::function<void()> &show = {});
// Shows a top-level window that is no widget (a video's own window) for the
// player's own reasons: while a window the user works in has the keyboard,
// it comes up without taking it and under that window.
void showWindowByItself(QWindow *handle);

// The primary screen in pixels, and its work area (the screen without the
// desktop's panels). Empty rectangles when there is no screen.
QRect screenRect();
QRect workArea();

// The rectangle of the desktop panel that takes the most room from the work
// area (the "taskbar"), worked out from the screen and its work area; empty
// when no panel takes room. Linux has no taskbar window to ask.
QRect taskbarRect();
// The same from given rectangles: the largest of the four strips between the
// screen and the work area.
QRect taskbarStrip(const QRect &screen, const QRect &workArea);

// Tests stand in for the primary screen: its geometry and available
// geometry. An empty screen stands for no screen at all. Cleared by
// clearScreenOverride.
void setScreenOverride(const QRect &screen, const QRect &available);
void clearScreenOverride();

// Stand-in for GetSystemMetrics: 0 SM_CXSCREEN, 1 SM_CYSCREEN, 67
// SM_CLEANBOOT (always 0, a normal boot: Linux has no safe mode); 0 for any
// other index. Tests inject answers with setSystemMetricOverride.
enum SystemMetric { SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CLEANBOOT = 67 };
int systemMetric(int index);
void setSystemMetricOverride(std::function<int(int index)> answer);

} // namespace window
