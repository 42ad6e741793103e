#pragma once
#include <QString>

class QWidget;

// The player's icon in the notification area. Its mouse events come to
// tray_WindowProc with the tray callback message; clicks are ignored while
// the splash window is visible (start-up still runs).

constexpr int tray_Callback_Message = 2025;

// Adds the icon with the main window's icon; once, at start-up.
void add_Tray_Icon(QWidget *frm);
// The tip; a text longer than 63 bytes is cut to fit.
void set_Tray_Tip(const QString &text);
// Removes the icon; does nothing when none was added.
void del_Tray_Icon();

// Handles one tray message (msg 2025, lParam the mouse message:
// 0x202 left button up, 0x205 right button up). Returns 0.
long tray_WindowProc(int msg, long lParam);
