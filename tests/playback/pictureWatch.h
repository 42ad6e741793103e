#pragma once
// Whether a video picture really shows on the X screen: lit pixels inside
// the picture's area, and a later sample unlike an earlier one.
#include "support/screenRead.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <functional>

namespace picture {

// What the screen shows inside `area` (global pixels), sampled on a grid.
inline QList<QRgb> sample(const QRect &area)
{
    const QImage shot = screenRead::readLogical(area, QGuiApplication::primaryScreen()->devicePixelRatio());
    if (shot.isNull())
        return {};
    QList<QRgb> points;
    for (int gy = 1; gy < 8; ++gy)
        for (int gx = 1; gx < 8; ++gx)
            points << shot.pixel(shot.width() * gx / 8, shot.height() * gy / 8);
    return points;
}

inline bool anyLit(const QList<QRgb> &points)
{
    for (QRgb p : points)
        if (qRed(p) + qGreen(p) + qBlue(p) > 60)
            return true;
    return false;
}

struct Watch {
    QRect area;         // where the picture was last seen; empty: never shown
    bool lit = false;
    bool moved = false;
};

// Samples `area()` (empty while the picture is not shown) until it is lit
// and has moved, or `ms` pass; `between` runs before every sample (to
// replay a clip that ended, say).
inline Watch watch(const std::function<QRect()> &area, int ms, const std::function<void()> &between = {})
{
    Watch w;
    QList<QRgb> first;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(w.lit && w.moved)) {
        QTest::qWait(100);
        if (between)
            between();
        w.area = area();
        if (w.area.isEmpty())
            continue;
        const QList<QRgb> now = sample(w.area);
        w.lit = w.lit || anyLit(now);
        if (first.isEmpty() && anyLit(now))
            first = now;
        else if (!first.isEmpty() && now != first)
            w.moved = true;
    }
    return w;
}

} // namespace picture
