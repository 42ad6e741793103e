#pragma once

class QWidget;

// Window placement of the player's windows: topmost on and off, the screen's
// work area, and the main window centred or with the playlist docked at its
// right edge. Window sizes are twips; screen measures pixels.

// Pins a window above all others (isTop) or releases it, without moving,
// resizing or activating it. False when the system refused.
bool set_Window_Top(QWidget *window, bool isTop);

// Renews the topmost state of the floating windows (the desktop lyrics).
void set_Top_Forms();

// Measures twips_Per_Pixel, work_Area and taskbar_Height. False when the work
// area cannot be read.
bool get_Desktop_Info();

// listShown False: centres the main window horizontally, keeping its Top.
// True: moves the main window half its width to the left and docks the
// playlist window to its right edge at the same Top (the move is relative:
// each call moves another half width).
void set_Main_Place(bool listShown);
