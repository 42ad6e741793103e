// The video window's title bar, close image and control bar pictures.
#include "appearance/skinFamily.h"
#include "appearance/skinSet.h"

#include "appearance/skin.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"

using namespace skinFamily;

void skin_Set_VideoScreen_Form()
{
    VideoScreen_Form *f = forms::get<VideoScreen_Form>();
    Main *m = forms::get<Main>();
    auto c = [f](const char *name) { return control(f, QLatin1String(name)); };

    // 1-3. Standard title bar, then the close image 100 twips inside the
    // window's current right edge (windowed or full screen).
    QWidget *close = c("close");
    standardTitleBar(c("title_ICO"), c("title"), close);
    if (close) {
        const float left = float(f->Width()) - float(twips::width(close)) - 100.0f;
        twips::setLeft(close, left);
    }

    // 4-17. Hand cursor on the bar, with the main window's picture where the
    // control has one of the same role. Never the native video child.
    struct Step {
        const char *name;
        Image *source; // none: the cursor only
    };
    const Step steps[] = {
        {"fullScreen_Button", nullptr},
        {"nextButton", m->nextButton},
        {"playButton", m->playButton},
        {"pauseButton", m->pauseButton},
        {"stopButton", m->stopButton},
        {"upButton", m->upButton},
        {"AudioSource_H", m->AudioSource_H},
        {"AudioSource_L", m->AudioSource_L},
        {"AudioSource_R", m->AudioSource_R},
        {"Volume_ICO", m->Volume_ICO},
        {"Volume_Set_BG", nullptr},
        {"videoScreen_Button", m->videoScreen_Button},
        {"fullScreen_imgButton", nullptr},
        {"load_Played_BG", nullptr},
    };
    handCursor({close});
    for (const Step &s : steps) {
        QWidget *w = c(s.name);
        if (s.source)
            copyPicture(w, s.source->picture(), QLatin1String(s.name));
        else if (w && qstrcmp(s.name, "fullScreen_imgButton") == 0 && pictureOf(w).isNull())
            copyPicture(w, skin::picture(QLatin1String(s.name)), QLatin1String(s.name)); // its design picture
        handCursor({w});
    }
}
