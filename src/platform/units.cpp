/*
 * Converts design lengths in twips to pixels, and design colours of the form 0x00BBGGRR to QColor
 * and back. Values with 0x80 in the top byte are read from the application palette instead.
 */
#include "platform/units.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QPalette>

namespace units {

int twipsToPixels(double twips)
{
    // Half-way values go to the even pixel: 37.5 twips is 2.5 pixels and gives 2, while 52.5 twips
    // is 3.5 pixels and gives 4.
    return num::roundHalfEvenInt(twips / twipsPerPixel);
}

double pixelsToTwips(double pixels)
{
    return pixels * twipsPerPixel;
}

QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

static QColor systemColour(quint32 index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0x05: return pal.color(QPalette::Base);          // window background
    case 0x08: return pal.color(QPalette::Text);          // window text
    case 0x0F: return pal.color(QPalette::Button);        // button face
    case 0x12: return pal.color(QPalette::ButtonText);    // button text
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x01: return pal.color(QPalette::Window);        // desktop
    case 0x0C: return pal.color(QPalette::Window);        // application workspace
    // Any index not listed above falls back to the window colour.
    default: return pal.color(QPalette::Window);
    }
}

QColor fromVbColor(quint32 value)
{
    // A top byte of 0x80 picks a palette colour by the low byte, so 0x80000008 gives the palette's
    // text colour; any other top byte is ignored.
    if ((value & 0xFF000000u) == 0x80000000u)
        return systemColour(value & 0xFFu);
    // For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toVbColor(const QColor &colour)
{
    // Alpha is dropped, and a system colour comes back as its current RGB, not as its 0x800000xx
    // value.
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

} // namespace units
