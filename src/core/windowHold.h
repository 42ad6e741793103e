#pragma once
#include <QList>

class QWidget;

// Windows held disabled while a dialog or a long task owns the user's
// attention. Several can hold one window at once (the settings dialog and the
// about box over it, a rename under a tray menu's dialog); the window is
// enabled again only when the last of them lets it go, so closing one dialog
// never frees a window that another open dialog still holds.
//
// A holder is any address that names it for as long as it holds: the dialog
// itself, or a static tag of the task.
namespace windowHold {

// Disables each window for `holder`. Holding a window twice for the same
// holder counts once.
void hold(const void *holder, const QList<QWidget *> &windows);

// Lets the windows go for `holder`; a window nobody holds any more is enabled.
void release(const void *holder, const QList<QWidget *> &windows);

// Lets go every window `holder` holds.
void releaseAll(const void *holder);

// True while anyone holds the window.
bool isHeld(const QWidget *window);

// The held window a shown dialog was opened from (the one the user was in),
// which gets the keyboard back when the dialog hides; nullptr when none.
QWidget *openedFrom(const QWidget *dialog);

} // namespace windowHold
