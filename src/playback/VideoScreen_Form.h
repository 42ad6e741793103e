#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/uiBeat.h"
#include "playback/playerDisplay.h"

// The video window: the engine opens a video with the device drawing into
// `videoScreen`. A title row (icon, title, full-screen link, close) over the
// video box and a control bar along the bottom edge: seek bar, transport,
// position, scrolling title, channel, hide, full screen, mute, volume and a
// clock. Two geometries: windowed at the default size, and full screen with
// the title row hidden and the window on top; `video_IsFullScreen` carries
// the geometry over to the window made for the next video.
class VideoScreen_Form : public Form
{
    Q_OBJECT
public:
    VideoScreen_Form();
    ~VideoScreen_Form() override;

    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void Form_KeyUp(int &keyCode, int shift) override;

    // Default (windowed) size in twips.
    static constexpr double defaultWidth = 10950;
    static constexpr double defaultHeight = 7875;
    // The windowed size on this screen, in twips: the default, or the work
    // area where that is smaller (a scaled screen). put_Video_Window refuses
    // a window smaller than this.
    static double normalWidth();
    static double normalHeight();

    // Geometry (twips).
    void setScreenSize(int w, int h, bool isLoad);
    void setScreenSize_Default();
    void set_Str_ControlVideo_Place();
    void setFullScreen(bool isLoad);
    void fullScreen_Button_Click();

    // Handlers of the title row and the control bar.
    void close_Click();
    void videoScreen_Button_Click();
    void fullScreen_imgButton_Click() { fullScreen_Button_Click(); }
    void playButton_Click();
    void pauseButton_Click();
    void stopButton_Click();
    void upButton_Click();
    void nextButton_Click();
    void Volume_ICO_Click();
    void Volume_Set_BG_MouseUp(int button, int shift, double x, double y);
    void load_Played_BG_MouseUp(int button, int shift, double x, double y);
    // clicked: 0 stereo, 1 left, 2 right (the icon that was showing).
    void AudioSource_Click(int clicked);
    // Shows the icon of `audioSource` (0 stereo, 1 left, 2 right) alone.
    void showChannel(int audioSource);
    void Timer1_Timer();

    Image *title_ICO;
    Label *title;
    Label *fullScreen_Button;
    Image *close;
    PictureBox *videoScreen;            // native window: the device's parent
    PictureBox *videoScreen_Control;    // the control bar
    Image *load_Played_BG;
    Shape *load_Played;
    Image *playButton, *pauseButton, *stopButton, *upButton, *nextButton;
    Label *play_Time;
    PictureBox *nameBox;
    Label *playInfo_Show;
    Image *AudioSource_H, *AudioSource_L, *AudioSource_R;
    Image *videoScreen_Button;
    Image *fullScreen_imgButton;
    Image *Volume_ICO;
    Image *Volume_Set_BG;
    Shape *Volume_Set;
    Label *nowTime;
    beatTick *Timer1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void wire();
    void set_Control_Place(bool fullScreen, bool noReplay);
    void place_Bar();
    void videoKey_Control(int KeyCode, int Shift);
    void tick_Clock();
    void catch_Up_Display();
    // Draws the player state (engine/playerState.h), read afresh from the
    // device first when `refresh`.
    void show_State(bool refresh);
    playerDisplay::PlayerView playerView();
    qint64 m_clockSecond = -1;
    QString m_clockText;
    // The clock's text for the current second.
    const QString &clockText();
    // The clock's width the bar was laid out for: the bar is laid out again
    // when the shown time is wider or narrower than that.
    int m_placedClockWidth = -1;
    void tick_Play_State();
    // Still the video window of the program (not unloaded meanwhile).
    bool isCurrent() const;

    double info_Left = 0;
};
