#include "playback/shortcutKeys.h"

#include "appearance/playSetForm.h"
#include "core/formLinks.h"
#include "core/formSet.h"
#include "platform/app.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/formSetWindows.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"

#include <QPointer>

namespace {

enum Key {
    VK_RETURN = 13, VK_ESCAPE = 27, VK_DELETE = 46, VK_A = 65, VK_S = 83,
    VK_F2 = 113, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
};
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;

// Marks every entry, pumping messages between rows; rows may go meanwhile,
// so the count is read afresh each time round.
void selectAll(playList_Form *form)
{
    QPointer<playList_Form> list(form);
    list->controlEnabled(false);
    for (int i = 0; list && i < list->playList_Item->ListCount(); ++i) {
        playList_Form::doEvents();
        if (list && i < list->playList_Item->ListCount())
            list->playList_Item->setSelected(i, true);
    }
    if (list)
        list->controlEnabled(true);
}

bool mainOnly(int key)
{
    switch (key) {
    case VK_F7: forms::get<Main>()->openFile_Button_Click(); return true;
    case VK_F2: forms::get<Main>()->playButton_Click(); return true;
    default: return false;
    }
}

bool playlistOnly(int key, int shift)
{
    playList_Form *list = forms::get<playList_Form>();
    switch (key) {
    // Shift alone deletes from the disk; any other state (Ctrl+Shift too)
    // only removes from the list.
    case VK_DELETE: list->delOne(shift == ShiftMask ? 1 : 0, false); return true;
    case VK_A:
        if (!(shift & CtrlMask))
            return false;
        selectAll(list);
        return true;
    case VK_F7: list->addFile_Click(); return true;
    case VK_RETURN:
    case VK_F2: list->playThis(); return true;
    default: return false;
    }
}

void endProgram()
{
    // Unloading the splash ends the program; without one, end it directly.
    if (Form *start = forms::startObject())
        forms::unload(start);
    else
        app::end();
}

} // namespace

void shortcut_Key_Down(int KeyCode, int Shift, const QString &formName)
{
    const QString name = formName.toUpper();
    if (name == QLatin1String("MAIN") && mainOnly(KeyCode))
        return;
    if (name == QLatin1String("PLAYLIST_FORM") && playlistOnly(KeyCode, Shift))
        return;

    switch (KeyCode) {
    case VK_ESCAPE:
        endProgram();
        return;
    case VK_F12:
        // The about box holds the main window and the playlist until it closes.
        formLinks::showAbout(formName);
        return;
    case VK_S:
        if (!(Shift & CtrlMask))
            return;
        open_PlaySet_Form();
        return;
    case VK_F8: {
        // Only hidden: the main window stays where the docked pair put it.
        playList_Form *list = forms::get<playList_Form>();
        Main *m = forms::get<Main>();
        if (list->isVisible()) {
            list->hide();
            m->playList_Is_Show = false;
        }
        m->get_Focus();
        return;
    }
    case VK_F11: {
        if (forms::get<Main>()->videoScreen_Button->isHidden())
            return;
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        video->setVisible(!video->isVisible());
        if (video->isVisible())
            set_Window_Top(video, true);
        return;
    }
    case VK_F6: change_Song(1); return;
    case VK_F5: change_Song(2); return;
    case VK_F4:
        close_Music(0);
        forms::get<Main>()->stop_Sub();
        return;
    case VK_F3: pause_Music(); return;
    case VK_F10: forms::get<playList_Form>()->to_Folder(); return;
    case VK_F9: forms::get<playList_Form>()->open_Folder(); return;
    default: return;
    }
}
