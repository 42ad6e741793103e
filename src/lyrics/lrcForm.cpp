#include "lyrics/lrcForm.h"

#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "core/eventTap.h"
#include "formats/lrcReader.h"
#include "platform/message_box.h"
#include "platform/compositorWatch.h"
#include "platform/shapedPicture.h"
#include "platform/units.h"
#include "platform/window.h"
#include "engine/player.h"

#include <QEvent>
#include <algorithm>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QWindow>

Q_LOGGING_CATEGORY(lcStrip, "dq.lyrics.strip")

namespace {

std::function<QString()> &keySource()
{
    static std::function<QString()> source;
    return source;
}

// Scroll step and the margins a too-wide line turns back at, in twips.
constexpr double scrollStep = 150;
constexpr double scrollMargin = 1000;

// The direction Tag holds "1" while the line moves right; anything that is
// not the number 1 (empty, "2", words) means left.
bool tagIsOne(const QString &tag)
{
    bool ok = false;
    const double v = tag.trimmed().toDouble(&ok);
    return ok && v == 1;
}

// The strip's line. It never draws itself onto the strip: the strip puts
// the label's picture on the screen together with the window's shape, so a
// line drawn apart from it would show in a shape cut for another line. Each
// time the label would have drawn itself, the strip hears of it instead.
class stripLabel : public Label
{
public:
    stripLabel(QWidget *parent, std::function<void()> wouldDraw) : Label(parent), m_wouldDraw(std::move(wouldDraw)) {}

    // The label drawn into `picture` at its corner.
    void drawInto(QImage *picture)
    {
        const QScopedValueRollback<bool> drawing(m_drawing, true);
        render(picture, QPoint(), QRegion(), QWidget::DrawChildren);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_drawing)
            Label::paintEvent(event);
        else
            m_wouldDraw();
    }

private:
    std::function<void()> m_wouldDraw;
    bool m_drawing = false;
};

} // namespace

void lrcForm::setKeySource(std::function<QString()> source)
{
    keySource() = std::move(source);
}

lrcForm::lrcForm()
{
    // Transparent to input and never focused: the strip must not take the
    // keyboard from the window the user works in, even when it is re-shown.
    // Not handed to the window manager: a reparenting one puts the strip in
    // a frame of its own (with a border, and a background wherever the
    // frame's shape lags the strip's), so the band would show and the strip
    // would reach past the screen's edge by the border.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                   | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    window::markPlayerSurface(this);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("lrcForm"));
    // Without a compositor a plain window cut to the glyphs' shape: an alpha
    // window would show black wherever it is transparent. With one, a window
    // with an alpha channel that keeps its rectangle: a compositor reads the
    // shape apart from the pixels, and a frame of new pixels in the old shape
    // shows cracked letters. It paints the picture it last put on the
    // screen, and nothing else.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    window::CompositorWatch *compositor = window::CompositorWatch::instance();
    setAttribute(Qt::WA_TranslucentBackground, compositor->runningNow());
    connect(compositor, &window::CompositorWatch::changed, this, &lrcForm::followCompositor);

    lrc_Text = new stripLabel(this, [this] { presentSoon(); });
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(36);
    lrc_Text->setFont(f);
    QPalette lp = lrc_Text->palette();
    lp.setColor(QPalette::WindowText, units::fromVbColor(0x000000FF));
    lrc_Text->setPalette(lp);
    lrc_Text->setAlignment(Qt::AlignCenter);
    lrc_Text->setAutoFillBackground(false);
    lrc_Text->setFocusPolicy(Qt::NoFocus);
    lrc_Text->resize(lrc_Text->width(), QFontMetrics(f).height());
    lrc_Text->installEventFilter(new EventTap([this](QObject *, QEvent *e) { return lrc_Text_Event(e); }, this));

    Timer1 = new beatTick(beatTick::DesktopLyrics, this);
    Timer1->setInterval(70);
    connect(Timer1, &QTimer::timeout, this, &lrcForm::Timer1_Timer);
}

void lrcForm::Form_Load()
{
    lrc_Text->setCaption(QString());
    window::setTopmost(this, true);
}

