#include "playback/miniForm.h"

#include "appearance/skin.h"
#include "core/dqMySleep.h"
#include "core/formDrag.h"
#include "core/formSet.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "playback/playerDisplay.h"
#include "playlist/playList_Form.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr quint32 kColourKey = 0xC7C7C7;

// A tool image wearing its own design picture, stretched over its design
// rectangle.
Image *button(QWidget *parent, const char *name, const char *picture, double l, double t, double w, double h)
{
    Image *img = twips::place<Image>(parent, name, l, t, w, h);
    img->setStretch(true);
    img->setPicture(skin::picture(QLatin1String(picture)));
    skin::setHandCursor(img);
    return img;
}

// The strip's body on the colour key: opaque inside, see-through round its corners.
QImage background()
{
    QImage img(701, 46, QImage::Format_RGB32);
    img.fill(units::fromVbColor(kColourKey));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x2b, 0x33, 0x3d));
    p.setBrush(QColor(0x1c, 0x22, 0x29));
    p.drawRoundedRect(QRect(0, 0, 700, 45), 6, 6);
    // The seek and volume bars are bare click areas: their tracks are the
    // strip's own, under the fills, at the bars' design places.
    p.setPen(QColor(0x3a, 0x44, 0x50));
    p.setBrush(QColor(0x10, 0x14, 0x18));
    p.drawRect(QRect(472, 5, 160, 8));   // 7080, 75, 2415 x 135 twips
    p.drawRect(QRect(528, 24, 88, 12));  // 7920, 360, 1335 x 200 twips
    return img;
}

void paintText(QWidget *w, const QColor &c, const QString &family, int points)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
    QFont f(family);
    f.setPointSize(points);
    w->setFont(f);
}

} // namespace

