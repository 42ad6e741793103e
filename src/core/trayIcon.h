#pragma once
#include <QString>

class QWidget;

// The player's icon in the notification area. Its clicks come to
// tray_WindowProc as the tray callback message with the mouse message; Linux
// has no window procedure to subclass, so the icon calls it directly. Clicks
// are ignored while the splash window is visible (start-up still runs).
// Without a notification area (Xvfb, some desktops) the player runs without
// the icon; add, tip and remove are then safe in any order and repeated.

constexpr int tray_Callback_Message = 2025;

// Adds the icon with the main window's icon; once, at start-up.
void add_Tray_Icon(QWidget *frm);
// The tip, as plain text cut to 63 characters.
void set_Tray_Tip(const QString &text);
// Removes the icon; does nothing when none was added.
void del_Tray_Icon();

// Handles one tray message (msg 2025, lParam the mouse message: 0x202 left
// button up, 0x205 right button up; others do nothing). Returns 0.
long tray_WindowProc(int msg, long lParam);
