#include "platform/window.h"

#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOverCopies, "dq.platform.overcopies")

namespace window {

namespace {

QByteArray propertyBytes(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr);
    QByteArray bytes;
    if (reply && reply->type == type)
        bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return bytes;
}

// The class half of WM_CLASS ("instance\0class\0"): the same for every copy
// of the program, whatever its file is called.
QByteArray windowClass(xcb_connection_t *c, xcb_window_t w)
{
    const QList<QByteArray> parts = propertyBytes(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    return parts.size() >= 2 ? parts.at(1) : QByteArray();
}

// The copy that starts second speaks in a box while the first comes up, and
// the first one's windows ask to be activated as they show: a box activated
// once can lose the keyboard to the very program it tells of, whose window
// then takes the key meant for the box (Esc there ends the player). So,
// while such a box is shown, each activation the window manager reports
// (the root window's _NET_ACTIVE_WINDOW) is looked at, and one that went to
// a window of another copy of this program is taken back at once.
class CopyWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    static CopyWatch &instance()
    {
        static CopyWatch *watch = [] {
            auto *w = new CopyWatch;
            w->setParent(qApp);
            qApp->installNativeEventFilter(w);
            return w;
        }();
        return *watch;
    }

    void keep(QWidget *window)
    {
        xcb_connection_t *c = x11::connection();
        if (!c)
            return;
        if (m_active == XCB_ATOM_NONE) {
            m_active = x11::atom(c, "_NET_ACTIVE_WINDOW");
            m_pid = x11::atom(c, "_NET_WM_PID");
            m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            // Added to the root's events this program hears, not in place of
            // those the toolkit chose.
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr);
            const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
            free(attributes);
            xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
        }
        m_kept.removeAll(nullptr);
        if (!m_kept.contains(window))
            m_kept.append(window);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || m_kept.isEmpty())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notice = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // Looked at after the event, outside the toolkit's own handling.
        if (notice->window == m_root && notice->atom == m_active)
            QMetaObject::invokeMethod(this, &CopyWatch::activationMoved, Qt::QueuedConnection);
        return false;
    }

private:
    void activationMoved()
    {
        xcb_connection_t *c = x11::connection();
        m_kept.removeAll(nullptr);
        QWidget *kept = nullptr;
        for (const QPointer<QWidget> &w : m_kept)
            if (w->isVisible() && w->windowHandle() && w->windowHandle()->handle())
                kept = w;
        if (!c || !kept)
            return;
        const QByteArray value = propertyBytes(c, m_root, m_active, XCB_ATOM_WINDOW);
        if (value.size() < 4)
            return;
        xcb_window_t active;
        memcpy(&active, value.constData(), sizeof active);
        if (active == XCB_WINDOW_NONE)
            return;
        for (const QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == active)
                return;   // one of ours: the toolkit keeps a modal box in front of them
        const QByteArray pidBytes = propertyBytes(c, active, m_pid, XCB_ATOM_CARDINAL);
        quint32 pid = 0;
        if (pidBytes.size() >= 4)
            memcpy(&pid, pidBytes.constData(), sizeof pid);
        const QByteArray ours = windowClass(c, xcb_window_t(kept->windowHandle()->winId()));
        if (ours.isEmpty() || windowClass(c, active) != ours || pid == quint32(getpid()))
            return;
        qCDebug(lcOverCopies) << "taking the activation back from window" << Qt::hex << active << "of process" << Qt::dec
                              << pid << "for" << kept;
        bringToFront(kept);
    }

    QList<QPointer<QWidget>> m_kept;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

} // namespace

void keepActiveOverOtherCopies(QWidget *window)
{
    if (window && window->isWindow() && x11::connection())
        CopyWatch::instance().keep(window);
}

} // namespace window
