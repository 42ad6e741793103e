#pragma once
#include <QColor>
#include <QRect>

// Design lengths are twips (15 to a pixel) and design colours 0x00BBGGRR.
// Window and engine code keep those units; widgets get pixels through here.
namespace units {

constexpr int twipsPerPixel = 15;

int twipsToPixels(double twips);          // rounded half to even
double pixelsToTwips(double pixels);
QRect twipsRect(double left, double top, double width, double height);

// 0x00BBGGRR (and the 0x800000xx system colours) to a colour, and back.
QColor fromVbColor(quint32 value);
quint32 toVbColor(const QColor &colour);

} // namespace units
