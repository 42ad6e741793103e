/*
 * Builds and runs the player's settings dialog. The constructor creates every control at fixed
 * twip positions: a left column of buttons, six frames on one spot (show_Frame keeps one of them
 * visible) and a bottom row of apply, OK and cancel. It also puts onto the preview boxes the looks
 * that lrcPreview kept. Form_Load then places the frames and pages, fills the help and shortcut
 * pages, centres the dialog and installs store links, through which setControl reads and writes
 * the path and auto-open boxes. The destructor removes those links and hands the preview looks
 * back to lrcPreview, so a rebuilt dialog starts from them.
 */
#include "appearance/playSetForm.h"

#include "appearance/aboutForm.h"
#include "appearance/language_Set_Windows.h"
#include "appearance/lrcFont.h"
#include "appearance/skin.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/formDrag.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "core/wrapButtons.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playback/Main.h"

#include <QButtonGroup>
#include <algorithm>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The dialog's fixed size in twips; the constructor turns it into pixels with
// units::twipsToPixels.
constexpr double kFormWidth = 6810;
constexpr double kFormHeight = 5505;
// Form_KeyUp compares keyCode with kKeyS and tests the kCtrl bit of its shift mask, so Ctrl+S acts
// as OK, even with other modifiers also held.
constexpr int kKeyS = 83;
constexpr int kCtrl = 2;

// The word colour for enabled controls on the dialog's dark skin.
const QColor kLightText(0xe8, 0xe8, 0xe8);

// Light words on the dark skin. A disabled control's words are greyed, as
// the toolkit greys them on its own light windows: halfway to the back.
const QColor kGreyedText(0x8a, 0x8e, 0x96);

// setColor without a group sets the role in every group, and the Disabled group is overwritten
// afterwards; in the reverse order the grey would be lost.
void lightText(QWidget *w)
{
    QPalette pal = w->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(role, kLightText);
        pal.setColor(QPalette::Disabled, role, kGreyedText);
    }
    w->setPalette(pal);
}

// Creates a T from (text, parent) and names it so that control() and the text table can find it by
// name. It is then placed in twips.
template <class T>
T *placed(QWidget *parent, const char *name, const QString &text, double left, double top, double width, double height)
{
    auto *w = new T(text, parent);
    w->setObjectName(QLatin1String(name));
    twips::move(w, left, top, width, height);
    return w;
}

// Labels wrap by default; single-line ones (the title and the path labels) turn wrapping off
// afterwards.
Label *label(QWidget *parent, const char *name, const QString &caption, double left, double top, double width,
             double height)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setCaption(caption);
    l->setWordWrap(true);
    twips::move(l, left, top, width, height);
    return l;
}

// A clickable skin picture, stretched to its box, with a hand cursor.
Image *image(QWidget *parent, const char *name, const QString &picture, double left, double top, double width,
             double height)
{
    auto *i = new Image(parent);
    i->setObjectName(QLatin1String(name));
    i->setStretch(true);
    i->setPicture(skin::picture(picture));
    skin::setHandCursor(i);
    twips::move(i, left, top, width, height);
    return i;
}