miniForm::miniForm()
{
    setObjectName(QStringLiteral("miniForm"));
    // The window manager must not keep the strip on the screen while it
    // slides out of view, nor list it in the taskbar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    window::markPlayerSurface(this);
    setCaption(QStringLiteral("迷你模式"));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(9);
    setFont(f);
    setPicture(background(), true);
    Move(0, 0, designWidth, designHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        Move(units::pixelsToTwips(s.x() + (s.width() - width()) / 2),
             units::pixelsToTwips(s.y() + (s.height() - height()) / 2));
    }
    m_top = Form::Top();

    const QColor text(0xdf, 0xe6, 0xee);
    const QColor accent(0x3d, 0xdc, 0x84);

    title_ICO = twips::place<Image>(this, "title_ICO", 120, 120, 480, 480);
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));

    nameBox = twips::place<PictureBox>(this, "nameBox", 720, 70, 4500, 255);
    playInfo_Show = twips::place<Label>(nameBox, "playInfo_Show", 0, 0, 1440, 255);
    paintText(playInfo_Show, text, QStringLiteral("微软雅黑"), 9);
    playInfo_Show->setAutoSize(true);
    playInfo_Show->setCaption(welcome_Text);

    lrcBox = twips::place<PictureBox>(this, "lrcBox", 720, 360, 4500, 255);
    lrc_Text = twips::place<Label>(lrcBox, "lrc_Text", 0, 0, 375, 255);
    paintText(lrc_Text, accent, QStringLiteral("微软雅黑"), 9);
    lrc_Text->setAutoSize(true);
    lrc_Text->setCaption(QStringLiteral("歌词"));

    play_Time = twips::place<Label>(this, "play_Time", 5280, 50, 1710, 180);
    paintText(play_Time, accent, QStringLiteral("宋体"), 9);
    play_Time->setCaption(QStringLiteral("00:00:00 - 00:00:00"));

    // The bars, the transport row, the mute icon and the mini and close
    // images carry no pictures of their own: the skin gives them the main
    // window's, at the pictures' own sizes, and lays the row out from them.
    load_Played_BG = twips::place<Image>(this, "load_Played_BG", 7080, 75, 2415, 135);
    load_Played_BG->setStretch(true);
    load_Played = twips::place<Shape>(this, "load_Played", 7080, 75, 15, 135);
    load_Played->setFillColor(accent);

    playButton = twips::place<Image>(this, "playButton", 5400, 300, 300, 300);
    pauseButton = twips::place<Image>(this, "pauseButton", 5160, 240, 300, 300);
    pauseButton->hide();
    upButton = twips::place<Image>(this, "upButton", 5880, 240, 300, 300);
    stopButton = twips::place<Image>(this, "stopButton", 6360, 240, 300, 300);
    nextButton = twips::place<Image>(this, "nextButton", 6840, 240, 300, 300);
    Volume_ICO = twips::place<Image>(this, "Volume_ICO", 7440, 240, 300, 300);
    Volume_Set_BG = twips::place<Image>(this, "Volume_Set_BG", 7920, 360, 1335, 200);
    Volume_Set = twips::place<Shape>(this, "Volume_Set", 7920, 360, 1335, 200);
    Volume_Set->setFillColor(units::fromVbColor(0x008000));
    auto_Hide_Lock_False = twips::place<Image>(this, "auto_Hide_Lock_False", 9480, 360, 240, 240);
    auto_Hide_Lock_False->setPicture(skin::picture(QStringLiteral("auto_Hide_Lock_False")));
    auto_Hide_Lock_True = twips::place<Image>(this, "auto_Hide_Lock_True", 9480, 0, 240, 240);
    auto_Hide_Lock_True->setPicture(skin::picture(QStringLiteral("auto_Hide_Lock_True")));
    auto_Hide_Lock_True->hide();
    desktop_Lrc = button(this, "desktop_Lrc", "desktop_Lrc", 9840, 360, 240, 240);
    playInfo = button(this, "playInfo", "playInfo", 10200, 360, 240, 240);
    mini_Button = twips::place<Image>(this, "mini_Button", 9840, 0, 300, 255);
    close = twips::place<Image>(this, "close", 10080, 0, 270, 255);
    for (Image *lock : {auto_Hide_Lock_False, auto_Hide_Lock_True})
        skin::setHandCursor(lock);
    // The fills lie under the bars' pictures' see-through parts and take no clicks.
    load_Played->stackUnder(load_Played_BG);
    Volume_Set->stackUnder(Volume_Set_BG);

    Timer1 = new beatTick(beatTick::MiniWindow, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(70);
    Timer1->drawsPoll();
    // Shown again, the strip opens with the player as it is now, playing,
    // paused or stopped; the slide waits for the next beat.
    Timer1->restWhileHidden(this, [this] { show_State(true); });
    wire();
    show_State(false);
    Timer1->start();
}

void miniForm::wire()
{
    // player state -> this window (while shown; shown again, it catches up)
    playerState &state = playerState::instance();
    connect(&state, &playerState::changed, this, [this] {
        if (isVisible())
            show_State(false);
    });
    connect(&state, &playerState::volumeChanged, this,
            [this] { playerDisplay::showVolume(Volume_Set_BG, Volume_Set); });

    // clock
    connect(Timer1, &QTimer::timeout, this, &miniForm::Timer1_Timer);

    // transport
    connect(playButton, &Image::clicked, this, &miniForm::playButton_Click);
    connect(pauseButton, &Image::clicked, this, &miniForm::pauseButton_Click);
    connect(stopButton, &Image::clicked, this, &miniForm::stopButton_Click);
    connect(upButton, &Image::clicked, this, &miniForm::upButton_Click);
    connect(nextButton, &Image::clicked, this, &miniForm::nextButton_Click);

    // bars and mute
    connect(load_Played_BG, &Image::mouseUp, this, &miniForm::load_Played_BG_MouseUp);
    connect(Volume_Set_BG, &Image::mouseUp, this, &miniForm::Volume_Set_BG_MouseUp);
    connect(Volume_ICO, &Image::clicked, this, &miniForm::Volume_ICO_Click);

    // other windows and switches
    connect(desktop_Lrc, &Image::clicked, this, &miniForm::desktop_Lrc_Click);
    connect(playInfo, &Image::clicked, this, &miniForm::playInfo_Click);
    connect(auto_Hide_Lock_False, &Image::clicked, this, &miniForm::auto_Hide_Lock_False_Click);
    connect(auto_Hide_Lock_True, &Image::clicked, this, &miniForm::auto_Hide_Lock_True_Click);
    connect(mini_Button, &Image::clicked, this, &miniForm::mini_Button_Click);
    connect(close, &Image::clicked, this, &miniForm::close_Click);

    // double-clicks go back to the main window
    for (Label *l : {playInfo_Show, lrc_Text})
        connect(l, &Label::dblClicked, this, &miniForm::mini_Button_Click);
    connect(title_ICO, &Image::dblClicked, this, &miniForm::mini_Button_Click);
    nameBox->installEventFilter(this);
    lrcBox->installEventFilter(this);

    // the plain drag: the strip moves alone
    formDrag::attach(this, {this, title_ICO, nameBox, playInfo_Show, lrcBox, lrc_Text});
}

