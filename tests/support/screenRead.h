#pragma once
// The screen as the X server holds it: one GetImage of the root window
// through the toolkit's own X connection. The server answers with the
// framebuffer's pixels whatever lies where (override-redirect menus, windows
// over other clients', shaped windows), where a tool that composes the
// picture window by window reads some of them black. Rectangles are in the
// screen's device pixels (a window's logical geometry times its device
// pixel ratio).
//
// The request goes out behind everything this process sent before it on the
// same connection (its own windows' pictures among them), so a read after a
// repaint sees that repaint; others' drawing (the window manager's, another
// client's) is waited for as any state is.
//
// Reading the same region again in a loop is the way to follow a picture
// that changes frame by frame: each call is one round trip.

#include "platform/x11.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace screenRead {

namespace detail {

struct FreeReply
{
    void operator()(void *p) const { std::free(p); }
};

inline const xcb_screen_t *rootScreen(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

inline const xcb_visualtype_t *rootVisual(xcb_connection_t *c)
{
    const xcb_screen_t *screen = rootScreen(c);
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data;
    return nullptr;
}

inline int bitsPerPixel(xcb_connection_t *c, int depth)
{
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    return 0;
}

} // namespace detail

// The screen's size in device pixels; empty when there is no X connection.
inline QSize screenSize()
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return {};
    const xcb_screen_t *s = detail::rootScreen(c);
    return {s->width_in_pixels, s->height_in_pixels};
}

// The pixels of `area` (device pixels, cut to the screen) as the screen
// shows them, opaque RGB32. A null image when the program has no X
// connection or the screen is not a 24-bit TrueColor one.
inline QImage read(const QRect &area)
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return {};
    const xcb_screen_t *screen = detail::rootScreen(c);
    const QRect r = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (r.isEmpty())
        return {};
    const xcb_visualtype_t *visual = detail::rootVisual(c);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000
        || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return {};
    const std::unique_ptr<xcb_get_image_reply_t, detail::FreeReply> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                      uint16_t(r.height()), ~0u),
        nullptr));
    if (!reply)
        return {};
    const int bits = detail::bitsPerPixel(c, reply->depth);
    const int step = bits / 8;
    if (reply->depth < 24 || (bits != 32 && bits != 24))
        return {};
    const xcb_setup_t *setup = xcb_get_setup(c);
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == reply->depth) {
            const int linePad = f.data->scanline_pad;
            const qsizetype bytesPerLine = (qsizetype(r.width()) * bits + linePad - 1) / linePad * linePad / 8;
            const uint8_t *data = xcb_get_image_data(reply.get());
            if (xcb_get_image_data_length(reply.get()) < bytesPerLine * r.height())
                return {};
            const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
            QImage img(r.size(), QImage::Format_RGB32);
            for (int y = 0; y < r.height(); ++y) {
                const uint8_t *row = data + y * bytesPerLine;
                auto *out = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < r.width(); ++x) {
                    const uint8_t *p = row + x * step;
                    const quint32 v = lsbFirst ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                                               : quint32(p[step - 1]) | quint32(p[step - 2]) << 8
                                                     | quint32(p[step - 3]) << 16;
                    out[x] = 0xFF000000u | v;
                }
            }
            return img;
        }
    return {};
}

// The whole screen.
inline QImage read()
{
    const QSize s = screenSize();
    return s.isEmpty() ? QImage() : read(QRect(QPoint(0, 0), s));
}

// `area` in the toolkit's logical pixels on a screen scaled by `ratio` (a
// window's devicePixelRatioF()): the device pixels under it, the picture
// marked with that ratio as the toolkit's own pictures are.
inline QImage readLogical(const QRect &area, qreal ratio)
{
    QImage img = read(QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
    img.setDevicePixelRatio(ratio);
    return img;
}

// Where a top-level widget's picture lies on the screen, in device pixels.
template <class W>
QRect deviceRect(const W *w)
{
    const qreal ratio = w->devicePixelRatioF();
    return QRect(w->geometry().topLeft() * ratio, w->size() * ratio);
}

inline bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How a picture read from the screen differs from the one expected there
// (same size; alpha ignored): the count of pixels further apart than
// `tolerance` in a channel, and the first of them.
struct Difference
{
    qsizetype pixels = 0;
    QPoint first{-1, -1};
    QRgb shown = 0, expected = 0;
    bool sizesDiffer = false;

    explicit operator bool() const { return pixels > 0 || sizesDiffer; }
    QString text() const
    {
        if (sizesDiffer)
            return QStringLiteral("the pictures' sizes differ");
        if (pixels == 0)
            return {};
        return QStringLiteral("%1 pixel(s) differ; the first at %2,%3: shown %4, expected %5")
            .arg(pixels)
            .arg(first.x())
            .arg(first.y())
            .arg(shown & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(expected & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
};

// Only the pixels inside `inside` (the pictures' pixels; all of them when
// empty) are compared.
inline Difference compare(const QImage &shownImage, const QImage &expectedImage, int tolerance = 2,
                          const QRegion &inside = {})
{
    Difference d;
    if (shownImage.size() != expectedImage.size()) {
        d.sizesDiffer = true;
        return d;
    }
    const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
    const QImage expected = expectedImage.convertToFormat(QImage::Format_RGB32);
    const QRect whole(QPoint(0, 0), shown.size());
    const QRegion area = inside.isEmpty() ? QRegion(whole) : inside & whole;
    for (const QRect &r : area)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                if (!near(a[x], b[x], tolerance) && d.pixels++ == 0) {
                    d.first = {x, y};
                    d.shown = a[x];
                    d.expected = b[x];
                }
        }
    return d;
}

// A widget's shape (its mask, else all of it) in device pixels.
template <class W>
QRegion deviceShape(const W *w)
{
    const qreal ratio = w->devicePixelRatioF();
    const QRegion logical = w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
    QRegion device;
    for (const QRect &r : logical)
        device += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toRect();
    return device;
}

} // namespace screenRead
