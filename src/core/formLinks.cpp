/*
 * Keeps the callbacks of windows built elsewhere in one static record, created on first use. Each
 * attach replaces what was there before. Every call checks its callback first, so it does nothing,
 * or returns null, until the window has attached.
 */
#include "core/formLinks.h"

#include <QWidget>

namespace formLinks {

namespace {
struct Links {
    std::function<QWidget *()> mini;
    std::function<void(const QPoint &)> menu;
    std::function<void(const QPoint &)> playlistMenu;
    std::function<void(const QString &)> about;
};
Links &links()
{
    static Links l;
    return l;
}
} // namespace

void attachMiniForm(std::function<QWidget *()> miniForm) { links().mini = std::move(miniForm); }

void attachMenus(std::function<void(const QPoint &)> menu, std::function<void(const QPoint &)> playlistMenu)
{
    links().menu = std::move(menu);
    links().playlistMenu = std::move(playlistMenu);
}

void attachAboutForm(std::function<void(const QString &)> showAbout) { links().about = std::move(showAbout); }

QWidget *miniForm() { return links().mini ? links().mini() : nullptr; }
// Only tests that a callback is set, without calling it, so asking never creates the mini window.
bool hasMiniForm() { return bool(links().mini); }
bool hasMenus() { return bool(links().menu); }
bool hasAboutForm() { return bool(links().about); }

void showAbout(const QString &hand)
{
    if (links().about)
        links().about(hand);
}

void popupMenu(const QPoint &at)
{
    if (links().menu)
        links().menu(at);
}

void popupPlaylistMenu(const QPoint &at)
{
    if (links().playlistMenu)
        links().playlistMenu(at);
}

} // namespace formLinks
