#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QTimer>

// The player's home window: transport buttons, volume and seek bars, channel
// icons, title and lyric displays, and the row of tool icons.
class Main : public Form
{
    Q_OBJECT
public:
    Main();

    void Form_Load() override;

    // Public state read and written by other windows and the engine.
    bool isNoFlashWindow = false;
    bool playList_Is_Show = false;
    QString vesion;
    int Roll_Count = 0;
    QString Roll_Title;

    // Public operations.
    void main_Load();
    void stop_Sub();
    void Flash_Window();
    void get_Focus();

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
    QTimer *Timer1;
    QTimer *Timer2;
};
