#include "playback/playerSurfaces.h"

#include "appearance/skinSet.h"
#include "core/Controls.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "platform/mci/mci.h"
#include "platform/numbers.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"

#include <algorithm>

namespace {

struct SeekBar {
    QWidget *bar = nullptr;
    QWidget *fill = nullptr;
};

// The seek bar of window 0 (main), 1 (mini) or 2 (video); empty when that
// window is not there.
SeekBar seekBar(int window)
{
    switch (window) {
    case 0: {
        Main *m = forms::existing<Main>();
        if (!m)
            return {};
        return {m->load_Played_BG, m->load_Played};
    }
    case 2: {
        VideoScreen_Form *v = forms::existing<VideoScreen_Form>();
        if (!v)
            return {};
        return {v->load_Played_BG, v->load_Played};
    }
    case 1: {
        miniForm *m = forms::existing<miniForm>();
        if (!m)
            return {};
        return {m->load_Played_BG, m->load_Played};
    }
    default:
        return {};
    }
}


int progressWidth(int window_Index, double p, qint64 length, bool *ok)
{
    if (ok)
        *ok = true;
    const SeekBar b = seekBar(window_Index);
    if (!b.bar)
        return 0;
    const double w = twips::width(b.bar);
    if (p <= 0)
        return num::roundHalfEvenInt(w);
    if (length <= 0) {
        // No length to divide by: the fill keeps its width.
        if (ok)
            *ok = false;
        return num::roundHalfEvenInt(twips::width(b.fill));
    }
    const double margin = twips::left(b.fill) - twips::left(b.bar);
    return num::roundHalfEvenInt((w - 2 * margin) / double(length) * p);
}

} // namespace

int get_Progress_Width(int window_Index, bool *ok)
{
    return progressWidth(window_Index, player::positionMs(), get_Length(), ok);
}

int shown_Progress_Width(int window_Index, bool *ok)
{
    const playerState &state = playerState::instance();
    // An open track at its very start has played nothing: the full bar that
    // the position 0 gives would flash up as a finished track.
    if (state.positionMs() <= 0 && state.lengthMs() > 0) {
        if (ok)
            *ok = true;
        return 0;
    }
    return progressWidth(window_Index, state.positionMs(), state.lengthMs(), ok);
}

void set_Progress(int window_Index, float X)
{
    const SeekBar b = seekBar(window_Index);
    if (!b.bar)
        return;
    const double scale = twips::width(b.bar) - 60;
    if (scale <= 0)
        return;
    // The scale is the bar less its end margin, so the last pixels ask for a
    // point past the end, which the device refuses: they mean the end.
    const qint64 length = get_Length();
    const qint64 ms = num::roundHalfEven(double(X) / scale * double(length));
    if (length > 0 && ms >= length)
        seek_Music_To_End();
    else
        seek_Music(std::max<qint64>(ms, 0));
}

bool put_Video_Window(int x, int y, int w, int h)
{
    VideoScreen_Form *video = forms::get<VideoScreen_Form>();
    if (video->Width() < VideoScreen_Form::normalWidth() || video->Height() < VideoScreen_Form::normalHeight()) {
        forms::unload(video);
        return false;
    }
    // The callers measure in the window's pixels; the device places its
    // picture in the screen's own, which differ on a scaled screen.
    const qreal dpr = video->videoScreen->devicePixelRatio();
    const QString command = QStringLiteral("put NOWMUSIC window at %1 %2 %3 %4")
                                .arg(qRound(x * dpr)).arg(qRound(y * dpr)).arg(qRound(w * dpr)).arg(qRound(h * dpr));
    if (mci::sendString(command) != 0) {
        forms::unload(video);
        return false;
    }
    // Shown once: a hide and a show right after the first map race the window
    // manager, which can take the hide for a withdrawal after it has mapped
    // the window, and the window then stays unmapped for good.
    window::showByItself(video);
    // The close image follows the window's width, full screen or not.
    skin_Set_VideoScreen_Form();
    video->update();
    return true;
}
