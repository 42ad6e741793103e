#include "lyrics/lrcForm.h"

#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "core/eventTap.h"
#include "formats/lrcReader.h"
#include "platform/message_box.h"
#include "platform/units.h"
#include "platform/window.h"
#include "engine/player.h"

#include <QEvent>
#include <algorithm>
#include <QScopedValueRollback>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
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
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("lrcForm"));
    // A plain window cut to the glyphs' shape, with or without a compositor:
    // without one an alpha window would show black wherever it is
    // transparent, and every compositor honours the shape.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, units::fromVbColor(window::colourKey));
    setPalette(pal);
    setAutoFillBackground(true);

    lrc_Text = new Label(this);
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
    refreshMask();
    window::setTopmost(this, true);
}

bool lrcForm::lrc_Text_Event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        if (capFont())
            break; // the capped font's own change did the rest
        m_measuredWidth = -1;
        m_maskValid = false;
        lrc_Text->resize(lrc_Text->width(), QFontMetrics(lrc_Text->font()).height());
        break;
    case QEvent::PaletteChange:
        m_maskValid = false;
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        refreshMask();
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
            lrc_Str.clear();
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
    if (screen.isEmpty())
        return;
    // The work area and the taskbar are measured at start-up; a program (or
    // test) that never measured them gets the screen's own values.
    QRect area = work_Area;
    int taskbar = taskbar_Height;
    if (area.isEmpty()) {
        area = window::workArea();
        taskbar = window::taskbarRect().height();
    }
    const double height = twips::height(lrc_Text);
    // The taskbar's pixel count is subtracted as twips: the strip sits a
    // little above the work area's bottom, as it always has.
    double top = double(area.height()) * units::twipsPerPixel - taskbar - height;
    // Never below the work area's bottom (a fractional twips height rounds up
    // to a pixel past it).
    top = std::min(top, units::pixelsToTwips(area.y() + area.height() - lrc_Text->height()));
    Move(0, top, units::pixelsToTwips(screen.width()), height);
    twips::move(lrc_Text, 0, 0, Width());
    setVisible(false);
    setVisible(true);
    window::setTopmost(this, true);
    refreshMask();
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
    const QString before = lrc_Text->text();
    const QRect was = lrc_Text->geometry();
    lrc_Text->setCaption(lrc::shownLine(lrc_Str));
    layoutLine();
    refreshMask();
    // The new picture follows the new shape at once, in the same flush:
    // drawn later (at the next paint event), each scrolled frame would
    // show the old picture through the new shape for a moment, and the
    // parts the shape newly takes in stay unpainted until their exposure is
    // answered: fragments of glyphs.
    if ((lrc_Text->text() != before || lrc_Text->geometry() != was) && QWidget::isVisible())
        repaint();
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

void lrcForm::refreshMask()
{
    if (!lrc_Text->isVisibleTo(this) || lrc_Text->text().isEmpty() || lrc_Text->size().isEmpty()) {
        // Nothing to show: a shape outside the window leaves no pixel on screen.
        setMask(QRegion(-2, -2, 1, 1));
        return;
    }
    const QString text = lrc_Text->text();
    if (!m_maskValid || text != m_maskText || lrc_Text->size() != m_maskSize) {
        // Rendering a label that was never laid out first delivers its
        // pending move and resize, which land here again.
        if (m_inRefreshMask)
            return;
        const QScopedValueRollback<bool> busy(m_inRefreshMask, true);
        QImage picture(lrc_Text->size(), QImage::Format_RGB32);
        picture.fill(units::fromVbColor(window::colourKey));
        lrc_Text->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        m_maskRegion = window::colourKeyRegion(picture);
        m_maskText = text;
        m_maskSize = lrc_Text->size();
        m_maskValid = true;
    }
    const QRegion shown = m_maskRegion.translated(lrc_Text->pos()) & rect();
    setMask(shown.isEmpty() ? QRegion(-2, -2, 1, 1) : shown);
}
