#include "controls/dqButton.h"

#include "platform/units.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

namespace {

// Source slices of a 6 x 32 state picture: 2-pixel corners and edges
// around a 2 x 28 centre.
constexpr int kSourceWidth = 6;
constexpr int kSourceHeight = 32;

QImage plainStatePicture(quint32 colour)
{
    QImage img(kSourceWidth, kSourceHeight, QImage::Format_RGB32);
    img.fill(units::fromVbColor(colour));
    return img;
}

int toolkitButtons(Qt::MouseButtons b)
{
    int v = 0;
    if (b & Qt::LeftButton)
        v |= 1;
    if (b & Qt::RightButton)
        v |= 2;
    if (b & Qt::MiddleButton)
        v |= 4;
    return v;
}

int toolkitShift(Qt::KeyboardModifiers m)
{
    int v = 0;
    if (m & Qt::ShiftModifier)
        v |= 1;
    if (m & Qt::ControlModifier)
        v |= 2;
    if (m & Qt::AltModifier)
        v |= 4;
    return v;
}

// Copies a source rectangle onto a target rectangle, stretching; a slice
// that would come out empty or mirrored (a button under 4 pixels) is left out.
void slice(QPainter &p, const QImage &source, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh)
{
    if (dw <= 0 || dh <= 0)
        return;
    p.drawImage(QRect(dx, dy, dw, dh), source, QRect(sx, sy, sw, sh));
}

} // namespace

dqButton::dqButton(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    m_caption = QString(name).remove(QStringLiteral("Shade"), Qt::CaseSensitive);

    lblCaption = new QLabel(this);
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCaption->setTextFormat(Qt::PlainText);
    lblCaption->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    lblCaption->setFont(f);
    m_captionFont = f;
    lblCaption->setFixedHeight(lblCaption->fontMetrics().height());
    QPalette pal = lblCaption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lblCaption->setPalette(pal);

    m_statePictures = {plainStatePicture(0x00004000), plainStatePicture(0x0000C000), plainStatePicture(0x00004000)};

    TimerPaint = new QTimer(this);
    TimerPaint->setInterval(20);
    connect(TimerPaint, &QTimer::timeout, this, &dqButton::TimerPaint_Timer);
}

void dqButton::setCaption(const QString &text)
{
    m_caption = text;
    Paint();
}

void dqButton::setSpeed(int speed)
{
    m_speed = speed;
    Paint();
}

void dqButton::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    setCaptionColour(colour);
}

void dqButton::setHotColor(quint32 colour)
{
    m_hotColor = colour;
}

void dqButton::setPressedColor(quint32 colour)
{
    m_pressedColor = colour;
}

void dqButton::setStatePicture(int state, const QImage &picture)
{
    if (state < 0 || state > 2 || picture.isNull())
        return;
    m_statePictures[state] = picture.size() == QSize(kSourceWidth, kSourceHeight)
        ? picture
        : picture.scaled(kSourceWidth, kSourceHeight);
}

QColor dqButton::captionColor() const
{
    return lblCaption->palette().color(QPalette::WindowText);
}

