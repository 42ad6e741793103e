#include "appearance/skinSet.h"

#include "appearance/skin.h"
#include "core/Form.h"
#include "lyrics/doLrcForm.h"
#include "online/welcomeForm.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "platform/numbers.h"
#include "playback/Main.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSkinSet, "dq.appearance.skinset")

qint16 title_Left()
{
    return 500;
}

qint16 title_Top(const qint16 &labelHeight)
{
    const int d = 300 - labelHeight;
    const double t = d / 2.0 + 50;
    return qint16(num::roundHalfEven(t));
}

void skin_Set_Main()
{
    Main *m = forms::get<Main>();

    // 1. Progress fill inside the bar.
    twips::setWidth(m->load_Played, 15);
    twips::setLeft(m->load_Played, twips::left(m->load_Played_BG) + 60);
    twips::setHeight(m->load_Played, twips::height(m->load_Played_BG) - 70);
    twips::setTop(m->load_Played, twips::top(m->load_Played_BG) + 40);

    // 2. Title display, centred in its frame.
    m->playInfo_Show->setCaption(QString());
    twips::setLeft(m->playInfo_Show, twips::width(m->nameBox) / 2 - twips::width(m->playInfo_Show) / 2);
    twips::setTop(m->playInfo_Show, (twips::height(m->nameBox) - twips::height(m->playInfo_Show)) / 2);

    // 3. Lyric line, centred across its frame (its Top stays).
    m->lrc_Text->setCaption(QString());
    twips::setLeft(m->lrc_Text, twips::width(m->lrcBox) / 2 - twips::width(m->lrc_Text) / 2);

    // 4. Window buttons, right to left from the close button.
    twips::setLeft(m->mini_Button, twips::left(m->closeButton) - twips::width(m->mini_Button));
    twips::setTop(m->mini_Button, twips::top(m->closeButton));
    twips::setLeft(m->minimizeButton, twips::left(m->mini_Button) - twips::width(m->minimizeButton));
    twips::setTop(m->minimizeButton, twips::top(m->closeButton));

    // 5. The three channel icons on one place.
    for (Image *icon : {m->AudioSource_L, m->AudioSource_R})
        twips::move(icon, twips::left(m->AudioSource_H), twips::top(m->AudioSource_H));

    // 6. Hand cursor on every clickable control.
    const QList<QWidget *> clickable = {
        m->Volume_ICO, m->Volume_Set_BG, m->load_Played_BG, m->nextButton, m->pauseButton,
        m->stopButton, m->upButton, m->openFile_Button, m->desktop_Lrc, m->playInfo,
        m->AudioSource_H, m->AudioSource_R, m->AudioSource_L, m->song_GoTo_List, m->do_Lrc,
        m->check_SoundDriver, m->search_Lrc_Internet, m->search_Song_Internet,
        m->videoScreen_Button, m->playSet_Button, m->playListButton, m->CopyRight_ICO, m->welcome,
    };
    for (QWidget *w : clickable)
        skin::setHandCursor(w);
}

void skin_Set_All()
{
    // Touching a window creates it hidden and runs its Load, so this order is
    // also the order the windows come to life in. Windows still missing here
    // take their place as they are built: miniForm after welcomeForm,
    // playSetForm and aboutForm after playList_Form, the two search windows
    // after check_SoundDriver_Form.
    skin_Set_Main();
    forms::get<welcomeForm>();
    forms::get<playList_Form>();
    forms::get<listControl_Form>();
    forms::get<playInfo_Form>();
    forms::get<doLrcForm>();
    forms::get<check_SoundDriver_Form>();
    forms::get<another_PlayInfo_Form>();
    forms::get<VideoScreen_Form>();
}
