#include "platform/window.h"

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

Q_LOGGING_CATEGORY(lcDialogKeeper, "dq.platform.dialogkeeper")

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

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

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
        (topmost.toBool() ? kept.add : kept.remove).append(internAtom(c, "_NET_WM_STATE_ABOVE"));
    if (w->property(kOffTaskbarProperty).toBool())
        kept.add << internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR") << internAtom(c, "_NET_WM_STATE_SKIP_PAGER");
    kept.add.removeAll(XCB_ATOM_NONE);
    kept.remove.removeAll(XCB_ATOM_NONE);
    return kept;
}

// A window not mapped carries its state in the property, which the window
// manager reads when it maps the window (and drops when it withdraws it).
// The toolkit adds its own states to what it finds there as it maps.
void writeStateProperty(xcb_connection_t *c, xcb_window_t w, const KeptStates &kept)
{
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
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
    event.type = internAtom(c, "_NET_WM_STATE");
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
    requestState(c, w, on, internAtom(c, "_NET_WM_STATE_ABOVE"));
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
            requestState(c, xcb_window_t(w->winId()), true, internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                         internAtom(c, "_NET_WM_STATE_SKIP_PAGER"));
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

namespace {
void keepDialogsOver(QWidget *window);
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
            keepDialogsOver(widget);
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
                     internAtom(x11::connection(), "_NET_WM_STATE_SKIP_TASKBAR"),
                     internAtom(x11::connection(), "_NET_WM_STATE_SKIP_PAGER"));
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

namespace {
void programActivates(const QWidget *widget);
}

void bringToFront(QWidget *widget)
{
    if (!widget || !widget->isWindow() || !widget->isVisible())
        return;
    programActivates(widget);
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
    event.type = internAtom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

namespace {

QWidget *widgetOf(const QWindow *handle)
{
    if (!handle)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle)
            return w;
    return nullptr;
}

// WM_TRANSIENT_FOR of a window the window manager already holds: the
// toolkit writes it only when it maps the window.
void writeTransientFor(QWidget *dialog, QWidget *owner)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !dialog->windowHandle() || !dialog->windowHandle()->handle() || !owner || !owner->windowHandle())
        return;
    const xcb_window_t target = xcb_window_t(owner->windowHandle()->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(dialog->windowHandle()->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &target);
    xcb_flush(c);
}

// Keeps the dialogs in front of the windows they belong to and hands the
// focus back to an owner after its dialog closed.
//
// The hand-back is one activation request, sent right after the dialog
// closed, behind the window manager's own choice (which it overrides) and
// ahead of anything the user or the program activates afterwards (which then
// wins). A window the program shows or brings forward meanwhile, or input on
// another window, calls it off. Once sent, the next activation settles it: a
// window of ours ends it as it is; none at all (the window manager gave the
// focus away, or the toolkit saw the gap between two windows) asks once more.
class DialogKeeper : public QObject
{
public:
    struct Attached {
        QPointer<QWidget> dialog;
        QPointer<QWidget> owner;
        // The window kept above others that the dialog is held over now.
        QPointer<QWidget> over;
    };

    static DialogKeeper &instance()
    {
        static DialogKeeper *keeper = [] {
            auto *k = new DialogKeeper;
            k->setParent(qApp);
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, k, &DialogKeeper::focusMoved);
            qApp->installEventFilter(k);
            return k;
        }();
        return *keeper;
    }

    // Null until a dialog was attached: nothing to keep, nothing to call off.
    static DialogKeeper *existing() { return s_instance; }

    void attach(QWidget *dialog, QWidget *owner)
    {
        m_attached.erase(std::remove_if(m_attached.begin(), m_attached.end(),
                                        [&](const Attached &a) { return !a.dialog || a.dialog == dialog; }),
                         m_attached.end());
        m_attached.push_back({dialog, owner, nullptr});
        dialog->installEventFilter(this);
        // A dialog opened on the answer of the last one takes the focus now.
        dropClaim();
    }

    void claim(QWidget *owner, QWidget *focus)
    {
        dropClaim();
        m_claim = owner;
        m_claimFocus = focus;
        m_claimSent = false;
        const int serial = ++m_claimSerial;
        qCDebug(lcDialogKeeper) << "focus claimed for" << owner;
        // After the rest of the close: the windows the dialog held are let
        // go after it hides.
        QMetaObject::invokeMethod(this, [this, serial, owner = QPointer<QWidget>(owner), focus = QPointer<QWidget>(focus)] {
            // Disabling the owner took its keyboard control from it: the
            // control has it again once the owner is active, whoever makes
            // it active.
            if (owner && focus && focus->window() == owner && focus->isEnabled() && !owner->focusWidget())
                focus->setFocus(Qt::ActiveWindowFocusReason);
            if (serial == m_claimSerial && m_claim)
                sendClaim();
        }, Qt::QueuedConnection);
        // Only ever called off by time, never acted on by it.
        QTimer::singleShot(3000, this, [this, serial] {
            if (serial == m_claimSerial)
                dropClaim();
        });
    }

    // The program brings `widget` forward itself: a pending hand-back to
    // another window would take the focus from it.
    void programActivates(const QWidget *widget)
    {
        if (m_claim && widget && widget->window() != m_claim && !m_sending) {
            qCDebug(lcDialogKeeper) << "claim called off: the program brings" << widget << "forward";
            dropClaim();
        }
    }

    // A window the program keeps above all others (a video full screen, the
    // desktop lyrics) comes up, or is pinned, while dialogs are open. The
    // window manager keeps such a window in a layer above the normal one,
    // and a full-screen window in a higher one still while it or a window
    // transient for it has the focus: a dialog raised or activated there
    // stays under it, out of sight, the keys going to it all the same. A
    // dialog made transient for the window is kept in the window's layer
    // and above it; so each shown dialog is, until the window goes.
    void keepDialogsOver(QWidget *window)
    {
        // After the window's own map has gone out, behind which the window
        // manager would stack it on top.
        QMetaObject::invokeMethod(this, [this, window = QPointer<QWidget>(window)] {
            if (!window || !window->isVisible() || !isTopmost(window))
                return;
            for (Attached &a : m_attached) {
                if (!a.dialog || !a.dialog->isVisible() || a.dialog == window || isAttached(window))
                    continue;
                // A window over the whole screen is put higher than one kept
                // above others: the dialog stays with that one.
                if (a.over != window && !(a.over && a.over->isVisible() && coversScreen(a.over) && !coversScreen(window))) {
                    qCDebug(lcDialogKeeper) << "keeping" << a.dialog << "over" << window;
                    a.over = window;
                    writeTransientFor(a.dialog, window);
                }
                a.dialog->raise();
            }
        }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::WindowStateChange: {
            // Minimised, a dialog would leave the windows it holds with no
            // visible way back to it.
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow() && w->isMinimized() && isAttached(w))
                QTimer::singleShot(0, w, [w] {
                    if (w->isMinimized())
                        w->showNormal();
                });
            break;
        }
        case QEvent::Show: {
            // A window the program opens after the dialog closed keeps the
            // focus it takes.
            auto *w = qobject_cast<QWidget *>(watched);
            if (m_claim && w && w->isWindow() && w != m_claim && !isTransient(w)) {
                qCDebug(lcDialogKeeper) << "claim called off:" << w << "shows";
                dropClaim();
            }
            if (w && w->isWindow() && isTopmost(w))
                keepDialogsOver(w);
            break;
        }
        case QEvent::Hide: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow())
                windowGoes(w);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w)
                break;
            QWidget *top = w->window();
            // The user acts: on another window, it is theirs; in the owner,
            // the owner has the focus already.
            if (m_claim && (top != m_claim || m_claimSent)) {
                qCDebug(lcDialogKeeper) << "claim called off: input on" << top;
                dropClaim();
            }
            // A click on a window held by a dialog brings the dialog back,
            // also when that window had the focus already.
            if (event->type() == QEvent::MouseButtonPress && !top->isEnabled())
                if (QWidget *front = frontFor(top))
                    bringLater(front);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    DialogKeeper() { s_instance = this; }

    // A window a dialog is kept over goes: the dialog belongs to its owner
    // again, or to another such window still shown.
    void windowGoes(QWidget *window)
    {
        for (Attached &a : m_attached) {
            if (a.over != window || !a.dialog)
                continue;
            a.over = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != window && w != a.dialog && w->isVisible() && isTopmost(w) && !isTransient(w) && !isAttached(w)
                    && !(a.over && coversScreen(a.over)))
                    a.over = w;
            if (QWidget *to = a.over ? a.over.data() : a.owner.data())
                writeTransientFor(a.dialog, to);
        }
    }

    static bool isTransient(const QWidget *w)
    {
        // Menus and tips come and go over a dialog without taking its place.
        const Qt::WindowType type = w->windowType();
        return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
    }

    static bool coversScreen(const QWidget *w)
    {
        const QRect screen = screenRect();
        return !screen.isEmpty() && w->frameGeometry().contains(screen);
    }

    bool isAttached(const QWidget *w) const
    {
        for (const Attached &a : m_attached)
            if (a.dialog == w)
                return true;
        return false;
    }

    // The dialog that holds `window`: a modal dialog holds every other
    // window; a dialog whose owner is disabled holds the disabled windows.
    QWidget *frontFor(QWidget *window) const
    {
        if (isTransient(window))
            return nullptr;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (modal->window() == window)
                return nullptr;
            return modal->window();
        }
        if (window->isEnabled())
            return nullptr;
        for (auto it = m_attached.rbegin(); it != m_attached.rend(); ++it)
            if (it->dialog && it->dialog != window && it->dialog->isVisible() && it->dialog->isEnabled()
                && it->owner && !it->owner->isEnabled())
                return it->dialog;
        return nullptr;
    }

    void bringLater(QWidget *front)
    {
        qCDebug(lcDialogKeeper) << "bringing" << front << "back to the front";
        QTimer::singleShot(0, front, [front] {
            if (front->isVisible() && !front->isActiveWindow())
                bringToFront(front);
        });
    }

    bool ownerCanTakeIt() const
    {
        QWidget *owner = m_claim;
        return owner && owner->isVisible() && owner->isEnabled() && !QApplication::activeModalWidget();
    }

    void sendClaim()
    {
        if (!ownerCanTakeIt()) {
            dropClaim();
            return;
        }
        QWidget *owner = m_claim;
        if (m_claimFocus && m_claimFocus->window() == owner && m_claimFocus->isEnabled()
            && owner->focusWidget() != m_claimFocus)
            m_claimFocus->setFocus(Qt::ActiveWindowFocusReason);
        if (QGuiApplication::focusWindow() == owner->windowHandle()) {
            dropClaim();
            return;
        }
        qCDebug(lcDialogKeeper) << "asking for" << owner << "in place of" << QGuiApplication::focusWindow();
        m_claimSent = true;
        m_sending = true;
        bringToFront(owner);
        m_sending = false;
    }

    void dropClaim()
    {
        m_claim = nullptr;
        m_claimFocus = nullptr;
        m_claimSent = false;
        ++m_claimSerial;
    }

    void focusMoved(QWindow *now)
    {
        QWidget *w = widgetOf(now);
        if (m_claim && m_claimSent && !(w && !w->isVisible())) {
            // The first activation after the request settles it. Another
            // window of ours came after it and keeps the focus; none at all
            // is asked about once more.
            const bool none = !w;
            qCDebug(lcDialogKeeper) << "claim settled by the activation of" << w;
            if (none && ownerCanTakeIt()) {
                m_sending = true;
                bringToFront(m_claim);
                m_sending = false;
            }
            dropClaim();
        }
        if (w)
            if (QWidget *front = frontFor(w))
                bringLater(front);
    }

    static inline DialogKeeper *s_instance = nullptr;
    std::vector<Attached> m_attached;
    QPointer<QWidget> m_claim;
    QPointer<QWidget> m_claimFocus;
    bool m_claimSent = false;
    bool m_sending = false;
    int m_claimSerial = 0;
};

