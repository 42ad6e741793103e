#include "core/formSet.h"

#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

bool set_Window_Top(QWidget *window, bool isTop)
{
    return window::setTopmost(window, isTop);
}

void set_Top_Forms()
{
    set_Window_Top(forms::get<lrcForm>(), true);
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

void set_Main_Place(bool listShown)
{
    if (!get_Desktop_Info())
        return;
    Main *m = forms::get<Main>();
    const double mainTop = m->Top();
    if (!listShown) {
        m->Move((work_Area.right() * double(twips_Per_Pixel) - m->Width()) / 2, mainTop);
        return;
    }
    playList_Form *list = forms::get<playList_Form>();
    m->setLeft(m->Left() - m->Width() / 2);
    list->setTop(m->Top());
    list->setLeft(m->Left() + m->Width());
}
