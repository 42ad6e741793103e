// The video window: its controls, the two geometries and the layout of the
// control bar. The bar's handlers, the keys and the clock are in
// VideoScreen_Form_bar.cpp.
#include "playback/VideoScreen_Form.h"
#include "playback/videoChannelShown.h"

#include "appearance/language_Set_Windows.h"
#include "appearance/skin.h"
#include "core/formDrag.h"
#include "core/formSet.h"
#include "core/publciParameter.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "playback/playerDisplay.h"
#include "playback/playerSurfaces.h"

#include <QPainter>
#include <algorithm>
#include <QPointer>
#include <stdexcept>
#include <optional>

namespace {

constexpr quint32 kBackColour = 0x004000;

// An image wearing the main window's picture of that name at the picture's size.
Image *pictured(QWidget *parent, const char *name, const char *picture)
{
    const QImage img = skin::picture(QLatin1String(picture));
    Image *c = twips::place<Image>(parent, name, 0, 0, units::pixelsToTwips(img.width()), units::pixelsToTwips(img.height()));
    c->setPicture(img);
    skin::setHandCursor(c);
    return c;
}

// A transport image stretched to the size the layout gives it.
Image *stretched(QWidget *parent, const char *name)
{
    Image *c = pictured(parent, name, name);
    c->setStretch(true);
    return c;
}

Label *label(QWidget *parent, const char *name, const QString &text, quint32 colour, double points, bool underline = false)
{
    Label *l = twips::place<Label>(parent, name, 0, 0, 0, 0);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, units::fromVbColor(colour));
    l->setPalette(pal);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSizeF(points);
    f.setUnderline(underline);
    l->setFont(f);
    l->setAutoSize(true);
    l->setCaption(text);
    return l;
}

// The full-screen image's own picture: four corner marks, 17 x 18 pixels.
QImage fullScreenPicture()
{
    QImage img(17, 18, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(QColor(0xdf, 0xe6, 0xee), 2));
    const int l = 2, t = 2, r = 14, b = 15, k = 5;
    p.drawPolyline(QPolygon({QPoint(l, t + k), QPoint(l, t), QPoint(l + k, t)}));
    p.drawPolyline(QPolygon({QPoint(r - k, t), QPoint(r, t), QPoint(r, t + k)}));
    p.drawPolyline(QPolygon({QPoint(l, b - k), QPoint(l, b), QPoint(l + k, b)}));
    p.drawPolyline(QPolygon({QPoint(r - k, b), QPoint(r, b), QPoint(r, b - k)}));
    return img;
}