// A one-line box whose text can be far wider than the box: a lyrics font's
// sample at a desktop-lyrics size, a long folder path. A line edit scrolls
// such a text to its cursor (the end) and cuts whatever lies left of it,
// mid-character; while the user is not typing in it the box shows the text
// elided instead, the ellipsis where the text goes on (at the end for a
// sample, in the middle for a path, whose start and name both matter).
class elidingBox : public QLineEdit
{
public:
    elidingBox(QWidget *parent, Qt::TextElideMode mode) : QLineEdit(parent), m_mode(mode) {}

protected:
    // Draws the elided text only when the box lacks focus and its text is wider than the room.
    // Otherwise the line edit paints itself, so typing always sees the real text.
    void paintEvent(QPaintEvent *event) override
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The line edit's own text area: its contents less the text margins,
        // and two pixels each side.
        const QRect contents =
            style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
        const QFontMetrics metrics = fontMetrics();
        // For example, a text area 250 px wide leaves 246 px of room, so a text 300 px wide is
        // elided.
        const int room = contents.width() - 2 * 2;
        if (hasFocus() || metrics.horizontalAdvance(text()) <= room) {
            QLineEdit::paintEvent(event);
            return;
        }
        const QString shown = metrics.elidedText(text(), m_mode, room);
        // Laid out and placed as the line edit places a line of its own, so
        // the text does not move when the box takes the focus.
        QTextLayout layout(shown, font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // The taller of the text's ink box and the font's line height, so glyphs that reach past
        // the font's extent are still centred.
        const int lineHeight = std::max(metrics.boundingRect(shown).height(), metrics.height());
        // Centres the line in the text area, with the +1 rounding half a pixel down. For example,
        // a height of 21 with a line height of 16 gives top = y + 3.
        const int top = contents.y() + (contents.height() - lineHeight + 1) / 2;
        // The layout's ascent may differ from the metrics' ascent; shifting by the difference puts
        // the baseline where the line edit would put it.
        const QPoint at(contents.x() + 2, top - (qRound(line.ascent()) - metrics.ascent()));
        QPainter p(this);
        // The panel goes down first, then the text, clipped to the text area.
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
        p.setClipRect(contents);
        // A disabled box draws with the Disabled group's text colour, the grey that lightText
        // sets.
        p.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
        layout.draw(&p, at);
    }

private:
    // Where the ellipsis goes: at the end for previews, in the middle for folder paths.
    Qt::TextElideMode m_mode;
};

class previewBox : public elidingBox
{
public:
    explicit previewBox(QWidget *parent) : elidingBox(parent, Qt::ElideRight) {}
};

// A folder box: the whole path in its tooltip, however it is shown.
class folderBox : public elidingBox
{
public:
    explicit folderBox(QWidget *parent) : elidingBox(parent, Qt::ElideMiddle)
    {
        // Kept in step with every text change, whether typed or set by code.
        connect(this, &QLineEdit::textChanged, this, [this](const QString &path) {
            // A path that Qt might read as rich text is escaped and marked <qt>, so the tooltip
            // shows its characters rather than markup; any other path goes in as plain text.
            setToolTip(Qt::mightBeRichText(path) ? QStringLiteral("<qt>") + path.toHtmlEscaped() : path);
        });
    }
};

// Creates a Box but returns it as a QLineEdit, so the members can stay QLineEdit pointers
// whichever box kind they hold.
template <class Box = QLineEdit>
QLineEdit *textBox(QWidget *parent, const char *name, double left, double top, double width, double height)
{
    auto *t = new Box(parent);
    t->setObjectName(QLatin1String(name));
    twips::move(t, left, top, width, height);
    return t;
}

// Takes stored colour values and converts them with units::fromVbColor. Text and WindowText both
// take the fore colour, so either role reads the same colour.
void setBoxColours(QWidget *box, quint32 fore, quint32 back)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, units::fromVbColor(fore));
    pal.setColor(QPalette::WindowText, units::fromVbColor(fore));
    pal.setColor(QPalette::Base, units::fromVbColor(back));
    box->setPalette(pal);
}

// Read-only pages, filled by Language_Set::fillDesignPages at Load.
QPlainTextEdit *pageBox(QWidget *parent, const char *name)
{
    auto *t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    // The frames hand their light caption colour down; on the default white
    // base the pages would be light grey on white.
    setBoxColours(t, 0xE0E0E0, 0x004000);
    return t;
}

} // namespace

