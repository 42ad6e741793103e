#pragma once

class QWidget;

// Window placement: topmost on and off and the screen's work area. Window
// sizes are twips; screen measures pixels.

// Pins a window above all others (isTop) or releases it, without moving,
// resizing or activating it. False when the system refused.
bool set_Window_Top(QWidget *window, bool isTop);

// Measures twips_Per_Pixel, work_Area and taskbar_Height. False when the work
// area cannot be read.
bool get_Desktop_Info();

// The procedures of this module that move particular windows are in
// playback/formSetWindows.h.
