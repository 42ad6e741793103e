/*
 * Shows the track-information window: file facts, the current lyric line scrolling under them, and
 * the lyric tags, path and full text taken from the desktop-lyrics window. The constructor lays
 * out every control at fixed twips places. Form_Load fills the file facts and the lyric fields,
 * and connects lyricsLoaded so that lyrics loaded later refill those fields. Timer1 ticks every 70
 * ms to set and scroll the lyric line, and rests while the window is hidden with nothing open. The
 * title-bar image hides the window directly, while the close button and Esc go through
 * forms::unload, which Form_QueryUnload turns into a hide.
 */
#include "playback/playInfo_Form.h"

#include "engine/playerInfo.h"

#include "appearance/skin.h"
#include "controls/dqButton.h"
#include "core/formDrag.h"
#include "core/fileShell.h"
#include "core/publciParameter.h"
#include "core/windowHold.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "playback/another_PlayInfo_Form.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "platform/window.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMouseEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTrackInfo, "dq.playback.trackinfo")

namespace {

// The fixed window size in twips; the constructor converts it to pixels for setFixedSize.
constexpr double kFormWidth = 6810;
constexpr double kFormHeight = 6840;
// The lyric line's scrolling, in twips.
constexpr double kShortLineLeft = 240;
// A line no wider than the frame minus this margin fits and is pinned at kShortLineLeft. With a
// frame of 6255 twips, a line of up to 5775 does not scroll.
constexpr double kFitMargin = 480;
constexpr double kStep = 50;
// Moving right (Tag "1"), the line turns back once its left reaches this value.
constexpr double kTurnRight = 300;
// Moving left, the line turns once its left reaches frameWidth - lineWidth - this margin. For
// example, with lineWidth 8000 and a frame of 6255, it turns at -2185, so the line's end passes
// 440 twips into view.
constexpr double kTurnLeftMargin = 440;
// The key code that Form_KeyUp compares for Esc.
constexpr int kKeyEscape = 27;

void lightText(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    w->setPalette(pal);
}

QLineEdit *factBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

} // namespace