bool lrcForm::event(QEvent *event)
{
    const bool done = Form::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped: it maps with its picture and
        // shape in place.
        present();
        break;
    case QEvent::Resize:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
        presentSoon();
        break;
    default:
        break;
    }
    return done;
}

void lrcForm::followCompositor(bool running)
{
    if (testAttribute(Qt::WA_TranslucentBackground) == running)
        return;
    qCDebug(lcStrip) << "the strip's window made anew" << (running ? "with" : "without") << "an alpha channel";
    // A window's pixel format is fixed when it is made: the strip gets a new
    // one, shown again where it was.
    const bool shown = QWidget::isVisible();
    const bool made = testAttribute(Qt::WA_WState_Created);
    if (shown)
        setVisible(false);
    if (made)
        destroy();
    setAttribute(Qt::WA_TranslucentBackground, running);
    // Set again when the other kind of window is made.
    setAttribute(Qt::WA_NoSystemBackground);
    m_shownValid = false;
    if (shown) {
        setVisible(true);
        window::setTopmost(this, true);
        present();
    }
}

void lrcForm::paintEvent(QPaintEvent *event)
{
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        // Transparent wherever the picture's shape does not reach.
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(event->rect(), Qt::transparent);
        if (!m_shownPicture.isNull())
            p.drawImage(QPointF(), window::cutOut(m_shownPicture, m_shownShape));
        return;
    }
    // What the server already shows (the toolkit paints only over the same
    // pixels), with the colour key wherever the picture does not reach.
    QPainter p(this);
    const QRectF drawn = m_shownPicture.isNull() ? QRectF() : QRectF(QPointF(), m_shownPicture.deviceIndependentSize());
    if (!drawn.contains(QRectF(event->rect())))
        p.fillRect(event->rect(), units::fromVbColor(window::colourKey));
    if (!m_shownPicture.isNull())
        p.drawImage(QPointF(), m_shownPicture);
}

bool lrcForm::lrc_Text_Event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        if (capFont())
            break; // the capped font's own change did the rest
        m_measuredWidth = -1;
        lrc_Text->resize(lrc_Text->width(), QFontMetrics(lrc_Text->font()).height());
        presentSoon();
        break;
    case QEvent::PaletteChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        presentSoon();
        break;
    default:
        break;
    }
    return false;
}

int lrcForm::ListIndex(const QString &ItemTxt) const
{
    return lrc::listIndex(List1, ItemTxt);
}

void lrcForm::startLoad(const QString &Path)
{
    List1.clear();
    bool loaded = false;
    if (!lrc::trimSpaces(Path).isEmpty()) {
        lrc_Str_Full.clear();
        lrc_Ti.clear();
        lrc_AR.clear();
        lrc_Al.clear();
        lrc_By.clear();
        const lrc::FileLines file = lrc::readFile(Path);
        if (!file.ok) {
            qCInfo(lcStrip) << "lyrics file unreadable:" << file.error;
            msgbox::show(file.error, msgbox::Critical, error_Title + QStringLiteral("加载歌词"), this);
        } else {
            const lrc::Lyrics lyrics = lrc::forDesktop(file.lines);
            List1 = lyrics.lines;
            lrc_Str_Full = lyrics.full;
            lrc_Ti = lyrics.ti;
            lrc_AR = lyrics.ar;
            lrc_Al = lyrics.al;
            lrc_By = lyrics.by;
            lrc_Path = Path;
            // The old line goes at once, not at the first tick of the new one.
            lrc_Str.clear();
            lrc_Text->setCaption(QString());
            isOK = true;
            loaded = !List1.isEmpty();
        }
    }
    if (!loaded)
        failLoad();
    m_lastIndex = -1;
    qCDebug(lcStrip) << "lyrics" << (isOK ? "loaded" : "not loaded") << Path << List1.size() << "lines";

    if (isOK && (isVisible || isAuto_Visible_Lrc)) {
        lrc_Text->setVisible(false);
        lrc_Text->setVisible(true);
        position();
    } else {
        lrc_Text->setVisible(false);
    }
    present();
    emit lyricsLoaded();
    // The editor is made when the user opens it, and loads from here then.
    if (doLrcForm *editor = forms::existing<doLrcForm>())
        editor->startLoad();
}

