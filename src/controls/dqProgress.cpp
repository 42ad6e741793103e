/*
 * Draws the progress box into an off-screen image at device pixels, and paintEvent only copies
 * that image. setValue rounds and stores the value, then draw clamps it to Min..Max and paints the
 * back colour, the border, the centred caption and the bar into m_picture before scheduling a
 * repaint. Setters that call update only repaint the existing image, so a changed colour, caption
 * or range appears with the next setValue. resizeEvent keeps the old image at the top left of a
 * new one filled with the back colour until then.
 */
#include "controls/dqProgress.h"

#include "controls/progressText.h"
#include "platform/numbers.h"
#include "platform/units.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>

dqProgress::dqProgress(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent covers every pixel, either with the image or with a back-colour fill, so Qt need
    // not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    m_captionFont = f;
    setFont(f);
}

void dqProgress::setAppearance(int appearance)
{
    m_appearance = appearance;
    update();
}

void dqProgress::setCaption(const QString &text)
{
    m_caption = progressText::trimBlanks(text);
}

void dqProgress::setBorderStyle(int style)
{
    m_borderStyle = style;
    update();
}

void dqProgress::setCaptionFont(const QFont &font)
{
    m_captionFont = font;
    setFont(font);
}

int dqProgress::borderWidth() const
{
    // Only border style 1 has a border: 2 pixels for appearance 1 (grey pen), 1 pixel otherwise
    // (black pen).
    if (m_borderStyle != 1)
        return 0;
    return m_appearance == 1 ? 2 : 1;
}

QRect dqProgress::innerRect() const
{
    const int b = borderWidth();
    const QRect inner = rect().adjusted(b, b, -b, -b);
    // A widget no wider or taller than twice the border gives an invalid rect, so an empty QRect
    // is returned and draw stops before scaling.
    return inner.isValid() ? inner : QRect();
}

void dqProgress::setValue(double v)
{
    // A NaN would pass the clamp in draw, because its comparisons are false, so it leaves both the
    // value and the picture unchanged.
    if (!std::isfinite(v))
        return;
    // draw gets the unrounded v, so the bar and the percentage follow the exact value while
    // value() reports the rounded one.
    m_value = num::roundHalfEvenInt(v);
    draw(v);
}

void dqProgress::draw(double v)
{
    if (v > m_max)
        v = m_max;
    else if (v < m_min)
        v = m_min;

    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(width() * ratio), qRound(height() * ratio));
    // The image is remade only when the device size changes: a 100x20 widget at ratio 1.5 needs
    // 150x30; a zero-sized widget gets a null image and only a repaint.
    if (m_picture.size() != device) {
        m_picture = device.isEmpty() ? QImage() : QImage(device, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(ratio);
    }
    if (m_picture.isNull()) {
        update();
        return;
    }

    QPainter p(&m_picture);
    p.fillRect(QRect(QPoint(0, 0), size()), units::fromVbColor(m_backColor));
    if (const int b = borderWidth()) {
        p.setPen(QPen(m_appearance == 1 ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black), b));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the rectangle's edge, so insetting by half its width keeps a b-pixel
        // stroke inside: b=2 on 100x20 strokes (1,1,98,18).
        p.drawRect(QRectF(b / 2.0, b / 2.0, width() - b, height() - b));
    }
    const QRect inner = innerRect();
    // Equal or crossed bounds leave nothing to scale: the box stays clear.
    if (m_max <= m_min || inner.isEmpty()) {
        p.end();
        update();
        return;
    }
    p.setClipRect(inner);
    p.translate(inner.topLeft());

    const QString text = progressText::text(m_captionStyle, m_caption, v, m_min, m_max);
    if (!text.isEmpty()) {
        QFont f = m_captionFont;
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(units::fromVbColor(m_foreColor));
        const QFontMetricsF fm(f);
        const double x = inner.width() / 2.0 - fm.horizontalAdvance(text) / 2.0;
        const double y = (inner.height() - fm.height()) / 2.0;
        p.drawText(QPointF(x, y + fm.ascent()), text);
    }

    // With v=45 of 0..100 and an inner width of 80 pixels, the bar is 36 pixels wide; at v=Min it
    // is 0 and nothing is filled.
    const double barWidth = (v - m_min) / (double(m_max) - double(m_min)) * inner.width();
    if (barWidth > 0) {
        // The caption is already drawn, so the raster op combines the fill with it.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRectF(0, 0, barWidth, inner.height()), units::fromVbColor(m_fillColor));
    }
    p.end();
    update();
}

void dqProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), units::fromVbColor(m_backColor));
    else
        p.drawImage(0, 0, m_picture);
}

void dqProgress::resizeEvent(QResizeEvent *)
{
    // Before the first draw there is no image to keep; paintEvent fills the back colour instead.
    if (m_picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage resized(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_RGB32);
    if (resized.isNull()) {
        m_picture = QImage();
        return;
    }
    resized.setDevicePixelRatio(ratio);
    resized.fill(units::fromVbColor(m_backColor));
    QPainter p(&resized);
    p.drawImage(0, 0, m_picture);
    p.end();
    m_picture = resized;
}
