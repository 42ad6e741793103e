#include "playback/formSetWindows.h"

#include "core/formSet.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

void set_Top_Forms()
{
    set_Window_Top(forms::get<lrcForm>(), true);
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
