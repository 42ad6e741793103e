/*
 * Wraps the few X calls the program makes itself, all on the toolkit's own xcb connection: finding
 * that connection, looking up atoms by name, and sending a top-level window a synthetic configure
 * notice that reports its place.
 */
#include "platform/x11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // only_if_exists is 0, so the server makes the atom if it has none; the reply is awaited, so
    // each call costs one round trip.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

void tellToolkitPlace(xcb_window_t window, QPoint place, QSize size, int borderWidth)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    xcb_configure_notify_event_t notice = {};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.above_sibling = XCB_NONE;
    notice.x = int16_t(place.x());
    notice.y = int16_t(place.y());
    notice.width = uint16_t(size.width());
    notice.height = uint16_t(size.height());
    notice.border_width = uint16_t(borderWidth);
    notice.override_redirect = 0;
    // Propagate is 0, so the notice goes only to clients that chose structure-notify events on
    // this window; the flush sends it at once.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&notice));
    xcb_flush(c);
}

} // namespace x11
