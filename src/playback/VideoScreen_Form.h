#pragma once
#include "core/Controls.h"
#include "core/Form.h"

// The video window: the engine opens a video with the device drawing into
// `videoScreen` and mirrors the channel into the control bar's icons. The
// window's title row, control-bar handlers, keys, clock and full-screen
// geometry are the video window's own work, not the engine's.
class VideoScreen_Form : public Form
{
    Q_OBJECT
public:
    VideoScreen_Form();

    // Default (windowed) size in twips; put_Video_Window refuses a smaller window.
    static constexpr double defaultWidth = 10950;
    static constexpr double defaultHeight = 7875;

    PictureBox *videoScreen;            // native window: the device's parent
    PictureBox *videoScreen_Control;    // the control bar
    Image *load_Played_BG;
    Shape *load_Played;
    Image *AudioSource_H, *AudioSource_L, *AudioSource_R;
    Image *videoScreen_Button;
    Image *Volume_ICO;
    Image *Volume_Set_BG;
    Shape *Volume_Set;
};
