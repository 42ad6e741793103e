#include "playback/playerDisplay.h"

#include "core/Controls.h"
#include "lyrics/lrcForm.h"
#include "playback/Main.h"
#include "engine/player.h"
#include "playback/playerSurfaces.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerDisplay, "dq.playback.display")

namespace playerDisplay {

bool lyricsTimerOn()
{
    lrcForm *lyrics = forms::existing<lrcForm>();
    return lyrics && lyrics->Timer1->isActive();
}

void play()
{
    if (!lyricsTimerOn())
        open_Music(nowPlay_File);
    play_Music();
}

void stop()
{
    close_Music(0);
    forms::get<Main>()->stop_Sub();
}

void marqueeStep(Label *label, double &left, double frameWidth, double step)
{
    if (label->Tag == QLatin1String("1")) {
        left += step;
        if (left >= 200)
            label->Tag = QStringLiteral("2");
    } else {
        left -= step;
        if (left <= frameWidth - twips::width(label) - 200)
            label->Tag = QStringLiteral("1");
    }
}

void showPlaying(int window, Image *playButton, Image *pauseButton, Label *time, Label *title, Shape *played)
{
    playButton->setVisible(false);
    pauseButton->setVisible(true);
    time->setCaption(get_Position_Text() + QStringLiteral(" - ") + get_Length_Text());
    title->setCaption(nowPlay_Title);
    bool ok = true;
    const int width = get_Progress_Width(window, &ok);
    if (ok)
        twips::setWidth(played, width);
}

void showPaused(Image *playButton, Image *pauseButton)
{
    playButton->setVisible(true);
    pauseButton->setVisible(false);
}

double centred(const Label *label, const PictureBox *frame)
{
    return twips::width(frame) / 2 - twips::width(label) / 2;
}

void guarded(const char *window, const char *step, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        qCWarning(lcPlayerDisplay) << window << step << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlayerDisplay) << window << step << "failed";
    }
}

} // namespace playerDisplay
