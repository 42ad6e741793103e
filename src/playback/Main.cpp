/*
 * Builds the player's main window and links it to the rest of the program. The constructor lays
 * out every control in twips through the small helpers below, gives each its skin picture, text
 * colour and tooltip, sets up the two timers, and calls wire() to connect the player state, the
 * timers, the controls' clicks and the window dragging. Form_Load then sets the icon, the
 * see-through background and the link text. Controls created later sit above earlier ones at the
 * same place, which the bars rely on.
 */
#include "playback/Main.h"

#include "platform/window.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "appearance/skin.h"
#include "core/publciParameter.h"
#include "engine/playerState.h"
#include "playback/playerDisplay.h"
#include "core/formDrag.h"
#include "core/formLinks.h"
#include "core/formSet.h"
#include "playback/formSetWindows.h"
#include "core/setControl.h"
#include "playback/formSetWindows.h"
#include "playback/shortcutKeys.h"
#include "platform/numbers.h"
#include "platform/units.h"
#include "playlist/playList_Form.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcMain, "dq.playback.main")

QString app_Title;

namespace {

// Every control is made the same way: a child of `parent`, placed with left, top, width and height
// in twips. A tooltip is set only when one is given, so an empty `tip` leaves the control's own.
template <class T>
T *made(QWidget *parent, double l, double t, double w, double h, const QString &tip = {})
{
    auto *c = new T(parent);
    twips::move(c, l, t, w, h);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

// An image wearing its skin picture; the control takes the picture's size.
Image *skinned(QWidget *parent, const char *name, double l, double t, double w, double h, const QString &tip = {})
{
    // The object name and the skin picture use the same `name`, so the name given must match the
    // skin's entry.
    Image *img = made<Image>(parent, l, t, w, h, tip);
    img->setObjectName(QLatin1String(name));
    img->setPicture(skin::picture(QLatin1String(name)));
    return img;
}

Label *caption(QWidget *parent, double l, double t, double w, double h, const QString &text)
{
    Label *label = made<Label>(parent, l, t, w, h);
    label->setCaption(text);
    return label;
}

// The skin's text colours: light glyph grey, the mint accent and a muted link blue.
const QColor textColour(0xdf, 0xe6, 0xee);
const QColor accentColour(0x3d, 0xdc, 0x84);
const QColor linkColour(0x8f, 0xa3, 0xba);

// Each call sets all three font styles, because bold and underline default to false. A control
// painted twice keeps only the second call's styles.
void paint(QWidget *w, const QColor &c, int pixelSize, bool bold = false, bool underline = false)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setUnderline(underline);
    w->setFont(f);
}

} // namespace

