#pragma once
#include "core/Form.h"

#include <QCursor>
#include <QMenu>
#include <QPoint>

// Never shown: it owns the two pop-up menus, `menu` (main window and tray
// icon) and `playlist_Menu` (playlist window), and their items' handlers.
// Every action and submenu is named after its item, so the interface texts
// find them by name. Loaded on first touch and never unloaded.
class MenuForm : public Form
{
    Q_OBJECT
public:
    MenuForm();

    // Shows the menu at a desktop position in pixels; the chosen item's
    // handler has run when this returns.
    void PopupMenu(QMenu *which, const QPoint &at = QCursor::pos());

    QMenu *menu;
    QMenu *playControl;
    QAction *play, *pause, *stop, *null_4, *nextSong, *upSong;
    QAction *null_5, *mode, *playlist, *playSet, *desktop_Lrc, *song_Info, *song_GoTo_List, *doLrc,
        *check_SoundDriver, *search_Lrc_To_Internet, *null_3, *detection_Update, *about, *null_2, *help, *null_1,
        *close;

    QMenu *playlist_Menu;
    QAction *playlist_Play, *null_6;
    QMenu *playlist_Add;
    QAction *playlist_AddFile, *playlist_AddFolder;
    QMenu *playlist_Del;
    QAction *playlist_DelSelect, *playlist_DelAll;
    QMenu *hardDrive_Del;
    QAction *hardDrive_DelSelect, *hardDrive_DelAll;
    QAction *null_7, *playlist_afreshLoad, *playlist_Search, *playlist_Alter, *playlist_OpenFolder,
        *playlist_Send, *null_8, *playlist_Hide;

    // The four items with lines of their own.
    void mode_Click();
    void about_Click();
    void help_Click();
    void close_Click();

private:
    void wire();
};
