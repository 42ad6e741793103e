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

// Sets the tip. A tip longer than 63 bytes in UTF-8 is cut, on a character
// boundary, to fit the 64-byte field of the original. False without an icon.
bool setTip(const QString &tip);

// Removes the icon. False when there was none.
bool remove();

bool isAdded();
// The tip as set (after cutting); empty without an icon.
QString tip();

// The tip text cut to at most 63 bytes of UTF-8 without splitting a character.
QString cutTip(const QString &tip);

} // namespace tray