void lrcForm::failLoad()
{
    isOK = false;
    lrcShow = lrc_LrcShow;
    lrc_Str = lrcShow;
    lrc_Text->setVisible(false);
    // The track-information window's lyric boxes follow these (empty) values.
    lrc_Str_Full.clear();
    lrc_Ti.clear();
    lrc_AR.clear();
    lrc_Al.clear();
    lrc_By.clear();
}

bool lrcForm::capFont()
{
    // A stored size far past any screen (1000 points) would make the
    // always-on-top strip cover the whole screen. The strip shows the font
    // at most a quarter of the work area tall; the stored size stays as the
    // user chose it, for a larger screen.
    const QRect area = window::workArea();
    const int room = area.height() / 4;
    QFont f = lrc_Text->font();
    if (room <= 0 || f.pointSizeF() <= 0 || QFontMetrics(f).height() <= room)
        return false;
    double points = f.pointSizeF() * room / QFontMetrics(f).height();
    f.setPointSizeF(std::max(1.0, points));
    while (points > 1 && QFontMetrics(f).height() > room) {
        points -= 1;
        f.setPointSizeF(points);
    }
    lrc_Text->setFont(f);
    return true;
}

void lrcForm::position()
{
    const QRect screen = window::screenRect();
    const QRect area = window::workArea();
    if (screen.isEmpty() || area.isEmpty())
        return;
    // The work area and the taskbar as measured at start-up (the work
    // area's right and bottom edges one past its last pixel); a program (or
    // test) that never measured them gets the screen's own values.
    int areaHeight = area.height();
    int taskbar = window::taskbarRect().height();
    if (!work_Area.isEmpty()) {
        areaHeight = work_Area.bottom() - work_Area.top();
        taskbar = taskbar_Height;
    }
    const double height = twips::height(lrc_Text);
    // The taskbar's pixel count is subtracted as twips: the strip sits a
    // little above the work area's bottom, as it always has.
    double top = double(areaHeight) * units::twipsPerPixel - taskbar - height;
    // Wholly inside the work area as it is now, whatever was measured: a
    // strip that reached past the screen's edge would be cut off there.
    const double highest = units::pixelsToTwips(area.top());
    const double lowest = units::pixelsToTwips(area.top() + area.height() - lrc_Text->height());
    top = std::max(highest, std::min(top, lowest));
    Move(units::pixelsToTwips(area.left()), top, units::pixelsToTwips(area.width()), height);
    twips::move(lrc_Text, 0, 0, Width());
    setVisible(false);
    setVisible(true);
    window::setTopmost(this, true);
    present();
}

void lrcForm::Timer1_Timer()
{
    const QString key = keySource() ? keySource()() : get_Position_Mmss();
    showKey(key);
}

void lrcForm::showKey(const QString &key)
{
    const int index = key.isEmpty() ? -1 : ListIndex(key);
    if (index != -1) {
        lrc_Str = lrc::lyricText(List1.at(index));
        if (index != m_lastIndex)
            qCDebug(lcStrip) << "line" << index << "at" << key << lrc::shownLine(lrc_Str);
        m_lastIndex = index;
    }
    lrc_Text->setCaption(lrc::shownLine(lrc_Str));
    layoutLine();
    present();
}

void lrcForm::clearLine()
{
    lrc_Str.clear();
    lrc_Text->setCaption(QString());
    present();
}

int lrcForm::naturalTextWidthPixels()
{
    const QString text = lrc_Text->text();
    if (m_measuredWidth < 0 || text != m_measuredText) {
        m_measuredText = text;
        m_measuredWidth = QFontMetrics(lrc_Text->font()).horizontalAdvance(text);
    }
    return m_measuredWidth;
}

