#include "platform/shapedPicture.h"

#include "platform/window.h"
#include "platform/x11.h"

#include <QHash>
#include <QPainter>
#include <QSysInfo>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace window {

QRegion keyedShape(const QImage &picture)
{
    // Read pixel by pixel: a picture drawn for a scaled screen carries its
    // ratio, which the region must not apply a second time.
    QImage pixels = picture;
    pixels.setDevicePixelRatio(1);
    return colourKeyRegion(pixels);
}

namespace {

// The X SHAPE extension, named for libxcb as its own extension libraries
// name it; the program needs one request of it, sent below.
xcb_extension_t shapeExtension = {"SHAPE", 0};

// ShapeRectangles with the Set operation on the bounding shape: the window
// shows exactly `shape` (nothing at all for an empty one).
void setBoundingShape(xcb_connection_t *c, xcb_window_t window, const QRegion &shape)
{
    struct Header {
        uint8_t majorOpcode;   // filled in by libxcb
        uint8_t minorOpcode;   // filled in by libxcb
        uint16_t length;       // filled in by libxcb
        uint8_t operation;     // 0: Set
        uint8_t destinationKind; // 0: Bounding
        uint8_t ordering;      // 0: Unsorted
        uint8_t pad;
        uint32_t destination;
        int16_t xOffset;
        int16_t yOffset;
    };
    static_assert(sizeof(Header) == 16, "the request's fixed part is 16 bytes");
    Header header = {0, 0, 0, 0, 0, 0, 0, window, 0, 0};
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(shape.rectCount()));
    for (const QRect &r : shape)
        rects.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    // libxcb uses the two parts before the ones given.
    iovec parts[4] = {};
    parts[2].iov_base = &header;
    parts[2].iov_len = sizeof header;
    parts[3].iov_base = rects.data();
    parts[3].iov_len = rects.size() * sizeof(xcb_rectangle_t);
    xcb_protocol_request_t request = {};
    request.count = 2;
    request.ext = &shapeExtension;
    request.opcode = 1; // ShapeRectangles
    request.isvoid = 1;
    xcb_send_request(c, 0, parts + 2, &request);
}

bool isPlainTrueColour(const xcb_setup_t *setup, xcb_visualid_t visual)
{
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                           && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    return false;
}

// How the window's pixels lie: the toolkit's 32-bit pixels as they lie in
// memory, depth 24 (RGB) or depth 32 (premultiplied ARGB), in the host's
// byte order; 0 for any other window.
int pixelDepth(xcb_connection_t *c, xcb_window_t window)
{
    static QHash<xcb_window_t, int> known;
    if (const auto it = known.constFind(window); it != known.constEnd())
        return *it;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    int depth = 0;
    if (attributes && geometry && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT
        && (geometry->depth == 24 || geometry->depth == 32)) {
        const xcb_setup_t *setup = xcb_get_setup(c);
        bool thirtyTwoBits = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == geometry->depth)
                thirtyTwoBits = f.data->bits_per_pixel == 32;
        const bool hostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)
                               == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
        if (thirtyTwoBits && hostOrder && isPlainTrueColour(setup, attributes->visual))
            depth = geometry->depth;
    }
    free(attributes);
    free(geometry);
    known.insert(window, depth);
    return depth;
}

// A pixmap of the window's depth holding `pixels` (RGB32 for depth 24,
// premultiplied ARGB for 32), sent in as many puts as the server's request
// size needs.
xcb_pixmap_t uploaded(xcb_connection_t *c, xcb_window_t window, uint8_t depth, const QImage &pixels)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, window, uint16_t(pixels.width()), uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const qsizetype stride = pixels.bytesPerLine();
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int band = int(std::max<qsizetype>(1, room / stride));
    for (int y = 0; y < pixels.height(); y += band) {
        const int rows = std::min(band, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()), uint16_t(rows), 0,
                      int16_t(y), 0, depth, uint32_t(stride * rows), pixels.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    return pixmap;
}

} // namespace

QImage cutOut(const QImage &picture, const QRegion &shape)
{
    QImage pixels = picture;
    const qreal ratio = pixels.devicePixelRatio();
    pixels.setDevicePixelRatio(1);
    QImage cut(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    {
        QPainter p(&cut);
        p.setClipRegion(shape);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, pixels);
    }
    cut.setDevicePixelRatio(ratio);
    return cut;
}

bool showShapedPicture(QWidget *widget, const QImage &picture, const QRegion &shape)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !widget || !widget->isWindow() || !widget->internalWinId() || picture.isNull()
        || picture.width() > 0x7fff || picture.height() > 0x7fff)
        return false;
    const xcb_query_extension_reply_t *shapeInfo = xcb_get_extension_data(c, &shapeExtension);
    const xcb_window_t window = xcb_window_t(widget->internalWinId());
    const int depth = pixelDepth(c, window);
    if (depth == 0 || (depth == 24 && (!shapeInfo || !shapeInfo->present)))
        return false;
    // The picture goes to the server first, out of sight.
    const xcb_pixmap_t pixmap =
        depth == 32 ? uploaded(c, window, 32, cutOut(picture, shape))
                    : uploaded(c, window, 24, picture.convertToFormat(QImage::Format_RGB32));
    // Then picture and shape change while no other client is served: a
    // screen read or the screen itself (without a compositor the X server
    // draws straight onto it) sees both before or both after.
    // The picture becomes the window's background, which the server paints
    // itself wherever the window is uncovered, before the toolkit hears of it.
    // A window with an alpha channel (a compositor composes the screen) keeps
    // its whole rectangle and is cut by its alpha alone: a compositor reads
    // a window's shape and its pixels in requests of its own, and a frame it
    // composed from the old shape and the new pixels showed letters cracked
    // wherever the two lines' strokes met.
    xcb_grab_server(c);
    const uint32_t background = pixmap;
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &background);
    if (depth == 24)
        setBoundingShape(c, window, shape);
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
    xcb_ungrab_server(c);
    // The window holds on to its background.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}

} // namespace window
