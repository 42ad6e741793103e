#pragma once
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

// Windows that the window utilities call but that are built elsewhere (the
// mini window, the pop-up menus, the about box). Each attaches itself with one
// call; until it has, the utilities go on without it.
namespace formLinks {

// The mini window, created hidden when it does not exist yet.
void attachMiniForm(std::function<QWidget *()> miniForm);
// The pop-up menus: `menu` (main window and tray icon) and `playlist_Menu`
// (playlist window), each shown at a desktop position in pixels; the call
// returns when the menu has closed.
void attachMenus(std::function<void(const QPoint &)> menu, std::function<void(const QPoint &)> playlistMenu);
// The about box: sets its `hand` to the name of the window the request came
// from and shows it, not modal.
void attachAboutForm(std::function<void(const QString &hand)> showAbout);

// What the utilities call; each does nothing (null) while its window is missing.
QWidget *miniForm();
bool hasMiniForm();
bool hasMenus();
bool hasAboutForm();
void showAbout(const QString &hand);
void popupMenu(const QPoint &at);
void popupPlaylistMenu(const QPoint &at);

} // namespace formLinks
