// The video window's control bar and title row handlers, its keys, its
// 70 ms clock and its drag.
#include "playback/VideoScreen_Form.h"

#include "appearance/skin.h"
#include "core/formDrag.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "playback/playerSurfaces.h"
#include "playback/playerDisplay.h"
#include "playback/videoChannelShown.h"

#include <QDateTime>
#include <array>
#include <exception>
#include <QLocale>
#include <QPointer>

namespace {

// A full-screen switch replays the track and pumps messages while it fades
// in; another switch arriving meanwhile would read the geometry flag before
// the first one has set it and go the wrong way.
bool g_switching = false;

struct SwitchGuard {
    bool taken;
    SwitchGuard() : taken(!g_switching) { g_switching = true; }
    ~SwitchGuard()
    {
        if (taken)
            g_switching = false;
    }
};

} // namespace

void VideoScreen_Form::wire()
{
    // player state -> this window (while shown; shown again, it catches up)
    playerState &state = playerState::instance();
    connect(&state, &playerState::changed, this, [this] {
        if (isVisible() && isCurrent())
            show_State(false);
    });
    connect(&state, &playerState::volumeChanged, this,
            [this] { playerDisplay::showVolume(Volume_Set_BG, Volume_Set); });
    connect(&state, &playerState::channelChanged, this, &VideoScreen_Form::showChannel);

    // clock
    connect(Timer1, &QTimer::timeout, this, &VideoScreen_Form::Timer1_Timer);

    // title row
    connect(close, &Image::clicked, this, &VideoScreen_Form::close_Click);
    connect(fullScreen_Button, &Label::clicked, this, &VideoScreen_Form::fullScreen_Button_Click);

    // control bar -> engine
    connect(playButton, &Image::clicked, this, &VideoScreen_Form::playButton_Click);
    connect(pauseButton, &Image::clicked, this, &VideoScreen_Form::pauseButton_Click);
    connect(stopButton, &Image::clicked, this, &VideoScreen_Form::stopButton_Click);
    connect(upButton, &Image::clicked, this, &VideoScreen_Form::upButton_Click);
    connect(nextButton, &Image::clicked, this, &VideoScreen_Form::nextButton_Click);
    connect(load_Played_BG, &Image::mouseUp, this, &VideoScreen_Form::load_Played_BG_MouseUp);
    connect(Volume_Set_BG, &Image::mouseUp, this, &VideoScreen_Form::Volume_Set_BG_MouseUp);
    connect(Volume_ICO, &Image::clicked, this, &VideoScreen_Form::Volume_ICO_Click);
    connect(AudioSource_H, &Image::clicked, this, [this] { AudioSource_Click(0); });
    connect(AudioSource_L, &Image::clicked, this, [this] { AudioSource_Click(1); });
    connect(AudioSource_R, &Image::clicked, this, [this] { AudioSource_Click(2); });

    // control bar -> window
    connect(videoScreen_Button, &Image::clicked, this, &VideoScreen_Form::videoScreen_Button_Click);
    connect(fullScreen_imgButton, &Image::clicked, this, &VideoScreen_Form::fullScreen_imgButton_Click);

    // the drag: the background always, the title row only while windowed
    formDrag::attach(this, {this, title, title_ICO},
                     [this](QWidget *handle) { return handle == this || !video_IsFullScreen; });
}

// ---- title row and geometry switch

void VideoScreen_Form::close_Click()
{
    hide();
}

void VideoScreen_Form::videoScreen_Button_Click()
{
    hide();
}

void VideoScreen_Form::fullScreen_Button_Click()
{
    SwitchGuard guard;
    if (!guard.taken)
        return;
    if (video_IsFullScreen) {
        setScreenSize_Default();
        // A second layout at the size just set, without pause or replay.
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        video->setScreenSize(int(video->Width()), int(video->Height()), true);
    } else {
        setFullScreen(false);
    }
}

