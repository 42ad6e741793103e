#include "platform/window.h"

#include "platform/dialogKeeper.h"
#include "platform/x11.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWindow>
#include <QRegion>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace window {

QRegion colourKeyRegion(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = qRgb(0xC7, 0xC7, 0xC7);
    // createMaskFromColor marks the key pixels; the mask keeps the rest.
    QImage mask = img.createMaskFromColor(key, Qt::MaskOutColor);
    // The mask comes with index 0 black and 1 white; the bitmap keeps the
    // black (color1) pixels, so name the set bits black.
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    QRegion region(QBitmap::fromImage(mask));
    // Fully transparent pixels of a picture with alpha are holes too.
    if (picture.hasAlphaChannel()) {
        const QImage alphaMask = picture.createAlphaMask();
        region &= QRegion(QBitmap::fromImage(alphaMask));
    }
    return region;
}

void applyColourKey(QWidget *widget, const QImage &picture)
{
    if (!widget || picture.isNull())
        return;
    const QRegion region = colourKeyRegion(picture);
    if (region.isEmpty())
        widget->clearMask();
    else
        widget->setMask(region);
}

} // namespace window

namespace window {

namespace {
std::function<int(int)> &metricOverride()
{
    static std::function<int(int)> f;
    return f;
}

struct ScreenOverride {
    bool on = false;
    QRect screen;
    QRect available;
};
ScreenOverride &screenOverride()
{
    static ScreenOverride o;
    return o;
}
} // namespace

void makeSkinWindow(QWidget *widget)
{
    if (!widget || !widget->isWindow())
        return;
    // A tool window: the toolkit names it a utility window, which the window
    // manager stacks and focuses as the player's windows were designed to be.
    widget->setWindowFlags(widget->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
}

namespace {

// A created window's stays-on-top state lives here and in the window
// manager's state property, never in Qt's window flags: once that flag
// changes on a created X window, Qt destroys and re-creates the window at its
// next show, and the X server takes every native child down with it (the
// video's picture window and libmpv's window inside it among them) while
// their owners still hold their ids.
const char kTopmostProperty[] = "_dq_topmost";

// The states this program keeps on a window, with the names the window
// manager knows them by.
const char kOffTaskbarProperty[] = "_dq_offTaskbar";
const char kStateAskedProperty[] = "_dq_stateAsked";

struct KeptStates {
    QList<xcb_atom_t> add;
    QList<xcb_atom_t> remove;
};

KeptStates keptStates(xcb_connection_t *c, const QWindow *w)
{
    KeptStates kept;
    const QVariant topmost = w->property(kTopmostProperty);
    if (topmost.isValid())
        (topmost.toBool() ? kept.add : kept.remove).append(x11::atom(c, "_NET_WM_STATE_ABOVE"));
    if (w->property(kOffTaskbarProperty).toBool())
        kept.add << x11::atom(c, "_NET_WM_STATE_SKIP_TASKBAR") << x11::atom(c, "_NET_WM_STATE_SKIP_PAGER");
    kept.add.removeAll(XCB_ATOM_NONE);
    kept.remove.removeAll(XCB_ATOM_NONE);
    return kept;
}

// A window not mapped carries its state in the property, which the window
// manager reads when it maps the window (and drops when it withdraws it).
// The toolkit adds its own states to what it finds there as it maps.
void writeStateProperty(xcb_connection_t *c, xcb_window_t w, const KeptStates &kept)
{
    const xcb_atom_t state = x11::atom(c, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE)
        return;
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    for (const xcb_atom_t a : kept.remove + kept.add)
        atoms.removeAll(a);
    atoms.append(kept.add);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.constData());
    xcb_flush(c);
}

// A mapped window asks the window manager, which owns the property then.
void requestState(xcb_connection_t *c, xcb_window_t w, bool on, xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = x11::atom(c, "_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0;
    event.data.data32[1] = first;
    event.data.data32[2] = second;
    event.data.data32[3] = 1;   // a normal application
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

void requestAbove(xcb_connection_t *c, xcb_window_t w, bool on)
{
    requestState(c, w, on, x11::atom(c, "_NET_WM_STATE_ABOVE"));
}

// Puts the kept states into the property each time the window is about to
// be mapped again (the window manager dropped them at the hide). A window
// kept out of the taskbar asks for it once more when it is on the screen:
// a window hidden and shown again quickly can be mapped before the window
// manager has let go of it, and the property written in between is then
// dropped with the old state.
class StateKeeper : public QObject
{
public:
    static StateKeeper &instance()
    {
        static StateKeeper keeper;
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWindow *>(watched);
        xcb_connection_t *c = x11::connection();
        if (!c || !w->handle())
            return false;
        if (event->type() == QEvent::Show) {
            writeStateProperty(c, xcb_window_t(w->winId()), keptStates(c, w));
            w->setProperty(kStateAskedProperty, false);
        } else if (event->type() == QEvent::Expose && w->isExposed() && w->property(kOffTaskbarProperty).toBool()
                   && !w->property(kStateAskedProperty).toBool()) {
            w->setProperty(kStateAskedProperty, true);
            requestState(c, xcb_window_t(w->winId()), true, x11::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         x11::atom(c, "_NET_WM_STATE_SKIP_PAGER"));
        }
        return false;
    }
};

void keepStates(QWindow *handle)
{
    if (!handle->property("_dq_statesKept").toBool()) {
        handle->setProperty("_dq_statesKept", true);
        handle->installEventFilter(&StateKeeper::instance());
    }
}

} // namespace

bool writeShownCaption(QWidget *widget, const QString &text)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !widget || !widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created))
        return false;
    static const xcb_atom_t name = x11::atom(c, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = x11::atom(c, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return false;
    const QByteArray bytes = text.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(widget->winId()), name, utf8, 8,
                        quint32(bytes.size()), bytes.constData());
    xcb_flush(c);
    return true;
}

bool setTopmost(QWidget *widget, bool on)
{
    if (!widget || !widget->isWindow())
        return false;
    QWindow *handle = widget->windowHandle();
    xcb_connection_t *c = x11::connection();
    if (handle && handle->handle() && c) {
        keepStates(handle);
        handle->setProperty(kTopmostProperty, on);
        const xcb_window_t w = xcb_window_t(handle->winId());
        if (widget->isVisible())
            requestAbove(c, w, on);
        else
            writeStateProperty(c, w, keptStates(c, handle));
        if (on && widget->isVisible()) {
            handle->raise();
            dialogKeeper::keepDialogsOver(widget);
        }
        return true;
    }
    if (handle) {
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        if (on && widget->isVisible())
            handle->raise();
        return true;
    }
    // Not created yet: the flag goes into the window when it is first shown.
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    return true;
}

namespace {

// The child of the root window that holds `w`: its frame when the window
// manager framed it, else the window itself.
xcb_window_t topOf(xcb_connection_t *c, xcb_window_t w)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return w;
        w = parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

void raiseAboveUnmanaged(QWidget *widget)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !widget || !widget->isVisible() || !widget->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t frame = topOf(c, xcb_window_t(widget->winId()));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree || frame == XCB_WINDOW_NONE) {
        free(tree);
        return;
    }
    // Bottom to top.
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const QList<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    const qsizetype at = order.indexOf(frame);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == widget || !w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)
            || !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        const xcb_window_t id = xcb_window_t(w->winId());
        if (order.indexOf(id) <= at)
            continue;
        const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
}

