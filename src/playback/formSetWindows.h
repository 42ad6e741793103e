#pragma once

// Window placement that moves particular windows: the floating windows kept
// on top, the main window and its docked playlist, and the settings dialog
// filled from the stored settings. Window sizes are twips.

// Pins the mini window, then the desktop-lyrics window, above all others
// (each is created hidden if needed).
void set_Top_Forms();

// Pins (or releases) the playlist window, then the main window: on and off
// again leaves both at the top of the ordinary windows, the main one above.
void set_Pair_Top(bool isTop);

// Places the main window and the playlist; idempotent, so the main window
// never creeps off the screen. Nothing moves when the work area cannot be read.
// - listShown False: the main window centred on the work area's Right edge
//   alone, (work_Area Right x 15 - Width) / 2, its Top kept; the playlist
//   does not move.
// - listShown True: the main window half its width left of that centre, its
//   Top kept, and the playlist docked at its right edge and Top.
// - dockOnly (with listShown True): the main window stays where it is and
//   only the playlist docks to it (for re-showing a playlist that was on).
void set_Main_Place(bool listShown, bool dockOnly = false);

// Fills the settings dialog's three check boxes from the stored settings
// (a stored value other than 0 and 1 leaves its box) and its language
// option, then runs its isAutoPlay_Click. The menu's help entry runs it
// before showing the dialog's help, so that an OK there cannot save the
// design values over the user's settings.
void refill_PlaySet_Form();

// refill_PlaySet_Form, then shows the dialog, not modal. The callers disable
// the main and playlist windows themselves.
void load_PlaySet_Form();
