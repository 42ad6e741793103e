// The main window's actions: start of playback, the stopped state, the
// transport buttons, the volume and seek bars, the channel icons and the
// window toggles.
#include "playback/Main.h"

#include "appearance/skin.h"
#include "core/fileShell.h"
#include "core/formSet.h"
#include "playback/formSetWindows.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "core/windowHold.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "online/search_Lrc_Internet_Form.h"
#include "online/search_Song_Internet_Form.h"
#include "online/welcomeForm.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "playback/VideoScreen_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "playback/playerDisplay.h"
#include "playback/playerSurfaces.h"
#include "playback/videoChannelShown.h"
#include "engine/trackSideEffects.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <array>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcMain)

// ---- start of playback and the stopped state

void Main::main_Load()
{
    // Cleared first, so that a skipped or failed resume leaves resume_Play nothing to play; it
    // becomes true only after open_Music returns for an existing file.
    m_resumePending = false;
    try {
        playList_Form *list = forms::get<playList_Form>();
        // A resume is tried only when the list loads, holds at least one entry and
        // get_isAutoPlay() returns 0; in every other case the timer starts right here.
        if (load_PlayList() && list->playList_Item->ListCount() > 0 && get_isAutoPlay() == 0) {
            const QString last = get_LastPlayFileName();
            // An empty last-file name only resets the display to the stopped state; an existing
            // file is opened but not played, with the play left to resume_Play; a missing file
            // gets close_Music(0).
            if (last.isEmpty()) {
                stop_Sub();
            } else if (file_Exists(last)) {
                open_Music(last);
                m_resumePending = true;
            } else {
                close_Music(0);
            }
        }
    } catch (const std::exception &e) {
        // Errors from loading or opening are logged and swallowed, so the window is still enabled
        // below.
        qCWarning(lcMain) << "resuming the last file failed:" << e.what();
    }
    // The main loop would read the opened, not yet playing track as one that
    // ended: it starts with the play.
    if (!m_resumePending)
        Timer1->start();
    setEnabled(true);
}

void Main::resume_Play()
{
    // std::exchange reads and clears the flag in one step, so a second call plays nothing, yet it
    // still starts the timer.
    if (std::exchange(m_resumePending, false)) {
        try {
            play_Music();
            // The index is one-based: a ListIndex of 0 gives 1.
            current_Play_Index = forms::get<playList_Form>()->playList_Item->ListIndex() + 1;
        } catch (const std::exception &e) {
            qCWarning(lcMain) << "resuming the last file failed:" << e.what();
        }
    }
    // Started on every path, including a failed resume, so the main loop always runs after this.
    Timer1->start();
}

void Main::stop_Sub()
{
    setCaption(title->caption());
    lrc_Text->setCaption(QString());
    playInfo_Show->setCaption(welcome_Text);
    centre_In_Box(playInfo_Show, nameBox);
    play_Time->setCaption(QStringLiteral("00:00:00 - 00:00:00"));
    // The seek fill shrinks to 15 twips, not 0.
    twips::setWidth(load_Played, 15);
    playButton->setVisible(true);
    pauseButton->setVisible(false);
    // existing rather than get, so a lyrics window that was never made is not created only to be
    // cleared.
    if (lrcForm *lyrics = forms::existing<lrcForm>())
        lyrics->clearLine();
}

// ---- transport

void Main::playButton_Click()
{
    // With the lyrics timer off and the remembered file still on disk, the track is closed and
    // reopened before playing; otherwise play_Music goes on with whatever is open.
    if (!playerDisplay::lyricsTimerOn() && file_Exists(nowPlay_File)) {
        stopButton_Click();
        open_Music(nowPlay_File);
    }
    play_Music();
}

void Main::pauseButton_Click()
{
    pause_Music();
}

void Main::stopButton_Click()
{
    stop_Sub();
    close_Music(0);
}

void Main::upButton_Click()
{
    // When playMode_Value is 1, both up and next send 3; otherwise up sends 2 and next sends 1.
    change_Song(playMode_Value == 1 ? 3 : 2);
}

void Main::nextButton_Click()
{
    change_Song(playMode_Value == 1 ? 3 : 1);
}

void Main::openFile_Button_Click()
{
    // A QPointer becomes null if the playlist window is destroyed while the dialog runs, so the
    // check below skips it.
    QPointer<playList_Form> list = forms::get<playList_Form>();
    // Held for the file dialog, so that a settings dialog or an about box
    // opened from the tray meanwhile keeps the pair when this one ends.
    static const char fileDialog = 0;
    // The key is the address of a function-local static, which is unique to this handler; the
    // release with the same key comes after the try/catch, so it also runs after a logged
    // exception.
    windowHold::hold(&fileDialog, {list, this});
    try {
        openFile_Path = file_Dialog(this, 1, addFile_Title, QString(), media_Filter, QString(), QString());
        if (!openFile_Path.isEmpty() && list) {
            const QString name = get_Song_Name(openFile_Path);
            if (search_In_List(openFile_Path)) {
                // Already listed: point at it (and at namesakes from other folders), play nothing.
                if (!name.isEmpty())
                    list->select_Title(name);
            } else {
                // When check_Play_State reports 3, the open track is closed before the new file is
                // added.
                if (check_Play_State() == 3)
                    close_Music(0);
                if (!name.isEmpty()) {
                    list->add_Entry(openFile_Path);
                    // This is the list count after the add: a list of 4 that gains the file gives
                    // 5.
                    current_Play_Index = list->playList_Item->ListCount();
                    open_Music(openFile_Path);
                    play_Music();
                } else {
                    msgbox::show(addFile_Error, msgbox::Critical, error_Title, this);
                }
                // This also covers the error branch and an open that left no length, so the
                // display never shows a dead track as playing.
                if (get_Length() == 0)
                    stop_Sub();
                save_PlayList();
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcMain) << "opening a file failed:" << e.what();
    }
    windowHold::releaseAll(&fileDialog);
}

// ---- volume, seek and channel

void Main::Volume_Set_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::volumeRelease(Volume_Set_BG, x, 30, 0);
}