void keepOffTaskbar(QWidget *widget)
{
    if (!widget || !widget->isWindow())
        return;
    // Not winId(), which would make the controls of a parent windows too.
    if (!widget->testAttribute(Qt::WA_WState_Created))
        widget->createWinId();
    QWindow *handle = widget->windowHandle();
    if (!handle || !x11::connection())
        return;
    keepStates(handle);
    if (handle->property(kOffTaskbarProperty).toBool())
        return;
    handle->setProperty(kOffTaskbarProperty, true);
    if (widget->isVisible())
        requestState(x11::connection(), xcb_window_t(handle->winId()), true,
                     x11::atom(x11::connection(), "_NET_WM_STATE_SKIP_TASKBAR"),
                     x11::atom(x11::connection(), "_NET_WM_STATE_SKIP_PAGER"));
}

bool isTopmost(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const QWindow *handle = widget->windowHandle()) {
        const QVariant kept = handle->property(kTopmostProperty);
        return kept.isValid() ? kept.toBool() : handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    }
    return widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void bringToFront(QWidget *widget)
{
    if (!widget || !widget->isWindow() || !widget->isVisible())
        return;
    dialogKeeper::programActivates(widget);
    widget->raise();
    QWindow *handle = widget->windowHandle();
    xcb_connection_t *c = x11::connection();
    if (!handle || !handle->handle() || !c) {
        widget->activateWindow();
        return;
    }
    // Asked as a pager or taskbar asks (source 2): a window manager that
    // keeps applications from stealing the focus still grants what the user
    // asked for through a desktop control.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(handle->winId());
    event.type = x11::atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}


void setScreenOverride(const QRect &screen, const QRect &available)
{
    screenOverride() = ScreenOverride{true, screen, available};
}

void clearScreenOverride()
{
    screenOverride() = ScreenOverride{};
}

QRect screenRect()
{
    if (screenOverride().on)
        return screenOverride().screen;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect workArea()
{
    if (screenOverride().on)
        return screenOverride().screen.isEmpty() ? QRect() : screenOverride().available;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect taskbarRect()
{
    return taskbarStrip(screenRect(), workArea());
}

QRect taskbarStrip(const QRect &s, const QRect &w)
{
    if (s.isEmpty() || w.isEmpty() || w == s)
        return {};
    // The four strips around the work area; the panel is the largest one.
    const QRect strips[] = {
        QRect(s.left(), s.top(), s.width(), w.top() - s.top()),
        QRect(s.left(), w.bottom() + 1, s.width(), s.bottom() - w.bottom()),
        QRect(s.left(), s.top(), w.left() - s.left(), s.height()),
        QRect(w.right() + 1, s.top(), s.right() - w.right(), s.height()),
    };
    QRect best;
    for (const QRect &r : strips)
        if (r.isValid() && !r.isEmpty() && qint64(r.width()) * r.height() > qint64(best.width()) * best.height())
            best = r;
    return best;
}

int systemMetric(int index)
{
    if (metricOverride())
        return metricOverride()(index);
    switch (index) {
    case SM_CXSCREEN: return screenRect().width();
    case SM_CYSCREEN: return screenRect().height();
    case SM_CLEANBOOT: return 0;
    default: return 0;
    }
}

void setSystemMetricOverride(std::function<int(int)> answer)
{
    metricOverride() = std::move(answer);
}

} // namespace window
