// Dialogs, message boxes and pickers and the windows they belong to: which
// window owns a dialog, keeping it in front of that window (and of a window
// the program keeps on top), placing it, and handing the keyboard back when
// it closes.
#include "platform/window.h"

#include "platform/dialogKeeper.h"
#include "platform/x11.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcDialogKeeper, "dq.platform.dialogkeeper")

namespace window {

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

} // namespace

namespace dialogKeeper {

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

} // namespace dialogKeeper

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

} // namespace window
