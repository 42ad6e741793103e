#include "platform/window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QRegion>
#include <QWidget>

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
    // A tool window keeps its frame off and stays out of the taskbar and the
    // window switcher on X11 desktops.
    widget->setWindowFlags(widget->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
}

bool setTopmost(QWidget *widget, bool on)
{
    if (!widget || !widget->isWindow())
        return false;
    if (QWindow *handle = widget->windowHandle()) {
        // Setting the flag on the native window changes the stacking in place;
        // QWidget::setWindowFlag would destroy and re-create the window.
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        if (on && widget->isVisible())
            handle->raise();
        return true;
    }
    // Not created yet: the flag goes into the window when it is first shown.
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    return true;
}

bool isTopmost(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const QWindow *handle = widget->windowHandle())
        return handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    return widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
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
