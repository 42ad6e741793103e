#pragma once
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWindow>

#include <functional>

namespace mci {

// Where a video is shown: a Qt window (a child of a host window of ours, or
// a top-level window of the device's own) and, inside it, the picture
// window, a plain X window that mpv draws in. The picture window must
// outlive the video output inside it: a window destroyed under that output
// makes mpv's X error handler end the whole program. So while a player may
// still draw in it, it is only ever released (out of its host, out of
// sight) and handed to whoever ends that player.
class PictureWindow
{
public:
    PictureWindow() = default;
    ~PictureWindow() { close(); }
    PictureWindow(const PictureWindow &) = delete;
    PictureWindow &operator=(const PictureWindow &) = delete;

    // The video goes into the window of ours whose native handle is `parent`.
    // `filter` watches the Qt window (its size, its end).
    int createInHost(quint64 parent, QObject *filter);
    // The video gets a window of its own; without X there is none and the
    // sound plays alone.
    int createOwn(const QString &title, QObject *filter);

    QWindow *window() const { return m_window; }
    bool own() const { return m_own; }
    quint32 picture() const { return m_picture; }

    // Shows the window at the video's size (in device pixels); a window of
    // the device's own is shown through `showOwn` when one is given.
    void showAtVideoSize(QSize pixels, const std::function<void(QWindow *)> &showOwn = {});
    // Places the window in its host (device pixels) and shows it.
    void place(int x, int y, int w, int h);
    // The picture window follows the Qt window's size.
    void fit();

    // The host window is going. A picture window the player may draw in is
    // released; any other goes with its parent.
    void hostGoing(bool playerMayDraw);
    // The window goes now (a file with no picture in a window of its own);
    // a picture window the player may draw in is only released.
    void drop(bool playerMayDraw);
    // The picture window leaves its host for the root window, unmapped.
    void release();
    // The released picture window, for whoever ends the player; 0 when none
    // was released.
    quint32 takeReleased();
    // Destroys what is left: the picture window unless released, and the Qt window.
    void close();

private:
    QPointer<QWindow> m_window;
    bool m_own = false;
    quint32 m_picture = 0;
    // The picture window has been taken out of its host (which went or
    // goes) and waits, unmapped, for the player to end.
    bool m_released = false;
};

// Destroys an X window of ours (0: none) on the application's X connection.
void destroyXWindow(quint32 window);

} // namespace mci