void Main::Volume_ICO_Click()
{
    playerDisplay::mute();
}

void Main::load_Played_BG_MouseUp(int, int, double x, double)
{
    playerDisplay::seekRelease(playerView(), this, load_Played_BG, x, true);
}

playerDisplay::PlayerView Main::playerView()
{
    // The leading 0 tells playerDisplay which window's controls these are; the video window passes
    // 2.
    return {0, playButton, pauseButton, play_Time, playInfo_Show, nameBox, load_Played, &info_Left};
}

void Main::show_State()
{
    // A stopped player gets the same display the stop button gives.
    if (playerState::instance().mode() == playerState::Stopped)
        stop_Sub();
    else
        playerDisplay::showState(playerView());
}

void Main::show_Audio_Source(int source)
{
    // The index order is the channel order: a source of 1 shows only AudioSource_L, and a value
    // outside 0..2 hides all three.
    Image *const icons[] = {AudioSource_H, AudioSource_L, AudioSource_R};
    for (int k = 0; k < 3; ++k)
        icons[k]->setVisible(k == source);
}

void Main::AudioSource_Click(int clicked)
{
    playerDisplay::chooseChannel(clicked);
}

// ---- window toggles and links

void Main::minimizeButton_Click()
{
    playList_Form *list = forms::get<playList_Form>();
    list->setVisible(false);
    // The flag is updated before set_Main_Place, so the placement sees the list as hidden.
    playList_Is_Show = false;
    set_Main_Place(false);
    showMinimized();
}

void Main::mini_Button_Click()
{
    hide();
    forms::get<playList_Form>()->hide();
    miniForm *mini = forms::get<miniForm>();
    // The strip keeps the Left it was left at and goes to the top edge.
    mini->setStripTop(0);
    mini->show();
    set_Top_Forms();
}

void Main::videoScreen_Button_Click()
{
    VideoScreen_Form *video = forms::get<VideoScreen_Form>();
    video->setVisible(!video->isVisible());
}

void Main::playListButton_Click()
{
    playList_Form *list = forms::get<playList_Form>();
    if (!list->isVisible()) {
        list->setVisible(true);
        playList_Is_Show = true;
        set_Main_Place(true);
    } else {
        playList_Is_Show = false;
        set_Main_Place(false);
        list->setVisible(false);
    }
}

void Main::song_GoTo_List_Click()
{
    select_Playing_Item(nowPlay_File);
    playList_Form *list = forms::get<playList_Form>();
    if (!list->isVisible()) {
        list->setVisible(true);
        playList_Is_Show = true;
        set_Main_Place(true);
    }
}

void Main::playInfo_Click()
{
    // With nothing to show the window is not made just to stay hidden.
    playInfo_Form *shown = forms::existing<playInfo_Form>();
    const bool visible = shown && shown->isVisible();
    // With no length, or with the lyrics timer off while the window is hidden, an error box is
    // shown; a visible window can still be toggled off with the timer off.
    if (get_Length() == 0 || (!playerDisplay::lyricsTimerOn() && !visible)) {
        msgbox::show(noPlay_NoInfo, msgbox::Exclamation, error_Title, this);
        // The form is looked up again after the box rather than reusing the earlier pointer.
        if ((shown = forms::existing<playInfo_Form>()))
            shown->setVisible(false);
        return;
    }
    forms::get<playInfo_Form>()->setVisible(!visible);
}

void Main::check_SoundDriver_Click()
{
    forms::get<check_SoundDriver_Form>()->setVisible(true);
}

void Main::desktop_Lrc_Click()
{
    if (get_Length() == 0 || !playerDisplay::lyricsTimerOn()) {
        msgbox::show(noPlay_LrcHide, msgbox::Exclamation, error_Title, this);
        return;
    }
    lrcForm *lyrics = forms::get<lrcForm>();
    // A lyrics form that is not isOK leaves the toggle untouched.
    if (!lyrics->isOK)
        return;
    lyrics->lrc_Text->setVisible(!lyrics->lrc_Text->isVisible());
    lyrics->position();
    // The isVisible field mirrors the label's visibility after the toggle.
    lyrics->isVisible = lyrics->lrc_Text->isVisible();
}

void Main::do_Lrc_Click()
{
    doLrcForm *editor = forms::get<doLrcForm>();
    editor->setVisible(!editor->isVisible());
    // startLoad runs on both show and hide, unlike the two search forms below, which load only
    // when shown.
    editor->startLoad();
}

void Main::welcome_Click()
{
    welcome->setVisible(false);
    bool isAuto = false;
    forms::get<welcomeForm>()->Start(isAuto);
}

void Main::link_Click()
{
    // The address comes from the settings; it opens as any outside link does.
    open_Outside_Link(link->caption());
}

void Main::closeButton_Click()
{
    // Unloading the splash ends the program; without one (tests) end it directly.
    if (Form *start = forms::startObject())
        forms::unload(start);
    else
        app::end();
}

void Main::search_Lrc_Internet_Click()
{
    search_Lrc_Internet_Form *form = forms::get<search_Lrc_Internet_Form>();
    form->setVisible(!form->isVisible());
    // Loading starts only when the toggle has just shown the form.
    if (form->isVisible())
        form->startLoad();
}

void Main::search_Song_Internet_Click()
{
    search_Song_Internet_Form *form = forms::get<search_Song_Internet_Form>();
    form->setVisible(!form->isVisible());
    if (form->isVisible())
        form->startLoad();
}
