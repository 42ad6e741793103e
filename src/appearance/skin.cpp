#include "appearance/skin.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcSkin, "dq.appearance.skin")

namespace skin {

namespace {

struct Source {
    const char *name;
    int width;
    int height;
};

// The layouts take each control's size from its picture, so these sizes are
// part of the window design, not of the artwork.
constexpr Source sources[] = {
    {"Main_BG", 283, 385},
    {"title_ICO", 256, 256},
    {"closeButton", 20, 20},
    {"mini_Button", 20, 20},
    {"minimizeButton", 20, 20},
    {"playButton", 27, 23},
    {"pauseButton", 27, 23},
    {"stopButton", 31, 23},
    {"upButton", 35, 23},
    {"nextButton", 34, 23},
    {"Volume_ICO", 24, 23},
    {"openFile_Button", 24, 23},
    {"playSet_Button", 25, 25},
    {"playListButton", 25, 25},
    {"AudioSource_H", 35, 16},
    {"AudioSource_L", 35, 16},
    {"AudioSource_R", 35, 16},
    {"videoScreen_Button", 16, 16},
    {"desktop_Lrc", 16, 16},
    {"playInfo", 16, 16},
    {"song_GoTo_List", 16, 16},
    {"do_Lrc", 16, 16},
    {"check_SoundDriver", 16, 16},
    {"Volume_Set_BG", 70, 9},
    {"load_Played_BG", 254, 17},
    {"CopyRight_ICO", 43, 43},
    {"P1", 16, 17},
    {"P2", 16, 17},
    {"P3", 16, 17},
    {"hand_cursor", 32, 32},
    {"playInfo_BG", 454, 456},
    {"check_SoundDriver_BG", 453, 385},
    {"playSetForm_BG", 454, 367},
    {"aboutForm_BG", 573, 380},
    {"playSet_Resume", 24, 24},
    {"Image2", 30, 30},
};

const Source *find(const QString &name)
{
    for (const Source &s : sources)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

QImage render(const QString &name, QSize size)
{
    QSvgRenderer renderer(QStringLiteral(":/skin/%1.svg").arg(name));
    if (!renderer.isValid()) {
        qCWarning(lcSkin) << "no artwork for" << name;
        return {};
    }
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

constexpr QRgb keyColour = 0xFFC7C7C7;

} // namespace

QImage picture(const QString &name)
{
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const Source *s = find(name);
    QImage img = s ? render(name, QSize(s->width, s->height)) : QImage();
    cache.insert(name, img);
    return img;
}

QSize pictureSize(const QString &name)
{
    const Source *s = find(name);
    return s ? QSize(s->width, s->height) : QSize();
}

QStringList pictureNames()
{
    QStringList names;
    for (const Source &s : sources)
        names << QLatin1String(s.name);
    return names;
}

QImage windowBackground(const QString &name)
{
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QImage drawn = picture(name).convertToFormat(QImage::Format_ARGB32);
    QImage out(drawn.size(), QImage::Format_RGB32);
    // A colour key has no half measures: a pixel is either the window or a
    // hole. Mostly covered edge pixels belong to the window, the rest are key.
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = src[x];
            if (qAlpha(c) < 128) {
                dst[x] = keyColour;
                continue;
            }
            QRgb opaque = qRgb(qRed(c), qGreen(c), qBlue(c));
            if (opaque == keyColour) // never punch a hole inside the body
                opaque = qRgb(0xC8, 0xC7, 0xC7);
            dst[x] = opaque;
        }
    }
    cache.insert(name, out);
    return out;
}

QList<int> windowIconSizes()
{
    return {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
}

QIcon windowIcon()
{
    static QIcon icon;
    if (icon.isNull()) {
        for (int size : windowIconSizes())
            icon.addPixmap(QPixmap::fromImage(render(QStringLiteral("title_ICO"), QSize(size, size))));
    }
    return icon;
}

QCursor handCursor()
{
    static const QCursor cursor(QPixmap::fromImage(picture(QStringLiteral("hand_cursor"))), 6, 0);
    return cursor;
}

void setHandCursor(QWidget *control)
{
    if (control)
        control->setCursor(handCursor());
}

} // namespace skin
