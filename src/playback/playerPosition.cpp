// The engine's small, frequent operations: length and position, their time
// texts, the seek bars, volume, channel and the video picture's place.
#include "playback/player.h"

#include "appearance/skinSet.h"
#include "formats/timeTexts.h"

#include "core/Controls.h"
#include "platform/mci/mci.h"
#include "platform/numbers.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"

#include <cmath>

namespace {

// The last texts built, split as the builders keep them.
QString length_Hour_Text, length_Minute_Text, length_Second_Text;
QString position_Hour_Text, position_Minute_Text, position_Second_Text;
QString position_Mmss_Text;

double statusNumber(const char *item)
{
    QString reply;
    mci::sendString(QStringLiteral("status NOWMUSIC ") + QLatin1String(item), &reply, 80);
    return num::val(reply);
}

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
        Main *m = forms::get<Main>();
        return {m->load_Played_BG, m->load_Played};
    }
    case 2: {
        VideoScreen_Form *v = forms::get<VideoScreen_Form>();
        return {v->load_Played_BG, v->load_Played};
    }
    case 1: {
        miniForm *m = forms::get<miniForm>();
        return {m->load_Played_BG, m->load_Played};
    }
    default:
        return {};
    }
}

} // namespace

namespace player {

double volumeBarLevel()
{
    Main *m = forms::get<Main>();
    const double bar = twips::width(m->Volume_Set_BG);
    return bar > 0 ? twips::width(m->Volume_Set) / bar * 1000.0 : 0.0;
}

} // namespace player

qint64 get_Length()
{
    return num::roundHalfEven(statusNumber("length"));
}

QString get_Length_Text()
{
    player::splitTime(statusNumber("length"), length_Hour_Text, length_Minute_Text, length_Second_Text);
    return length_Hour_Text + QLatin1Char(':') + length_Minute_Text + QLatin1Char(':') + length_Second_Text;
}

QString get_Position_Text()
{
    player::splitTime(statusNumber("position"), position_Hour_Text, position_Minute_Text, position_Second_Text);
    return position_Hour_Text + QLatin1Char(':') + position_Minute_Text + QLatin1Char(':') + position_Second_Text;
}

QString get_Position_Mmss()
{
    position_Mmss_Text = player::mmssKey(statusNumber("position"));
    return position_Mmss_Text;
}

QString get_Lrc_Time_Tag()
{
    return player::lrcTimeTag(statusNumber("position"));
}

int get_Progress_Width(int window_Index, bool *ok)
{
    if (ok)
        *ok = true;
    const double p = statusNumber("position");
    const SeekBar b = seekBar(window_Index);
    if (!b.bar)
        return 0;
    const double w = twips::width(b.bar);
    if (p <= 0)
        return num::roundHalfEvenInt(w);
    const qint64 length = get_Length();
    if (length <= 0) {
        // No length to divide by: the fill keeps its width.
        if (ok)
            *ok = false;
        return num::roundHalfEvenInt(twips::width(b.fill));
    }
    const double margin = twips::left(b.fill) - twips::left(b.bar);
    return num::roundHalfEvenInt((w - 2 * margin) / double(length) * p);
}

void set_Progress(int window_Index, float X)
{
    const SeekBar b = seekBar(window_Index);
    if (!b.bar)
        return;
    const double scale = twips::width(b.bar) - 60;
    if (scale <= 0)
        return;
    seek_Music(num::roundHalfEven(double(X) / scale * double(get_Length())));
}

bool seek_Music(qint64 ms)
{
    if (mci::sendString(QStringLiteral("seek NOWMUSIC to ") + QString::number(ms)) != 0)
        return false;
    play_Music();
    return true;
}

bool set_Volume(int level)
{
    return mci::sendString(QStringLiteral("setaudio NOWMUSIC volume to ") + QString::number(level)) == 0;
}

bool set_Audio_Source(int audio_Source)
{
    static const char *const words[] = {"stereo", "left", "right"};
    const QString word = audio_Source >= 0 && audio_Source <= 2 ? QLatin1String(words[audio_Source]) : QString();
    return mci::sendString(QStringLiteral("setaudio  NOWMUSIC source to ") + word) == 0;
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
    video->show();
    // The close image follows the window's width, full screen or not.
    skin_Set_VideoScreen_Form();
    video->update();
    return true;
}