playInfo_Form::playInfo_Form()
{
    setWindowTitle(QStringLiteral("曲目信息"));
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    KeyPreview = true;
    setFixedSize(units::twipsToPixels(kFormWidth), units::twipsToPixels(kFormHeight));
    setPicture(skin::windowBackground(QStringLiteral("playInfo_BG")), true);
    lightText(this);

    // title bar
    title_ICO = new Image(this);
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));
    twips::move(title_ICO, 100, 50, 300, 300);
    title = new Label(this);
    title->setAutoSize(true);
    title->setCaption(QStringLiteral("曲目信息"));
    twips::move(title, 500, 80, -1, 255);
    close = new Image(this);
    close->setStretch(true);
    close->setPicture(skin::picture(QStringLiteral("closeButton")));
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    skin::setHandCursor(close);
    twips::move(close, kFormWidth - 300 - 100, 50, 300, 300);

    // file facts and the lyric line
    nowPlay_Frame = new QGroupBox(QStringLiteral("正在播放"), this);
    twips::move(nowPlay_Frame, 240, 480, 6255, 1995);
    // The four fact labels sit at 300, 600, 900 and 1200 twips inside the frame, and the lyric
    // line sits below them at 1560.
    double top = 300;
    for (Label **l : {&playName, &playPath, &playFile_Size, &playFile_DateCreated}) {
        *l = new Label(nowPlay_Frame);
        twips::move(*l, 240, top, 5775, 255);
        // A deep folder or a long name shows its start and its end.
        (*l)->setElideMiddle(true);
        top += 300;
    }
    lrc_Text = new Label(nowPlay_Frame);
    lrc_Text->setAutoSize(true);
    twips::move(lrc_Text, kShortLineLeft, 1560, -1, 300);

    // lyrics facts
    lrcInfo_Frame = new QGroupBox(QStringLiteral("歌词信息（只支持中文）"), this);
    twips::move(lrcInfo_Frame, 240, 2580, 6255, 3585);
    struct Row { Label **caption; QLineEdit **box; const char *text; };
    const Row rows[] = {
        {&lrc_Ti, &lrc_Ti_Str, "标  题："},
        {&lrc_AR, &lrc_Ar_Str, "艺术家："},
        {&lrc_Al, &lrc_Al_Str, "专  辑："},
        {&lrc_By, &lrc_By_Str, "歌词制作者："},
        {&lrc_Path, &lrc_Path_Str, "歌词文件地址："},
    };
    // The lyric rows step 375 twips from 300, with each caption 30 twips lower than its box. After
    // the loop top is 2175, which places the "歌词：" caption and the full-lyrics box.
    top = 300;
    for (const Row &r : rows) {
        *r.caption = new Label(lrcInfo_Frame);
        (*r.caption)->setCaption(QString::fromUtf8(r.text));
        twips::move(*r.caption, 240, top + 30, 1395, 255);
        *r.box = factBox(lrcInfo_Frame);
        twips::move(*r.box, 1680, top, 4335, 300);
        top += 375;
    }
    // The path box is narrowed to 3975 so that it ends at 5655, leaving room for the folder image
    // at 5760.
    twips::setWidth(lrc_Path_Str, 3975);
    openLrcFile = new Image(lrcInfo_Frame);
    openLrcFile->setStretch(true);
    openLrcFile->setPicture(skin::picture(QStringLiteral("song_GoTo_List")));
    openLrcFile->setToolTipText(QStringLiteral("打开歌词文件目录"));
    skin::setHandCursor(openLrcFile);
    twips::move(openLrcFile, 5760, twips::top(lrc_Path_Str) + 30, 240, 240);
    lrc = new Label(lrcInfo_Frame);
    lrc->setCaption(QStringLiteral("歌词："));
    twips::move(lrc, 240, top + 30, 1395, 255);
    lrc_Full = new QPlainTextEdit(lrcInfo_Frame);
    lrc_Full->setReadOnly(true);
    // The box's height is the frame's 3585 less its top and an 180-twip bottom margin, which is
    // 1230 twips for five rows.
    twips::move(lrc_Full, 1680, top, 4335, 3585 - top - 180);

    // buttons
    anotherInfo_Button = twips::placeButton(this, "anotherInfo_Button", QStringLiteral("曲目其他信息"), 240, 6330, 1950, 390);
    // Form_Load shows this button only when the engine kept a usable tag.
    anotherInfo_Button->setVisible(false);
    close_Button = twips::placeButton(this, "close_Button", QStringLiteral("退出(Esc)"), 4545, 6330, 1950, 390);

    for (QWidget *w : std::initializer_list<QWidget *>{nowPlay_Frame, lrcInfo_Frame})
        lightText(w);

    setObjectName(QStringLiteral("playInfo_Form"));
    const std::pair<QWidget *, const char *> named[] = {
        {title_ICO, "title_ICO"}, {title, "title"}, {close, "close"},
        {nowPlay_Frame, "nowPlay_Frame"}, {lrcInfo_Frame, "lrcInfo_Frame"}, {lrc_Full, "lrc_Full"}};
    for (const auto &[w, name] : named)
        w->setObjectName(QLatin1String(name));

    // The timer rests while the window is hidden and is started here, so it begins ticking once
    // the window is shown.
    Timer1 = new beatTick(beatTick::TrackInfoLine, this);
    Timer1->setInterval(70);
    Timer1->restWhileHidden(this);
    Timer1->start();

    // controls -> this window
    connect(close, &Image::clicked, this, &playInfo_Form::close_Click);
    connect(close_Button, &dqButton::Click, this, &playInfo_Form::close_Button_Click);
    connect(anotherInfo_Button, &dqButton::Click, this, &playInfo_Form::anotherInfo_Button_Click);
    connect(openLrcFile, &Image::clicked, this, &playInfo_Form::openLrcFile_Click);
    connect(Timer1, &QTimer::timeout, this, &playInfo_Form::Timer1_Timer);
    // dragging by the background, title and title icon
    formDrag::attach(this, {this, title, title_ICO});
}

void playInfo_Form::Form_Load()
{
    ++m_loads;
    // The colour key is applied only when the skin gave the window a background picture.
    if (!picture().isNull())
        window::applyColourKey(this, picture());
    // The in-window lyric line wears what the main window's wears until the
    // lyrics font setting paints it.
    if (Main *m = forms::existing<Main>()) {
        lrc_Text->setFont(m->lrc_Text->font());
        lrc_Text->setPalette(m->lrc_Text->palette());
    }
    show_File_Info();
    lrcInfo_Frame->setEnabled(lrcInfo_Frame_Enabled());
    // Made after the track opened, it offers the tag the engine kept.
    anotherInfo_Button->setVisible(player::tagUsable());
    // desktop lyrics -> this window
    connect(forms::get<lrcForm>(), &lrcForm::lyricsLoaded, this, &playInfo_Form::show_Lrc_Info,
            Qt::UniqueConnection);
    // UniqueConnection keeps repeated loads from connecting twice. This direct call fills the
    // fields from lyrics that were already loaded before the connection existed.
    show_Lrc_Info();
}

void playInfo_Form::Form_QueryUnload(bool &cancel, int)
{
    // Whoever asks, the window only hides, so its Load runs once and what it
    // shows stays.
    cancel = true;
    setVisible(false);
}

void playInfo_Form::show_File_Info()
{
    const fileInfo_Texts &info = last_File_Info();
    playName->setCaption(info.playName);
    playPath->setCaption(info.playPath);
    playFile_Size->setCaption(info.playFile_Size);
    playFile_DateCreated->setCaption(info.playFile_DateCreated);
}

