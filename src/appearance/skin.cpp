#include "appearance/skin.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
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
    {"miniForm_BG", 701, 46},
    {"playList_Form_BG", 449, 388},
    {"listControl_Form_BG", 387, 162},
    {"another_PlayInfo_Form_BG", 366, 286},
    {"doLrcForm_BG", 494, 415},
    {"search_Lrc_Internet_Form_BG", 466, 324},
    {"search_Song_Internet_Form_BG", 464, 324},
    {"welcomeForm_BG", 453, 387},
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

// Draws the artwork at `size` device-independent pixels on a canvas of
// `ratio` device pixels per pixel, so a scaled screen gets crisp edges
// while layouts still see the nominal size.
QImage render(QSvgRenderer &renderer, QSize size, qreal ratio = 1.0)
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

// The artwork parsed, or a warning when there is none.
bool parse(QSvgRenderer &renderer, const QString &name)
{
    if (renderer.load(sourcePath(name)))
        return true;
    qCWarning(lcSkin) << "no artwork for" << name << "- the control stays blank";
    return false;
}

QImage render(const QString &name, QSize size, qreal ratio = 1.0)
{
    QSvgRenderer renderer;
    return parse(renderer, name) ? render(renderer, size, ratio) : QImage();
}

qreal screenRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

constexpr QRgb keyColour = 0xFFC7C7C7;

} // namespace

QImage picture(const QString &name)
{
    // One rendering per picture for the whole run: every control showing it
    // holds the same shared image data.
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QSize size = pictureSize(name);
    QImage img = size.isValid() ? render(name, size, screenRatio()) : QImage();
    if (!size.isValid())
        qCWarning(lcSkin) << "unknown picture" << name << "- the control stays blank";
    cache.insert(name, img);
    return img;
}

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

QImage renderAt(const QString &name, qreal ratio)
{
    const QSize size = pictureSize(name);
    return size.isValid() ? render(name, size, ratio) : QImage();
}

QImage windowBackground(const QString &name)
{
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // The colour key decides per window pixel, so the background is drawn
    // at one device pixel per pixel whatever the screen's scale.
    const QImage drawn = renderAt(name, 1.0).convertToFormat(QImage::Format_ARGB32);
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
        QSvgRenderer renderer;
        if (parse(renderer, QStringLiteral("title_ICO")))
            for (int size : windowIconSizes())
                icon.addPixmap(QPixmap::fromImage(render(renderer, QSize(size, size))));
    }
    return icon;
}

QCursor handCursor()
{
    // The hot spot is given in the 32 x 32 picture's own pixels.
    static const QCursor cursor(QPixmap::fromImage(renderAt(QStringLiteral("hand_cursor"), 1.0)), 6, 0);
    return cursor;
}

void setHandCursor(QWidget *control)
{
    if (control)
        control->setCursor(handCursor());
}

} // namespace skin
