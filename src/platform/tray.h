#pragma once
#include <QIcon>
#include <QString>

#include <functional>

// The one icon of the program in the desktop's notification area (the
// Windows Shell_NotifyIcon add, modify and delete). Its mouse events reach
// the callback as the Windows mouse message numbers the tray handler was
// designed around. Once added, the icon is removed by app::end() as well.
namespace tray {

enum MouseMessage { LButtonUp = 0x202, LButtonDblClk = 0x203, RButtonUp = 0x205, MButtonUp = 0x208 };

// Adds the icon. False when one is already added (it is left as it is);
// true otherwise, also when the desktop has no notification area (the
// player then runs without the icon and later calls do nothing).
bool add(const QIcon &icon, std::function<void(int mouseMessage)> callback);

// Sets the tip, shown as plain text (markup shows literally), cut to 63
// characters. False without an icon.
bool setTip(const QString &tip);

// Removes the icon. False when there was none.
bool remove();

bool isAdded();
// The tip as set (after cutting); empty without an icon.
QString tip();

// The tip text cut to at most 63 characters, never inside one (a surrogate
// pair stays whole). The field of the original held 63 bytes of the Windows
// code page; counting characters keeps a Chinese title readable.
QString cutTip(const QString &tip);

// What the tray host is handed for a plain-text tip: X11 tray hosts render a
// tip that looks like markup as rich text, so such a tip goes escaped.
QString tipForHost(const QString &plainTip);

// The mouse message an activation of the icon stands for. On X11 the second
// click of a double-click arrives as DoubleClick instead of a second Trigger,
// so it counts as a left click as well: a double-click is two left clicks.
int mouseMessageOf(int activationReason);

} // namespace tray