void lrcForm::layoutLine()
{
    const double W = Width();
    const double w = units::pixelsToTwips(naturalTextWidthPixels());
    if (w > W) {
        if (lrc_Text->text() != m_scrollLine) {
            lrc_Text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            twips::move(lrc_Text, 0, twips::top(lrc_Text), w);
            m_scrollLine = lrc_Text->text();
        } else if (twips::width(lrc_Text) != w) {
            twips::setWidth(lrc_Text, w);
        }
        double left = twips::left(lrc_Text);
        if (tagIsOne(lrc_Text->Tag)) {
            left += scrollStep;
            if (left >= scrollMargin)
                lrc_Text->Tag = QStringLiteral("2");
        } else {
            left -= scrollStep;
            if (left <= W - w - scrollMargin)
                lrc_Text->Tag = QStringLiteral("1");
        }
        twips::setLeft(lrc_Text, left);
    } else {
        lrc_Text->setAlignment(Qt::AlignCenter);
        twips::move(lrc_Text, 0, 0, W);
    }
}

lrcForm::Look lrcForm::currentLook() const
{
    Look look;
    look.text = lrc_Text->text();
    look.place = lrc_Text->geometry();
    look.shown = lrc_Text->isVisibleTo(this) && !look.text.isEmpty() && !look.place.isEmpty();
    look.alignment = lrc_Text->alignment();
    look.font = lrc_Text->font();
    look.colour = lrc_Text->palette().color(QPalette::WindowText).rgba();
    look.size = size();
    look.ratio = devicePixelRatioF();
    look.window = internalWinId();
    return look;
}

void lrcForm::renderLabel(const Look &look)
{
    const bool same = look.text == m_labelLook.text && look.place.size() == m_labelLook.place.size()
                      && look.alignment == m_labelLook.alignment && look.font == m_labelLook.font
                      && look.colour == m_labelLook.colour && look.ratio == m_labelLook.ratio;
    if (same && !m_labelPicture.isNull())
        return;
    QImage picture((QSizeF(look.place.size()) * look.ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(units::fromVbColor(window::colourKey));
    static_cast<stripLabel *>(lrc_Text)->drawInto(&picture);
    picture.setDevicePixelRatio(1);
    m_labelPicture = picture;
    m_labelShape = window::keyedShape(picture);
    m_labelLook = look;
}

void lrcForm::present()
{
    m_presentQueued = false;
    // Drawing the label delivers a move or resize it still has pending,
    // which asks for a present again: that one comes after this.
    if (m_presenting)
        return;
    const QScopedValueRollback<bool> busy(m_presenting, true);
    Look look = currentLook();
    if (look.shown) {
        renderLabel(look);
        look = currentLook();
    }
    if (m_shownValid && look == m_shownLook)
        return;
    const QSize pixels = (QSizeF(look.size) * look.ratio).toSize();
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(units::fromVbColor(window::colourKey));
    QRegion shape;
    if (look.shown && !m_labelPicture.isNull()) {
        const QPoint at = (QPointF(look.place.topLeft()) * look.ratio).toPoint();
        QPainter(&picture).drawImage(at, m_labelPicture);
        shape = m_labelShape.translated(at) & QRect(QPoint(), pixels);
    }
    picture.setDevicePixelRatio(look.ratio);
    m_shownPicture = picture;
    m_shownShape = shape;
    m_shownLook = look;
    m_shownValid = true;
    // A window not made yet gets both when it is (its show comes first).
    if (look.window && !window::showShapedPicture(this, picture, shape)) {
        // Through the toolkit (no X, or pixels not shown that way): the
        // shape in the toolkit's pixels, and an empty one outside the window.
        QRegion mask = look.ratio == 1 ? shape : QTransform::fromScale(1 / look.ratio, 1 / look.ratio).map(shape);
        setMask(mask.isEmpty() ? QRegion(-2, -2, 1, 1) : mask);
        update();
    }
    emit shown();
}

void lrcForm::presentSoon()
{
    if (m_presentQueued)
        return;
    m_presentQueued = true;
    QMetaObject::invokeMethod(this, &lrcForm::present, Qt::QueuedConnection);
}