void miniForm::Form_Load()
{
    set_Top_Forms();
    auto_Hide_Enabled = true;
}

double miniForm::stripTop() const
{
    return units::twipsToPixels(m_top) == y() ? m_top : Form::Top();
}

void miniForm::setStripTop(double twips)
{
    m_top = twips;
    Move(Left(), twips);
}

void miniForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mini_Button_Click();
}

bool miniForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == nameBox || watched == lrcBox)) {
        mini_Button_Click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

// ---- the clock

void miniForm::Timer1_Timer()
{
    // A slide step pumps messages; a tick that comes meanwhile is skipped.
    if (m_inTick)
        return;
    m_inTick = true;
    playerDisplay::guarded("miniForm", "auto-hide", [this] { tick_Auto_Hide(); });
    playerDisplay::guarded("miniForm", "lyric line", [this] { show_Lyric_Line(playerDisplay::marqueeStep); });
    playerDisplay::guarded("miniForm", "play state", [this] { tick_Play_State(); });
    m_inTick = false;
    // Shown, the strip follows the pointer, which sends us nothing while it
    // is elsewhere on the screen; hidden with nothing open, it has no work.
    if (!isVisible() && get_Length() == 0)
        Timer1->rest();
}

void miniForm::tick_Auto_Hide()
{
    if (!auto_Hide_Enabled)
        return;
    // Asking the X server for the pointer is a round trip: not while the
    // strip sits away from the edge, as it does hidden in normal mode.
    if (stripTop() > 10)
        return;
    cursor_Point = QCursor::pos();
    // A pointer off the strip's screen (another monitor, negative desktop
    // coordinates) says nothing about the strip's top edge.
    if (cursor_Point.x() < 0 || cursor_Point.y() < 0)
        return;
    QScreen *own = screen();
    if (own && !own->geometry().contains(cursor_Point))
        return;
    const double left = Left() / 15, right = Left() / 15 + Width() / 15;
    const double x = cursor_Point.x(), y = cursor_Point.y();
    if (y > Height() / 15 || x < left || x > right)
        auto_Hide_Step(true);
    if (y == 0 && left < x && x < right)
        auto_Hide_Step(false);
}

void miniForm::auto_Hide_Step(bool hide)
{
    const double top = stripTop();
    dqMySleep waiter;
    if (hide) {
        if (top > -Height()) {
            setStripTop(top - 100);
            waiter.Wait(slide_Sleep);
        }
        return;
    }
    if (top < 0) {
        setStripTop(top + 100);
        waiter.Wait(slide_Sleep);
    }
    if (stripTop() > 0)
        setStripTop(0);
}

void miniForm::show_Lyric_Line(playerDisplay::MarqueeTurn turn)
{
    if (playerState::instance().mode() == playerState::Stopped) {
        lrc_Text->setCaption(QString());
        return;
    }
    playerDisplay::lyricLine(lrc_Text, lrcBox, lrc_Left, last_Lrc_Line, turn);
}

void miniForm::tick_Play_State()
{
    // The beat's poll has carried out the end of a track; this draws what it left.
    show_State(false);
    playerDisplay::rollTitle(playerView(), playerDisplay::marqueeStep);
}

playerDisplay::PlayerView miniForm::playerView()
{
    return {1, playButton, pauseButton, play_Time, playInfo_Show, nameBox, load_Played, &info_Left};
}

void miniForm::show_State(bool refresh)
{
    if (refresh)
        playerState::instance().refresh();
    playerDisplay::showState(playerView());
    playerDisplay::showVolume(Volume_Set_BG, Volume_Set);
    // Drawn between ticks the lyric line is only put in place: the tick
    // alone moves it, one step a tick.
    show_Lyric_Line(nullptr);
}

void miniForm::centre_Title()
{
    info_Left = playerDisplay::centred(playInfo_Show, nameBox);
    twips::setLeft(playInfo_Show, info_Left);
}

// ---- mode and program

void miniForm::mini_Button_Click()
{
    hide();
    Main *main = forms::get<Main>();
    // Back from mini mode the main window shows as a window, also when it
    // had been minimised before.
    main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    main->show();
    if (main->playList_Is_Show) {
        forms::get<playList_Form>()->show();
        set_Main_Place(true, true);
    }
}

void miniForm::close_Click()
{
    if (Form *start = forms::startObject())
        forms::unload(start);
    else
        app::end();
}

// ---- transport

void miniForm::playButton_Click()
{
    playerDisplay::play();
}

void miniForm::pauseButton_Click()
{
    pause_Music();
}

void miniForm::stopButton_Click()
{
    playerDisplay::stop();
}

void miniForm::upButton_Click()
{
    change_Song(2);
}

void miniForm::nextButton_Click()
{
    change_Song(1);
}

// ---- bars

void miniForm::load_Played_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::seekRelease(playerView(), this, load_Played_BG, x, true);
}