Main::Main()
{
    setWindowFlag(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("Main"));
    // The borderless window takes the keyboard focus itself: its controls take none.
    setFocusPolicy(Qt::StrongFocus);
    KeyPreview = true;
    ShowInTaskbar = true;
    // A box whose own window has gone stands over this one's place.
    window::setMainWindow(this);
    window::markPlayerSurface(this);
    setCaption(QStringLiteral("青禾乐匣"));
    // Width 4245 and height 5775 in twips, at the screen's top-left corner.
    Move(0, 0, 4245, 5775);

    title = caption(this, 600, 120, 960, 315, QStringLiteral("青禾乐匣"));
    title->setObjectName(QStringLiteral("title"));
    paint(title, textColour, 13, true);
    title->setAutoSize(true);
    // Stretch makes the icon fill its 400 by 400 twip box, whatever size the skin picture has.
    title_ICO = made<Image>(this, 120, 80, 400, 400);
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));
    minimizeButton = skinned(this, "minimizeButton", 3240, 0, 300, 300);
    mini_Button = skinned(this, "mini_Button", 3480, 0, 300, 300, QStringLiteral("迷你模式"));
    closeButton = skinned(this, "closeButton", 3840, 0, 300, 300, QStringLiteral("退出"));

    nameBox = made<PictureBox>(this, 120, 720, 3975, 375);
    // The track text is a child of nameBox, so its place is measured from the box. The box clips
    // whatever of it runs past the edges.
    playInfo_Show = new Label(nameBox);
    playInfo_Show->setObjectName(QStringLiteral("playInfo_Show"));
    paint(playInfo_Show, textColour, 13);
    playInfo_Show->setAutoSize(true);
    playInfo_Show->setCaption(QStringLiteral("欢迎使用青禾乐匣"));

    play_Time = caption(this, 240, 1320, 2115, 315, QStringLiteral("00:00:00 - 00:00:00"));
    paint(play_Time, accentColour, 13);
    Volume_ICO = skinned(this, "Volume_ICO", 2520, 1320, 360, 345, QStringLiteral("静音"));
    Volume_Set_BG = skinned(this, "Volume_Set_BG", 3000, 1440, 1050, 135, QStringLiteral("设置声音大小"));
    // Made after its background and over the same rectangle, so the fill shape is drawn on top of
    // the skin picture.
    Volume_Set = made<Shape>(this, 3000, 1440, 1050, 135);
    Volume_Set->setFillColor(units::fromVbColor(0x008000));
    load_Played_BG = skinned(this, "load_Played_BG", 240, 1920, 3810, 255, QStringLiteral("设置播放进度"));
    // Made after load_Played_BG, so the played part lies over the seek bar's picture.
    load_Played = made<Shape>(this, 360, 1920, 615, 240);
    load_Played->setFillColor(accentColour);

    playButton = skinned(this, "playButton", 240, 2520, 405, 345, QStringLiteral("播放"));
    // Play and pause share one place. Pause starts hidden, so at first only play is seen.
    pauseButton = skinned(this, "pauseButton", 240, 2520, 405, 345, QStringLiteral("暂停"));
    pauseButton->hide();
    stopButton = skinned(this, "stopButton", 650, 2520, 465, 345, QStringLiteral("停止"));
    upButton = skinned(this, "upButton", 1080, 2520, 525, 345, QStringLiteral("上一曲"));
    nextButton = skinned(this, "nextButton", 1610, 2520, 510, 345, QStringLiteral("下一曲"));
    openFile_Button = skinned(this, "openFile_Button", 2280, 2520, 360, 345, QStringLiteral("打开文件"));
    playSet_Button = skinned(this, "playSet_Button", 2880, 2520, 375, 375, QStringLiteral("播放器设置"));
    playListButton = skinned(this, "playListButton", 3480, 2520, 375, 375, QStringLiteral("播放列表"));

    AudioSource_H = skinned(this, "AudioSource_H", 240, 3360, 525, 240, QStringLiteral("立体声"));
    // The three channel icons stand at one spot. Only AudioSource_H stays visible at start.
    AudioSource_L = skinned(this, "AudioSource_L", 240, 3360, 525, 240, QStringLiteral("左声道"));
    AudioSource_R = skinned(this, "AudioSource_R", 240, 3360, 525, 240, QStringLiteral("右声道"));
    AudioSource_L->hide();
    AudioSource_R->hide();
    desktop_Lrc = skinned(this, "desktop_Lrc", 1200, 3360, 240, 240, QStringLiteral("桌面歌词"));
    playInfo = skinned(this, "playInfo", 1560, 3360, 240, 240, QStringLiteral("曲目信息"));
    song_GoTo_List = skinned(this, "song_GoTo_List", 1920, 3360, 240, 240);
    do_Lrc = skinned(this, "do_Lrc", 2280, 3360, 240, 240);
    check_SoundDriver = skinned(this, "check_SoundDriver", 2640, 3360, 240, 240, QStringLiteral("测试声卡"));
    videoScreen_Button = skinned(this, "videoScreen_Button", 3000, 3360, 240, 240, QStringLiteral("视频窗口"));
    // The video window icon starts hidden.
    videoScreen_Button->hide();

    welcome = caption(this, 240, 3840, 960, 240, QStringLiteral("资讯在线"));
    search_Lrc_Internet = caption(this, 1440, 3840, 960, 240, QStringLiteral("搜索歌词"));
    search_Song_Internet = caption(this, 2640, 3840, 960, 240, QStringLiteral("搜索歌曲"));
    for (Label *l : {welcome, search_Lrc_Internet, search_Song_Internet})
        paint(l, linkColour, 12, false, true);

    lrcBox = made<PictureBox>(this, 120, 4320, 3975, 375);
    lrc_Text = new Label(lrcBox);
    paint(lrc_Text, accentColour, 13);
    lrc_Text->setAutoSize(true);
    lrc_Text->setCaption(QStringLiteral("歌词"));
    // Vertical centring runs after autosize and the caption are set, so the label's height is its
    // text's. For example, a box 375 twips high and a label 195 high give a top of 90.
    twips::setTop(lrc_Text, (twips::height(lrcBox) - twips::height(lrc_Text)) / 2);

    // Left empty here: Form_Load fills it from the settings.
    link = caption(this, 240, 5280, 1800, 180, QString());
    paint(link, linkColour, 10, false, true);
    CopyRight_ICO = skinned(this, "CopyRight_ICO", 3240, 4800, 645, 645, QStringLiteral("关于"));

    // The designed hand cursor of the play button; the skin gives the rest theirs.
    skin::setHandCursor(playButton);

    // The main-loop timer gets its 70 ms interval but is not started here.
    Timer1 = new beatTick(beatTick::MainLoop, this);
    Timer1->setInterval(70);
    Timer1->drawsPoll();
    // The caption marquee ticks every 250 ms. It starts at the end of the constructor, once wire()
    // has connected its timeout.
    Timer2 = new beatTick(beatTick::CaptionMarquee, this);
    Timer2->setInterval(250);

    wire();
    Timer2->start();
}

