#pragma once
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The one built-in skin. Pictures are drawn from the SVG sources under
// :/skin/ at the exact pixel sizes the window layouts are computed from, and
// handed out by the name of the control that carries them ("playButton",
// "closeButton", "Main_BG" ...). Rendered pictures are cached. At one device
// pixel per pixel the pictures, backgrounds and icons the build drew are
// handed out as read-only views of the program's own bytes: a caller that
// paints into one paints into its own copy.
namespace skin {

// The picture of that name at its skin size (a null image, and a warning in
// the log, for a name without artwork). Transparent where the window's
// background should show through. Rendered once, at the screen's device
// pixel ratio; deviceIndependentSize() is the size layouts rely on. Every
// caller gets the same shared image (equal cacheKey()).
QImage picture(const QString &name);

// The picture size the layouts rely on (an invalid size for an unknown name):
// the skin's table, else the size the artwork itself declares.
QSize pictureSize(const QString &name);

// Every picture name the skin knows: the table and every SVG of the artwork.
QStringList pictureNames();

// The picture at `ratio` device pixels per pixel: the build's drawing at
// 1.0, else a fresh rendering (not cached).
QImage renderAt(const QString &name, qreal ratio);

// A window's background picture: opaque inside the body, the colour key
// 0xC7C7C7 (and nothing else of that colour) where the window is see-through.
QImage windowBackground(const QString &name);

// The program icon with its ten images, 16 to 256 pixels.
QIcon windowIcon();
QList<int> windowIconSizes();

// The hand cursor of every clickable control: 32 x 32, hot spot (6, 0).
QCursor handCursor();

// Gives a control the hand cursor.
void setHandCursor(QWidget *control);

} // namespace skin
