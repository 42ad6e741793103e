#pragma once

// The program's own X connection, for the little the toolkit does not say or
// do itself; null when the program does not run on X.

#include <QPoint>
#include <QSize>

#include <xcb/xcb.h>

namespace x11 {

xcb_connection_t *connection();

// The atom of `name` on connection `c`, made if the server has none yet;
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t *c, const char *name);

// Tells the toolkit where `window` (top-level) stands the way a window
// manager tells a window it has moved: a synthetic configure notice sent to
// the window itself. Nothing moves in X and the window manager is not asked.
void tellToolkitPlace(xcb_window_t window, QPoint place, QSize size, int borderWidth = 0);

} // namespace x11
