#include "platform/window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QRegion>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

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
    // A tool window keeps its frame off and stays out of the taskbar and the
    // window switcher on X11 desktops.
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

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A window not mapped carries its state in the property, which the window
// manager reads when it maps the window (and drops when it withdraws it).
void writeAboveProperty(xcb_connection_t *c, xcb_window_t w, bool on)
{
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t above = internAtom(c, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE)
        return;
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms = QList<xcb_atom_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    atoms.removeAll(above);
    if (on)
        atoms.append(above);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.constData());
    xcb_flush(c);
}

// A mapped window asks the window manager, which owns the property then.
void requestAbove(xcb_connection_t *c, xcb_window_t w, bool on)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = internAtom(c, "_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0;
    event.data.data32[1] = internAtom(c, "_NET_WM_STATE_ABOVE");
    event.data.data32[3] = 1;   // a normal application
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// Puts the state back into the property each time the window is about to
// be mapped again (the window manager dropped it at the hide).
class TopmostKeeper : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *w = static_cast<QWindow *>(watched);
            if (xcb_connection_t *c = x11Connection(); c && w->handle())
                writeAboveProperty(c, xcb_window_t(w->winId()), w->property(kTopmostProperty).toBool());
        }
        return false;
    }
};

} // namespace

bool writeShownCaption(QWidget *widget, const QString &text)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !widget || !widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created))
        return false;
    static const xcb_atom_t name = internAtom(c, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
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
    xcb_connection_t *c = x11Connection();
    if (handle && handle->handle() && c) {
        if (!handle->property(kTopmostProperty).isValid()) {
            static TopmostKeeper keeper;
            handle->installEventFilter(&keeper);
        }
        handle->setProperty(kTopmostProperty, on);
        const xcb_window_t w = xcb_window_t(handle->winId());
        if (widget->isVisible())
            requestAbove(c, w, on);
        else
            writeAboveProperty(c, w, on);
        if (on && widget->isVisible())
            handle->raise();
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
    widget->raise();
    QWindow *handle = widget->windowHandle();
    xcb_connection_t *c = x11Connection();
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
    event.type = internAtom(c, "_NET_ACTIVE_WINDOW");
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