void dqButton::setCaptionColour(quint32 colour)
{
    const QColor c = units::fromVbColor(colour);
    QPalette pal = lblCaption->palette();
    if (pal.color(QPalette::WindowText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    lblCaption->setPalette(pal);
}

void dqButton::Paint()
{
    const int W = width();
    const int H = height();
    const qreal ratio = devicePixelRatioF();
    m_builtRatio = ratio;
    const QSize device(qRound(W * ratio), qRound(H * ratio));
    for (int i = 0; i < 3; ++i) {
        if (device.isEmpty()) {
            m_faces[i] = QImage();
            continue;
        }
        QImage faceImage(device, QImage::Format_RGB32);
        faceImage.setDevicePixelRatio(ratio);
        faceImage.fill(Qt::black);
        QPainter p(&faceImage);
        const QImage &S = m_statePictures[i];
        slice(p, S, 2, 2, 2, 28, 2, 2, W - 4, H - 4);
        slice(p, S, 0, 0, 2, 2, 0, 0, 2, 2);
        slice(p, S, 4, 0, 2, 2, W - 2, 0, 2, 2);
        slice(p, S, 0, 30, 2, 2, 0, H - 2, 2, 2);
        slice(p, S, 4, 30, 2, 2, W - 2, H - 2, 2, 2);
        slice(p, S, 2, 0, 2, 2, 2, 0, W - 4, 2);
        slice(p, S, 2, 30, 2, 2, 2, H - 2, W - 4, 2);
        slice(p, S, 0, 2, 2, 28, 0, 2, 2, H - 4);
        slice(p, S, 4, 2, 2, 28, W - 2, 2, 2, H - 4);
        p.end();
        m_faces[i] = faceImage;
    }
    m_surface = m_faces[0];

    // A caption wider than the button (another language's, or a wider font
    // than the design's) wraps onto the lines the button's height has, and
    // where even that is too little (one long word) takes a smaller size.
    QFont f = m_captionFont;
    QFontMetrics fm(f);
    const int flags = Qt::TextWordWrap | Qt::AlignCenter;
    const auto needed = [&] { return fm.boundingRect(QRect(0, 0, std::max(1, W), 1 << 20), flags, m_caption); };
    for (double points = f.pointSizeF(); points > 6 && W > 0 && H > 0;) {
        const QRect r = needed();
        if (r.width() <= W && r.height() <= std::max(H, fm.height()))
            break;
        points = std::max(6.0, points - 0.5);
        f.setPointSizeF(points);
        fm = QFontMetrics(f);
    }
    if (lblCaption->font() != f)
        lblCaption->setFont(f);
    const bool wide = fm.horizontalAdvance(m_caption) > W;
    lblCaption->setWordWrap(wide);
    // Glyphs another font supplies (the Chinese ones under a Latin face)
    // may stand taller than the face's own line.
    int labelHeight = std::min(std::max(fm.height(), fm.size(0, m_caption).height()), std::max(H, fm.height()));
    if (wide)
        labelHeight = std::clamp(needed().height(), labelHeight, std::max(labelHeight, H));
    lblCaption->setFixedHeight(labelHeight);
    lblCaption->setGeometry(0, (H - labelHeight) / 2, W, labelHeight);
    lblCaption->setText(m_caption);
    update();
}

void dqButton::TimerPaint_Timer()
{
    if (m_state == 3) {
        TimerPaint->stop();
        return;
    }
    int sum = m_alpha;
    switch (m_state) {
    case 1:
        sum += m_speed;
        setCaptionColour(m_hotColor);
        break;
    case 2:
        sum += m_speed;
        setCaptionColour(m_pressedColor);
        break;
    default:
        sum += 1;
        setCaptionColour(m_foreColor);
        break;
    }
    m_alpha = (sum > 255 || sum < 0) ? 255 : sum;

    const QImage &source = m_faces[m_state >= 0 && m_state <= 2 ? m_state : 0];
    if (!m_surface.isNull() && source.size() == m_surface.size()) {
        QPainter p(&m_surface);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(m_alpha / 255.0);
        p.drawImage(0, 0, source);
    }
    update();

    if (m_alpha >= 255) {
        m_alpha = 0;
        m_state = 3;
    }
}

void dqButton::paintEvent(QPaintEvent *)
{
    if (m_builtRatio != devicePixelRatioF())
        Paint();
    QPainter p(this);
    if (m_surface.isNull())
        p.fillRect(rect(), units::fromVbColor(0x00004000));
    else
        p.drawImage(0, 0, m_surface);
}

void dqButton::resizeEvent(QResizeEvent *)
{
    Paint();
}

bool dqButton::isInside(double x, double y) const
{
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

void dqButton::handleMove(int button, int shift, double x, double y)
{
    if (x == m_lastX && y == m_lastY)
        return;
    m_lastX = x;
    m_lastY = y;
    if (isInside(x, y)) {
        m_holding = true;
        emit MouseMove(button, shift, x, y);
        if (button == 0)
            fadeTo(1);
        else
            TimerPaint->start();
    } else {
        leaveFace();
    }
}

void dqButton::leaveFace()
{
    m_holding = false;
    emit MouseOut();
    // Back to the normal face from wherever the fade had come; the clock
    // stops itself when a fade ends, so a new state always starts it.
    m_state = 0;
    TimerPaint->start();
}

void dqButton::fadeTo(int state)
{
    m_state = state;
    m_alpha = 0;
    TimerPaint->start();
}

void dqButton::mouseMoveEvent(QMouseEvent *e)
{
    // While a drag that left the button still goes on, the pointer belongs
    // to nobody here: Qt keeps sending the moves of the press it started.
    if (!m_holding && !isInside(e->position().x(), e->position().y()))
        return;
    handleMove(toolkitButtons(e->buttons()), toolkitShift(e->modifiers()), e->position().x(), e->position().y());
}

void dqButton::mousePressEvent(QMouseEvent *e)
{
    m_lastX = e->position().x();
    m_lastY = e->position().y();
    m_holding = true;
    const int button = toolkitButtons(e->button());
    emit MouseDown(button, toolkitShift(e->modifiers()), m_lastX, m_lastY);
    if (button == 1)
        fadeTo(2);
}

void dqButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_holding)
        return;
    const int button = toolkitButtons(e->button());
    const double x = e->position().x();
    const double y = e->position().y();
    emit MouseUp(button, toolkitShift(e->modifiers()), x, y);
    fadeTo(1);
    m_lastX += 1;
    if (button == 1 && isInside(x, y))
        emit Click();
}

void dqButton::leaveEvent(QEvent *)
{
    // The pointer left without a move outside being seen (it left quickly,
    // or the window went away): that is the move outside.
    if (!m_holding)
        return;
    m_lastX = -1;
    m_lastY = -1;
    leaveFace();
}
