/*
 * Builds the playlist window: a visible list of titles and a hidden List1 of paths, filled row for
 * row from the playListEntries singleton and kept in step through its inserted, removed, changed
 * and cleared signals. The entry helpers here change the singleton rather than the list boxes, so
 * both views follow one change. controlEnabled counts nested busy periods and hides the buttons
 * while any is open. doEvents pumps events at most once per 15 ms inside long loops, so a loop
 * that calls it must expect rows, or the window itself, to go meanwhile.
 */
#include "playlist/playList_Form.h"

#include "appearance/skin.h"
#include "controls/dqButton.h"
#include "core/fileShell.h"
#include "core/formSet.h"
#include "playback/formSetWindows.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/message_box.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/saveOrOpenFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPalette>

Q_LOGGING_CATEGORY(lcPlaylist, "dq.playlist.window")

playList_Form::playList_Form()
{
    setWindowTitle(QStringLiteral("播放列表"));
    window::makeSkinWindow(this);
    window::markPlayerSurface(this);
    // Sizes and places are given in twips and turned into pixels.
    setFixedSize(units::twipsToPixels(6735), units::twipsToPixels(5820));

    title_ICO = new Image(this);
    twips::move(title_ICO, 100, 50, 300, 300);
    title = new Label(this);
    title->setCaption(QStringLiteral("播放列表(F8)"));
    // Light on the skin's dark title band.
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    title->setPalette(titlePalette);
    twips::move(title, 500, 72, 3000, 255);
    afresh_Load = new Image(this);
    afresh_Load->setToolTipText(QStringLiteral("重新载入列表"));
    twips::move(afresh_Load, 6060, 0, 300, 315);
    close = new Image(this);
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    twips::move(close, 6360, 0, 375, 315);

    playList_Item = new ListBox(this);
    twips::move(playList_Item, 240, 600, 6255, 3600);
    QPalette pal = playList_Item->palette();
    pal.setColor(QPalette::Base, units::fromVbColor(0x00004000));
    pal.setColor(QPalette::Text, units::fromVbColor(0x0080FF80));
    playList_Item->setPalette(pal);
    List1 = new ListBox(this);
    List1->setVisible(false);

    P4 = new PictureBox(this);
    P4->setBackColor(Qt::black);
    P2 = new PictureBox(P4);
    P1 = new PictureBox(this);
    P3 = new PictureBox(this);
    P1->setPicture(skin::picture(QStringLiteral("P1")));
    P2->setPicture(skin::picture(QStringLiteral("P2")));
    P3->setPicture(skin::picture(QStringLiteral("P3")));
    // The scrollbar reads list_TmpCout through the lambda each time, so the 17 that Form_Load sets
    // later still reaches it.
    scrollbar = new listScrollbar(playList_Item, P1, P2, P3, P4,
                                  {QRectF(6230, 600, 255, 255), QRectF(6230, 840, 255, 3080), QRectF(0, 1680, 255, 255),
                                   QRectF(6230, 3920, 270, 285)},
                                  [this] { return list_TmpCout; }, &P2->Tag, &drag_Start_Y);

    // The wait panel starts hidden; show_Wait fills and raises it, and hide_Wait empties its text
    // and hides it again.
    waitAdd = new PictureBox(this);
    waitAdd->setBackColor(units::fromVbColor(0x00008000));
    twips::move(waitAdd, 840, 1440, 5175, 1815);
    waitAdd->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    waitAdd_Title = new Label(waitAdd);
    QFont bold(QStringLiteral("微软雅黑"));
    bold.setPointSizeF(10.5);
    bold.setBold(true);
    waitAdd_Title->setFont(bold);
    twips::move(waitAdd_Title, 120, 120, 4935, 375);
    waitAdd_Show = new Label(waitAdd);
    waitAdd_Show->setWordWrap(true);
    waitAdd_Show->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::move(waitAdd_Show, 120, 600, 4935, 1095);
    waitAdd->setVisible(false);

    addDir = twips::placeButton(this, "addDir", QStringLiteral("添加文件夹"), 240, 4320, 3000, 375);
    addFile = twips::placeButton(this, "addFile", QStringLiteral("添加文件"), 3495, 4320, 3000, 375);
    delIndx = twips::placeButton(this, "delIndx", QStringLiteral("移出列表"), 240, 4800, 3000, 375);
    delAll = twips::placeButton(this, "delAll", QStringLiteral("清空列表"), 3495, 4800, 3000, 375);
    Search = twips::placeButton(this, "Search", QStringLiteral("查找曲目"), 240, 5280, 3000, 375);
    Alter = twips::placeButton(this, "Alter", QStringLiteral("修改曲目"), 3495, 5280, 3000, 375);

    setObjectName(QStringLiteral("playList_Form"));
    const std::pair<QWidget *, const char *> named[] = {
        {title_ICO, "title_ICO"}, {title, "title"}, {afresh_Load, "afresh_Load"}, {close, "close"},
        {playList_Item, "playList_Item"}, {List1, "List1"}, {P1, "P1"}, {P2, "P2"}, {P3, "P3"}, {P4, "P4"},
        {waitAdd, "waitAdd"}, {waitAdd_Title, "waitAdd_Title"}, {waitAdd_Show, "waitAdd_Show"}};
    for (const auto &[w, name] : named)
        w->setObjectName(QLatin1String(name));

    wireControls();
    // Runs last, once both list boxes exist to be filled.
    viewEntries();
}

