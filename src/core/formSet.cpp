#include "core/formSet.h"

#include "core/publciParameter.h"
#include "platform/window.h"

bool set_Window_Top(QWidget *window, bool isTop)
{
    return window::setTopmost(window, isTop);
}

bool get_Desktop_Info()
{
    twips_Per_Pixel = 15;
    const QRect area = window::workArea();
    if (area.isEmpty())
        return false;
    // Kept as Left, Top, Right, Bottom edges the way the system reports them.
    work_Area = QRect(QPoint(area.left(), area.top()), QPoint(area.right() + 1, area.bottom() + 1));
    const QRect bar = window::taskbarRect();
    if (!bar.isEmpty())
        taskbar_Height = bar.height();
    return true;
}
