/*
 * Places controls in twips and remembers the exact twip rectangle each one was given, so the
 * getters return what was set while the pixels still match it. Also implements the program's
 * simple controls. MouseLabel and PictureBox turn Qt mouse events into mouseDown, mouseMove and
 * mouseUp signals with a button mask, shift state and twip position, and a left release inside the
 * control also emits clicked. Label can shrink its font in half-point steps to fit its box, and
 * when that fails it paints each caption line elided in the middle with the full text as tooltip.
 * growIntoRoom instead enlarges a label into free space in its parent.
 */
#include "core/Controls.h"

#include "controls/dqButton.h"
#include "core/Form.h"

#include "platform/units.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QVariant>
#include <QPainter>

#include <algorithm>

namespace twips {
namespace {
// The twips a control was last placed at. Pixels are rounded, so a fill set
// to 517 twips must read back 517, not the 510 of its 34 pixels; a control
// moved by other means (its pixels no longer match) reads its pixels.
// Kept beside the controls rather than as a property of theirs: the timers
// move fills and marquees every tick, and a property change is an event.
// Never destroyed: controls may outlive the program's static data at exit.
QHash<const QWidget *, QRectF> &placed()
{
    static auto *rects = new QHash<const QWidget *, QRectF>;
    return *rects;
}

// A known widget is updated in place; only the first insert connects destroyed, so each widget
// gets one removal hook and a later widget at the same address never inherits a stale rect.
void remember(QWidget *w, const QRectF &r)
{
    auto it = placed().find(w);
    if (it != placed().end()) {
        *it = r;
        return;
    }
    placed().insert(w, r);
    QObject::connect(w, &QObject::destroyed, [w] { placed().remove(w); });
}

// part picks one coordinate of the remembered rect. For example, a remembered width of 517 twips
// on a 34-pixel widget returns 517; after something else made it 40 pixels, it returns the twips
// of 40.
double logical(const QWidget *w, int pixels, double (QRectF::*part)() const)
{
    const auto it = placed().constFind(w);
    if (it != placed().constEnd()) {
        const double t = ((*it).*part)();
        if (units::twipsToPixels(t) == pixels)
            return t;
    }
    return units::pixelsToTwips(pixels);
}
} // namespace

double left(const QWidget *w) { return logical(w, w->x(), &QRectF::left); }
double top(const QWidget *w) { return logical(w, w->y(), &QRectF::top); }
double width(const QWidget *w) { return logical(w, w->width(), &QRectF::width); }
double height(const QWidget *w) { return logical(w, w->height(), &QRectF::height); }
// Each single-edge setter reads the other edges through the remembered rect, so they keep their
// exact twips instead of pixel-rounded ones.
void setLeft(QWidget *w, double v) { move(w, v, top(w)); }
void setTop(QWidget *w, double v) { move(w, left(w), v); }
void setWidth(QWidget *w, double v) { move(w, left(w), top(w), v, height(w)); }
void setHeight(QWidget *w, double v) { move(w, left(w), top(w), width(w), v); }
void move(QWidget *w, double l, double t, double wd, double ht)
{
    if (!w)
        return;
    // A negative width or height keeps the current one, read back in twips the same way the
    // getters do.
    if (wd < 0)
        wd = width(w);
    if (ht < 0)
        ht = height(w);
    // The rect is remembered even when the pixel geometry ends up unchanged, so the getters return
    // the requested twips.
    remember(w, QRectF(l, t, wd, ht));
    const QRect r = units::twipsRect(l, t, wd, ht);
    // When rounding leaves the pixels the same, setGeometry is skipped and no move or resize event
    // is sent.
    if (w->geometry() != r)
        w->setGeometry(r);
}
dqButton *placeButton(QWidget *parent, const char *name, const QString &caption, double left, double top,
                      double width, double height)
{
    auto *b = new dqButton(QLatin1String(name), parent);
    b->setCaption(caption);
    move(b, left, top, width, height);
    return b;
}
} // namespace twips

int mouseButtonOf(const QMouseEvent *e)
{
    // A move has no single changing button, so the held buttons are used; a press or release
    // reports the button that changed. Both map to 1 left, 2 right, 4 middle.
    const Qt::MouseButtons b = e->type() == QEvent::MouseMove ? e->buttons() : Qt::MouseButtons(e->button());
    int v = 0;
    if (b & Qt::LeftButton) v |= 1;
    if (b & Qt::RightButton) v |= 2;
    if (b & Qt::MiddleButton) v |= 4;
    return v;
}

int mouseShiftOf(const QMouseEvent *e)
{
    return forms::shiftOf(e->modifiers());
}

