#pragma once
#include <QObject>

// Whether a compositing manager runs on the program's X screen (it owns the
// _NET_WM_CM_S<screen> selection), and news when one starts or stops.
namespace window {

class CompositorWatch : public QObject
{
    Q_OBJECT
public:
    // The one watch of the program; it begins watching when first asked.
    static CompositorWatch *instance();
    // False when the program does not run on X.
    bool running() const { return m_running; }
    // Asks the X server now, for a window about to be made: news of a
    // compositor that has just started may still be on its way. Emits
    // changed() when the answer is news.
    bool runningNow();

signals:
    void changed(bool running);

private:
    CompositorWatch();

    bool m_running = false;
    bool m_checkQueued = false;
};

} // namespace window