void playInfo_Form::show_Lrc_Info()
{
    const lrcForm *lyrics = forms::existing<lrcForm>();
    if (!lyrics)
        return;
    // When the lyrics are not OK, every field is cleared, so the previous track's lyrics do not
    // stay on screen.
    const bool ok = lyrics->isOK;
    lrc_Path_Str->setText(ok ? lyrics->lrc_Path : QString());
    lrc_Full->setPlainText(ok ? lyrics->lrc_Str_Full : QString());
    lrc_Ti_Str->setText(ok ? lyrics->lrc_Ti : QString());
    lrc_Ar_Str->setText(ok ? lyrics->lrc_AR : QString());
    lrc_Al_Str->setText(ok ? lyrics->lrc_Al : QString());
    lrc_By_Str->setText(ok ? lyrics->lrc_By : QString());
}

void playInfo_Form::close_Click()
{
    setVisible(false);
}

void playInfo_Form::Form_KeyUp(int &keyCode, int)
{
    // The close button names Esc as its key.
    if (keyCode == kKeyEscape)
        close_Button_Click();
}

void playInfo_Form::close_Button_Click()
{
    forms::unload(this);
}

void playInfo_Form::anotherInfo_Button_Click()
{
    // A second press hides the tag window again.
    another_PlayInfo_Form *tags = forms::get<another_PlayInfo_Form>();
    tags->setVisible(!tags->isVisible());
    // The tag window holds this one until its close image lets it go.
    if (tags->isVisible())
        windowHold::hold(tags, {this});
}

void playInfo_Form::openLrcFile_Click()
{
    const QString folder = get_File_Folder(lrc_Path_Str->text());
    // Only a folder on this computer is opened, in the file manager: a path
    // edited into a web address or anything else is not handed on.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder.contains(QLatin1String("://")))
        return;
    // Only a path that exists as a directory reaches the shell.
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    // A failed open is logged and then reported to the user in a message box.
    if (!shell::openLocal(folder)) {
        qCInfo(lcTrackInfo) << "the file manager did not open the lyrics folder";
        msgbox::show(QStringLiteral("歌词文件地址解析错误，无法打开！"), msgbox::Critical, error_Title, this);
    }
}

void playInfo_Form::Timer1_Timer()
{
    scroll_Lyric_Line();
    // Hidden with nothing open, nobody sees the line.
    if (!isVisible() && get_Length() == 0)
        Timer1->rest();
}

void playInfo_Form::scroll_Lyric_Line()
{
    const lrcForm *lyrics = forms::existing<lrcForm>();
    if (!lyrics)
        return;
    // The caption is reset every tick. Because the label auto-sizes, lineWidth below is measured
    // on this tick's text.
    const QString line = lyrics->lrc_Str;
    lrc_Text->setCaption(line);
    const double frameWidth = twips::width(nowPlay_Frame);
    const double lineWidth = twips::width(lrc_Text);
    if (lineWidth <= frameWidth - kFitMargin) {
        twips::setLeft(lrc_Text, kShortLineLeft);
        return;
    }
    // A new line starts at left 0, left-aligned. Its direction comes from the Tag left by the last
    // turn, and any Tag other than "1" moves the line left.
    if (line != m_scrolled) {
        lrc_Text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        twips::setLeft(lrc_Text, 0);
        m_scrolled = line;
    }
    // For example, in the left-moving case a line at -2150 steps to -2200. That is at or past the
    // turn point of -2185, so the Tag becomes "1" and the next ticks move the line right by 50
    // until its left reaches 300.
    double left = twips::left(lrc_Text);
    if (lrc_Text->Tag == QLatin1String("1")) {
        left += kStep;
        if (left >= kTurnRight)
            lrc_Text->Tag = QStringLiteral("2");
    } else {
        left -= kStep;
        if (left <= frameWidth - lineWidth - kTurnLeftMargin)
            lrc_Text->Tag = QStringLiteral("1");
    }
    twips::setLeft(lrc_Text, left);
}

void playInfo_Form::placeForFirstShow()
{
    // When the main window is hidden or absent, the window is centred on the screen rectangle
    // instead.
    QRect owner = window::screenRect();
    if (const Main *m = forms::existing<Main>(); m && m->isVisible())
        owner = m->frameGeometry();
    // With no rectangle to centre on, the window stays where it is.
    if (owner.isEmpty())
        return;
    // Centred on its owner, but never past the work area's edges: a main
    // window at the screen's edge would leave half of this one off screen.
    QRect placed = rect();
    placed.moveCenter(owner.center());
    const QRect area = window::workArea();
    if (!area.isEmpty()) {
        // The right and bottom edges are clamped before the left and top. On a work area smaller
        // than the window, the top-left corner therefore stays inside: with area.left 0 and a
        // window 100 pixels too wide, the final left is 0 and the right edge overflows.
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveLeft(std::max(placed.left(), area.left()));
        placed.moveTop(std::max(placed.top(), area.top()));
    }
    move(placed.topLeft());
}
