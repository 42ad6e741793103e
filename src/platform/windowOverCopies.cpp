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

bool holdsAtom(xcb_connection_t *c, xcb_window_t w, const char *list, const char *name)
{
    const QByteArray atoms = propertyBytes(c, w, x11::atom(c, list), XCB_ATOM_ATOM);
    const xcb_atom_t wanted = x11::atom(c, name);
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= atoms.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t a;
        memcpy(&a, atoms.constData() + at, sizeof a);
        if (a == wanted)
            return true;
    }
    return false;
}

// A box, a question or a picker: what the toolkit makes of a QMessageBox or
// a QDialog (a dialog's type, or modal). The player's other windows are
// normal (the main window) or utility windows (the skinned ones).
bool isBoxOrDialog(xcb_connection_t *c, xcb_window_t w)
{
    return holdsAtom(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG")
        || holdsAtom(c, w, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
}

// Whether `ours` is the highest of the boxes kept above all windows (those
// of every copy, of window class `cls`) in the window manager's
// stacking order. Every copy reads the same order, so when another copy's
// window comes up exactly one box takes the activation back, not each box
// in turn.
bool topOfKeptBoxes(xcb_connection_t *c, xcb_window_t root, xcb_window_t ours, const QByteArray &cls)
{
    const QByteArray order = propertyBytes(c, root, x11::atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    for (qsizetype at = order.size() - qsizetype(sizeof(xcb_window_t)); at >= 0; at -= sizeof(xcb_window_t)) {
        xcb_window_t w;
        memcpy(&w, order.constData() + at, sizeof w);
        if (w == ours)
            return true;
        if (isBoxOrDialog(c, w) && holdsAtom(c, w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE") && windowClass(c, w) == cls)
            return false;
    }
    return true;
}

// The copy that starts second speaks in a box while the first comes up, and
// the first one's windows ask to be activated as they show: a box activated
// once can lose the keyboard to the very program it tells of, whose window
// then takes the key meant for the box (Esc there ends the player). So,
// while such a box is shown, each activation the window manager reports
// (the root window's _NET_ACTIVE_WINDOW) is looked at, and one that went to
// an ordinary window of another copy of this program is taken back at once.
//
// One that went to a box or dialog of another copy is left where it is:
// copies started together each have such a box, and two that each took the
// activation back from the other would trade it for as long as both are up
// (thousands of times a second, the window manager and the X server busy
// with nothing else), each key landing on whichever held it that instant.
// The first to be activated keeps it; the others wait their turn. When
// another copy's ordinary window takes it, only the box on top takes it
// back.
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
        }
        m_kept.removeAll(nullptr);
        if (!m_kept.contains(window)) {
            m_kept.append(window);
            window->installEventFilter(this);
            connect(window, &QObject::destroyed, this, &CopyWatch::stopWhenNoneShown, Qt::QueuedConnection);
        }
        listenWhileShown();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !m_listening || m_pending)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notice = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // Looked at after the event, outside the toolkit's own handling;
        // changes that come in a burst are looked at once.
        if (notice->window == m_root && notice->atom == m_active) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &CopyWatch::activationMoved, Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Looked at once the show or hide is done: isVisible() still holds
        // the old state during a hide.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &CopyWatch::listenWhileShown, Qt::QueuedConnection);
        else if (event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(this, &CopyWatch::stopWhenNoneShown, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void listenWhileShown()
    {
        if (xcb_connection_t *c = x11::connection(); c && keptShown())
            listen(c);
    }

    // The root's property changes are added to the events this program
    // hears, not in place of those the toolkit chose, and only while a kept
    // box is shown: every one wakes the program.
    void listen(xcb_connection_t *c)
    {
        if (m_listening)
            return;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr);
        m_rootMask = attributes ? attributes->your_event_mask : 0;
        free(attributes);
        const quint32 mask = m_rootMask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (mask != m_rootMask)
            xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        m_listening = true;
        qCDebug(lcOverCopies, "watching the root's activation (its event mask was 0x%x)", unsigned(m_rootMask));
    }

    void stopWhenNoneShown()
    {
        xcb_connection_t *c = x11::connection();
        if (!m_listening || keptShown() || !c)
            return;
        // The mask the root had before: the toolkit's own choice stays.
        if (!(m_rootMask & XCB_EVENT_MASK_PROPERTY_CHANGE))
            xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &m_rootMask);
        xcb_flush(c);
        m_listening = false;
        qCDebug(lcOverCopies) << "no kept box is shown: the root's activation is no longer watched";
    }

    QWidget *keptShown()
    {
        m_kept.removeAll(nullptr);
        QWidget *kept = nullptr;
        for (const QPointer<QWidget> &w : std::as_const(m_kept))
            if (w->isVisible() && w->windowHandle() && w->windowHandle()->handle())
                kept = w;
        return kept;
    }

    void activationMoved()
    {
        m_pending = false;
        xcb_connection_t *c = x11::connection();
        QWidget *kept = keptShown();
        if (!c || !kept || !m_listening)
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
        const xcb_window_t keptId = xcb_window_t(kept->windowHandle()->winId());
        const QByteArray ours = windowClass(c, keptId);
        if (ours.isEmpty() || windowClass(c, active) != ours || pid == quint32(getpid()))
            return;
        if (isBoxOrDialog(c, active)) {
            qCDebug(lcOverCopies) << "leaving the activation with the box" << Qt::hex << active << "of process" << Qt::dec
                                  << pid;
            return;
        }
        if (!topOfKeptBoxes(c, m_root, keptId, ours)) {
            qCDebug(lcOverCopies) << "leaving the activation of window" << Qt::hex << active << "to the box on top";
            return;
        }
        qCDebug(lcOverCopies) << "taking the activation back from window" << Qt::hex << active << "of process" << Qt::dec
                              << pid << "for" << kept;
        bringToFront(kept);
    }

    QList<QPointer<QWidget>> m_kept;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    quint32 m_rootMask = 0;
    bool m_listening = false;
    bool m_pending = false;
};

} // namespace

void keepActiveOverOtherCopies(QWidget *window)
{
    if (window && window->isWindow() && x11::connection())
        CopyWatch::instance().keep(window);
}

} // namespace window
