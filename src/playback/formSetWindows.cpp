/*
 * Pins the floating and paired windows, places the main window with its docked playlist, and fills
 * the settings dialog, reaching each window through forms::get or forms::existing. set_Main_Place
 * reads the desktop into shared values first and does its arithmetic in twips, and
 * load_PlaySet_Form refills the dialog before showing it.
 */
#include "playback/formSetWindows.h"

#include "appearance/playSetForm.h"
#include "core/formLinks.h"
#include "core/formSet.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

void set_Top_Forms()
{
    if (QWidget *mini = formLinks::miniForm())
        set_Window_Top(mini, true);
    // The lyrics strip pins itself when it is made.
    if (lrcForm *lyrics = forms::existing<lrcForm>())
        set_Window_Top(lyrics, true);
}

void set_Pair_Top(bool isTop)
{
    set_Window_Top(forms::get<playList_Form>(), isTop);
    set_Window_Top(forms::get<Main>(), isTop);
}

void set_Main_Place(bool listShown, bool dockOnly)
{
    if (!get_Desktop_Info())
        return;
    Main *m = forms::get<Main>();
    // Top is saved before any move so the main window and the docked playlist keep their height on
    // the screen.
    main_Top_Save = m->Top();
    if (!listShown || !dockOnly) {
        const double originLeft = double(desktop_Origin.x()) * twips_Per_Pixel;
        // For example, with a work area right edge of 1920, 15 twips per pixel and a width of
        // 6000, left is (28800 - 6000) / 2 = 11400 plus the origin, or 8400 when the list is
        // shown.
        double left = (work_Area.right() * double(twips_Per_Pixel) - m->Width()) / 2 + originLeft;
        if (listShown)
            left -= m->Width() / 2;
        m->Move(left, main_Top_Save);
    }
    if (!listShown)
        return;
    playList_Form *list = forms::get<playList_Form>();
    // This reads Left and Top after the move above, so the playlist docks to where the main window
    // is now.
    list->Move(m->Left() + m->Width(), m->Top());
}

void refill_PlaySet_Form()
{
    playSetForm *dialog = forms::get<playSetForm>();
    if (get_AutoUpdate() == 1)
        dialog->autoUpdate->setChecked(true);
    else if (get_AutoUpdate() == 0)
        dialog->autoUpdate->setChecked(false);
    // The box shows the stored value inverted.
    if (get_isAutoPlay() == 0)
        dialog->isAutoPlay->setChecked(true);
    else if (get_isAutoPlay() == 1)
        dialog->isAutoPlay->setChecked(false);
    if (get_VideoInterface() == 0)
        dialog->openVideo_Interface->setChecked(false);
    else if (get_VideoInterface() == 1)
        dialog->openVideo_Interface->setChecked(true);
    // Called after the boxes are set, so it sees their refilled states.
    dialog->isAutoPlay_Click();
    dialog->language_Load(now_Language);
}

void load_PlaySet_Form()
{
    refill_PlaySet_Form();
    forms::get<playSetForm>()->show();
}