void miniForm::Volume_Set_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::volumeRelease(Volume_Set_BG, x, 30, 0);
}

void miniForm::Volume_ICO_Click()
{
    playerDisplay::mute();
}

// ---- lyrics and track information

bool miniForm::warn_Nothing_Playing(const QString &text)
{
    // Asking whether it is shown makes no track-information window.
    const playInfo_Form *info = forms::existing<playInfo_Form>();
    if (get_Length() == 0 || (!playerDisplay::lyricsTimerOn() && !(info && info->isVisible()))) {
        msgbox::show(text, msgbox::Exclamation, error_Title, this);
        return true;
    }
    return false;
}

void miniForm::desktop_Lrc_Click()
{
    if (warn_Nothing_Playing(noPlay_LrcHide))
        return;
    lrcForm *lyrics = forms::get<lrcForm>();
    if (!lyrics->isOK)
        return;
    lyrics->lrc_Text->setVisible(!lyrics->lrc_Text->isVisible());
    lyrics->position();
    lyrics->isVisible = lyrics->lrc_Text->isVisible();
}

void miniForm::playInfo_Click()
{
    if (warn_Nothing_Playing(noPlay_NoInfo))
        return;
    playInfo_Form *info = forms::get<playInfo_Form>();
    info->setVisible(!info->isVisible());
}

// ---- auto-hide switch

void miniForm::auto_Hide_Lock_False_Click()
{
    auto_Hide_Enabled = false;
    auto_Hide_Lock_False->hide();
    auto_Hide_Lock_True->show();
}

void miniForm::auto_Hide_Lock_True_Click()
{
    auto_Hide_Enabled = true;
    auto_Hide_Lock_False->show();
    auto_Hide_Lock_True->hide();
}