void playList_Form::wireControls()
{
    // buttons and images -> list operations
    connect(addDir, &dqButton::Click, this, &playList_Form::addDir_Click);
    connect(addFile, &dqButton::Click, this, &playList_Form::addFile_Click);
    connect(delIndx, &dqButton::Click, this, &playList_Form::delIndx_Click);
    connect(delAll, &dqButton::Click, this, &playList_Form::delAll_Click);
    connect(Alter, &dqButton::Click, this, &playList_Form::Alter_Click);
    connect(Search, &dqButton::Click, this, &playList_Form::Search_Click);
    connect(afresh_Load, &Image::clicked, this, &playList_Form::afresh_Load_Click);
    connect(close, &Image::clicked, this, &playList_Form::close_Click);
    wireKeysAndDrag();
    wireListEvents();
}

void playList_Form::Form_Load()
{
    window::applyColourKey(this, picture());
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(false);
    setFont(f);
    playList_Item->setFont(f);
    List1->setFont(f);
    // Read by the scrollbar through its lambda.
    list_TmpCout = 17;
}

void playList_Form::doEvents()
{
    // One timer serves every caller: a call within 15 ms of the last pump returns at once, which
    // caps the cost of calling this once per row over thousands of rows. The first call always
    // pumps, since the timer starts invalid.
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 15)
        return;
    QCoreApplication::processEvents();
    sinceLast.start();
}

// ---- the entries and their two views ----

void playList_Form::viewEntries()
{
    playListEntries &entries = playListEntries::instance();
    // The same index goes to both lists, so row i of playList_Item and row i of List1 name the
    // same entry.
    for (int i = 0; i < entries.count(); ++i) {
        playList_Item->AddItem(entries.title(i));
        List1->AddItem(entries.path(i));
    }
    // entries -> both lists
    connect(&entries, &playListEntries::inserted, this, [this](int index) {
        // AddItem appends when the index is out of range, so an insert past the end still lands in
        // both views.
        playList_Item->AddItem(playListEntries::instance().title(index), index);
        List1->AddItem(playListEntries::instance().path(index), index);
    });
    connect(&entries, &playListEntries::removed, this, [this](int index) {
        playList_Item->RemoveItem(index);
        List1->RemoveItem(index);
    });
    connect(&entries, &playListEntries::changed, this, [this](int index) {
        playList_Item->setList(index, playListEntries::instance().title(index));
        List1->setList(index, playListEntries::instance().path(index));
    });
    connect(&entries, &playListEntries::cleared, this, [this] {
        playList_Item->Clear();
        List1->Clear();
    });
}

void playList_Form::add_Entry(const QString &path, int index)
{
    // The title shown is derived from the path by get_Song_Name.
    add_Entry(get_Song_Name(path), path, index);
}

void playList_Form::add_Entry(const QString &title, const QString &path, int index)
{
    playListEntries::instance().insert(index, title, path);
}

void playList_Form::remove_Entry(int index)
{
    playListEntries::instance().remove(index);
}

void playList_Form::clear_Entries()
{
    playListEntries::instance().clear();
}

void playList_Form::show_Playing_Item(const QString &path, int row)
{
    const playListEntries &entries = playListEntries::instance();
    // Selects every row whose path equals the given one and deselects the rest, so a path listed
    // twice shows both rows selected; rows are matched by the entry index.
    for (int i = 0; i < entries.count(); ++i)
        playList_Item->setSelected(i, entries.path(i) == path);
    // A negative row leaves the focus row where it is.
    if (row >= 0)
        playList_Item->setListIndex(row);
}

