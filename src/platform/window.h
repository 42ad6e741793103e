#pragma once
#include <QImage>
#include <QRect>

class QWidget;

// Window services the skinned windows need: colour-keyed shapes, stacking,
// taskbar presence, the work area and system metrics.
namespace window {

// The skin's transparent colour (0x00BBGGRR 0xC7C7C7).
constexpr unsigned int colourKey = 0xC7C7C7;

// Makes the pixels of `picture` that carry the colour key see-through and
// click-through on `widget` (a window or a control).
void applyColourKey(QWidget *widget, const QImage &picture);

// The mask region of `picture` without its colour-keyed pixels.
QRegion colourKeyRegion(const QImage &picture);

} // namespace window
