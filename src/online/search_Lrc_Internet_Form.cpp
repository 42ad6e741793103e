/*
 * Runs the lyrics web search window. The constructor lays the controls out in twips and wires the
 * buttons, the list's double-click and its mouse moves to handlers; Form_Load installs the sink
 * through which the crawler adds each found link to the result list. A search and each download
 * are treated as finished when their call returns, and m_busy, set through setBusy, disables the
 * inputs and makes every handler return early while one runs. A result link is downloaded either
 * to the lyrics folder under the playing track's name or to a file the user picks.
 */
#include "online/search_Lrc_Internet_Form.h"

#include "controls/dqButton.h"
#include "controls/listScrollbar.h"
#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/formDrag.h"
#include "core/myCommondialog.h"
#include "core/onlineSettings.h"
#include "core/publciParameter.h"
#include "formats/lrcReader.h"
#include "lyrics/lrcForm.h"
#include "online/searchWindowControls.h"
#include "onlinecore/check_Network.h"
#include "onlinecore/lrc_Internet_Search.h"
#include "onlinecore/toUrlString.h"
#include "engine/player.h"
#include "engine/playerInfo.h"
#include "playback/playInfo_Form.h"
#include "engine/trackSideEffects.h"
#include "platform/message_box.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/ListBox.h"
#include "playlist/saveOrOpenFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLrcWindow, "dq.online.lyricswindow")

namespace {

// The window's client size in twips.
constexpr double kLrcFormWidth = 6990;
constexpr double kLrcFormHeight = 4860;
// Shown by every download path when the download fails.
const QString kFailed = QStringLiteral("无法下载改歌词，请选择其他链接！");

} // namespace

search_Lrc_Internet_Form::search_Lrc_Internet_Form()
{
    using namespace searchWindow;
    makeWindow(this, QStringLiteral("search_Lrc_Internet_Form"), kLrcFormWidth, kLrcFormHeight);
    setWindowTitle(QStringLiteral("歌词搜索（只支持中文）"));

    title_ICO = image(this, "title_ICO", QStringLiteral("title_ICO"), 120, 120, 375, 255);
    title = label(this, "title", QStringLiteral("歌词搜索（只支持中文）"), 0xFFFF80, 600, 120, 1980, 255);
    title->setWordWrap(false);
    title->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    close = image(this, "close", QString(), 6480, 0, 285, 255);
    close->setToolTipText(QStringLiteral("退出(Esc)"));

    singer_Str = textBox(this, "singer_Str", 840, 600, 1215, 270);
    singer_Label = fieldLabel(this, "singer_Label", QStringLiteral("歌手："), 240, 540, singer_Str);
    songName_Text = textBox(this, "songName_Text", 3120, 600, 2535, 270);
    songName_Label = fieldLabel(this, "songName_Label", QStringLiteral("歌曲名："), 2280, 735, songName_Text);
    search_Button = twips::placeButton(this, "search_Button", QStringLiteral("搜索"), 5760, 480, 975, 495);
    show_Label = label(this, "show_Label", QString(), 0x0000FF, 240, 1080, 6450, 540);
    search_Lrc_List = resultList(this, "search_Lrc_List", 240, 1800, 6495, 2340);
    // The search hint wraps into three lines, more than the design's box
    // holds in any font here: the status reaches down to the list (a pixel
    // apart) and its font steps down where even that is too little.
    twips::setHeight(show_Label, twips::top(search_Lrc_List) - twips::top(show_Label) - 15);
    show_Label->setFitToBox(true);
    // list_TmpCout is only set in Form_Load; the scrollbar reads it through the pointer, not now.
    scrollbar(this, search_Lrc_List, P1, P2, P3, P4, &list_TmpCout);
    save = twips::placeButton(this, "save", QStringLiteral("下载不匹配当前播放曲目"), 240, 4200, 2295, 375);
    anotherSave = twips::placeButton(this, "anotherSave", QStringLiteral("下载到其他地方"), 2640, 4200, 2055, 375);
    goto_Internet = twips::placeButton(this, "goto_Internet", QStringLiteral("到百度搜"), 4800, 4200, 1935, 375);
    // The two save buttons appear only after a search finds links.
    save->hide();
    anotherSave->hide();

    // controls -> this window
    connect(close, &Image::clicked, this, &search_Lrc_Internet_Form::close_Click);
    connect(search_Button, &dqButton::Click, this, &search_Lrc_Internet_Form::search_Button_Click);
    connect(goto_Internet, &dqButton::Click, this, &search_Lrc_Internet_Form::goto_Internet_Click);
    connect(save, &dqButton::Click, this, &search_Lrc_Internet_Form::save_Click);
    connect(anotherSave, &dqButton::Click, this, &search_Lrc_Internet_Form::anotherSave_Click);
    connect(search_Lrc_List, &QListWidget::itemDoubleClicked, this,
            &search_Lrc_Internet_Form::search_Lrc_List_DblClick);
    searchWindow::onRowMoves(search_Lrc_List->viewport(), [this](int b, int s, double x, double y) {
        search_Lrc_List_MouseMove(b, s, x, y);
    });
    formDrag::attach(this, {this, title, title_ICO});
}

