#include "platform/window.h"

#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <cmath>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcWindowPlace, "dq.platform.windowplace")

namespace window {

namespace {

// When the window manager takes a window in, it puts it into a new frame
// made where the screen begins and only then moves the frame to where the
// window asked to be. The toolkit asks X where the window stands whenever X
// reports a change of its own size or place, and the answer it gets between
// those two steps is the frame's first place. If the window then stands
// where it stood before it was hidden, the window manager sees no move to
// report, and the toolkit keeps the wrong place for good: anything the
// program lines up with the window, or maps from it to the screen, is off.
//
// So the first time a window is exposed after each map (the frame is shown
// only once it stands in its place), its place is read from X once more and,
// where the toolkit holds another, told to it the way a window manager tells
// a window it has moved: a synthetic configure notice, which moves nothing.
class PlaceKeeper : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == map->window)
                m_mapped.insert(map->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            m_mapped.remove(unmap->window);
            break;
        }
        case XCB_EXPOSE: {
            const auto *expose = reinterpret_cast<const xcb_expose_event_t *>(event);
            if (m_mapped.remove(expose->window))
                checkPlace(expose->window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static QWindow *topLevelOf(xcb_window_t id)
    {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->handle() && xcb_window_t(w->winId()) == id)
                return w;
        return nullptr;
    }

    static void checkPlace(xcb_window_t id)
    {
        QWindow *w = topLevelOf(id);
        xcb_connection_t *c = x11::connection();
        if (!w || !c || !w->screen())
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        xcb_translate_coordinates_reply_t *origin =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr);
        if (geometry && origin) {
            // The screen's origin is the same in the toolkit's units and X's.
            const QPointF screenOrigin = w->screen()->geometry().topLeft();
            const QPointF inX = (QPointF(origin->dst_x, origin->dst_y) - screenOrigin) / w->devicePixelRatio() + screenOrigin;
            const QPoint believed = w->geometry().topLeft();
            if (std::abs(inX.x() - believed.x()) >= 1 || std::abs(inX.y() - believed.y()) >= 1) {
                qCDebug(lcWindowPlace) << w << "stands at" << inX << "in X, not at" << believed;
                x11::tellToolkitPlace(id, QPoint(origin->dst_x, origin->dst_y), QSize(geometry->width, geometry->height),
                                      geometry->border_width);
            }
        }
        std::free(geometry);
        std::free(origin);
    }

    QSet<xcb_window_t> m_mapped;
};

} // namespace

void keepPlacesTrue()
{
    static bool installed = false;
    if (installed || !x11::connection())
        return;
    installed = true;
    static PlaceKeeper keeper;
    qGuiApp->installNativeEventFilter(&keeper);
}

} // namespace window