void playList_Form::select_Title(const QString &title)
{
    QPointer<playList_Form> guard(this);
    // The count is read afresh each round and the guard checked after each pump, because pumped
    // events may remove rows or destroy the window.
    for (int i = 0; i < playList_Item->ListCount(); ++i) {
        doEvents();
        if (!guard)
            return;
        // Only exact title matches stay selected; every other row is deselected.
        playList_Item->setSelected(i, playList_Item->List(i) == title);
    }
}

// ---- busy switch and wait panel ----

void playList_Form::controlEnabled(bool style)
{
    // Nested calls count up, and the focus is recorded only at the outermost disable, so an inner
    // call cannot overwrite it with the already-disabled state. Example: two disables and one
    // enable leave m_busy at 1 and the list still disabled.
    if (!style) {
        if (m_busy == 0)
            m_listHadFocus = playList_Item->hasFocus();
        ++m_busy;
    } else if (m_busy > 0) {
        // An enable with nothing pending is ignored, so m_busy stays at zero or above.
        --m_busy;
    }
    const bool on = m_busy == 0;
    const bool wasOn = playList_Item->isEnabled();
    playList_Item->setEnabled(on);
    // A disabled list loses the focus and nothing gives it back: the keys
    // after Ctrl+A, a drop or an add would reach no one.
    if (on && !wasOn) {
        const QWidget *focus = focusWidget();
        // The list takes the focus back when it had it before, or when nothing usable holds the
        // focus now.
        if (m_listHadFocus || !focus || !focus->isEnabled() || !focus->isVisible())
            playList_Item->setFocus(Qt::OtherFocusReason);
    }
    for (dqButton *b : {addDir, addFile, delIndx, delAll, Search, Alter}) {
        b->setVisible(on);
        b->setCaption(b->Caption());
    }
    afresh_Load->setVisible(on);
    // The main window's song_GoTo_List control follows the same switch, when Main exists.
    if (Main *m = forms::existing<Main>())
        if (m->song_GoTo_List)
            m->song_GoTo_List->setVisible(on);
}

void playList_Form::show_Wait(const QString &titleText, const QString &text)
{
    waitAdd_Title->setCaption(titleText);
    waitAdd_Show->setCaption(text);
    waitAdd->setVisible(true);
    // Raised so it covers the list beneath it.
    waitAdd->raise();
}

void playList_Form::hide_Wait()
{
    waitAdd_Show->setCaption(QString());
    waitAdd->setVisible(false);
}

void playList_Form::reset_Alter_Search_Vars()
{
    m_searchText.clear();
    m_searchIndex = 0;
    m_alterName.clear();
    m_alterPath.clear();
    m_alterRow = -1;
    m_alterAfterDot.clear();
    m_alterBeforeDot.clear();
    m_alterFolder.clear();
    m_alterExt.clear();
}

void playList_Form::bringToFront()
{
    if (!isVisible())
        return;
    // Setting and then clearing topmost lifts the window above the others without leaving it
    // pinned on top.
    window::setTopmost(this, true);
    window::setTopmost(this, false);
}

void playList_Form::showFailure(const QString &description)
{
    msgbox::show(description, msgbox::Critical, saveOrOpenFile::programTitle(), this);
}

// ---- simple operations ----

void playList_Form::close_Click()
{
    // Only hidden, not destroyed; Main's flag is cleared to match.
    hide();
    if (Main *m = forms::existing<Main>())
        m->playList_Is_Show = false;
    set_Main_Place(false);
}

void playList_Form::delAll_Click()
{
    // Only an explicit Yes clears the list; any other answer leaves it as it is.
    if (msgbox::show(QStringLiteral("是否决定该操作？"), msgbox::YesNo, saveOrOpenFile::programTitle(), this) != msgbox::Yes)
        return;
    // Cleared through the singleton, so both views empty before the list is saved.
    clear_Entries();
    save_PlayList();
}

void playList_Form::delIndx_Click()
{
    // Mode 0 removes the entry from the list only, leaving the file on disk.
    delOne(0, false);
    save_PlayList();
}

void playList_Form::afresh_Load_Click()
{
    load_PlayList();
}

bool search_In_List(const QString &path)
{
    // Looks the path up in the entries rather than in the list boxes; a miss leaves
    // list_Find_Index as it was.
    const int index = playListEntries::instance().indexOfPath(path);
    if (index < 0)
        return false;
    list_Find_Index = index;
    return true;
}
