#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class Form;
class QWidget;

// The steps every window's skin procedure is made of: find a control, copy a
// picture, lay out the standard title bar, give the hand cursor. Every step
// takes what it is given and goes on: a missing window, control or picture is
// logged and leaves that control as it was, so one bad step never stops the
// pass or the start-up behind it.
namespace skinFamily {

// The loaded window of that form name (its objectName, else its class name),
// or nullptr.
Form *form(const QString &formName);

// The window's control of that name (objectName; arrays as "name(0)"), or
// nullptr with a warning.
QWidget *control(const QWidget *window, const QString &name);

// The picture a control shows (an image or picture box), else a null image.
QImage pictureOf(const QWidget *control);

// Gives a control the picture, sharing its data. An unstretched image takes
// the picture's size at once, a stretched one keeps its size and scales it;
// a picture box shows it at its top left. A null picture is logged and
// leaves the control as it was.
void copyPicture(QWidget *target, const QImage &picture, const QString &what = QString());

// Turns stretching on or off (images only).
void setStretch(QWidget *image, bool on);

// The standard title bar: the main window's title picture stretched into
// 300 x 300 at (100, 50), the title label centred on the title band at Left
// 500, and the main window's close picture on `close` (which keeps its place).
void standardTitleBar(QWidget *title_ICO, QWidget *title, QWidget *close);

// The hand cursor on each control, in order (a null entry is skipped).
void handCursor(const QList<QWidget *> &controls);

// Each named control shows the skin's artwork of its own name: the
// window's design pictures.
void ownPictures(const QWidget *window, const QStringList &names);

// A window without a background picture gets the skin's `name`, colour-keyed.
// One that has its own keeps it.
void designBackground(Form *window, const QString &name);

// Back colour of a picture box, frame or plain widget.
void setBackColour(QWidget *w, const QColor &colour);
QColor backColourOf(const QWidget *w);

} // namespace skinFamily