void setBack(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

VideoScreen_Form::VideoScreen_Form()
{
    setObjectName(QStringLiteral("VideoScreen_Form"));
    // Borderless and out of the taskbar; not layered: the picture is opaque.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window::markPlayerSurface(this);
    setCaption(QStringLiteral("视频窗口"));
    setBack(this, units::fromVbColor(kBackColour));
    KeyPreview = true;
    Move(0, 0, 13485, 7875);
    const QRect screen = window::screenRect();
    if (!screen.isEmpty())
        move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);

    // First in the tab order: the video box takes the focus with the window.
    videoScreen = twips::place<PictureBox>(this, "videoScreen", 0, 450, defaultWidth, 6750);
    videoScreen->setBackColor(Qt::black);
    videoScreen->setFocusPolicy(Qt::StrongFocus);
    // The device draws into a native child of this box.
    videoScreen->setAttribute(Qt::WA_NativeWindow);

    // title row; the skin moves it where it belongs when the window shows
    title_ICO = twips::place<Image>(this, "title_ICO", 100, 50, 300, 300);
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));
    title = label(this, "title", QStringLiteral("视频窗口"), 0xFFFF00, 9);
    twips::move(title, 500, 200 - twips::height(title) / 2);
    fullScreen_Button = label(this, "fullScreen_Button", QStringLiteral("全屏"), 0xFF8080, 9, true);
    fullScreen_Button->setCursor(skin::handCursor());
    close = pictured(this, "close", "closeButton");

    videoScreen_Control = twips::place<PictureBox>(this, "videoScreen_Control", 0, 7030, defaultWidth, 845);
    load_Played_BG = twips::place<Image>(videoScreen_Control, "load_Played_BG", 100, 50, defaultWidth - 200, 200);
    load_Played_BG->setStretch(true);
    skin::setHandCursor(load_Played_BG);
    load_Played = twips::place<Shape>(videoScreen_Control, "load_Played", 150, 90, 0, 120);
    load_Played->setFillColor(Qt::white);
    playButton = stretched(videoScreen_Control, "playButton");
    pauseButton = stretched(videoScreen_Control, "pauseButton");
    stopButton = stretched(videoScreen_Control, "stopButton");
    upButton = stretched(videoScreen_Control, "upButton");
    nextButton = stretched(videoScreen_Control, "nextButton");
    play_Time = label(videoScreen_Control, "play_Time", QStringLiteral("00:00:00 - 00:00:00"), 0x00C0C0, 10.5);
    nameBox = twips::place<PictureBox>(videoScreen_Control, "nameBox", 0, 0, 1000, 255);
    playInfo_Show = label(nameBox, "playInfo_Show", QStringLiteral("曲目名"), 0x00FFFF, 9);
    AudioSource_H = pictured(videoScreen_Control, "AudioSource_H", "AudioSource_H");
    AudioSource_L = pictured(videoScreen_Control, "AudioSource_L", "AudioSource_L");
    AudioSource_R = pictured(videoScreen_Control, "AudioSource_R", "AudioSource_R");
    AudioSource_L->hide();
    AudioSource_R->hide();
    videoScreen_Button = pictured(videoScreen_Control, "videoScreen_Button", "videoScreen_Button");
    fullScreen_imgButton = twips::place<Image>(videoScreen_Control, "fullScreen_imgButton", 0, 0, 255, 270);
    fullScreen_imgButton->setPicture(fullScreenPicture());
    skin::setHandCursor(fullScreen_imgButton);
    Volume_ICO = pictured(videoScreen_Control, "Volume_ICO", "Volume_ICO");
    Volume_Set_BG = twips::place<Image>(videoScreen_Control, "Volume_Set_BG", 0, 0, 1600, 200);
    Volume_Set_BG->setStretch(true);
    skin::setHandCursor(Volume_Set_BG);
    Volume_Set = twips::place<Shape>(videoScreen_Control, "Volume_Set", 0, 0, 1530, 120);
    nowTime = label(videoScreen_Control, "nowTime", QStringLiteral("2010-4-19 24:00:00"), 0xFFFFFF, 10.5);
    // The bars wear the main window's opaque pictures: as there, the fills
    // lie above them, and the bars still take the clicks through them.
    load_Played->raise();
    Volume_Set->raise();

    Timer1 = new beatTick(beatTick::VideoClock, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(70);
    Timer1->drawsPoll();
    Timer1->restWhileHidden(this, [this] { catch_Up_Display(); });
    wire();
    Timer1->start();
}

VideoScreen_Form::~VideoScreen_Form() = default;

void VideoScreen_Form::Form_Load()
{
    // A window created afresh takes the current language's texts (and places
    // its title labels by them) before its first layout.
    language_Set_VideoScreen_Form();
    if (video_IsFullScreen)
        setFullScreen(true);
    else
        setScreenSize(int(normalWidth()), int(normalHeight()), true);
    // Made after the channel was applied, it shows that channel.
    showChannel(videoChannelShown::current());
    show_State(false);
}

void VideoScreen_Form::Form_Unload(bool &)
{
    videoChannelShown::windowDropped();
}

void VideoScreen_Form::showChannel(int audioSource)
{
    Image *const icons[] = {AudioSource_H, AudioSource_L, AudioSource_R};
    for (int k = 0; k < 3; ++k)
        icons[k]->setVisible(k == audioSource);
}

double VideoScreen_Form::normalWidth()
{
    const QRect area = window::workArea();
    return area.isEmpty() ? defaultWidth : std::min(defaultWidth, double(units::pixelsToTwips(area.width())));
}

double VideoScreen_Form::normalHeight()
{
    const QRect area = window::workArea();
    return area.isEmpty() ? defaultHeight : std::min(defaultHeight, double(units::pixelsToTwips(area.height())));
}

void VideoScreen_Form::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Brought up by the player while the user works in another window of
    // it: the keyboard stays there.
    if (!testAttribute(Qt::WA_ShowWithoutActivating))
        activateWindow();
    videoScreen->setFocus();
}

