#pragma once
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QSvgRenderer;

// How the skin's SVG artwork becomes pixels: the picture sizes the layouts
// are built on, the drawing, the colour keying of window backgrounds and the
// icon sizes. The program draws with it at run time and the build bakes the
// one-pixel-per-pixel results with it, so both always agree.
namespace skin::artwork {

// The artwork's size from the skin's table, else the size its SVG declares
// (an invalid size for a name without artwork).
QSize pictureSize(const QString &name);

// The table's names, then every other SVG of the artwork.
QStringList pictureNames();

// Whether the picture is a window's background, shown colour-keyed.
bool isWindowBackground(const QString &name);

// Drawn at `name`'s picture size on a canvas of `ratio` device pixels per
// pixel (a null image, and a warning, when there is no artwork).
QImage render(const QString &name, qreal ratio);

// The artwork parsed, or a warning when there is none.
bool parse(QSvgRenderer &renderer, const QString &name);

// Draws parsed artwork at `size` device-independent pixels.
QImage render(QSvgRenderer &renderer, QSize size, qreal ratio = 1.0);

// A window's background from its drawing: opaque inside the body, the
// colour key 0xC7C7C7 (and nothing else of that colour) where the window is
// see-through.
QImage keyed(const QImage &drawn);

// The program icon's square image sizes, 16 to 256 pixels.
QList<int> iconSizes();

} // namespace skin::artwork
