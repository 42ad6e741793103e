#include "platform/x11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace x11 {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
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
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&notice));
    xcb_flush(c);
}

} // namespace x11