playSetForm::playSetForm()
{
    setObjectName(QStringLiteral("playSetForm"));
    // Set before the title label is made, since that label copies windowTitle().
    setWindowTitle(QStringLiteral("青禾乐匣播放器设置"));
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    KeyPreview = true;
    setFixedSize(units::twipsToPixels(kFormWidth), units::twipsToPixels(kFormHeight));
    setPicture(skin::windowBackground(QStringLiteral("playSetForm_BG")), true);
    lightText(this);

    // title bar
    title_ICO = image(this, "title_ICO", QStringLiteral("title_ICO"), 100, 50, 300, 300);
    // The icon is a drag handle, not a button, so it drops the hand cursor that image() gives it.
    title_ICO->setCursor(Qt::ArrowCursor);
    title = label(this, "title", windowTitle(), 500, 80, 4500, 255);
    title->setWordWrap(false);
    close = image(this, "close", QStringLiteral("closeButton"), 6360, 0, 300, 300);
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    twips::move(close, 6360, 50, 300, 300);

    // left column
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(units::fromVbColor(0x404040));
    twips::move(Picture1, 120, 480, 1575, 4335);
    playSet = twips::placeButton(Picture1, "playSet", QStringLiteral("播放选项"), 0, 0, 1575, 600);
    lrcSet = twips::placeButton(Picture1, "lrcSet", QStringLiteral("歌词选项"), 0, 600, 1575, 600);
    folderSet = twips::placeButton(Picture1, "folderSet", QStringLiteral("目录"), 0, 1200, 1575, 600);
    languageSet = twips::placeButton(Picture1, "languageSet", QStringLiteral("语言"), 0, 1800, 1575, 600);
    Shortcuts = twips::placeButton(Picture1, "Shortcuts", QStringLiteral("快捷键"), 0, 2400, 1575, 600);
    help = twips::placeButton(Picture1, "help", QStringLiteral("帮助"), 0, 3000, 1575, 600);
    abount = twips::placeButton(Picture1, "abount", QStringLiteral("关于(F12)"), 0, 3600, 1575, 600);

    // the six frames, laid on playFrame's place at Load
    playFrame = placed<QGroupBox>(this, "playFrame", QStringLiteral("播放选项"), 1800, 480, 4815, 4335);
    lrc_Frame = placed<QGroupBox>(this, "lrc_Frame", QStringLiteral("歌词选项"), 1800, 480, 4815, 4335);
    folder_Frame = placed<QGroupBox>(this, "folder_Frame", QStringLiteral("目录"), 1800, 480, 4815, 4335);
    Language_Frame = placed<QGroupBox>(this, "Language_Frame", QStringLiteral("语言"), 1800, 480, 4815, 4335);
    Shortcuts_Frame = placed<QGroupBox>(this, "Shortcuts_Frame", QStringLiteral("快捷键"), 1800, 480, 4815, 4335);
    help_Frame = placed<QGroupBox>(this, "help_Frame", QStringLiteral("帮助"), 1800, 480, 4815, 4335);

    // playback
    isAutoPlay = placed<WrapCheckBox>(playFrame, "isAutoPlay", QStringLiteral("自动播放（单曲播放完后执行下一步）"),
                                   240, 360, 4335, 375);
    Play_Order = placed<WrapRadioButton>(playFrame, "Play_Order", QStringLiteral("顺序播放（按列表顺序播放停止播放）"),
                                      600, 840, 3855, 375);
    Play_Random = placed<WrapRadioButton>(playFrame, "Play_Random",
                                       QStringLiteral("随机播放（由系统自动从列表中选曲目播放）"), 600, 1320, 3975, 255);
    Play_RepeatPlay = placed<WrapRadioButton>(playFrame, "Play_RepeatPlay", QStringLiteral("重复播放（单曲重复播放）"),
                                           600, 1800, 3975, 255);
    openVideo_Interface = placed<WrapCheckBox>(
        playFrame, "openVideo_Interface",
        QStringLiteral("开启视频播放界面（开启后，播放视频文件时自动为您开启一个视频媒体窗口，默认关闭）【需要重新播放生效】"),
        240, 2160, 4335, 1335);
    autoUpdate = placed<WrapCheckBox>(playFrame, "autoUpdate", QStringLiteral("启动时自动检查软件更新"), 240, 3600,
                                   4335, 615);
    // A QButtonGroup is exclusive by default, so only one play mode is checked at a time.
    auto *modes = new QButtonGroup(this);
    for (QRadioButton *b : {Play_Order, Play_Random, Play_RepeatPlay})
        modes->addButton(b);

    // lyrics
    desktop_Lrc_Frame = placed<QGroupBox>(lrc_Frame, "desktop_Lrc_Frame", QStringLiteral("桌面歌词"), 120, 240, 4575, 2175);
    desktopLrc_AutoOpen = placed<WrapCheckBox>(desktop_Lrc_Frame, "desktopLrc_AutoOpen",
                                            QStringLiteral("歌词自动显示（当播放的曲目有歌词时自动显示，否则自动隐藏）"),
                                            240, 240, 3135, 855);
    desktop_Lrc_Font_Button = twips::placeButton(desktop_Lrc_Frame, "desktop_Lrc_Font_Button", QStringLiteral("字体"), 3480, 240, 975, 375);
    desktop_Lrc_FroeColor_Button = twips::placeButton(desktop_Lrc_Frame, "desktop_Lrc_FroeColor_Button", QStringLiteral("颜色"), 3480,
                                          720, 975, 375);
    desktop_Lrc_Preview = textBox<previewBox>(desktop_Lrc_Frame, "desktop_Lrc_Preview", 120, 1200, 4335, 855);
    other_Lrc_Frame = placed<QGroupBox>(lrc_Frame, "other_Lrc_Frame", QStringLiteral("其他歌词"), 120, 2520, 4575, 1695);
    other_Lrc_Font_Button = twips::placeButton(other_Lrc_Frame, "other_Lrc_Font_Button", QStringLiteral("字体"), 120, 360, 975, 375);
    other_Lrc_FroeColor_Button = twips::placeButton(other_Lrc_Frame, "other_Lrc_FroeColor_Button", QStringLiteral("颜色"), 120, 720,
                                        975, 375);
    other_Lrc_Exclamation = label(other_Lrc_Frame, "other_Lrc_Exclamation",
                                  QStringLiteral("温馨提示：其他歌词的字体设置不能设置字体大小。"), 1200, 360, 3255, 735);
    other_Lrc_Preview = textBox<previewBox>(other_Lrc_Frame, "other_Lrc_Preview", 120, 1200, 4335, 375);
    // The design text goes on before the kept looks, and put changes only the font, colours and
    // charset. This text therefore stays until Form_Dressed replaces it.
    for (QLineEdit *preview : {desktop_Lrc_Preview, other_Lrc_Preview}) {
        preview->setAlignment(Qt::AlignCenter);
        preview->setText(QStringLiteral("青禾乐匣 2011"));
    }
    // The boxes are the fonts' working copies from now on; until now the
    // lyrics fonts kept them (the design, or what start-up read).
    lrcPreview::put(desktop_Lrc_Preview, desktop_Lrc_Charset, lrcPreview::kept(true));
    lrcPreview::put(other_Lrc_Preview, other_Lrc_Charset, lrcPreview::kept(false));

    // folders
    save_Lrc_Path_Label = label(folder_Frame, "save_Lrc_Path_Label", QStringLiteral("歌词保存目录："), 240, 360, 1260, 255);
    save_Lrc_Path = textBox<folderBox>(folder_Frame, "save_Lrc_Path", 240, 720, 4335, 270);
    save_Lrc_Path_Image = image(folder_Frame, "save_Lrc_Path_Image", QStringLiteral("openFile_Button"), 4200, 360, 360, 345);
    save_PlayList_Path_Label = label(folder_Frame, "save_PlayList_Path_Label", QStringLiteral("播放列表保存目录："), 240,
                                     1200, 1620, 255);
    save_PlayList_Path = textBox<folderBox>(folder_Frame, "save_PlayList_Path", 240, 1560, 4335, 270);
    save_PlayList_Path_Image = image(folder_Frame, "save_PlayList_Path_Image", QStringLiteral("openFile_Button"), 4200,
                                     1200, 360, 345);
    save_PlayCache_Path_Label = label(folder_Frame, "save_PlayCache_Path_Label", QStringLiteral("歌曲下载缓存目录："),
                                      240, 1920, 1620, 255);
    save_PlayCache_Path = textBox<folderBox>(folder_Frame, "save_PlayCache_Path", 240, 2280, 4335, 270);
    save_PlayCache_Path_Image = image(folder_Frame, "save_PlayCache_Path_Image", QStringLiteral("openFile_Button"), 4200,
                                      1920, 360, 345);
    // The path labels stay on one line.
    for (Label *l : {save_Lrc_Path_Label, save_PlayList_Path_Label, save_PlayCache_Path_Label})
        l->setWordWrap(false);
    for (QLineEdit *path : {save_Lrc_Path, save_PlayList_Path, save_PlayCache_Path})
        setBoxColours(path, 0x00C0C0, 0x004000);
    for (Image *i : {save_Lrc_Path_Image, save_PlayList_Path_Image, save_PlayCache_Path_Image})
        i->setToolTipText(QStringLiteral("选择目录"));

    // language
    Language_China = placed<WrapRadioButton>(Language_Frame, "Language_China", QStringLiteral("中文（Chinese）"), 240, 600, 1815, 375);
    Language_English = placed<WrapRadioButton>(Language_Frame, "Language_English", QStringLiteral("英语（English）"), 240,
                                            1200, 1695, 255);
    Language_French = placed<WrapRadioButton>(Language_Frame, "Language_French", QStringLiteral("法语（French）"), 2040,
                                           1200, 1695, 255);
    Language_Japanese = placed<WrapRadioButton>(Language_Frame, "Language_Japanese", QStringLiteral("日语（Japanese）"),
                                             2040, 680, 1935, 255);
    auto *languages = new QButtonGroup(this);
    for (QRadioButton *b : {Language_China, Language_English, Language_French, Language_Japanese})
        languages->addButton(b);

    // shortcut and help pages (placed at Load; their texts come with the languages)
    Shortcuts_Show_Chinese = pageBox(Shortcuts_Frame, "Shortcuts_Show_Chinese");
    Shortcuts_Show_English = pageBox(Shortcuts_Frame, "Shortcuts_Show_English");
    Shortcuts_Show_French = pageBox(Shortcuts_Frame, "Shortcuts_Show_French");
    Shortcuts_Show_Japanese = pageBox(Shortcuts_Frame, "Shortcuts_Show_Japanese");
    helpShow_Chinese = pageBox(help_Frame, "helpShow_Chinese");
    helpShow_English = pageBox(help_Frame, "helpShow_English");
    helpShow_French = pageBox(help_Frame, "helpShow_French");
    helpShow_Japanese = pageBox(help_Frame, "helpShow_Japanese");
    for (QPlainTextEdit *t : {Shortcuts_Show_English, Shortcuts_Show_French, Shortcuts_Show_Japanese, helpShow_English,
                              helpShow_French, helpShow_Japanese})
        t->setVisible(false);

    // bottom row
    playSet_Resume = image(this, "playSet_Resume", QStringLiteral("playSet_Resume"), 3000, 4920, 360, 360);
    playSet_Resume->setToolTipText(QStringLiteral("恢复默认设置"));
    yy = twips::placeButton(this, "yy", QStringLiteral("应用"), 3480, 4920, 1095, 375);
    qd = twips::placeButton(this, "qd", QStringLiteral("确定"), 4560, 4920, 975, 375);
    qx = twips::placeButton(this, "qx", QStringLiteral("取消"), 5520, 4920, 1095, 375);

    // The frames take the light palette too and hand it down to their captions and children,
    // including the two nested lyrics frames.
    for (QWidget *w : std::initializer_list<QWidget *>{playFrame, lrc_Frame, folder_Frame, Language_Frame,
                                                        Shortcuts_Frame, help_Frame, desktop_Lrc_Frame, other_Lrc_Frame})
        lightText(w);

    // design states
    isAutoPlay->setChecked(true);
    Play_Order->setChecked(true);
    Language_China->setChecked(true);
    for (QGroupBox *f : {lrc_Frame, folder_Frame, Language_Frame, Shortcuts_Frame, help_Frame})
        f->setVisible(false);

    // controls -> this window
    connect(playSet, &dqButton::Click, this, [this] { show_Frame(playFrame); });
    connect(lrcSet, &dqButton::Click, this, [this] { show_Frame(lrc_Frame); });
    connect(folderSet, &dqButton::Click, this, [this] { show_Frame(folder_Frame); });
    connect(languageSet, &dqButton::Click, this, [this] { show_Frame(Language_Frame); });
    connect(Shortcuts, &dqButton::Click, this, [this] { show_Frame(Shortcuts_Frame); });
    connect(help, &dqButton::Click, this, &playSetForm::help_Click);
    connect(abount, &dqButton::Click, this, &playSetForm::abount_Click);
    connect(isAutoPlay, &QCheckBox::clicked, this, &playSetForm::isAutoPlay_Click);
    connect(desktop_Lrc_Font_Button, &dqButton::Click, this, &playSetForm::desktop_Lrc_Font_Button_Click);
    connect(desktop_Lrc_FroeColor_Button, &dqButton::Click, this, &playSetForm::desktop_Lrc_FroeColor_Button_Click);
    connect(other_Lrc_Font_Button, &dqButton::Click, this, &playSetForm::other_Lrc_Font_Button_Click);
    connect(other_Lrc_FroeColor_Button, &dqButton::Click, this, &playSetForm::other_Lrc_FroeColor_Button_Click);
    // The index passed matches pathBox's order: 0 for lyrics, 1 for the playlist, 2 for the
    // download cache.
    connect(save_Lrc_Path_Image, &Image::clicked, this, [this] { save_Path_Image_Click(0); });
    connect(save_PlayList_Path_Image, &Image::clicked, this, [this] { save_Path_Image_Click(1); });
    connect(save_PlayCache_Path_Image, &Image::clicked, this, [this] { save_Path_Image_Click(2); });
    connect(qd, &dqButton::Click, this, &playSetForm::qd_Click);
    connect(yy, &dqButton::Click, this, &playSetForm::yy_Click);
    connect(qx, &dqButton::Click, this, &playSetForm::qx_Click);
    connect(close, &Image::clicked, this, &playSetForm::close_Click);
    connect(playSet_Resume, &Image::clicked, this, &playSetForm::playSet_Resume_Click);
    // dragging by the background, title and title icon
    formDrag::attach(this, {this, title, title_ICO});
}

