#pragma once
#include <QImage>
#include <QRegion>

class QWidget;

namespace window {

// The pixels of `picture` that do not carry the colour key, as a region in
// the picture's own pixels (device pixels on a scaled screen).
QRegion keyedShape(const QImage &picture);

// `picture` with an alpha channel: opaque inside `shape` (device pixels),
// transparent outside it.
QImage cutOut(const QImage &picture, const QRegion &shape);

// Puts `picture` (the window's size in device pixels) on the top-level
// `widget` and cuts the window to `shape` (device pixels) as one change for
// whoever looks at the screen: no frame, with or without a compositor, shows
// the new shape over the old picture or the old shape over the new one. The
// picture also becomes what the X server paints wherever the window is
// uncovered, so a window shown again or moved out of the way shows it at
// once. The window must draw the same picture when the toolkit asks it to
// paint. A window with an alpha channel (made so for a compositor) is not
// shaped: it shows cutOut(picture, shape) over its whole rectangle.
//
// False, changing nothing, when the window cannot be shown this way (not on
// X, not created yet, a screen whose pixels are not 24-bit TrueColor): the
// caller then shows the picture through the toolkit.
bool showShapedPicture(QWidget *widget, const QImage &picture, const QRegion &shape);

} // namespace window
