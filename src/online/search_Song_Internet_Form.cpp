/*
 * Builds and drives the song search window. The constructor lays out every control in twips, hides
 * the download panel and the two hidden lists, and connects clicks, double-clicks and row hovers
 * to the handlers. A search fills three lists row by row through a sink: the visible text goes to
 * search_Song_List, the address to List1 and the raw record to List2, so one row index addresses
 * all three. setBusy is the one guard: while it is set, startLoad, a new search and the download
 * actions return at once. Form_Load must run before any download, because it creates the download
 * object that download() and close_Click() test for.
 */
#include "online/search_Song_Internet_Form.h"

#include "controls/dqButton.h"
#include "controls/listScrollbar.h"
#include "controls/dqProgress.h"
#include "core/fileShell.h"
#include "core/formDrag.h"
#include "core/onlineSettings.h"
#include "online/searchWindowControls.h"
#include "onlinecore/check_Network.h"
#include "onlinecore/dqWininetDown.h"
#include "onlinecore/song_Internet_Search.h"
#include "engine/player.h"
#include "engine/playerInfo.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/ListBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>

namespace {

// Sizes are in twips, the unit of every position below (1440 twips to the inch).
constexpr double kSongFormWidth = 6960;
constexpr double kSongFormHeight = 4860;

} // namespace

search_Song_Internet_Form::search_Song_Internet_Form()
{
    using namespace searchWindow;
    makeWindow(this, QStringLiteral("search_Song_Internet_Form"), kSongFormWidth, kSongFormHeight);
    setWindowTitle(kSongSearchTitle);

    title_ICO = image(this, "title_ICO", QStringLiteral("title_ICO"), 120, 120, 375, 255);
    title = label(this, "title", kSongSearchTitle, 0xFFFF80, 600, 120, 5700, 255);
    title->setWordWrap(false);
    title->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    close = image(this, "close", QString(), 6480, 0, 285, 255);
    close->setToolTipText(QStringLiteral("退出(Esc)"));

    // The captions sit level with their boxes (the design has them lower).
    singer_Str = textBox(this, "singer_Str", 840, 480, 1215, 270);
    singer_Label = fieldLabel(this, "singer_Label", QStringLiteral("歌手："), 240, 540, singer_Str);
    songName_Text = textBox(this, "songName_Text", 2880, 480, 2535, 270);
    songName_Label = fieldLabel(this, "songName_Label", QStringLiteral("歌曲名："), 2160, 855, songName_Text);
    search_Button = twips::placeButton(this, "search_Button", QStringLiteral("搜索"), 5640, 480, 975, 375);
    show_Label = label(this, "show_Label", QString(), 0x0000FF, 240, 960, 6330, 780);
    // The hover's four lines of a row's facts are taller than the box in the
    // fonts that stand in for the design's; the list below leaves no room.
    show_Label->setFitToBox(true);
    search_Song_List = resultList(this, "search_Song_List", 240, 1800, 6495, 2340);
    // The bar gets the address of list_TmpCout, not a copy, and Form_Load later writes 11 back
    // into that same field.
    scrollbar(this, search_Song_List, P1, P2, P3, P4, &list_TmpCout);

    DownFileBox = new PictureBox(this);
    DownFileBox->setObjectName(QStringLiteral("DownFileBox"));
    DownFileBox->setBackColor(units::fromVbColor(0x80FF80));
    twips::move(DownFileBox, 480, 2040, 5775, 1815);
    // The five captions are in row order: name, folder, source, progress and speed. downInfo keeps
    // that order, and the download code fills rows 0 to 2 by index while wd_Progress fills rows 3
    // and 4.
    const QString designTexts[5] = {QStringLiteral("文件名："), QStringLiteral("存放到："), QStringLiteral("来  源："),
                                    QStringLiteral("下载进度："), QStringLiteral("下载速度：")};
    for (int i = 0; i < 5; ++i) {
        // The names run from downInfo(0) to downInfo(4); for example, i = 2 gives "downInfo(2)".
        const QByteArray name = QByteArray("downInfo(") + QByteArray::number(i) + ')';
        // Rows are 240 twips apart from y 120, so the fifth row spans 1080 to 1320 and ends above
        // the progress bar at 1440.
        downInfo[i] = label(DownFileBox, name.constData(), designTexts[i], 0x000000, 120, 120 + 240 * i, 5535, 240);
        downInfo[i]->setWordWrap(false);
    }
    dqProgress1 = new dqProgress(DownFileBox);
    dqProgress1->setObjectName(QStringLiteral("dqProgress1"));
    dqProgress1->setFillColor(0x00C000);
    dqProgress1->setCaptionStyle(2);
    twips::move(dqProgress1, 120, 1440, 4815, 255);
    downFileStop = twips::placeButton(DownFileBox, "downFileStop", QStringLiteral("停止"), 5040, 1440, 615, 255);
    // The panel stays hidden until a download starts; download() shows it before the transfer and
    // hides it afterwards.
    DownFileBox->hide();

    save = twips::placeButton(this, "save", QStringLiteral("下载到缓存目录不播放"), 240, 4200, 2295, 375);
    anotherSave = twips::placeButton(this, "anotherSave", QStringLiteral("下载到其他地方"), 2640, 4200, 2055, 375);
    goto_Internet = twips::placeButton(this, "goto_Internet", QStringLiteral("到搜搜搜"), 4800, 4200, 1935, 375);
    // The two save buttons appear only after a search has found rows.
    save->hide();
    anotherSave->hide();

    // The hidden row data lies outside the client area.
    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    for (ListBox *l : {List1, List2}) {
        // An x of 7440 lies past the window's width of 6960, which is what keeps these lists out
        // of sight.
        twips::move(l, 7440, 0, 1215, 450);
        l->hide();
    }

    // controls -> this window
    connect(close, &Image::clicked, this, &search_Song_Internet_Form::close_Click);
    connect(search_Button, &dqButton::Click, this, &search_Song_Internet_Form::search_Button_Click);
    connect(goto_Internet, &dqButton::Click, this, &search_Song_Internet_Form::goto_Internet_Click);
    connect(save, &dqButton::Click, this, &search_Song_Internet_Form::save_Click);
    connect(anotherSave, &dqButton::Click, this, &search_Song_Internet_Form::anotherSave_Click);
    connect(downFileStop, &dqButton::Click, this, &search_Song_Internet_Form::downFileStop_Click);
    connect(search_Song_List, &QListWidget::itemDoubleClicked, this,
            &search_Song_Internet_Form::search_Song_List_DblClick);
    // Hover positions arrive in twips and are passed on unchanged to the hover handler.
    searchWindow::onRowMoves(search_Song_List->viewport(), [this](int b, int s, double x, double y) {
        search_Song_List_MouseMove(b, s, x, y);
    });
    // The window can be dragged by its body, its title and its icon.
    formDrag::attach(this, {this, title, title_ICO});
}