search_Lrc_Internet_Form::~search_Lrc_Internet_Form()
{
    // An empty sink stops the crawler from reaching this window's list once it is gone.
    set_Search_Lrc_List_Sink({});
}

void search_Lrc_Internet_Form::Form_Load()
{
    search_Lrc_List->Clear();
    lrc_Hint_Text = QStringLiteral("双击歌词地址下载，并与播放曲目匹配！");
    // The number of rows the list's scrollbar treats as visible.
    list_TmpCout = 11;
    // crawler -> this window's result list
    QPointer<ListBox> list(search_Lrc_List);
    // Links are appended one by one as the crawler reports them; the QPointer skips them if the
    // list has been deleted.
    set_Search_Lrc_List_Sink([list](const QString &link) {
        if (list)
            list->AddItem(link);
    });
    window::applyColourKey(this, picture());
    searchWindow::copyPlaylistFonts(this, search_Lrc_List);
    // The field names are drawn a line high for the design's font.
    growIntoRoom(singer_Label);
    growIntoRoom(songName_Label);
    // Set again after copyPlaylistFonts replaces the window's font, so the title keeps this face
    // and size.
    title->setFont(QFont(QStringLiteral("微软雅黑"), 9));
}

void search_Lrc_Internet_Form::setBusy(bool busy)
{
    m_busy = busy;
    // Close and goto_Internet stay enabled, so the window can still be left or the browser opened
    // while busy.
    for (QWidget *w : std::initializer_list<QWidget *>{search_Button, singer_Str, songName_Text, search_Lrc_List,
                                                        save, anotherSave})
        w->setEnabled(!busy);
}

// Prepares the window for a new search without starting one: the list and save buttons are reset
// and the fields filled from the playing track.
void search_Lrc_Internet_Form::startLoad()
{
    if (m_busy)
        return;
    search_Lrc_List->Clear();
    save->hide();
    anotherSave->hide();
    searchWindow::fillWordsFromTrack(songName_Text, singer_Str);
    show_Label->setCaption(QStringLiteral("搜索中，请填写完整，以保证搜索的准确性，本搜索由百度搜索引擎搜索提供，歌词网站提供下载"
                                          "支持，播放的曲目如果搜索不到或不准确请在在此设置搜索！\r\n我们不保证您搜索到的歌词准确性！"));
}

