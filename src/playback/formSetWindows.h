#pragma once

// Window placement that moves particular windows: the floating windows kept
// on top, and the main window centred or with the playlist docked at its
// right edge. Window sizes are twips.

// Renews the topmost state of the floating windows (the desktop lyrics).
void set_Top_Forms();

// listShown False: centres the main window horizontally, keeping its Top.
// True: moves the main window half its width to the left and docks the
// playlist window to its right edge at the same Top (the move is relative:
// each call moves another half width).
void set_Main_Place(bool listShown);