playSetForm::~playSetForm()
{
    // The store falls back to its own copies once the dialog is gone.
    setControl::Links &l = setControl::links();
    // Each cleared link is a lambda, set in install_Store_Links, that captures this.
    // applyDefaultPreviewFont points to a free function and stays.
    l.pathBoxText = nullptr;
    l.setPathBoxText = nullptr;
    l.autoOpenBox = nullptr;
    l.setAutoOpenBox = nullptr;
    // The boxes' looks outlive them, should the dialog be built again.
    lrcPreview::kept(true) = lrcPreview::of(desktop_Lrc_Preview, desktop_Lrc_Charset);
    lrcPreview::kept(false) = lrcPreview::of(other_Lrc_Preview, other_Lrc_Charset);
}

void playSetForm::Form_Load()
{
    // Without a background picture, no colour key is applied.
    if (!picture().isNull())
        window::applyColourKey(this, picture());
    // Frames and pages get their places before the dialog is centred.
    set_Frame_Place();
    // The help and shortcut pages are the dialog's own texts, filled in all four
    // languages once; the language pass only picks which of them shows.
    Language_Set::fillDesignPages(this);
    // Centres the dialog on the primary screen's full geometry. For example, a 1920 by 1080 screen
    // has its centre at (959, 539), so a 460 by 370 dialog goes to (729, 354). With no primary
    // screen, the dialog keeps its place.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Empty path boxes take the store's shadow copies; from then on the store reads and writes the
    // boxes through the links.
    install_Store_Links();
    // The play mode read at start-up; the dialog is its only other writer.
    QRadioButton *modes[] = {Play_Order, Play_Random, Play_RepeatPlay};
    // A value outside 0-2 leaves the current check, which is the design's Play_Order.
    if (playMode_Value >= 0 && playMode_Value <= 2)
        modes[playMode_Value]->setChecked(true);
}