void search_Song_Internet_Form::Form_Load()
{
    search_Song_List->Clear();
    song_Hint_Text = QStringLiteral("双击曲目地址下载！");
    list_TmpCout = 11;
    // Until this line runs, wd is null; download() and close_Click() both check for that.
    wd = new dqWininetDown(this);
    // download object -> this window
    connect(wd, &dqWininetDown::Progress, this, &search_Song_Internet_Form::wd_Progress);
    connect(wd, &dqWininetDown::DownloadEnd, this, &search_Song_Internet_Form::wd_DownloadEnd);
    connect(wd, &dqWininetDown::Status, this, &search_Song_Internet_Form::wd_Status);
    connect(wd, &dqWininetDown::Error, this, &search_Song_Internet_Form::wd_Error);
    window::applyColourKey(this, picture());
    searchWindow::copyPlaylistFonts(this, search_Song_List);
    // The field names are drawn a line high for the design's font.
    growIntoRoom(singer_Label);
    growIntoRoom(songName_Label);
    // The title font is set after the fonts are copied, so the title ends with this face whatever
    // the copy did.
    title->setFont(QFont(QStringLiteral("微软雅黑"), 9));
}

void search_Song_Internet_Form::setTitle(const QString &text)
{
    title->setCaption(text);
}

// Only the input and action controls are disabled. The close image and goto_Internet stay usable,
// so a running download can still be stopped by closing the window.
void search_Song_Internet_Form::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : std::initializer_list<QWidget *>{search_Button, singer_Str, songName_Text, search_Song_List,
                                                        save, anotherSave})
        w->setEnabled(!busy);
}

void search_Song_Internet_Form::startLoad()
{
    // A search or download in progress owns the list and its hidden rows.
    if (m_busy)
        return;
    search_Song_List->Clear();
    save->hide();
    anotherSave->hide();
    searchWindow::fillWordsFromTrack(songName_Text, singer_Str);
    show_Label->setCaption(QStringLiteral("搜索中，请填写完整，以保证搜索的准确性，本搜索由搜搜搜索引擎搜索提供！"));
    setTitle(kSongSearchTitle);
}