// ---- transport

void VideoScreen_Form::playButton_Click()
{
    playerDisplay::play();
}

void VideoScreen_Form::pauseButton_Click()
{
    pause_Music();
}

void VideoScreen_Form::stopButton_Click()
{
    // The full close unloads this window; it goes once this handler is over.
    playerDisplay::stop();
}

void VideoScreen_Form::upButton_Click()
{
    change_Song(2);
}

void VideoScreen_Form::nextButton_Click()
{
    change_Song(1);
}

// ---- bars, mute and channel

void VideoScreen_Form::load_Played_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::seekRelease(playerView(), this, load_Played_BG, x, false);
}

void VideoScreen_Form::Volume_Set_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::volumeRelease(Volume_Set_BG, x, 0, 50);
}

void VideoScreen_Form::Volume_ICO_Click()
{
    playerDisplay::mute();
}

void VideoScreen_Form::AudioSource_Click(int clicked)
{
    playerDisplay::chooseChannel(clicked);
}

// ---- keys

void VideoScreen_Form::Form_KeyUp(int &keyCode, int shift)
{
    // Keys count while the video box or the bar has the focus.
    QWidget *focus = focusWidget();
    if (focus != videoScreen && focus != videoScreen_Control)
        return;
    videoKey_Control(keyCode, shift);
}

void VideoScreen_Form::videoKey_Control(int KeyCode, int)
{
    enum { Esc = 27, Enter = 13, Space = 32, F2 = 113, F3, F4, F5, F6, F11 = 122 };
    if (KeyCode == Esc || KeyCode == Enter) {
        SwitchGuard guard;
        if (!guard.taken)
            return;
        if (video_IsFullScreen)
            setScreenSize_Default();
        else if (KeyCode == Esc)
            hide();
        else
            setFullScreen(false);
        return;
    }
    switch (KeyCode) {
    case F11: hide(); return;
    case F6: change_Song(1); return;
    case F5: change_Song(2); return;
    case F4:
        close_Music(0);
        forms::get<Main>()->stop_Sub();
        return;
    case F3: pause_Music(); return;
    case F2: play_Music(); return;
    case Space:
        if (check_Play_State() == 2)
            play_Music();
        else if (check_Play_State() == 3)
            pause_Music();
        return;
    default: return;
    }
}

// ---- the clock

void VideoScreen_Form::Timer1_Timer()
{
    // An unloaded window shows nothing any more: its clock stops for good.
    if (!isCurrent()) {
        Timer1->stop();
        return;
    }
    playerDisplay::guarded("VideoScreen_Form", "clock", [this] { tick_Clock(); });
    playerDisplay::guarded("VideoScreen_Form", "play state", [this] { tick_Play_State(); });
    // The clock moves with the time of day: only a hidden window may rest.
    if (isCurrent() && !isVisible() && get_Length() == 0)
        Timer1->rest();
}

const QString &VideoScreen_Form::clockText()
{
    // The shown time has at most seconds in it, and the local time of day
    // costs a look at the time zone: worked out once a second, not per tick.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_clockSecond) {
        m_clockSecond = second;
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
        m_clockText = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(now.time(), QLocale::ShortFormat);
    }
    return m_clockText;
}

void VideoScreen_Form::tick_Clock()
{
    nowTime->setCaption(clockText());
    // The locale's time is seldom as wide as the text the bar was first laid
    // out with: lay it out again so the clock ends at the right edge and the
    // volume bar stays clear of it.
    if (m_placedClockWidth >= 0 && nowTime->width() != m_placedClockWidth && videoScreen_Control->isVisible()) {
        try {
            place_Bar();
        } catch (const std::exception &) {
            m_placedClockWidth = nowTime->width();
        }
    }
}

void VideoScreen_Form::tick_Play_State()
{
    show_State(false);
    playerDisplay::rollTitle(playerView(), playerDisplay::marqueeStep);
}