namespace {

// The toolkit's mouse events of a control, the same for every control kind:
// button, shift and position in twips; a click when the left button comes up
// inside the control.
template <class Control>
void emitMouse(Control *c, void (Control::*signal)(int, int, double, double), const QMouseEvent *e)
{
    emit(c->*signal)(mouseButtonOf(e), mouseShiftOf(e), units::pixelsToTwips(e->position().x()),
                     units::pixelsToTwips(e->position().y()));
}

template <class Control>
void emitMouseUp(Control *c, const QMouseEvent *e)
{
    emitMouse(c, &Control::mouseUp, e);
    // The hit test uses rect(), so a release after dragging outside the control gives mouseUp but
    // no click.
    if (e->button() == Qt::LeftButton && c->rect().contains(e->position().toPoint()))
        emit c->clicked();
}

} // namespace

// ---- MouseLabel

void MouseLabel::mousePressEvent(QMouseEvent *e) { emitMouse(this, &MouseLabel::mouseDown, e); }
void MouseLabel::mouseMoveEvent(QMouseEvent *e) { emitMouse(this, &MouseLabel::mouseMove, e); }
void MouseLabel::mouseReleaseEvent(QMouseEvent *e) { emitMouseUp(this, e); }
void MouseLabel::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Because this override does not call the base, the second press of a double-click does not
    // also emit mouseDown, as QWidget's default handler would.
    if (e->button() == Qt::LeftButton)
        emit dblClicked();
}

// ---- Image

Image::Image(QWidget *parent) : MouseLabel(parent) {}

void Image::setPicture(const QImage &picture)
{
    m_picture = picture;
    // When not stretched, the control takes the picture's size in logical pixels, that is the
    // pixel size divided by the image's ratio; a null picture leaves the size as it is.
    if (!m_stretch && !picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void Image::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(0, 0, m_picture);
}


// ---- Label

Label::Label(QWidget *parent) : MouseLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void Label::setCaption(const QString &text)
{
    // An unchanged caption returns early and skips the resize, refit and elide checks.
    if (QLabel::text() == text)
        return;
    setText(text);
    if (m_autoSize)
        adjustSize();
    // fitToBox returns at once unless fitting is on, and otherwise ends with updateElided itself;
    // that is why updateElided is called only in the other case.
    fitToBox();
    if (!m_fitToBox)
        updateElided();
}

void Label::setFitToBox(bool on)
{
    m_fitToBox = on;
    if (!on)
        return;
    // The font at this moment is the largest fitToBox may use; each refit starts shrinking from it
    // again.
    m_fullFont = font();
    setWordWrap(true);
    fitToBox();
}

namespace {
QStringList captionLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return t.split(u'\n');
}
} // namespace

void Label::fitToBox()
{
    // m_fitting stops reentry: setFont below sends FontChange, which changeEvent would otherwise
    // take as a new full font.
    if (!m_fitToBox || m_fitting || text().isEmpty() || width() <= 0 || height() <= 0)
        return;
    m_fitting = true;
    QFont f = m_fullFont;
    const int flags = Qt::TextWordWrap | int(alignment());
    const QRect box = contentsRect();
    const auto fits = [&](const QFont &font) {
        // The text is measured wrapped in a box as wide as the label and almost unbounded in
        // height, and both sizes must fit.
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 1 << 20), flags, text());
        return needed.height() <= box.height() && needed.width() <= box.width();
    };
    // The floor never exceeds the starting size, so a font already below smallestFitPoints is not
    // shrunk.
    const double floor = std::min(smallestFitPoints, f.pointSizeF());
    if (f.pointSizeF() > 0)
        for (double points = f.pointSizeF(); points > floor && !fits(f);) {
            points = std::max(floor, points - 0.5);
            f.setPointSizeF(points);
        }
    // Still too big: the caption shows elided, one row per line, and every
    // line keeps its row, the font going down only as far as the rows need.
    if (!fits(f) && f.pointSizeF() > 0) {
        const int rows = int(captionLines(text()).size());
        // For example, three caption lines with 15-pixel line spacing need 45 pixels; in a
        // 40-pixel box the font drops by half points until the rows fit or it reaches 6 points.
        for (double points = f.pointSizeF(); points > 6 && rows * QFontMetrics(f).lineSpacing() > box.height();) {
            points = std::max(6.0, points - 0.5);
            f.setPointSizeF(points);
        }
    }
    if (font() != f)
        setFont(f);
    m_fitting = false;
    // This runs after m_fitting is cleared, so the elide state reflects the final font.
    updateElided();
}

void Label::setElideMiddle(bool on)
{
    m_elideMiddle = on;
    updateElided();
}

void Label::updateElided()
{
    bool elide = false;
    if ((m_elideMiddle || m_fitToBox) && !text().isEmpty() && width() > 0) {
        const QRect box = contentsRect();
        const QFontMetrics fm(font());
        if (m_fitToBox) {
            const QRect needed = fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap | int(alignment()), text());
            elide = needed.height() > box.height() || needed.width() > box.width();
        } else {
            // Without fitting only width matters: any single line wider than the box elides the
            // caption.
            for (const QString &line : captionLines(text()))
                elide = elide || fm.horizontalAdvance(line) > box.width();
        }
    }
    if (elide != m_elided) {
        m_elided = elide;
        update();
    }
    // The whole caption as the tooltip while it is elided; a tooltip of the
    // label's own stays.
    if (m_elided && toolTip() != text()) {
        setToolTip(text());
        m_elidedTip = true;
    } else if (!m_elided && m_elidedTip) {
        // Only a tooltip that this code set is cleared.
        setToolTip(QString());
        m_elidedTip = false;
    }
}

