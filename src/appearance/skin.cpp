#include "appearance/skin.h"

#include "appearance/skinArtwork.h"
#include "appearance/skinBaked.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcSkinArtwork)

namespace skin {

namespace {

qreal screenRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// At one device pixel per pixel the build has drawn the picture already.
QImage drawnAt(const QString &name, qreal ratio)
{
    if (ratio == 1.0) {
        const QImage baked = baked::picture(name);
        if (!baked.isNull())
            return baked;
    }
    return artwork::render(name, ratio);
}

} // namespace

QImage picture(const QString &name)
{
    // One rendering per picture for the whole run: every control showing it
    // holds the same shared image data.
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QImage img;
    if (pictureSize(name).isValid())
        img = drawnAt(name, screenRatio());
    else
        qCWarning(lcSkinArtwork) << "unknown picture" << name << "- the control stays blank";
    cache.insert(name, img);
    return img;
}

QSize pictureSize(const QString &name)
{
    return artwork::pictureSize(name);
}

QStringList pictureNames()
{
    return artwork::pictureNames();
}

QImage renderAt(const QString &name, qreal ratio)
{
    return drawnAt(name, ratio);
}

QImage windowBackground(const QString &name)
{
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // The colour key decides per window pixel, so the background is drawn
    // at one device pixel per pixel whatever the screen's scale: the build's
    // drawing serves every screen.
    QImage out = baked::windowBackground(name);
    if (out.isNull())
        out = artwork::keyed(artwork::render(name, 1.0));
    cache.insert(name, out);
    return out;
}

QList<int> windowIconSizes()
{
    return artwork::iconSizes();
}

QIcon windowIcon()
{
    static QIcon icon;
    if (!icon.isNull())
        return icon;
    const QList<int> sizes = windowIconSizes();
    QSvgRenderer renderer;
    bool parsed = false;
    for (int size : sizes) {
        QImage img = baked::icon(size);
        if (img.isNull()) {
            if (!parsed && !artwork::parse(renderer, QStringLiteral("title_ICO")))
                return icon;
            parsed = true;
            img = artwork::render(renderer, QSize(size, size));
        }
        icon.addPixmap(QPixmap::fromImage(img));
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
