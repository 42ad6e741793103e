#include "playback/Main.h"

#include <QApplication>

namespace {
template <class T>
T *made(QWidget *parent, double l, double t, double w, double h, const QString &tip = {})
{
    auto *c = new T(parent);
    twips::move(c, l, t, w, h);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}
} // namespace

Main::Main()
{
    setWindowFlag(Qt::FramelessWindowHint);
    Move(0, 0, 4245, 5775);

    title = made<Label>(this, 600, 120, 960, 315);
    title->setCaption(QStringLiteral("青禾乐匣"));
    title_ICO = made<Image>(this, 120, 80, 400, 400);
    minimizeButton = made<Image>(this, 3240, 0, 300, 300);
    mini_Button = made<Image>(this, 3480, 0, 300, 300, QStringLiteral("迷你模式"));
    closeButton = made<Image>(this, 3840, 0, 300, 300, QStringLiteral("退出"));
    nameBox = made<PictureBox>(this, 120, 720, 3975, 375);
    playInfo_Show = new Label(nameBox);
    playInfo_Show->setAutoSize(true);
    playInfo_Show->setCaption(QStringLiteral("欢迎使用青禾乐匣"));
    play_Time = made<Label>(this, 240, 1320, 2115, 315);
    play_Time->setCaption(QStringLiteral("00:00:00 - 00:00:00"));
    Volume_ICO = made<Image>(this, 2520, 1320, 360, 345, QStringLiteral("静音"));
    Volume_Set_BG = made<Image>(this, 3000, 1440, 1050, 135, QStringLiteral("设置声音大小"));
    Volume_Set = made<Shape>(this, 3000, 1440, 1050, 135);
    load_Played_BG = made<Image>(this, 240, 1920, 3810, 255, QStringLiteral("设置播放进度"));
    load_Played = made<Shape>(this, 360, 1920, 615, 240);
    playButton = made<Image>(this, 240, 2520, 405, 345, QStringLiteral("播放"));
    pauseButton = made<Image>(this, 240, 2520, 405, 345, QStringLiteral("暂停"));
    pauseButton->hide();
    stopButton = made<Image>(this, 650, 2520, 465, 345, QStringLiteral("停止"));
    upButton = made<Image>(this, 1080, 2520, 525, 345, QStringLiteral("上一曲"));
    nextButton = made<Image>(this, 1610, 2520, 510, 345, QStringLiteral("下一曲"));
    openFile_Button = made<Image>(this, 2280, 2520, 360, 345, QStringLiteral("打开文件"));
    playSet_Button = made<Image>(this, 2880, 2520, 375, 375, QStringLiteral("播放器设置"));
    playListButton = made<Image>(this, 3480, 2520, 375, 375, QStringLiteral("播放列表"));
    AudioSource_H = made<Image>(this, 240, 3360, 525, 240, QStringLiteral("立体声"));
    AudioSource_L = made<Image>(this, 240, 3360, 525, 240, QStringLiteral("左声道"));
    AudioSource_R = made<Image>(this, 240, 3360, 525, 240, QStringLiteral("右声道"));
    AudioSource_L->hide();
    AudioSource_R->hide();
    desktop_Lrc = made<Image>(this, 1200, 3360, 240, 240, QStringLiteral("桌面歌词"));
    playInfo = made<Image>(this, 1560, 3360, 240, 240, QStringLiteral("曲目信息"));
    song_GoTo_List = made<Image>(this, 1920, 3360, 240, 240);
    do_Lrc = made<Image>(this, 2280, 3360, 240, 240);
    check_SoundDriver = made<Image>(this, 2640, 3360, 240, 240, QStringLiteral("测试声卡"));
    videoScreen_Button = made<Image>(this, 3000, 3360, 240, 240, QStringLiteral("视频窗口"));
    videoScreen_Button->hide();
    welcome = made<Label>(this, 240, 3840, 960, 240);
    welcome->setCaption(QStringLiteral("资讯在线"));
    search_Lrc_Internet = made<Label>(this, 1440, 3840, 960, 240);
    search_Lrc_Internet->setCaption(QStringLiteral("搜索歌词"));
    search_Song_Internet = made<Label>(this, 2640, 3840, 960, 240);
    search_Song_Internet->setCaption(QStringLiteral("搜索歌曲"));
    lrcBox = made<PictureBox>(this, 120, 4320, 3975, 375);
    lrc_Text = new Label(lrcBox);
    lrc_Text->setAutoSize(true);
    lrc_Text->setCaption(QStringLiteral("歌词"));
    link = made<Label>(this, 240, 5280, 1800, 180);
    CopyRight_ICO = made<Image>(this, 3240, 4800, 645, 645, QStringLiteral("关于"));

    Timer1 = new QTimer(this);
    Timer1->setInterval(70);
    Timer2 = new QTimer(this);
    Timer2->setInterval(250);
}

void Main::Form_Load()
{
}

void Main::main_Load()
{
    setEnabled(true);
}

void Main::stop_Sub()
{
}

void Main::Flash_Window()
{
    QApplication::alert(this);
}

void Main::get_Focus()
{
    setVisible(false);
    setVisible(true);
}
