#include "platform/mci/mpv/pictureWindow.h"

#include "platform/mci/hostWindow.h"
#include "platform/mci/mciCodes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

namespace mci {
namespace {

// The window a video draws into when nobody gave the device one: a plain
// top-level window of the device's own. Closing it from the title bar only
// hides it; it goes when the device closes.
class OwnVideoWindow : public QWindow
{
public:
    using QWindow::QWindow;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            e->ignore();
            hide();
            return true;
        }
        return QWindow::event(e);
    }
};

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Qt selects substructure redirection on its windows, so a window mpv
// creates inside one of them is never mapped or sized: the picture stays
// black. mpv draws inside a plain X window of ours instead, which Qt does not
// manage and which passes its children's requests through.
quint32 createPicture(QWindow *window)
{
    xcb_connection_t *c = xConnection();
    if (!c)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QSize size = window->size() * window->devicePixelRatio();
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, xcb_window_t(window->winId()), 0, 0,
                      quint16(qMax(1, size.width())), quint16(qMax(1, size.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

} // namespace

void destroyXWindow(quint32 window)
{
    if (xcb_connection_t *c = window ? xConnection() : nullptr) {
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
}

int PictureWindow::createInHost(quint64 parent, QObject *filter)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return ErrNoWindow;
    // Only our own windows may host the picture: a handle from elsewhere is refused.
    QWindow *host = hostWindow(parent);
    if (!host)
        return ErrCreateWindow;
    auto *child = new QWindow(host);
    child->setFlag(Qt::WindowTransparentForInput);
    child->setGeometry(0, 0, 1, 1);
    child->create();
    child->installEventFilter(filter);
    m_window = child;
    m_picture = createPicture(child);
    return NoError;
}

int PictureWindow::createOwn(const QString &title, QObject *filter)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return NoError;     // no native window to draw into: the sound plays alone
    auto *window = new OwnVideoWindow();
    window->setTitle(title);
    window->setMinimumSize(QSize(64, 48));
    window->resize(320, 240);
    window->create();
    window->installEventFilter(filter);
    m_window = window;
    m_own = true;
    m_picture = createPicture(window);
    return NoError;
}

void PictureWindow::showAtVideoSize(QSize pixels, const std::function<void(QWindow *)> &showOwn)
{
    const qreal dpr = m_window->devicePixelRatio();
    const QSize size(qRound(pixels.width() / dpr), qRound(pixels.height() / dpr));
    if (m_own)
        m_window->resize(size.boundedTo(m_window->screen()->availableSize()));
    else
        m_window->setGeometry(QRect(QPoint(0, 0), size));
    if (m_own && showOwn)
        showOwn(m_window);
    else
        m_window->show();
}

void PictureWindow::place(int x, int y, int w, int h)
{
    const qreal dpr = m_window->devicePixelRatio();
    m_window->setGeometry(qRound(x / dpr), qRound(y / dpr), qMax(1, qRound(w / dpr)), qMax(1, qRound(h / dpr)));
    m_window->show();
}

void PictureWindow::fit()
{
    xcb_connection_t *c = xConnection();
    if (!m_picture || !m_window || !c)
        return;
    const QSize size = m_window->size() * m_window->devicePixelRatio();
    const uint32_t values[] = {uint32_t(qMax(1, size.width())), uint32_t(qMax(1, size.height()))};
    xcb_configure_window(c, m_picture, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

void PictureWindow::hostGoing(bool playerMayDraw)
{
    if (playerMayDraw)
        release();
    else
        m_picture = 0;      // goes with its parent
}

void PictureWindow::drop(bool playerMayDraw)
{
    if (!playerMayDraw) {
        destroyXWindow(m_picture);
        m_picture = 0;
    } else {
        release();
    }
    delete m_window.data();
}

// The picture window leaves its host (which is going, or may go any
// moment) for the root window, unmapped, so the video output inside it
// never sees it destroyed under it: it is destroyed once the player has ended.
void PictureWindow::release()
{
    xcb_connection_t *c = xConnection();
    if (!m_picture || m_released || !c)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_unmap_window(c, m_picture);
    xcb_reparent_window(c, m_picture, screen->root, 0, 0);
    xcb_flush(c);
    m_released = true;
}

quint32 PictureWindow::takeReleased()
{
    return m_released ? std::exchange(m_picture, 0) : 0;
}

void PictureWindow::close()
{
    if (m_picture && m_window)
        destroyXWindow(std::exchange(m_picture, 0));
    delete m_window.data();
}

} // namespace mci
