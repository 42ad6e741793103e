#pragma once
// A compositing manager (xcompmgr) on the test's screen: started, waited for
// until it owns the screen, and stopped again. A compositing manager owns the
// _NET_WM_CM_S0 selection while it runs.

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace compositorRun {

inline bool running()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    free(atom);
    return owned;
}

// False when xcompmgr is missing or did not take the screen within `waitMs`.
inline bool start(QProcess &compositor, int waitMs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        return false;
    compositor.start(QStringLiteral("xcompmgr"), {});
    return compositor.waitForStarted(10000) && QTest::qWaitFor(running, waitMs);
}

// True once the screen has no compositing manager any more.
inline bool stop(QProcess &compositor, int waitMs)
{
    if (compositor.state() != QProcess::NotRunning) {
        compositor.terminate();
        if (!compositor.waitForFinished(10000))
            compositor.kill();
        compositor.waitForFinished(5000);
    }
    return QTest::qWaitFor([] { return !running(); }, waitMs);
}

} // namespace compositorRun
