#include "playback/VideoScreen_Form.h"

#include "core/formDrag.h"
#include "platform/units.h"

VideoScreen_Form::VideoScreen_Form()
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, units::fromVbColor(0x004000));
    setPalette(pal);
    Move(0, 0, defaultWidth, defaultHeight);

    videoScreen = new PictureBox(this);
    videoScreen->setBackColor(Qt::black);
    // The device draws into a native child of this box.
    videoScreen->setAttribute(Qt::WA_NativeWindow);
    twips::move(videoScreen, 0, 450, defaultWidth, 6750);

    videoScreen_Control = new PictureBox(this);
    twips::move(videoScreen_Control, 0, 7200, defaultWidth, 675);
    load_Played_BG = new Image(videoScreen_Control);
    twips::move(load_Played_BG, 120, 60, 10710, 135);
    load_Played = new Shape(videoScreen_Control);
    load_Played->setFillColor(Qt::white);
    twips::move(load_Played, 120, 60, 0, 135);
    AudioSource_H = new Image(videoScreen_Control);
    AudioSource_L = new Image(videoScreen_Control);
    AudioSource_R = new Image(videoScreen_Control);
    for (Image *icon : {AudioSource_H, AudioSource_L, AudioSource_R})
        twips::move(icon, 6600, 300, 525, 240);
    AudioSource_L->hide();
    AudioSource_R->hide();
    videoScreen_Button = new Image(videoScreen_Control);
    twips::move(videoScreen_Button, 7320, 300, 240, 240);
    Volume_ICO = new Image(videoScreen_Control);
    twips::move(Volume_ICO, 8760, 300, 360, 345);
    Volume_Set_BG = new Image(videoScreen_Control);
    twips::move(Volume_Set_BG, 9240, 360, 1050, 135);
    Volume_Set = new Shape(videoScreen_Control);
    twips::move(Volume_Set, 9240, 360, 1050, 135);

    // dragging by the background, also in full screen
    formDrag::attach(this, {this});
}
