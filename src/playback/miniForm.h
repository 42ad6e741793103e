#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/uiBeat.h"
#include "playback/playerDisplay.h"

#include <QPoint>

// The one-bar player shown in place of the main window and the playlist in
// mini mode: title and lyric marquees, position, seek and volume bars,
// transport, and a slide out of view at the top edge of the screen. Created
// when first used and never unloaded; it rests while hidden and, shown,
// draws the player as it is at that moment.
class miniForm : public Form
{
    Q_OBJECT
public:
    miniForm();

    void Form_Load() override;
    // The skin gives the volume fill its full width: the level is the player's.
    void Form_Dressed() override { playerDisplay::showVolume(Volume_Set_BG, Volume_Set); }

    // Design size in twips (701 x 46 pixels).
    static constexpr double designWidth = 10515;
    static constexpr double designHeight = 690;

    // The window's Top in twips. Slide steps of 100 twips are not whole
    // pixels, so the exact value is kept while the window stays where it was
    // put; a window moved by other means (a drag) is read back from its pixels.
    double stripTop() const;
    void setStripTop(double twips);

    // Handlers (also reached from the main window, the menus and tests).
    void Timer1_Timer();
    void mini_Button_Click();
    void close_Click();
    void playButton_Click();
    void pauseButton_Click();
    void stopButton_Click();
    void upButton_Click();
    void nextButton_Click();
    void load_Played_BG_MouseUp(int button, int shift, double x, double y);
    void Volume_Set_BG_MouseUp(int button, int shift, double x, double y);
    void Volume_ICO_Click();
    void desktop_Lrc_Click();
    void playInfo_Click();
    void auto_Hide_Lock_False_Click();
    void auto_Hide_Lock_True_Click();

    // Shared with the main window's stopped state.
    void centre_Title();

    Image *title_ICO;
    PictureBox *nameBox;
    Label *playInfo_Show;
    PictureBox *lrcBox;
    Label *lrc_Text;
    Label *play_Time;
    Image *load_Played_BG;
    Shape *load_Played;
    Image *playButton, *pauseButton, *upButton, *stopButton, *nextButton;
    Image *Volume_ICO;
    Image *Volume_Set_BG;
    Shape *Volume_Set;
    Image *auto_Hide_Lock_False, *auto_Hide_Lock_True;
    Image *desktop_Lrc, *playInfo;
    Image *mini_Button, *close;
    beatTick *Timer1;

    bool auto_Hide_Enabled = false;
    QPoint cursor_Point;
    QString last_Lrc_Line;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    void auto_Hide_Step(bool hide);
    void tick_Auto_Hide();
    // The lyric line, moved by `turn` (the tick's marquee step) when given.
    void show_Lyric_Line(playerDisplay::MarqueeTurn turn);
    void tick_Play_State();
    // Draws the player state (engine/playerState.h), read afresh from the
    // device first when `refresh`.
    void show_State(bool refresh);
    playerDisplay::PlayerView playerView();
    // True when the message was shown (nothing playing).
    bool warn_Nothing_Playing(const QString &text);

    double m_top = 0;
    double lrc_Left = 0;
    double info_Left = 0;
    bool m_inTick = false;
};
