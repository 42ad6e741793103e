/*
 * Builds the two pop-up menus for the main window, the tray and the playlist window, then connects
 * each item to its handler. Every menu, submenu action and separator gets an object name equal to
 * its field name through the helper functions. The handlers look up Main, the playlist window or
 * other forms through forms::get at click time, or call engine functions directly. The sound-test
 * item's enabled state is fixed once, at the end of construction. PopupMenu runs a menu
 * synchronously, so a chosen item's handler finishes before it returns.
 */
#include "playback/MenuForm.h"

#include "appearance/playSetForm.h"
#include "core/formLinks.h"
#include "online/updateCheck.h"
#include "platform/app.h"
#include "playback/Main.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/formSetWindows.h"
#include "playback/miniForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

namespace {

// Both the submenu and the action that opens it carry the name, so a lookup by name finds either
// one.
QMenu *submenu(QMenu *parent, const char *name, const QString &caption)
{
    QMenu *m = parent->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

QAction *item(QMenu *parent, const char *name, const QString &caption)
{
    QAction *a = parent->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Separators are named too (null_1 to null_8), so they can also be found by name.
QAction *separator(QMenu *parent, const char *name)
{
    QAction *a = parent->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

MenuForm::MenuForm()
{
    setObjectName(QStringLiteral("MenuForm"));

    // Parented to the form, so Qt deletes both menus along with it.
    menu = new QMenu(QStringLiteral("Menu"), this);
    menu->setObjectName(QStringLiteral("menu"));
    // Items appear in call order, so the separators sit exactly where these calls put them.
    playControl = submenu(menu, "playControl", QStringLiteral("播放控制"));
    play = item(playControl, "play", QStringLiteral("播放"));
    pause = item(playControl, "pause", QStringLiteral("暂停"));
    stop = item(playControl, "stop", QStringLiteral("停止"));
    null_4 = separator(playControl, "null_4");
    nextSong = item(playControl, "nextSong", QStringLiteral("下一曲"));
    upSong = item(playControl, "upSong", QStringLiteral("上一曲"));
    null_5 = separator(menu, "null_5");
    mode = item(menu, "mode", QStringLiteral("迷你/正常模式"));
    playlist = item(menu, "playlist", QStringLiteral("播放列表"));
    playSet = item(menu, "playSet", QStringLiteral("播放器设置"));
    desktop_Lrc = item(menu, "desktop_Lrc", QStringLiteral("桌面歌词"));
    song_Info = item(menu, "song_Info", QStringLiteral("曲目信息"));
    song_GoTo_List = item(menu, "song_GoTo_List", QStringLiteral("曲目列表定位"));
    doLrc = item(menu, "doLrc", QStringLiteral("歌词制作"));
    check_SoundDriver = item(menu, "check_SoundDriver", QStringLiteral("声卡测试"));
    search_Lrc_To_Internet = item(menu, "search_Lrc_To_Internet", QStringLiteral("歌词搜索"));
    null_3 = separator(menu, "null_3");
    detection_Update = item(menu, "detection_Update", QStringLiteral("检测更新"));
    about = item(menu, "about", QStringLiteral("关于"));
    null_2 = separator(menu, "null_2");
    help = item(menu, "help", QStringLiteral("帮助"));
    null_1 = separator(menu, "null_1");
    close = item(menu, "close", QStringLiteral("退出"));

    playlist_Menu = new QMenu(QStringLiteral("播放列表"), this);
    playlist_Menu->setObjectName(QStringLiteral("playlist_Menu"));
    playlist_Play = item(playlist_Menu, "playlist_Play", QStringLiteral("播放"));
    null_6 = separator(playlist_Menu, "null_6");
    playlist_Add = submenu(playlist_Menu, "playlist_Add", QStringLiteral("添加"));
    playlist_AddFile = item(playlist_Add, "playlist_AddFile", QStringLiteral("添加文件"));
    playlist_AddFolder = item(playlist_Add, "playlist_AddFolder", QStringLiteral("添加文件夹"));
    playlist_Del = submenu(playlist_Menu, "playlist_Del", QStringLiteral("删除（从列表中删除）"));
    playlist_DelSelect = item(playlist_Del, "playlist_DelSelect", QStringLiteral("删除选中"));
    playlist_DelAll = item(playlist_Del, "playlist_DelAll", QStringLiteral("删除全部"));
    hardDrive_Del = submenu(playlist_Menu, "hardDrive_Del", QStringLiteral("物理删除（从硬盘中删除）"));
    hardDrive_DelSelect = item(hardDrive_Del, "hardDrive_DelSelect", QStringLiteral("删除选中"));
    hardDrive_DelAll = item(hardDrive_Del, "hardDrive_DelAll", QStringLiteral("删除全部"));
    null_7 = separator(playlist_Menu, "null_7");
    playlist_afreshLoad = item(playlist_Menu, "playlist_afreshLoad", QStringLiteral("重新加载列表"));
    playlist_Search = item(playlist_Menu, "playlist_Search", QStringLiteral("查找歌曲"));
    playlist_Alter = item(playlist_Menu, "playlist_Alter", QStringLiteral("修改名称"));
    playlist_OpenFolder = item(playlist_Menu, "playlist_OpenFolder", QStringLiteral("打开文件目录"));
    playlist_Send = item(playlist_Menu, "playlist_Send", QStringLiteral("发送文件到..."));
    null_8 = separator(playlist_Menu, "null_8");
    playlist_Hide = item(playlist_Menu, "playlist_Hide", QStringLiteral("隐藏列表"));

    wire();
    // Decided only here; a later change in soundTestOffered does not update the item.
    check_SoundDriver->setEnabled(check_SoundDriver_Form::soundTestOffered());
}

void MenuForm::PopupMenu(QMenu *which, const QPoint &at)
{
    // A null menu does nothing. exec blocks until an item is chosen or the menu is dismissed, and
    // the directly connected handlers run inside it.
    if (which)
        which->exec(at);
}

void MenuForm::wire()
{
    // The lambdas look the forms up on every click instead of capturing pointers, so a form that
    // was unloaded and remade is still reached.
    auto main = [] { return forms::get<Main>(); };
    auto list = [] { return forms::get<playList_Form>(); };
    // Using this as the context object ends the connections when MenuForm is destroyed.
    auto on = [this](QAction *a, auto handler) { connect(a, &QAction::triggered, this, handler); };

    // player menu -> main window and engine
    on(play, [main] { main()->playButton_Click(); });
    on(pause, [] { pause_Music(); });
    // The order here is close_Music, then stop_Sub, the reverse of the main window's stop button.
    on(stop, [main] {
        close_Music(0);
        main()->stop_Sub();
    });
    // These always send 1 and 2, whatever playMode_Value is, while the main window's buttons send
    // 3 when it is 1.
    on(nextSong, [] { change_Song(1); });
    on(upSong, [] { change_Song(2); });
    on(mode, [this] { mode_Click(); });
    on(playlist, [main] { main()->playListButton_Click(); });
    on(playSet, [] { open_PlaySet_Form(); });
    on(desktop_Lrc, [main] { main()->desktop_Lrc_Click(); });
    on(song_Info, [main] { main()->playInfo_Click(); });
    on(song_GoTo_List, [main] { main()->song_GoTo_List_Click(); });
    on(doLrc, [main] { main()->do_Lrc_Click(); });
    on(check_SoundDriver, [main] { main()->check_SoundDriver_Click(); });
    on(search_Lrc_To_Internet, [main] { main()->search_Lrc_Internet_Click(); });
    on(detection_Update, [] { check_Update(true); });
    on(about, [this] { about_Click(); });
    on(help, [this] { help_Click(); });
    on(close, [this] { close_Click(); });

    // playlist menu -> playlist window
    on(playlist_Play, [list] { list()->playThis(); });
    on(playlist_AddFile, [list] { list()->addFile_Click(); });
    on(playlist_AddFolder, [list] { list()->addDir_Click(); });
    on(playlist_DelSelect, [list] { list()->delIndx_Click(); });
    on(playlist_DelAll, [list] { list()->delAll_Click(); });
    // Both disk deletions pass 1; the bool picks the selected entry (false) or all entries (true).
    on(hardDrive_DelSelect, [list] { list()->delOne(1, false); });
    on(hardDrive_DelAll, [list] { list()->delOne(1, true); });
    // load_PlayList's result is ignored here.
    on(playlist_afreshLoad, [] { load_PlayList(); });
    on(playlist_Search, [list] { list()->Search_Click(); });
    on(playlist_Alter, [list] { list()->Alter_Click(); });
    on(playlist_OpenFolder, [list] { list()->open_Folder(); });
    on(playlist_Send, [list] { list()->to_Folder(); });
    on(playlist_Hide, [list] { list()->close_Click(); });
}

void MenuForm::mode_Click()
{
    Main *main = forms::get<Main>();
    miniForm *mini = forms::get<miniForm>();
    // With the main window visible, it and the list are hidden, the mini window is shown and then
    // moved to top 0; with only the mini window visible, its own button handler runs; with neither
    // visible, nothing happens.
    if (main->isVisible()) {
        main->hide();
        forms::get<playList_Form>()->hide();
        mini->show();
        mini->setStripTop(0);
    } else if (mini->isVisible()) {
        mini->mini_Button_Click();
    }
}

void MenuForm::about_Click()
{
    // Without an about box nothing would enable the windows again.
    if (!formLinks::hasAboutForm())
        return;
    // existing, so asking for the settings window's state does not create one.
    const playSetForm *settings = forms::existing<playSetForm>();
    // The about box holds the windows of the hand it is given.
    formLinks::showAbout(settings && settings->isVisible() ? QStringLiteral("playset") : QStringLiteral("main"));
}

void MenuForm::help_Click()
{
    // The dialog's OK saves what its boxes show: they must hold the stored
    // settings, not the design values or an earlier visit's edits.
    open_PlaySet_Help();
}

void MenuForm::close_Click()
{
    // Unloading the start form ends the program; without one, the program is ended directly, just
    // as the main window's close button does.
    if (Form *start = forms::startObject())
        forms::unload(start);
    else
        app::end();
}