void search_Lrc_Internet_Form::search_Button_Click()
{
    if (m_busy)
        return;
    search_Lrc_List->Clear();
    // Either word is enough to search; only both empty is refused.
    if (songName_Text->text().isEmpty() && singer_Str->text().isEmpty()) {
        show_Label->setCaption(QStringLiteral("无法搜索到匹配的歌词，请将搜索词输入完整！"));
        return;
    }
    if (get_Online_Address(Online_Address::Lrc_Search).isEmpty()) {
        show_Label->setCaption(searchWindow::noEndpointText());
        return;
    }
    if (!check_Online()) {
        save->hide();
        anotherSave->hide();
        show_Label->setCaption(QStringLiteral("无法执行搜索，您的电脑未连接网络！"));
        return;
    }
    show_Label->setCaption(QStringLiteral("正在搜索..."));
    // If the window is destroyed while lrc_Search_Start runs, self becomes null and none of its
    // members is touched afterwards.
    QPointer<search_Lrc_Internet_Form> self(this);
    setBusy(true);
    const QString song = songName_Text->text();
    const QString singer = singer_Str->text();
    // The query is the song, the song and singer joined by a blank, or the singer; example "Song"
    // and "Singer" give "Song Singer". Both empty was turned away above.
    if (!song.isEmpty() && singer.isEmpty())
        lrc_Search_Start(song);
    else if (!song.isEmpty() && !singer.isEmpty())
        lrc_Search_Start(song + u' ' + singer);
    else if (song.isEmpty() && !singer.isEmpty())
        lrc_Search_Start(singer);
    if (!self)
        return;
    setBusy(false);
    // The links arrived through the sink during the call, so the count is read only after it
    // returns.
    const int n = search_Lrc_List->ListCount();
    if (n > 0) {
        save->show();
        anotherSave->show();
        save->setCaption(save->Caption());
        anotherSave->setCaption(anotherSave->Caption());
        show_Label->setCaption(QStringLiteral("搜索到可提供下载的歌词：") + QString::number(n) + QStringLiteral("条。\r\n")
                               + lrc_Hint_Text);
    } else {
        save->hide();
        anotherSave->hide();
        show_Label->setCaption(QStringLiteral("无法搜索到匹配的歌词，请更换搜索词重新搜索！\r\n可能服务器无法链接。"));
    }
}

void search_Lrc_Internet_Form::goto_Internet_Click()
{
    const QString endpoint = get_Online_Address(Online_Address::Lrc_Search);
    if (endpoint.isEmpty()) {
        show_Label->setCaption(searchWindow::noEndpointText());
        return;
    }
    // Joined with a blank even when one box is empty.
    const QString words = songName_Text->text() + u' ' + singer_Str->text();
    // The service's blank before "&lm" goes encoded: a link holding a raw
    // blank is not a valid address to hand to the browser.
    open_Url(endpoint + QStringLiteral("/m?f=ms&rn=10&tn=baidump3lyric&ct=150994944&word=") + to_UrlString(words)
             + QStringLiteral("%20&lm=-1"));
}

QString search_Lrc_Internet_Form::matchedTarget() const
{
    // Example: for a song name "a", the file is "<lrcSave_Folder>/a.LRC".
    return lrcSave_Folder + u'/' + get_Song_Name(nowPlay_File) + QStringLiteral(".LRC");
}

bool search_Lrc_Internet_Form::downloadLyrics(const QString &address, const QString &target)
{
    // A page that is not lyrics (an error or search page sent with 200)
    // must not replace a file the user already has.
    return down_Lrc_File(address, target, trackSideEffects::isLyrics);
}

// False means the caller must stop: either the user was sent to choose a place through
// anotherSave_Click, or the lyrics folder cannot take a file and the status says so.
bool search_Lrc_Internet_Form::readyToSaveMatched()
{
    // Without a track there is no name to match: the user picks a place.
    if (get_Song_Name(nowPlay_File).isEmpty()) {
        anotherSave_Click();
        return false;
    }
    show_Label->setCaption(QStringLiteral("正在下载..."));
    if (!check_Folder_Write(lrcSave_Folder)) {
        show_Label->setCaption(QStringLiteral("歌词保存目录无法创建文件！"));
        return false;
    }
    return true;
}

void search_Lrc_Internet_Form::search_Lrc_List_DblClick()
{
    if (m_busy)
        return;
    // A double-click with no selected row, or a stale index, does nothing.
    const int row = search_Lrc_List->ListIndex();
    if (row < 0 || row >= search_Lrc_List->ListCount())
        return;
    if (!readyToSaveMatched())
        return;
    const QString address = search_Lrc_List->List(row);
    const QString target = matchedTarget();
    // The track and player generation are taken before the download, to tell afterwards whether
    // the same track is still open.
    const QString track = nowPlay_File;
    const quint64 generation = player::generation();
    QPointer<search_Lrc_Internet_Form> self(this);
    setBusy(true);
    const bool ok = downloadLyrics(address, target);
    if (!self)
        return;
    setBusy(false);
    if (!ok) {
        show_Label->setCaption(kFailed);
        return;
    }
    show_Label->setCaption(QStringLiteral("下载成功！"));
    // The file belongs to the track that was open when the download began;
    // another track opened meanwhile keeps its own lyrics.
    if (player::generation() != generation || nowPlay_File != track)
        return;
    if (check_Play_State() != 1) {
        forms::get<lrcForm>()->startLoad(target);
        // The track-information window takes this when it is next shown,
        // or made.
        set_LrcInfo_Frame_Enabled(true);
    }
}

