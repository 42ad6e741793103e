#include "app/engineLinks.h"

#include "controls/dqButton.h"
#include "core/Controls.h"
#include "core/formSet.h"
#include "core/trayIcon.h"
#include "core/windowHold.h"
#include "engine/playerEvents.h"
#include "engine/playerInfo.h"
#include "engine/playerState.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "playback/playerSurfaces.h"
#include "playback/videoChannelShown.h"
#include "playlist/playList_Form.h"

namespace {

// News reaches the windows that exist. A window nobody opened yet is not
// made for it: what it would show is kept by the engine (the tag and whether
// it is usable, the file facts) or by its subsystem (the desktop lyrics, the
// channel for the video bar), and the window takes it when it is made. Only
// the main window, the playlist and the desktop lyrics, which are there from
// the start, are reached through forms::get.
void connectNews()
{
    playerEvents &events = playerEvents::instance();

    // engine -> main window
    QObject::connect(&events, &playerEvents::stopped, [] { forms::get<Main>()->stop_Sub(); });
    QObject::connect(&events, &playerEvents::videoPlaced,
                     [](bool placed) { forms::get<Main>()->videoScreen_Button->setVisible(placed); });
    QObject::connect(&events, &playerEvents::playStarted, [] {
        forms::get<lrcForm>()->Timer1->start();
        if (Main *main = forms::existing<Main>())
            main->Roll_Count = 0;
    });
    QObject::connect(&events, &playerEvents::opened, [](const QString &title) {
        if (miniForm *mini = forms::existing<miniForm>())
            set_Window_Top(mini, true);
        if (lrcForm *lyrics = forms::existing<lrcForm>())
            set_Window_Top(lyrics, true);
        set_Tray_Tip(forms::get<Main>()->title->caption() + QStringLiteral("\r\n") + title);
    });
    QObject::connect(&events, &playerEvents::closed, [] {
        if (lrcForm *lyrics = forms::existing<lrcForm>()) {
            lyrics->Timer1->stop();
            lyrics->List1.clear();
        }
        Main *main = forms::get<Main>();
        main->videoScreen_Button->hide();
        forms::unload<VideoScreen_Form>();
        videoChannelShown::windowDropped();
        main->isNoFlashWindow = true;
        main->Flash_Window();
        set_Tray_Tip(main->title->caption());
    });

    // engine -> video window (kept for it until a video opens)
    QObject::connect(&events, &playerEvents::audioSourceApplied,
                     [](int audioSource) { videoChannelShown::show(audioSource); });

    // engine -> playlist
    QObject::connect(&events, &playerEvents::playingEntry, [](const QString &path, int row) {
        forms::get<playList_Form>()->show_Playing_Item(path, row);
    });

    // engine -> track-information and tag windows
    QObject::connect(&events, &playerEvents::fileInfoChanged, [] {
        if (playInfo_Form *info = forms::existing<playInfo_Form>())
            info->show_File_Info();
    });
    // The engine keeps the tag and whether it is worth showing; the two
    // windows take both when they are made.
    QObject::connect(&events, &playerEvents::tagRead, [] {
        if (another_PlayInfo_Form *tags = forms::existing<another_PlayInfo_Form>())
            tags->show_Tag(player::tag());
    });
    QObject::connect(&events, &playerEvents::tagUsable, [](bool usable) {
        if (playInfo_Form *info = forms::existing<playInfo_Form>())
            info->anotherInfo_Button->setVisible(usable);
        if (another_PlayInfo_Form *tags = forms::existing<another_PlayInfo_Form>(); tags && !usable) {
            tags->hide();
            // The track window is held while the tag window shows from it.
            windowHold::releaseAll(tags);
        }
    });
    QObject::connect(&events, &playerEvents::lyricsFound, [](bool found) {
        if (playInfo_Form *info = forms::existing<playInfo_Form>())
            info->lrcInfo_Frame->setEnabled(found);
    });

    // engine -> desktop lyrics
    QObject::connect(&events, &playerEvents::lyricsStatus,
                     [](const QString &text) { forms::get<lrcForm>()->lrc_Str = text; });
    QObject::connect(&events, &playerEvents::lyricsLoad,
                     [](const QString &path) { forms::get<lrcForm>()->startLoad(path); });
}

void answerQuestions()
{
    // desktop lyrics -> every window's lyric line
    playerState::instance().setLyricSource([] {
        const lrcForm *lyrics = forms::existing<lrcForm>();
        return lyrics ? lyrics->lrc_Str : QString();
    });

    player::WindowAnswers answers;
    // main window -> engine
    answers.volumeBarLevel = [] {
        Main *m = forms::get<Main>();
        const double bar = twips::width(m->Volume_Set_BG);
        return bar > 0 ? twips::width(m->Volume_Set) / bar * 1000.0 : 0.0;
    };
    answers.channelShown = [](int audioSource) {
        Main *m = forms::get<Main>();
        Image *const icons[] = {m->AudioSource_H, m->AudioSource_L, m->AudioSource_R};
        return audioSource >= 0 && audioSource < 3 && icons[audioSource]->isVisibleTo(m);
    };
    // video window -> engine
    answers.newVideoScreen = [] {
        forms::unload<VideoScreen_Form>();
        videoChannelShown::windowDropped();
        return quint64(forms::get<VideoScreen_Form>()->videoScreen->winId());
    };
    answers.placeVideo = [] {
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        return put_Video_Window(0, 0, video->videoScreen->width(), video->videoScreen->height());
    };
    player::answerFrom(answers);
}

} // namespace

namespace engineLinks {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    connectNews();
    answerQuestions();
}

} // namespace engineLinks
