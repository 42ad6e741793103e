#pragma once
#include <QGuiApplication>
#include <QWindow>

namespace mci {

// The window of ours whose native handle is `parent`; a video is only ever
// placed in one of them, never in a handle from elsewhere.
inline QWindow *hostWindow(quint64 parent)
{
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->handle() && quint64(w->winId()) == parent)
            return w;
    return nullptr;
}

} // namespace mci
