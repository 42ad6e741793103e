// Which window has the keyboard, and keeping it there when the player raises
// or shows something by itself: the player's own surfaces against the
// windows the user works in, and the desktop's active window.
#include "platform/window.h"

#include "platform/playerApplication.h"
#include "platform/x11.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace window {

namespace {

constexpr const char *kSurfaceProperty = "dqPlayerSurface";

bool passes(const QWidget *w)
{
    // Menus and tips come and go; they are nobody's work.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

// The desktop's active window, as the window manager announces it; 0 when
// none is, or it cannot be read.
xcb_window_t desktopActiveWindow(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t active = x11::atom(c, "_NET_ACTIVE_WINDOW");
    if (!screen || active == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t id = 0;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        id = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    free(reply);
    return id;
}

bool isOurs(xcb_window_t id)
{
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == id)
            return true;
    return false;
}

} // namespace

namespace {

// A window the player showed by itself can still be given the keyboard a
// moment later (the video's picture coming up in it): while the user's
// window is there and the user has not acted, the keyboard is given back
// to it, and that window counts as the one in use meanwhile.
class KeyKeeper : public QObject
{
public:
    static KeyKeeper &instance()
    {
        static KeyKeeper *keeper = [] {
            auto *k = new KeyKeeper;
            k->setParent(qApp);
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, k, &KeyKeeper::focusMoved);
            return k;
        }();
        return *keeper;
    }

    void keep(QWidget *working, QWidget *shown)
    {
        m_working = working;
        m_shown = shown;
        m_returning = false;
        qApp->installEventFilter(this);
    }

    QWidget *returningTo() const
    {
        return m_returning && m_working && m_working->isVisible() ? m_working.data() : nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Typed while the keyboard was taken from the user's window: meant
            // for that window, not a choice of another.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_shown)
                break;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // The user acts: where the keyboard goes from now on is theirs.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() != m_working)
                stop();
            break;
        case QEvent::Hide:
            if (watched == m_working || watched == m_shown)
                stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusMoved(QWindow *now)
    {
        if (!m_working)
            return;
        if (!m_working->isVisible() || !m_shown) {
            stop();
        } else if (now == m_working->windowHandle()) {
            if (m_returning)
                stop();
        } else if (now && (now == m_shown->windowHandle() || isPlayerSurface(surfaceOf(now)))) {
            m_returning = true;
            bringToFront(m_working);
        } else if (now) {
            stop();
        }
    }

    static QWidget *surfaceOf(const QWindow *handle)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == handle)
                return w;
        return nullptr;
    }

    void stop()
    {
        m_working = nullptr;
        m_shown = nullptr;
        m_returning = false;
        qApp->removeEventFilter(this);
    }

    QPointer<QWidget> m_working, m_shown;
    bool m_returning = false;
};

} // namespace

namespace {

bool &surfaceShown()
{
    static bool shown = false;
    return shown;
}

// Notes the first show of a surface, then leaves.
class FirstShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            surfaceShown() = true;
            deleteLater();
        }
        return false;
    }
};

} // namespace

void markPlayerSurface(QWidget *widget)
{
    if (!widget)
        return;
    widget->setProperty(kSurfaceProperty, true);
    if (!surfaceShown())
        widget->installEventFilter(new FirstShow(widget));
}

bool playerSurfaceShown()
{
    return surfaceShown();
}

bool isPlayerSurface(const QWidget *widget)
{
    return widget && widget->window()->property(kSurfaceProperty).toBool();
}

QWidget *workingWindow()
{
    if (QWidget *returning = KeyKeeper::instance().returningTo())
        return returning;
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible() || passes(active) || isPlayerSurface(active))
        return nullptr;
    return active;
}

bool anotherProgramHasKeyboard()
{
    if (QGuiApplication::focusWindow())
        return false;
    xcb_connection_t *c = x11::connection();
    if (!c)
        return false;
    const xcb_window_t id = desktopActiveWindow(c);
    return id != 0 && !isOurs(id);
}

namespace {

// The window manager decides whether to give a window the keyboard as it
// maps it, by the _NET_WM_USER_TIME on the window itself: 0 says no user's
// action asked for it. openbox reads it there only, while the toolkit keeps
// the user's time on a window of its own and takes the property off the
// window itself at its first show; so it is written again right behind the
// map, ahead of the window manager's reading, and taken off at the next
// hide, so that a show the user asks for later is activated.
class UnaskedMap : public QObject
{
public:
    static void mark(QWindow *handle)
    {
        xcb_connection_t *c = x11::connection();
        const xcb_atom_t atom = c ? x11::atom(c, "_NET_WM_USER_TIME") : xcb_atom_t(XCB_ATOM_NONE);
        if (!handle || !handle->handle() || atom == XCB_ATOM_NONE)
            return;
        const uint32_t never = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(handle->winId()), atom, XCB_ATOM_CARDINAL, 32, 1, &never);
        xcb_flush(c);
        if (!handle->property(kWatched).toBool()) {
            handle->setProperty(kWatched, true);
            handle->installEventFilter(new UnaskedMap(handle, atom));
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *handle = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Hide) {
            if (xcb_connection_t *c = x11::connection(); c && handle->handle()) {
                xcb_delete_property(c, xcb_window_t(handle->winId()), m_atom);
                xcb_flush(c);
            }
            handle->setProperty(kWatched, QVariant());
            handle->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    static constexpr const char *kWatched = "_dq_unaskedMapWatched";

    UnaskedMap(QWindow *handle, xcb_atom_t atom)
        : QObject(handle), m_atom(atom)
    {
    }
    xcb_atom_t m_atom;
};

} // namespace

void showWithoutAsking(QWidget *window, const std::function<void()> &show)
{
    if (!window)
        return;
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->createWinId();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWindow *handle = window->windowHandle();
    const bool mapping = !window->isVisible();
    if (handle)
        handle->setProperty("_q_showWithoutActivating", true);
    if (handle && mapping)
        UnaskedMap::mark(handle);
    if (show)
        show();
    else
        window->show();
    if (handle && mapping && window->isVisible())
        UnaskedMap::mark(handle);
}

void showByItself(QWidget *widget, const std::function<void()> &show)
{
    if (!widget)
        return;
    const auto showIt = [&] {
        if (show)
            show();
        else
            widget->show();
    };
    if (!eventOrigin::byPlayer() || !workingWindow() || widget->window() == workingWindow()
        || widget->testAttribute(Qt::WA_ShowWithoutActivating)) {
        showIt();
        return;
    }
    QWidget *top = widget->window();
    QWidget *working = workingWindow();
    KeyKeeper::instance().keep(working, top);
    showWithoutAsking(top, showIt);
    // Mapped last, the window would lie over the one the user is in, which
    // no activation brings forward now.
    if (!isTopmost(top))
        working->raise();
    QWindow *handle = top->windowHandle();
    top->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (handle)
        handle->setProperty("_q_showWithoutActivating", QVariant());
}

void showWindowByItself(QWindow *handle)
{
    if (!handle)
        return;
    QWidget *working = workingWindow();
    if (!working || handle->isVisible()) {
        handle->show();
        return;
    }
    if (!handle->handle())
        handle->create();
    handle->setProperty("_q_showWithoutActivating", true);
    UnaskedMap::mark(handle);
    handle->show();
    UnaskedMap::mark(handle);
    handle->setProperty("_q_showWithoutActivating", QVariant());
    // Mapped last, the window would lie over the one the user is in, and
    // may be moved or grow over it later.
    working->raise();
}

} // namespace window
