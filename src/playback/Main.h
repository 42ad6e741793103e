#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "core/uiBeat.h"
#include "playback/playerDisplay.h"

// The player's home window: transport buttons, volume and seek bars, channel
// icons, title and lyric displays, and the row of tool icons.
// The application's title (App.Title): the caption marquee turns it with
// the window caption. Not the Qt application name, which names the settings folder.
extern QString app_Title;

class Main : public Form
{
    Q_OBJECT
public:
    Main();

    void Form_Load() override;
    // Key releases go to the shortcuts as the window "Main".
    void Form_KeyUp(int &keyCode, int shift) override;
    // Ends the program, as the close image does.
    void windowManager_Close() override { closeButton_Click(); }

    // Public state read and written by other windows and the engine.
    bool isNoFlashWindow = false;
    bool playList_Is_Show = false;
    // The version lives with the shared values, where the folders and the
    // registry read it without the window.
    QString &vesion = program_Vesion;
    qint16 Roll_Count = 0;
    QString Roll_Title;

    // Public operations.
    // Loads the list and opens the last played file; resume_Play starts it
    // once the window is on screen, so the fade-in runs where it is heard
    // with the window, not behind the splash.
    void main_Load();
    void resume_Play();
    bool isResumePending() const { return m_resumePending; }
    void stop_Sub();
    void Flash_Window();
    void get_Focus();

    // Button actions also reached from the pop-up menus and the shortcuts.
    void playButton_Click();
    void openFile_Button_Click();
    void playListButton_Click();
    void playInfo_Click();
    void check_SoundDriver_Click();
    void desktop_Lrc_Click();
    void do_Lrc_Click();
    void song_GoTo_List_Click();
    void welcome_Click();
    // The two search links: show or hide their window, prefilled when shown.
    void search_Lrc_Internet_Click();
    void search_Song_Internet_Click();
    void closeButton_Click();
    // Mini mode: the strip at the top edge in place of this window and the playlist.
    void mini_Button_Click();
    void videoScreen_Button_Click();

    // The two timers' ticks (the main loop and the caption marquee).
    void Timer1_Timer();
    void Timer2_Timer();

    // Controls (design geometry in twips is set in the constructor).
    Label *title;
    Image *title_ICO;
    Image *minimizeButton, *mini_Button, *closeButton;
    PictureBox *nameBox;
    Label *playInfo_Show;
    Label *play_Time;
    Image *Volume_ICO;
    Image *Volume_Set_BG;
    Shape *Volume_Set;
    Image *load_Played_BG;
    Shape *load_Played;
    Image *playButton, *pauseButton;
    Image *stopButton, *upButton, *nextButton;
    Image *openFile_Button;
    Image *playSet_Button, *playListButton;
    Image *AudioSource_H, *AudioSource_L, *AudioSource_R;
    Image *desktop_Lrc, *playInfo, *song_GoTo_List, *do_Lrc, *check_SoundDriver, *videoScreen_Button;
    Label *welcome, *search_Lrc_Internet, *search_Song_Internet;
    PictureBox *lrcBox;
    Label *lrc_Text;
    Label *link;
    Image *CopyRight_ICO;
    beatTick *Timer1;
    beatTick *Timer2;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void wire();

    // Private handlers of the window's own controls.
    void pauseButton_Click();
    void stopButton_Click();
    void upButton_Click();
    void nextButton_Click();
    void minimizeButton_Click();
    void link_Click();
    void Volume_ICO_Click();
    void Volume_Set_BG_MouseUp(int button, int shift, double x, double y);
    void load_Played_BG_MouseUp(int button, int shift, double x, double y);
    void AudioSource_Click(int clicked);
    void show_Audio_Source(int source);
    // Draws the player state (engine/playerState.h): the tick after its
    // poll, and any change the engine or another window makes.
    void show_State();
    // What this window shows of the player, for the shared display steps.
    playerDisplay::PlayerView playerView();

    // Main loop steps (mainLoop.cpp), in the order a tick runs them.
    void loop_Lyric_Line();
    void loop_Play_State();
    void loop_List_Scrollbars();
    void loop_Caption_Marquee();

    void centre_In_Box(Label *label, PictureBox *box);

    QString last_Lrc_Line;
    QString openFile_Path;
    // Lefts of the two marquee labels in twips, kept apart from the pixel
    // grid so that 50- and 30-twip steps do not round away.
    double lrc_Left = 0;
    double info_Left = 0;
    // The last played file is open and waits for resume_Play.
    bool m_resumePending = false;
};