void Main::Form_Load()
{
    setWindowIcon(skin::windowIcon());
    // The background picture carries the colour key where the window is see-through.
    setPicture(skin::windowBackground(QStringLiteral("Main_BG")), true);
    // Read from the settings here: the start-up step that stores the
    // identity values runs after this window is made.
    const QString webAddress = setControl::identityUrlInfoAbout();
    if (!webAddress.isEmpty())
        link->setCaption(webAddress);
    // Runs even when the caption stays empty, so the label always fits its text.
    link->adjustSize();
}

void Main::Flash_Window()
{
    // The alert is raised only when isNoFlashWindow is true.
    if (isNoFlashWindow)
        QApplication::alert(this);
}

void Main::get_Focus()
{
    // To the front and active where it stands. Hidden and shown again, a
    // managed window is placed afresh by the window manager (and one shown
    // before the window manager let it go may stay unmapped).
    if (!isVisible()) {
        // A hidden window is only shown again here. bringToFront is not called for it.
        setVisible(true);
        return;
    }
    // A minimized window is restored first, so that bringToFront acts on a window that is on
    // screen.
    if (isMinimized())
        showNormal();
    window::bringToFront(this);
}

void Main::centre_In_Box(Label *label, PictureBox *box)
{
    // Half the box's width less half the label's, in twips. A box of 3975 and a label of 1975 give
    // 1987.5 − 987.5 = 1000. A label wider than the box gives a negative left: 5000 gives −512.5.
    const double left = twips::width(box) / 2 - twips::width(label) / 2;
    // The left is kept as a double for the marquee labels, so later steps continue from the exact
    // value.
    if (label == playInfo_Show)
        info_Left = left;
    else if (label == lrc_Text)
        lrc_Left = left;
    twips::setLeft(label, left);
}