// The window is shown while a video is being opened, before it plays: the
// state poll would then take the not-yet-playing device for one stopped at
// its end and run the end-of-track action under the opening video. So the
// catch-up on show reads the device's state without the poll's actions; the
// next beat brings the rest.
void VideoScreen_Form::catch_Up_Display()
{
    tick_Clock();
    show_State(true);
}

void VideoScreen_Form::show_State(bool refresh)
{
    if (refresh)
        playerState::instance().refresh();
    // The volume fill follows the level as it changes, hidden or not, from
    // the place the layout gave it.
    playerDisplay::showState(playerView());
}

playerDisplay::PlayerView VideoScreen_Form::playerView()
{
    return {2, playButton, pauseButton, play_Time, playInfo_Show, nameBox, load_Played, &info_Left};
}

bool VideoScreen_Form::isCurrent() const
{
    return forms::existing<VideoScreen_Form>() == this;
}

// ---- the two geometries

namespace {
// Where the windowed video window stood before it went full screen; it goes
// back there, not to the screen's corner the full screen left it at.
std::optional<QPoint> &windowedPlace()
{
    static std::optional<QPoint> place;
    return place;
}
} // namespace

void VideoScreen_Form::setScreenSize(int w, int h, bool isLoad)
{
    if (!isLoad)
        pause_Music();
    if (video_IsFullScreen && windowedPlace()) {
        move(*windowedPlace());
        windowedPlace().reset();
    }
    Move(Left(), Top(), w, h);
    // The window was centred for its first, wider size: on a screen too
    // small for that it would begin left of or above the work area.
    const QRect area = window::workArea();
    if (!area.isEmpty())
        move(std::clamp(x(), area.left(), std::max(area.left(), area.right() + 1 - width())),
             std::clamp(y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    const double iconBottom = twips::top(title_ICO) + twips::height(title_ICO);
    twips::move(videoScreen, 0, iconBottom + 10, w, h - iconBottom);
    twips::move(close, w - twips::width(close) - 100, twips::top(title_ICO));
    set_Str_ControlVideo_Place();
    set_Control_Place(false, isLoad);
}

void VideoScreen_Form::setScreenSize_Default()
{
    setScreenSize(int(normalWidth()), int(normalHeight()), false);
}

void VideoScreen_Form::set_Str_ControlVideo_Place()
{
    // Centred on the title band as the title is.
    const double band = twips::top(title_ICO) * 2 + twips::height(title_ICO);
    const qint16 height = qint16(twips::height(fullScreen_Button));
    twips::move(fullScreen_Button, twips::left(title) + twips::width(title) + 200, (band - height) / 2);
}

void VideoScreen_Form::setFullScreen(bool isLoad)
{
    if (!isLoad)
        pause_Music();
    if (!video_IsFullScreen && isVisible())
        windowedPlace() = pos();
    const QRect screen = window::screenRect();
    Move(0, 0, units::pixelsToTwips(screen.width()), units::pixelsToTwips(screen.height()));
    for (QWidget *w : {static_cast<QWidget *>(title_ICO), static_cast<QWidget *>(title), static_cast<QWidget *>(close),
                       static_cast<QWidget *>(fullScreen_Button)})
        w->hide();
    twips::move(videoScreen, 0, 0, Width(), Height());
    set_Control_Place(true, isLoad);
}

// ---- the layout

void VideoScreen_Form::place_Bar()
{
    const double W = Width();
    Main *main = forms::get<Main>();
    // 1-3: the seek bar and its fill across the width
    load_Played->setFillColor(main->load_Played->fillColor());
    const double seekTop = 50, seekLeft = 100, seekHeight = 200;
    twips::move(load_Played_BG, seekLeft, seekTop, W - 200, seekHeight);
    twips::move(load_Played, seekLeft + 50, seekTop + 40, 0, seekHeight - 80);

    // 4-8: the transport row without gaps
    const double rowTop = seekTop + seekHeight + 50, button = 495;
    twips::move(playButton, 100, rowTop, button, button);
    twips::move(pauseButton, 100, rowTop, button, button);
    twips::move(stopButton, 100 + button, rowTop, button, button);
    twips::move(upButton, 100 + 2 * button, rowTop, button, button);
    twips::move(nextButton, 100 + 3 * button, rowTop, button, button);
    const auto onRow = [rowTop, button](QWidget *w) { return rowTop + (button - twips::height(w)) / 2; };

    // 9-10: position text after the buttons, clock against the right edge
    twips::move(play_Time, 100 + 4 * button + 100, onRow(play_Time));
    // Placed by the time it shows, not the design's sample text.
    nowTime->setCaption(clockText());
    twips::move(nowTime, W - twips::width(nowTime) - 100, onRow(nowTime));
    m_placedClockWidth = nowTime->width();

    // 11-13: the volume bar wears the main window's and shows its level
    Volume_Set_BG->setPicture(main->Volume_Set_BG->picture());
    Volume_Set->setFillColor(main->Volume_Set->fillColor());
    const double volLeft = twips::left(nowTime) - 1600 - 100, volHeight = 200;
    const double volTop = rowTop + (button - volHeight) / 2;
    twips::move(Volume_Set_BG, volLeft, volTop, 1600, volHeight);
    twips::move(Volume_Set, volLeft + 50, volTop + 40, 0, volHeight - 80);
    // The level as every other window shows it, so a window made while a
    // track plays agrees with the main window to the pixel.
    playerDisplay::showVolume(Volume_Set_BG, Volume_Set);

    // 14-17: from the volume bar leftwards, 100 twips apart
    twips::move(Volume_ICO, volLeft - twips::width(Volume_ICO) - 100, onRow(Volume_ICO));
    twips::move(fullScreen_imgButton, twips::left(Volume_ICO) - twips::width(fullScreen_imgButton) - 100,
                onRow(fullScreen_imgButton) - 10);
    twips::move(videoScreen_Button, twips::left(fullScreen_imgButton) - twips::width(videoScreen_Button) - 100,
                onRow(videoScreen_Button));
    const double channelLeft = twips::left(videoScreen_Button) - twips::width(AudioSource_H) - 100;
    for (Image *icon : {AudioSource_H, AudioSource_R, AudioSource_L})
        twips::move(icon, channelLeft, onRow(AudioSource_H));

    // 18: the title frame takes what is left between the position and the channel
    setBack(nameBox, palette().color(QPalette::Window));
    const double boxLeft = twips::left(play_Time) + twips::width(play_Time) + 100;
    const double boxWidth = channelLeft - boxLeft - 200;
    if (boxWidth < 0)
        throw std::range_error("the window is too narrow for its control bar");
    const double boxHeight = twips::height(playInfo_Show);
    twips::move(nameBox, boxLeft, rowTop + (button - boxHeight) / 2, boxWidth, boxHeight);
    twips::move(playInfo_Show, 0, 0);
    info_Left = 0;

    // 19: the bar against the bottom edge
    setBack(videoScreen_Control, palette().color(QPalette::Window));
    const double barHeight = button + rowTop + seekTop;
    twips::move(videoScreen_Control, 0, Height() - barHeight, W, barHeight);
    videoScreen_Control->show();
}

void VideoScreen_Form::set_Control_Place(bool fullScreen, bool noReplay)
{
    try {
        place_Bar();
    } catch (const std::exception &) {
        // A bar that does not fit: the video takes the whole height below
        // the title band and the bar is shown again below it, against the
        // bottom edge, so the picture never lies over the title or the bar.
        twips::setHeight(videoScreen, Height() - twips::top(videoScreen));
        videoScreen_Control->hide();
        const double barHeight = twips::height(videoScreen_Control);
        twips::move(videoScreen_Control, 0, Height() - barHeight, Width(), barHeight);
    }
    // 20
    videoScreen_Control->show();
    twips::setHeight(videoScreen, twips::height(videoScreen) - twips::height(videoScreen_Control));

    if (!noReplay) {
        put_Video_Window(0, 0, videoScreen->width(), videoScreen->height());
        play_Music();
    }
    // The placement or the replay may have unloaded this window; what follows
    // reaches the video window through the registry, as every other caller does.
    VideoScreen_Form *video = isCurrent() ? this : forms::get<VideoScreen_Form>();
    if (fullScreen) {
        video_IsFullScreen = true;
        set_Window_Top(video, true);
    } else {
        for (QWidget *w : {static_cast<QWidget *>(video->title_ICO), static_cast<QWidget *>(video->title),
                           static_cast<QWidget *>(video->close), static_cast<QWidget *>(video->fullScreen_Button)})
            w->show();
        video_IsFullScreen = false;
        set_Window_Top(video, false);
    }
}