void search_Lrc_Internet_Form::save_Click()
{
    if (m_busy)
        return;
    const int row = search_Lrc_List->ListIndex();
    if (row < 0) {
        msgbox::show(QStringLiteral("未选择指定下载链接！"), msgbox::Critical | msgbox::OkOnly, error_Title, this);
        return;
    }
    // Unlike a double-click, this only saves the file; it never loads it into the lyrics window.
    if (!readyToSaveMatched())
        return;
    QPointer<search_Lrc_Internet_Form> self(this);
    setBusy(true);
    const bool ok = downloadLyrics(search_Lrc_List->List(row), matchedTarget());
    if (!self)
        return;
    setBusy(false);
    show_Label->setCaption(ok ? QStringLiteral("下载成功！") : kFailed);
}

void search_Lrc_Internet_Form::anotherSave_Click()
{
    if (m_busy)
        return;
    const int row = search_Lrc_List->ListIndex();
    if (row < 0) {
        msgbox::show(QStringLiteral("未选择指定下载链接！"), msgbox::Critical | msgbox::OkOnly, error_Title, this);
        return;
    }
    const QString address = search_Lrc_List->List(row);
    // The filter holds a description and a pattern separated by a NUL character; the suggested
    // name is the song name. An empty result means the dialog was cancelled.
    const QString chosen = file_Dialog(this, 0, QStringLiteral("选择要保存歌词同步文件的地址 - ") + saveOrOpenFile::programTitle(),
                                       get_Song_Name(nowPlay_File),
                                       QStringLiteral("歌词同步文件（*.LRC）") + QChar(0) + QStringLiteral("*.LRC"), QString(),
                                       QString());
    if (chosen.isEmpty())
        return;
    show_Label->setCaption(QStringLiteral("正在下载..."));
    // The folder of the chosen file must accept a new file before anything is downloaded.
    if (!check_Folder_Write(get_File_Folder(chosen))) {
        show_Label->setCaption(QStringLiteral("您所选择的地址目录无法创建文件！"));
        return;
    }
    QPointer<search_Lrc_Internet_Form> self(this);
    setBusy(true);
    const bool ok = downloadLyrics(address, chosen);
    if (!self)
        return;
    setBusy(false);
    show_Label->setCaption(ok ? QStringLiteral("下载成功！") : kFailed);
}

void search_Lrc_Internet_Form::search_Lrc_List_MouseMove(int, int, double x, double y)
{
    // A position not on a row (negative index) leaves the tooltip as it was; a row index past the
    // list's end clears it.
    const int r = list_Index_At(search_Lrc_List, x, y);
    if (r < 0)
        return;
    if (r < search_Lrc_List->ListCount())
        search_Lrc_List->setToolTip(
            searchWindow::plainTip(search_Lrc_List->List(r) + QStringLiteral("  双击下载并匹配当前播放歌词")));
    else
        search_Lrc_List->setToolTip(QString());
}

void search_Lrc_Internet_Form::close_Click()
{
    hide();
}

void search_Lrc_Internet_Form::Form_KeyUp(int &keyCode, int)
{
    // Esc is handled on key up and only hides the window.
    if (keyCode == searchWindow::kKeyEscape)
        close_Click();
}

void search_Lrc_Internet_Form::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system (a restore, for example); only a show made
    // by the program moves the keyboard to the singer field.
    Form::showEvent(event);
    // Shown to be typed in: the keyboard goes to the first field.
    if (!event->spontaneous())
        singer_Str->setFocus(Qt::ActiveWindowFocusReason);
}

void search_Lrc_Internet_Form::placeForFirstShow()
{
    // Centred the first time only; afterwards it stays where the user dragged it.
    searchWindow::centreOnScreen(this);
}