// An empty kept text means start-up gave none, so the design text stays.
void playSetForm::Form_Dressed()
{
    // Start-up gave the previews the program's title after the texts of the
    // language went on.
    if (!lrcPreview::keptText().isEmpty())
        for (QLineEdit *preview : {desktop_Lrc_Preview, other_Lrc_Preview})
            preview->setText(lrcPreview::keptText());
}

void playSetForm::set_Frame_Place()
{
    // Stacked on playFrame's rectangle, so show_Frame only switches which one is visible.
    for (QGroupBox *f : {Language_Frame, help_Frame, Shortcuts_Frame, lrc_Frame, folder_Frame})
        f->setGeometry(playFrame->geometry());
    // Each page box fills its frame less 150 twips on each side and 300 at the top. For example, a
    // 4815 by 4335 frame gives a box 4515 wide and 3885 tall at (150, 300), with its bottom 150
    // twips above the frame's.
    auto placePages = [](QGroupBox *frame, const std::array<QPlainTextEdit *, 4> &boxes) {
        const double left = 150, top = 300;
        const double width = twips::width(frame) - 2 * left;
        const double height = twips::height(frame) - 2 * top + 150;
        for (QPlainTextEdit *b : boxes)
            twips::move(b, left, top, width, height);
    };
    placePages(help_Frame, {helpShow_Chinese, helpShow_English, helpShow_French, helpShow_Japanese});
    placePages(Shortcuts_Frame,
               {Shortcuts_Show_Chinese, Shortcuts_Show_English, Shortcuts_Show_French, Shortcuts_Show_Japanese});
}

