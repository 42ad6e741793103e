#pragma once
#include <QList>
#include <QPoint>

#include <functional>

class QWidget;

// Dragging a borderless window by its handles: the background (the window
// itself, where no control lies), its title, its title icon and the like.
// A left press on a handle stores the press point in drag_Start_X/Y (twips,
// handle coordinates) and a move with the left button alone moves the window
// so that the pressed point stays under the pointer. Moves are worked out
// from the pointer's desktop position against where the press began, so a
// window manager that is slow to report the new place causes no jitter.
// No bound keeps the window on the screen.
namespace formDrag {

// A handle takes part only while `active` says so (null: always).
using Active = std::function<bool(QWidget *handle)>;

// The plain form.
void attach(QWidget *window, const QList<QWidget *> &handles, Active active = {});

// The form of two windows that move together. A press with any button pins
// the pair (`pin(true)`); a left drag moves `other` by as much as the window
// moved, shown or hidden; a release un-pins it (`pin(false)`, then
// `afterUnpin`) and a right release shows `menu` at the pointer, before the
// un-pinning when `menuBeforeUnpin`, else after it. A press whose release
// never reaches the handle (another window took the pointer, a dialog
// blocked the window) is un-pinned as soon as that is noticed.
struct Pair {
    std::function<QWidget *()> other;
    std::function<void(bool on)> pin;
    std::function<void()> afterUnpin;
    std::function<void(const QPoint &globalPixels)> menu;
    bool menuBeforeUnpin = false;
};
void attachPair(QWidget *window, const QList<QWidget *> &handles, Pair pair);

} // namespace formDrag
