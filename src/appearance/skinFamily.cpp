/*
 * Building blocks for the windows' skin procedures: finding a window and its controls by name,
 * moving pictures into image and picture-box controls, laying out the title bar from the main
 * window's own pictures, and setting backgrounds and back colours. Each step checks what it is
 * given and logs a gap instead of failing, so a caller can run a whole pass in sequence. Geometry
 * goes through twips, and copyPicture converts picture pixels to them at 15 twips per pixel.
 */
#include "appearance/skinFamily.h"

#include "appearance/skin.h"
#include "appearance/skinSet.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "playback/Main.h"

#include <QFrame>
#include <QGroupBox>
#include <QLoggingCategory>
#include <QtMath>

Q_LOGGING_CATEGORY(lcSkinFamily, "dq.appearance.skin")

namespace skinFamily {

Form *form(const QString &formName)
{
    // Every window's objectName is tried before any class name, so a window whose objectName
    // matches wins over one whose class does.
    for (Form *f : forms::all())
        if (f->objectName() == formName)
            return f;
    for (Form *f : forms::all())
        if (QLatin1String(f->metaObject()->className()) == formName)
            return f;
    qCWarning(lcSkinFamily) << "no window" << formName << "to skin";
    return nullptr;
}

QWidget *control(const QWidget *window, const QString &name)
{
    if (!window)
        return nullptr;
    // findChild searches the whole tree below the window, not only direct children.
    QWidget *c = window->findChild<QWidget *>(name);
    if (!c)
        qCWarning(lcSkinFamily) << window->objectName() << "has no control" << name << "to skin";
    return c;
}

QImage pictureOf(const QWidget *control)
{
    // Image is tried before PictureBox; any other kind of control yields a null image.
    if (auto *img = qobject_cast<const Image *>(control))
        return img->picture();
    if (auto *box = qobject_cast<const PictureBox *>(control))
        return box->picture();
    return {};
}

void copyPicture(QWidget *target, const QImage &picture, const QString &what)
{
    if (!target)
        return;
    if (picture.isNull()) {
        qCWarning(lcSkinFamily) << "no picture" << what << "for" << target->objectName() << "- left blank";
        return;
    }
    if (auto *img = qobject_cast<Image *>(target)) {
        // Image::setPicture sizes an unstretched image to the picture; the
        // twips geometry is set again so later reads see exact twips.
        img->setPicture(picture);
        // Device-independent size keeps twips stable across screens: a 20 x 20 picture becomes 300
        // x 300 twips even when rendered at ratio 2 as 40 x 40 device pixels.
        if (!img->stretch()) {
            const QSizeF size = picture.deviceIndependentSize();
            twips::move(img, twips::left(img), twips::top(img), size.width() * 15, size.height() * 15);
        }
    } else if (auto *box = qobject_cast<PictureBox *>(target)) {
        box->setPicture(picture);
    } else {
        qCWarning(lcSkinFamily) << target->objectName() << "cannot show a picture";
    }
}

void setStretch(QWidget *image, bool on)
{
    if (auto *img = qobject_cast<Image *>(image))
        img->setStretch(on);
}

void standardTitleBar(QWidget *title_ICO, QWidget *title, QWidget *close)
{
    Main *m = forms::get<Main>();
    if (title_ICO) {
        copyPicture(title_ICO, m->title_ICO->picture(), QStringLiteral("title_ICO"));
        setStretch(title_ICO, true);
        twips::move(title_ICO, 100, 50, 300, 300);
    }
    if (title) {
        // Rounded to whole twips for title_Top: a 200-twip label gives (300 - 200) / 2 + 50 = 100,
        // centring it on the 300-twip icon band that starts at Top 50.
        const qint16 height = qint16(qRound(twips::height(title)));
        twips::setTop(title, title_Top(height));
        twips::setLeft(title, title_Left());
    }
    copyPicture(close, m->closeButton->picture(), QStringLiteral("closeButton"));
}

void handCursor(const QList<QWidget *> &controls)
{
    for (QWidget *w : controls)
        skin::setHandCursor(w);
}

void ownPictures(const QWidget *window, const QStringList &names)
{
    // A missing control is logged by control() and skipped; the remaining names still run.
    for (const QString &name : names)
        if (QWidget *c = control(window, name))
            copyPicture(c, skin::picture(name), name);
}

void designBackground(Form *window, const QString &name)
{
    if (!window || !window->picture().isNull())
        return;
    const QImage bg = skin::windowBackground(name);
    if (bg.isNull()) {
        qCWarning(lcSkinFamily) << "no background" << name;
        return;
    }
    // The window keeps its designed size: the background is drawn at it.
    const QSize size = window->size();
    window->setPicture(bg, true);
    if (window->size() != size)
        qCWarning(lcSkinFamily) << name << "is" << bg.size() << "for a window of" << size;
}

void setBackColour(QWidget *w, const QColor &colour)
{
    if (!w)
        return;
    // Picture boxes paint their own back colour, so the palette route below is only for other
    // widgets.
    if (auto *box = qobject_cast<PictureBox *>(w)) {
        box->setBackColor(colour);
        return;
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // Without auto-fill the palette's Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

QColor backColourOf(const QWidget *w)
{
    if (auto *box = qobject_cast<const PictureBox *>(w))
        return box->backColor();
    // A null widget gives an invalid QColor.
    return w ? w->palette().color(QPalette::Window) : QColor();
}

} // namespace skinFamily