void playSetForm::install_Store_Links()
{
    setControl::Links &l = setControl::links();
    const setControl::Shadow &kept = setControl::shadow();
    // Only empty boxes take the shadow paths, so a path already in a box is kept.
    for (int box = 0; box < 3; ++box)
        if (pathBox(box)->text().isEmpty())
            pathBox(box)->setText(kept.pathBox[box]);
    // Checked only for a stored 1; any other stored value unchecks it.
    desktopLrc_AutoOpen->setChecked(kept.autoOpenBox == 1);
    // These lambdas capture this, and the destructor clears them before the dialog goes.
    l.pathBoxText = [this](int box) { return pathBox(box)->text(); };
    l.setPathBoxText = [this](int box, const QString &text) { pathBox(box)->setText(text); };
    l.autoOpenBox = [this] { return desktopLrc_AutoOpen->isChecked() ? 1 : 0; };
    // Values other than 0 and 1 leave the box as it is.
    l.setAutoOpenBox = [this](int value) {
        if (value == 0 || value == 1)
            desktopLrc_AutoOpen->setChecked(value == 1);
    };
    l.applyDefaultPreviewFont = &apply_Default_Lrc_Preview;
}

// 0 is lyrics, 1 the playlist, 2 the download cache. qBound clamps any other index, so 5 gives the
// cache box and -1 the lyrics box.
QLineEdit *playSetForm::pathBox(int box) const
{
    QLineEdit *boxes[] = {save_Lrc_Path, save_PlayList_Path, save_PlayCache_Path};
    return boxes[qBound(0, box, 2)];
}

