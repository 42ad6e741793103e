#include "appearance/skinArtwork.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcSkinArtwork, "dq.appearance.skin")

namespace skin::artwork {

namespace {

struct Source {
    const char *name;
    int width;
    int height;
    bool windowBackground = false;
};

constexpr bool window = true;

// The layouts take each control's size from its picture, so these sizes are
// part of the window design, not of the artwork.
constexpr Source sources[] = {
    {"Main_BG", 283, 385, window},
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
    {"playInfo_BG", 454, 456, window},
    {"check_SoundDriver_BG", 453, 385, window},
    {"playSetForm_BG", 454, 367, window},
    {"aboutForm_BG", 573, 380, window},
    {"playSet_Resume", 24, 24},
    {"Image2", 30, 30},
    // Mini window, playlist, video window, lyrics editor.
    {"auto_Hide_Lock_False", 16, 16},
    {"auto_Hide_Lock_True", 16, 16},
    {"afresh_Load", 20, 21},
    {"fullScreen_imgButton", 17, 18},
    {"list_Load", 24, 23},
    {"addTime_Label_Button", 24, 23},
    {"delTime_Label_Button", 24, 23},
    {"save_Button", 24, 23},
    {"anotherSave_Button", 24, 23},
    {"no_Lrc_Clew", 363, 206},
    // Backgrounds at their windows' client sizes.
    {"miniForm_BG", 701, 46, window},
    {"playList_Form_BG", 449, 388, window},
    {"listControl_Form_BG", 387, 162, window},
    {"another_PlayInfo_Form_BG", 366, 286, window},
    {"doLrcForm_BG", 494, 415, window},
    {"search_Lrc_Internet_Form_BG", 466, 324, window},
    {"search_Song_Internet_Form_BG", 464, 324, window},
    {"welcomeForm_BG", 453, 387, window},
};

const Source *find(const QString &name)
{
    for (const Source &s : sources)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

QString sourcePath(const QString &name)
{
    return QStringLiteral(":/skin/%1.svg").arg(name);
}

// Artwork that is not in the table above (a window's own pictures, drawn
// with it) is shown at the size its SVG declares.
QSize declaredSize(const QString &name)
{
    if (!QFile::exists(sourcePath(name)))
        return {};
    QSvgRenderer renderer(sourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

constexpr QRgb keyColour = 0xFFC7C7C7;

} // namespace

QSize pictureSize(const QString &name)
{
    if (const Source *s = find(name))
        return QSize(s->width, s->height);
    return declaredSize(name);
}

QStringList pictureNames()
{
    QStringList names;
    for (const Source &s : sources)
        names << QLatin1String(s.name);
    const QStringList files = QDir(QStringLiteral(":/skin")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

bool isWindowBackground(const QString &name)
{
    const Source *s = find(name);
    return s && s->windowBackground;
}

bool parse(QSvgRenderer &renderer, const QString &name)
{
    if (renderer.load(sourcePath(name)))
        return true;
    qCWarning(lcSkinArtwork) << "no artwork for" << name << "- the control stays blank";
    return false;
}

// Draws the artwork at `size` device-independent pixels on a canvas of
// `ratio` device pixels per pixel, so a scaled screen gets crisp edges
// while layouts still see the nominal size.
QImage render(QSvgRenderer &renderer, QSize size, qreal ratio)
{
    QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size * ratio)));
    }
    img.setDevicePixelRatio(ratio);
    return img;
}

QImage render(const QString &name, qreal ratio)
{
    const QSize size = pictureSize(name);
    if (!size.isValid())
        return {};
    QSvgRenderer renderer;
    return parse(renderer, name) ? render(renderer, size, ratio) : QImage();
}

QImage keyed(const QImage &picture)
{
    const QImage drawn = picture.convertToFormat(QImage::Format_ARGB32);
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
    return out;
}

QList<int> iconSizes()
{
    return {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
}

} // namespace skin::artwork
