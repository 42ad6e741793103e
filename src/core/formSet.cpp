#include "core/formSet.h"

#include "core/publciParameter.h"
#include "platform/window.h"

QRect taskbar_Rect;
double main_Top_Save = 0;
QPoint desktop_Origin;

bool set_Window_Top(QWidget *window, bool isTop)
{
    return window::setTopmost(window, isTop);
}

namespace {
// A pixel rectangle of the desktop as Left, Top, Right, Bottom edges (Right
// and Bottom one past the last pixel, the way the system reports them),
// measured from the screen's corner.
QRect edgesFrom(const QRect &r, const QPoint &origin)
{
    return QRect(r.topLeft() - origin, r.bottomRight() + QPoint(1, 1) - origin);
}
} // namespace

bool get_Desktop_Info()
{
    twips_Per_Pixel = 15;
    const QRect screen = window::screenRect();
    const QRect area = window::workArea();
    if (screen.isEmpty() || area.isEmpty())
        return false;
    desktop_Origin = screen.topLeft();
    work_Area = edgesFrom(area, desktop_Origin);
    const QRect bar = window::taskbarStrip(screen, area);
    if (!bar.isEmpty()) {
        taskbar_Rect = edgesFrom(bar, desktop_Origin);
        taskbar_Height = taskbar_Rect.bottom() - taskbar_Rect.top();
    }
    return true;
}