void Label::paintEvent(QPaintEvent *e)
{
    if (!m_elided) {
        MouseLabel::paintEvent(e);
        return;
    }
    // One row per line of the caption, each elided in the middle, as many
    // rows as the box holds.
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const QFontMetrics fm(font());
    int y = box.top();
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : captionLines(text())) {
        // QRect's bottom is inclusive, hence +1. The first row is drawn even when it is taller
        // than the box; later rows stop once they would pass the bottom.
        if (y + fm.height() > box.bottom() + 1 && y > box.top())
            break;
        // Without a horizontal alignment the row is left-aligned; it is always centred vertically
        // within its row.
        p.drawText(QRect(box.left(), y, box.width(), fm.height()), int(h ? h : Qt::AlignLeft) | Qt::AlignVCenter,
                   fm.elidedText(line, Qt::ElideMiddle, box.width()));
        y += fm.lineSpacing();
    }
}

void Label::changeEvent(QEvent *e)
{
    // A font set from outside (a skin, a language) is the new largest one.
    if (e->type() == QEvent::FontChange && m_fitToBox && !m_fitting) {
        m_fullFont = font();
        fitToBox();
    } else if (e->type() == QEvent::FontChange && m_elideMiddle && !m_fitToBox) {
        updateElided();
    }
    MouseLabel::changeEvent(e);
}

void Label::resizeEvent(QResizeEvent *e)
{
    MouseLabel::resizeEvent(e);
    fitToBox();
    if (!m_fitToBox)
        updateElided();
}

// Returns true when the text fits afterwards, or when there is no parent or no text. Tries three
// sizes in turn: wider and taller, taller only, then wider only. It takes the first size that
// stays inside the parent and overlaps no visible sibling by more than 2 pixels each way; Shape
// siblings are ignored.
bool growIntoRoom(QLabel *label)
{
    QWidget *parent = label->parentWidget();
    if (!parent || label->text().isEmpty())
        return true;
    // The style settles the font it will draw with when it polishes.
    label->ensurePolished();
    const QFontMetrics fm(label->font());
    const QRect box = label->contentsRect();
    // The frame is what the label spends outside its contents, so need plus frame is the outer
    // size required.
    const QSize frame = label->size() - box.size();
    const QSize need = label->wordWrap()
        ? fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap | int(label->alignment()), label->text()).size()
        : fm.size(0, label->text());
    if (need.width() <= box.width() && need.height() <= box.height())
        return true;
    const auto free = [label, parent](const QRect &r) {
        if (!parent->rect().contains(r))
            return false;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w == label || w->isWindow() || w->isHidden() || qobject_cast<Shape *>(w))
                continue;
            const QRect both = r & w->geometry();
            if (both.width() > 2 && both.height() > 2)
                return false;
        }
        return true;
    };
    // expandedTo never shrinks a side. For a 100x20 label with a 2x2 frame needing 120x16, grown
    // is 122x20; the taller-only size equals the current size and is skipped.
    const QSize grown = label->size().expandedTo(need + frame);
    for (const QSize s : {grown, QSize(label->width(), grown.height()), QSize(grown.width(), label->height())}) {
        if (s != label->size() && free(QRect(label->pos(), s))) {
            label->resize(s);
            break;
        }
    }
    // A refused or partial growth shows up here as false.
    return label->width() - frame.width() >= need.width() && label->height() - frame.height() >= need.height();
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        adjustSize();
}


// ---- Shape

Shape::Shape(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through a Shape to whatever lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor &c)
{
    if (m_fill == c)
        return;
    m_fill = c;
    update();
}

void Shape::setBorderColor(const QColor &c)
{
    m_border = c;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    // An invalid colour means no border.
    if (m_border.isValid()) {
        p.setPen(m_border);
        // The right and bottom edges are pulled in by one pixel so that a 1-pixel pen stays inside
        // the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- PictureBox

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {}

void PictureBox::setBackColor(const QColor &c)
{
    m_back = c;
    update();
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // With no valid back colour nothing is filled under the picture.
    if (m_back.isValid())
        p.fillRect(rect(), m_back);
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent *e) { emitMouse(this, &PictureBox::mouseDown, e); }
void PictureBox::mouseMoveEvent(QMouseEvent *e) { emitMouse(this, &PictureBox::mouseMove, e); }
void PictureBox::mouseReleaseEvent(QMouseEvent *e) { emitMouseUp(this, e); }