void playSetForm::Form_KeyUp(int &keyCode, int shift)
{
    if (keyCode == kKeyS && (shift & kCtrl))
        qd_Click();
}

// Every frame but the given one is hidden; a frame not in the list, or null, hides all six.
void playSetForm::show_Frame(QGroupBox *frame)
{
    for (QGroupBox *f : {Language_Frame, playFrame, help_Frame, Shortcuts_Frame, lrc_Frame, folder_Frame})
        f->setVisible(f == frame);
}

void playSetForm::help_Click() { show_Frame(help_Frame); }

// index is the language code in byCode's order: 0 Chinese, 1 English, 2 French, 3 Japanese. Each
// button is compared with byCode[index], so the loop's order does not matter; a code outside 0-3
// changes nothing.
void playSetForm::language_Load(int index)
{
    if (index < 0 || index > 3)
        return;
    QRadioButton *byCode[] = {Language_China, Language_English, Language_French, Language_Japanese};
    for (QRadioButton *b : {Language_China, Language_English, Language_Japanese, Language_French})
        b->setChecked(b == byCode[index]);
}

void playSetForm::isAutoPlay_Click()
{
    // The three mode buttons are enabled only while auto play is on; their checked state is kept
    // either way.
    const bool on = isAutoPlay->isChecked();
    for (QRadioButton *b : {Play_Order, Play_Random, Play_RepeatPlay})
        b->setEnabled(on);
}