// get_Song_List delivers its rows through the sink before it returns, and only then is the row
// count read. The QPointer covers the window being destroyed while the search is running.
void search_Song_Internet_Form::search_Button_Click()
{
    if (m_busy)
        return;
    search_Song_List->Clear();
    // The hidden lists are cleared together with the visible one, so row i keeps meaning the same
    // result in all three.
    List1->Clear();
    List2->Clear();
    save->hide();
    anotherSave->hide();
    setTitle(kSongSearchTitle);
    // With both boxes empty there is nothing to search, and the shared state is already reset.
    if (songName_Text->text().isEmpty() && singer_Str->text().isEmpty()) {
        show_Label->setCaption(QStringLiteral("无法搜索到匹配的曲目，请将搜索词输入完整！"));
        return;
    }
    if (get_Online_Address(Online_Address::Song_Search).isEmpty()) {
        show_Label->setCaption(searchWindow::noEndpointText());
        return;
    }
    if (!check_Online()) {
        show_Label->setCaption(QStringLiteral("无法执行搜索，您的电脑未连接网络！"));
        return;
    }
    show_Label->setCaption(QStringLiteral("正在搜索..."));
    QPointer<search_Song_Internet_Form> self(this);
    setBusy(true);
    // Each sink call appends to all three lists at once. A row that arrives after the window is
    // gone is dropped.
    const SongRowSink sink = [self](const Song_Row &row) {
        if (!self)
            return;
        self->search_Song_List->AddItem(row.display);
        self->List1->AddItem(row.address);
        self->List2->AddItem(row.record);
    };
    // The boxes are disabled while the search runs, so exactly one mode applies.
    const QString song = songName_Text->text();
    const QString singer = singer_Str->text();
    // When both boxes are filled, singer X and song Y search for "X Y"; when only one box is
    // filled, its text alone is searched.
    if (!song.isEmpty() && singer.isEmpty())
        get_Song_List(song, sink);
    else if (!song.isEmpty() && !singer.isEmpty())
        get_Song_List(singer + u' ' + song, sink);
    else if (song.isEmpty() && !singer.isEmpty())
        get_Song_List(singer, sink);
    // If the window was destroyed during the search, none of its members may be touched.
    if (!self)
        return;
    setBusy(false);
    const int n = search_Song_List->ListCount();
    if (n == 0) {
        show_Label->setCaption(QStringLiteral("无法搜索到匹配的曲目，请更换搜索词重新搜索！\r\n可能服务器无法链接。"));
        return;
    }
    save->show();
    anotherSave->show();
    save->setCaption(save->Caption());
    anotherSave->setCaption(anotherSave->Caption());
    // For example, 3 rows show the count 3 followed by the double-click hint on the next line.
    show_Label->setCaption(QStringLiteral("搜索到可提供下载的曲目：") + QString::number(n) + QStringLiteral("条。\r\n")
                           + song_Hint_Text);
}

void search_Song_Internet_Form::goto_Internet_Click()
{
    // The endpoint is only the base of the web link; either box may be empty when the link is
    // built from their texts.
    const QString endpoint = get_Online_Address(Online_Address::Song_Search);
    if (endpoint.isEmpty()) {
        show_Label->setCaption(searchWindow::noEndpointText());
        return;
    }
    open_Url(song_search::web_Link(endpoint, singer_Str->text(), songName_Text->text()));
}

void search_Song_Internet_Form::search_Song_List_MouseMove(int, int, double x, double y)
{
    // list_Index_At maps the twip point to a row. A negative index means no row, and the label
    // keeps whatever it last showed.
    const int r = list_Index_At(search_Song_List, x, y);
    if (r < 0)
        return;
    // A row without its record in List2 shows no facts and only clears the tooltip.
    if (r >= search_Song_List->ListCount() || r >= List2->ListCount()) {
        search_Song_List->setToolTip(QString());
        return;
    }
    show_Label->setCaption(song_search::hover_Text(List2->List(r)));
    search_Song_List->setToolTip(QStringLiteral("双击下载该曲目，并播放"));
}

void search_Song_Internet_Form::close_Click()
{
    // The window is hidden, not destroyed, and a running download is asked to stop.
    hide();
    if (wd)
        wd->bStop();
}

// style true means idle: busy is set to its inverse, and the search button and both save buttons
// are shown only while idle.
void search_Song_Internet_Form::set_Download_Controls(bool style)
{
    setBusy(!style);
    search_Song_List->setEnabled(style);
    search_Button->setVisible(style);
    save->setVisible(style);
    anotherSave->setVisible(style);
}

void search_Song_Internet_Form::Form_KeyUp(int &keyCode, int)
{
    if (keyCode == searchWindow::kKeyEscape)
        close_Click();
}

// Spontaneous show events come from the window system, such as a restore; only a show requested by
// the program moves the focus.
void search_Song_Internet_Form::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Shown to be typed in: the keyboard goes to the first field.
    if (!event->spontaneous())
        singer_Str->setFocus(Qt::ActiveWindowFocusReason);
}

void search_Song_Internet_Form::placeForFirstShow()
{
    // Centred the first time only; afterwards it stays where the user dragged it.
    searchWindow::centreOnScreen(this);
}
