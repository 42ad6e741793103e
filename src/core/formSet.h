#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

// Window placement: topmost on and off and the screen's metrics. Window sizes
// are twips; screen measures pixels. The procedures that place particular
// windows are in playback/formSetWindows.h.

// The taskbar's rectangle, in pixels from the primary screen's top-left
// corner, kept as Left, Top, Right, Bottom edges: Linux has no taskbar window,
// so it is the desktop panel strip that takes the most room from the screen.
// Keeps its value when there is no such strip (0 at start).
extern QRect taskbar_Rect;
// The main window's Top, kept by set_Main_Place while it moves the window.
extern double main_Top_Save;
// The primary screen's top-left corner in pixels of the whole desktop. On X11
// it is not always 0,0; work_Area is measured from it and placement adds it back.
extern QPoint desktop_Origin;

// Pins a window above all others (isTop) or releases it, without re-creating,
// moving, resizing or activating it. False when the system refused.
bool set_Window_Top(QWidget *window, bool isTop);

// Measures twips_Per_Pixel, work_Area, taskbar_Rect and taskbar_Height. False
// when there is no screen or its work area is empty; nothing is changed then.
bool get_Desktop_Info();