void Main::wire()
{
    // player state -> this window
    playerState &state = playerState::instance();
    connect(&state, &playerState::changed, this, &Main::show_State);
    connect(&state, &playerState::volumeChanged, this,
            [this] { playerDisplay::showVolume(Volume_Set_BG, Volume_Set); });
    connect(&state, &playerState::channelChanged, this, &Main::show_Audio_Source);

    // timers -> main loop
    connect(Timer1, &QTimer::timeout, this, &Main::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Main::Timer2_Timer);

    // transport
    connect(playButton, &Image::clicked, this, &Main::playButton_Click);
    connect(pauseButton, &Image::clicked, this, &Main::pauseButton_Click);
    connect(stopButton, &Image::clicked, this, &Main::stopButton_Click);
    connect(upButton, &Image::clicked, this, &Main::upButton_Click);
    connect(nextButton, &Image::clicked, this, &Main::nextButton_Click);
    connect(openFile_Button, &Image::clicked, this, &Main::openFile_Button_Click);

    // bars, mute and channel
    connect(Volume_Set_BG, &Image::mouseUp, this, &Main::Volume_Set_BG_MouseUp);
    connect(load_Played_BG, &Image::mouseUp, this, &Main::load_Played_BG_MouseUp);
    connect(Volume_ICO, &Image::clicked, this, &Main::Volume_ICO_Click);
    // The three channel icons pass 0, 1 and 2 for H, L and R to one handler.
    connect(AudioSource_H, &Image::clicked, this, [this] { AudioSource_Click(0); });
    connect(AudioSource_L, &Image::clicked, this, [this] { AudioSource_Click(1); });
    connect(AudioSource_R, &Image::clicked, this, [this] { AudioSource_Click(2); });

    // other windows
    connect(playListButton, &Image::clicked, this, &Main::playListButton_Click);
    // The settings dialog is built the first time it opens.
    connect(playSet_Button, &Image::clicked, this, [] { open_PlaySet_Form(); });
    // So is the about dialog: its icon here must open it before it exists.
    connect(CopyRight_ICO, &Image::clicked, this, [] { open_About_Form(QStringLiteral("main")); });
    connect(playInfo, &Image::clicked, this, &Main::playInfo_Click);
    connect(check_SoundDriver, &Image::clicked, this, &Main::check_SoundDriver_Click);
    connect(desktop_Lrc, &Image::clicked, this, &Main::desktop_Lrc_Click);
    connect(do_Lrc, &Image::clicked, this, &Main::do_Lrc_Click);
    connect(song_GoTo_List, &Image::clicked, this, &Main::song_GoTo_List_Click);
    connect(welcome, &Label::clicked, this, &Main::welcome_Click);
    connect(search_Lrc_Internet, &Label::clicked, this, &Main::search_Lrc_Internet_Click);
    connect(search_Song_Internet, &Label::clicked, this, &Main::search_Song_Internet_Click);
    connect(link, &Label::clicked, this, &Main::link_Click);

    // window buttons
    connect(minimizeButton, &Image::clicked, this, &Main::minimizeButton_Click);
    connect(closeButton, &Image::clicked, this, &Main::closeButton_Click);
    connect(mini_Button, &Image::clicked, this, &Main::mini_Button_Click);
    // A double click on the title, the title icon or the bare background (mouseDoubleClickEvent)
    // does what the mini button does.
    connect(title, &Label::dblClicked, this, &Main::mini_Button_Click);
    connect(title_ICO, &Image::dblClicked, this, &Main::mini_Button_Click);
    connect(videoScreen_Button, &Image::clicked, this, &Main::videoScreen_Button_Click);

    // dragging by the background, title and title icon: moves the playlist along
    formDrag::attachPair(this, {this, title, title_ICO},
                         {[] { return static_cast<QWidget *>(forms::get<playList_Form>()); }, set_Pair_Top,
                          set_Top_Forms, formLinks::popupMenu, false});
}

void Main::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only a left double click switches to mini mode. Other buttons are ignored and not passed to
    // the base class.
    if (event->button() == Qt::LeftButton)
        mini_Button_Click();
}

void Main::Form_KeyUp(int &keyCode, int shift)
{
    // keyCode is passed on by reference, so the shortcut handler can change the key the window
    // sees.
    shortcut_Key_Down(keyCode, shift, QStringLiteral("Main"));
}
