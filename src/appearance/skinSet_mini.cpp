// The mini window's rows and fills and the playlist window's title bar.
#include "appearance/skinFamily.h"
#include "appearance/skinSet.h"

#include "appearance/skin.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

using namespace skinFamily;

void skin_Set_miniForm()
{
    Form *f = form(QStringLiteral("miniForm"));
    if (!f)
        return;
    Main *m = forms::get<Main>();
    auto c = [f](const char *name) { return control(f, QLatin1String(name)); };
    designBackground(f, QStringLiteral("miniForm_BG"));

    // 1. Progress fill inside its bar.
    QWidget *load_Played = c("load_Played");
    QWidget *load_Played_BG = c("load_Played_BG");
    if (load_Played && load_Played_BG) {
        twips::setWidth(load_Played, 15);
        twips::setLeft(load_Played, twips::left(load_Played_BG) + 30);
        twips::setHeight(load_Played, twips::height(load_Played_BG) - 40);
        twips::setTop(load_Played, twips::top(load_Played_BG) + 30);
    }

    // 2. Title icon: the program picture in its designed place.
    QWidget *title_ICO = c("title_ICO");
    copyPicture(title_ICO, m->title_ICO->picture(), QStringLiteral("title_ICO"));
    setStretch(title_ICO, true);

    // 3-4. Back-to-normal button right against the close button.
    QWidget *mini_Button = c("mini_Button");
    QWidget *close = c("close");
    copyPicture(mini_Button, m->mini_Button->picture(), QStringLiteral("mini_Button"));
    copyPicture(close, m->closeButton->picture(), QStringLiteral("closeButton"));
    if (mini_Button && close) {
        twips::setLeft(mini_Button, twips::left(close) - twips::width(mini_Button));
        twips::setTop(mini_Button, twips::top(close));
    }

    // 5. The two auto-hide switch images on one place.
    QWidget *lockTrue = c("auto_Hide_Lock_True");
    QWidget *lockFalse = c("auto_Hide_Lock_False");
    if (lockTrue && lockFalse) {
        twips::setLeft(lockTrue, twips::left(lockFalse));
        twips::setTop(lockTrue, twips::top(lockFalse));
    }

    // 6. Transport row, left to right from the play button; each place
    // comes from the sizes the copied pictures gave.
    QWidget *playButton = c("playButton");
    QWidget *stopButton = c("stopButton");
    QWidget *pauseButton = c("pauseButton");
    QWidget *upButton = c("upButton");
    QWidget *nextButton = c("nextButton");
    copyPicture(playButton, m->playButton->picture(), QStringLiteral("playButton"));
    auto after = [playButton](QWidget *w, QWidget *leftOf) {
        if (!w || !playButton || !leftOf)
            return;
        twips::setTop(w, twips::top(playButton));
        twips::setLeft(w, twips::left(leftOf) + twips::width(leftOf));
    };
    copyPicture(stopButton, m->stopButton->picture(), QStringLiteral("stopButton"));
    after(stopButton, playButton);
    copyPicture(pauseButton, m->pauseButton->picture(), QStringLiteral("pauseButton"));
    if (pauseButton && playButton) {
        twips::setTop(pauseButton, twips::top(playButton));
        twips::setLeft(pauseButton, twips::left(playButton));
    }
    copyPicture(upButton, m->upButton->picture(), QStringLiteral("upButton"));
    after(upButton, stopButton);
    copyPicture(nextButton, m->nextButton->picture(), QStringLiteral("nextButton"));
    after(nextButton, upButton);

    // 7. Volume icon on the row; the fill spans its bar but for the margins.
    QWidget *Volume_ICO = c("Volume_ICO");
    copyPicture(Volume_ICO, m->Volume_ICO->picture(), QStringLiteral("Volume_ICO"));
    if (Volume_ICO && playButton)
        twips::setTop(Volume_ICO, twips::top(playButton));
    QWidget *Volume_Set = c("Volume_Set");
    QWidget *Volume_Set_BG = c("Volume_Set_BG");
    if (auto *fill = qobject_cast<Shape *>(Volume_Set))
        fill->setFillColor(m->Volume_Set->fillColor());
    if (Volume_Set && Volume_Set_BG) {
        twips::setLeft(Volume_Set, twips::left(Volume_Set_BG) + 10);
        twips::setTop(Volume_Set, twips::top(Volume_Set_BG) + 10);
        twips::setHeight(Volume_Set, twips::height(Volume_Set_BG) - 20);
        twips::setWidth(Volume_Set, twips::width(Volume_Set_BG) - 20);
    }

    // 8. Hand cursor; the title icon, mini and close images keep the arrow.
    handCursor({Volume_ICO, Volume_Set_BG, load_Played_BG, playButton, nextButton, pauseButton, stopButton,
                upButton, c("desktop_Lrc"), c("playInfo"), lockTrue, lockFalse});
    // The position text, laid out from the design font, may need a few
    // pixels more in the font that stands in for it.
    // Where the window leaves too little room, the text takes a smaller size.
    // It keeps a few pixels clear of the seek bar it grows towards.
    if (auto *time = qobject_cast<Label *>(c("play_Time"))) {
        growIntoRoom(time);
        if (load_Played_BG && load_Played_BG->x() > time->x()) {
            constexpr int clearance = 4;
            const int room = load_Played_BG->x() - clearance - time->x();
            if (time->width() > room)
                time->resize(room, time->height());
        }
        time->setFitToBox(true);
    }
}

void skin_Set_playList_Form()
{
    playList_Form *f = forms::get<playList_Form>();
    Main *m = forms::get<Main>();
    designBackground(f, QStringLiteral("playList_Form_BG"));
    // The reload image and the scrollbar wear their own design pictures;
    // the scrollbar's are also the ones the editor and the search windows copy.
    copyPicture(f->afresh_Load, skin::picture(QStringLiteral("afresh_Load")), QStringLiteral("afresh_Load"));
    copyPicture(f->P1, skin::picture(QStringLiteral("P1")), QStringLiteral("P1"));
    copyPicture(f->P2, skin::picture(QStringLiteral("P2")), QStringLiteral("P2"));
    copyPicture(f->P3, skin::picture(QStringLiteral("P3")), QStringLiteral("P3"));

    f->setWindowIcon(m->windowIcon());
    standardTitleBar(f->title_ICO, f->title, f->close);
    twips::setLeft(f->afresh_Load, twips::left(f->close) - twips::width(f->close));
    twips::setTop(f->afresh_Load, twips::top(f->close));
}
