#pragma once
#include <QtGlobal>

// The built-in skin applied to every window.

// The pass over every window (skin_Set_All) is the application's: it runs
// the procedures below in the order of its window list.

// The main window's skin: progress fill inside its bar, the centred displays,
// the window buttons right to left from the close button, the three channel
// icons on one place and the hand cursor on every clickable control.
void skin_Set_Main();

// The other windows' procedures, in the order of the pass. Each applies to
// the window of its name and goes on past anything missing (logged): the
// standard title bar, the pictures the window shares with the main window
// and the playlist's scrollbar, the hand cursor on its clickable controls,
// and its own layout. The windows found by name (objectName, else class
// name) and their controls by objectName must be loaded when these run.
void skin_Set_welcomeForm();
void skin_Set_miniForm();
void skin_Set_playList_Form();
void skin_Set_playSetForm();
void skin_Set_aboutForm();
void skin_Set_listControl_Form();
void skin_Set_playInfo_Form();
void skin_Set_doLrcForm();
void skin_Set_check_SoundDriver_Form();
void skin_Set_search_Lrc_Internet_Form();
void skin_Set_search_Song_Internet_Form();
void skin_Set_another_PlayInfo_Form();
// Also run by the engine each time it has placed a video in the window, so
// the close image follows the window's width; running it again changes
// nothing else.
void skin_Set_VideoScreen_Form();

// The Left of every standard title label.
qint16 title_Left();
// The Top that centres a label of that height (twips) on the 300-twip title
// band that begins at 50; ties go to the even neighbour.
qint16 title_Top(const qint16 &labelHeight);