void programActivates(const QWidget *widget)
{
    if (DialogKeeper *keeper = DialogKeeper::existing())
        keeper->programActivates(widget);
}

void keepDialogsOver(QWidget *window)
{
    if (DialogKeeper *keeper = DialogKeeper::existing())
        keeper->keepDialogsOver(window);
}

} // namespace

QWidget *dialogOwner(QWidget *given)
{
    // A hidden window (one closed, or going away) cannot hold a dialog: the
    // window manager would keep the dialog with it, out of sight, and the
    // dialog would outlive it. The user's window takes it instead.
    if (given && given->window()->isVisible())
        return given->window();
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal->window();
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        QWidget *w = *it;
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Dialog && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen)
            return w;
    }
    return nullptr;
}

namespace {

// Gives a window its X window now, as showing it would. Not through winId():
// on a window not made yet that marks the widget native, and the toolkit
// then makes every child of the widget's parent a native window too: a
// dialog's owner would be left with each button, bar and fill an X window of
// its own, and a click on a fill that lets the mouse through to its bar
// would go to the owner instead.
void makeNativeWindow(QWidget *window)
{
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->createWinId();
}

} // namespace

void attachDialog(QWidget *dialog, QWidget *owner)
{
    if (!dialog || !dialog->isWindow())
        return;
    owner = owner ? owner->window() : nullptr;
    if (owner == dialog)
        owner = nullptr;
    // A framed dialog keeps its title and close but no minimise; a skinned
    // one has no frame, and the keeper below restores it if minimised.
    if (!dialog->windowFlags().testFlag(Qt::FramelessWindowHint) && !dialog->isVisible()) {
        Qt::WindowFlags flags = dialog->windowFlags();
        flags &= ~Qt::WindowMinimizeButtonHint;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (flags != dialog->windowFlags())
            dialog->setWindowFlags(flags);
    }
    DialogKeeper::instance().attach(dialog, owner);
    if (!owner)
        return;
    makeNativeWindow(owner);
    makeNativeWindow(dialog);
    if (QWindow *handle = dialog->windowHandle())
        handle->setTransientParent(owner->windowHandle());
    if (dialog->isVisible())
        writeTransientFor(dialog, owner);
}