void playSetForm::desktop_Lrc_Font_Button_Click() { choose_Font(this, desktop_Lrc_Preview); }

void playSetForm::desktop_Lrc_FroeColor_Button_Click() { choose_Color(this, desktop_Lrc_Preview); }

void playSetForm::other_Lrc_Font_Button_Click()
{
    // choose_Font runs first; only its point size is then replaced, and the family and style stay.
    choose_Font(this, other_Lrc_Preview);
    // The other lyric lines have a fixed size, whatever the dialog said.
    QFont f = other_Lrc_Preview->font();
    f.setPointSizeF(14);
    other_Lrc_Preview->setFont(f);
}

void playSetForm::other_Lrc_FroeColor_Button_Click() { choose_Color(this, other_Lrc_Preview); }

// Starts the folder browser at the box's trimmed path and writes back only a non-empty result.
void playSetForm::save_Path_Image_Click(int box)
{
    // "/" is a folder like any other here; only a cancel gives "".
    const QString folder = browse_Folder(this, selectFolder_Title, pathBox(box)->text().trimmed());
    if (!folder.isEmpty())
        pathBox(box)->setText(folder);
}

void playSetForm::abount_Click()
{
    forms::get<aboutForm>()->open(QStringLiteral("playset"));
}

// Reads the Text role, which setForeColor and lrcPreview::put write; backColor below reads Base,
// the role that put and setBoxColours fill.
QColor playSetForm::foreColor(const QWidget *box) { return box->palette().color(QPalette::Text); }

void playSetForm::setForeColor(QWidget *box, const QColor &colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::WindowText, colour);
    box->setPalette(pal);
}

QColor playSetForm::backColor(const QWidget *box) { return box->palette().color(QPalette::Base); }

// Returned by reference, so callers can replace the test. The default is true only while
// forms::existing<Main>() gives a Main that is visible.
std::function<bool()> &playSetForm::mainIsCurrentMode()
{
    static std::function<bool()> test = [] {
        const Main *m = forms::existing<Main>();
        return m && m->isVisible();
    };
    return test;
}
