#include "platform/window.h"

#include <QBitmap>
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
    const QImage mask = img.createMaskFromColor(key, Qt::MaskOutColor);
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