void reattachDialog(QWidget *dialog, QWidget *owner)
{
    if (!dialog || !dialog->isWindow())
        return;
    owner = owner ? owner->window() : nullptr;
    if (owner == dialog)
        owner = nullptr;
    DialogKeeper::instance().attach(dialog, owner);
    QWindow *handle = dialog->windowHandle();
    if (!handle)
        return;
    if (owner) {
        makeNativeWindow(owner);
        handle->setTransientParent(owner->windowHandle());
        if (dialog->isVisible())
            writeTransientFor(dialog, owner);
        return;
    }
    handle->setTransientParent(nullptr);
    // The window manager would otherwise keep it with a window that is no
    // longer there, or hidden with it.
    if (xcb_connection_t *c = x11::connection(); c && handle->handle()) {
        xcb_delete_property(c, xcb_window_t(handle->winId()), XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(c);
    }
}

QPoint centredOn(const QWidget *owner, const QSize &size, const QMargins &frame)
{
    return centredOver(owner && owner->isVisible() ? owner->window()->frameGeometry() : QRect(), size, frame);
}

QPoint centredOver(const QRect &over, const QSize &size, const QMargins &frame)
{
    const QRect area = workArea();
    QRect r(QPoint(0, 0), size.grownBy(frame));
    r.moveCenter(over.isEmpty() ? area.center() : over.center());
    if (area.isEmpty())
        return r.topLeft();
    // Inside the work area, the top-left corner first when it does not fit.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r.topLeft();
}

namespace {
QPointer<QWidget> &mainWindowRef()
{
    static QPointer<QWidget> w;
    return w;
}
} // namespace

void setMainWindow(QWidget *widget)
{
    mainWindowRef() = widget;
}

QWidget *mainWindow()
{
    return mainWindowRef();
}

void returnFocus(QWidget *owner, QWidget *focus)
{
    if (!owner)
        return;
    owner = owner->window();
    if (!focus)
        focus = owner->focusWidget();
    DialogKeeper::instance().claim(owner, focus);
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
