/*
 * Display steps shared by the main, mini and video player windows, each driven by a PlayerView
 * that bundles one window's controls and its title Left. showState, lyricLine and rollTitle read
 * the playerState singleton and place captions, using the marquee steps, which keep a label's
 * direction in its Tag ("1" moving right, anything else moving left) and its Left as a double in
 * twips. seekRelease and volumeRelease turn a release on a bar into device calls and state
 * changes. guarded wraps each tick step so that one failure does not end the tick.
 */
#include "playback/playerDisplay.h"

#include "appearance/skin.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "engine/player.h"
#include "engine/playerState.h"
#include "formats/lrcReader.h"
#include "lyrics/lrcForm.h"
#include "platform/numbers.h"
#include "playback/Main.h"
#include "playback/playerSurfaces.h"
#include "playback/videoChannelShown.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPlayerDisplay, "dq.playback.display")

namespace playerDisplay {

bool lyricsTimerOn()
{
    // existing, unlike get, gives null rather than creating the window, so with no lyrics window
    // this is false.
    lrcForm *lyrics = forms::existing<lrcForm>();
    return lyrics && lyrics->Timer1->isActive();
}

void play()
{
    // With the lyrics timer off the track is not open any more, so nowPlay_File is opened again
    // before playing.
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
    // Example: with a frame 3000 wide and a label 4000 wide, moving left turns at Left <= 3000 -
    // 4000 - 200 = -1200, and moving right turns at Left >= 200.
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

void marqueeTurnAtOnce(Label *label, double &left, double frameWidth, double step)
{
    // Both blocks can run in one tick, so a left move that turns at once steps right too: from
    // -1180 with step 50, Left goes to -1230, Tag becomes "1", and Left ends back at -1180.
    if (label->Tag != QLatin1String("1")) {
        left -= step;
        if (left <= frameWidth - twips::width(label) - 200)
            label->Tag = QStringLiteral("1");
    }
    if (label->Tag == QLatin1String("1")) {
        left += step;
        if (left >= 200)
            label->Tag = QStringLiteral("2");
    }
}

void showState(const PlayerView &v)
{
    const playerState &state = playerState::instance();
    const bool stopped = state.mode() == playerState::Stopped;
    v.playButton->setVisible(state.mode() != playerState::Playing);
    v.pauseButton->setVisible(state.mode() == playerState::Playing);
    // Stopped at the end of a track the device still has its length: the
    // window shows nothing played, as the main window's stopped state does.
    v.time->setCaption(stopped ? QStringLiteral("00:00:00 - 00:00:00") : state.timeText());
    v.title->setCaption(stopped ? welcome_Text : state.title());
    if (stopped) {
        twips::setWidth(v.played, 15);
    } else {
        bool ok = true;
        // When ok comes back false there is no length to divide by, and the fill is left at
        // whatever width it has.
        const int width = shown_Progress_Width(v.window, &ok);
        if (ok)
            twips::setWidth(v.played, width);
    }
    // A wider title that is still playing keeps its titleLeft, so the marquee carries on from
    // where it was.
    if (stopped || twips::width(v.title) <= twips::width(v.nameBox)) {
        *v.titleLeft = centred(v.title, v.nameBox);
        twips::setLeft(v.title, *v.titleLeft);
    }
}

void lyricLine(Label *text, PictureBox *box, double &left, QString &lastLine, MarqueeTurn turn)
{
    const QString line = playerState::instance().lyricLine();
    text->setCaption(lrc::shownLine(line));
    const double boxWidth = twips::width(box);
    if (twips::width(text) > boxWidth) {
        // Only a new line restarts the marquee at Left 0; the same line keeps its position from
        // tick to tick.
        if (line != lastLine) {
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            left = 0;
            lastLine = line;
        }
        if (turn)
            turn(text, left, boxWidth, 50);
    } else {
        text->setAlignment(Qt::AlignCenter);
        left = centred(text, box);
    }
    twips::setLeft(text, left);
}

void rollTitle(const PlayerView &v, MarqueeTurn turn)
{
    // A paused or stopped title stays where it is.
    if (playerState::instance().mode() != playerState::Playing)
        return;
    const double boxWidth = twips::width(v.nameBox);
    if (twips::width(v.title) > boxWidth)
        turn(v.title, *v.titleLeft, boxWidth, 30);
    else
        *v.titleLeft = centred(v.title, v.nameBox);
    twips::setLeft(v.title, *v.titleLeft);
}

bool seekRelease(const PlayerView &v, Form *form, Image *bar, double x, bool speedText)
{
    // The bar keeps the pointer after a press: a release left of it is as
    // far outside as one past its end, and seeks nowhere.
    if (x < 0 || x > twips::width(bar))
        return true;
    // set_Progress can end with this window gone; the QPointer shows that, and then none of its
    // controls are touched.
    QPointer<Form> self(form);
    bar->setCursor(Qt::WaitCursor);
    form->setCursor(Qt::WaitCursor);
    v.title->setCaption(setProgress_Wait);
    *v.titleLeft = centred(v.title, v.nameBox);
    twips::setLeft(v.title, *v.titleLeft);
    set_Progress(v.window, float(x));
    if (!self)
        return false;
    if (speedText) {
        if (lrcForm *lyrics = forms::get<lrcForm>(); lyrics->isOK)
            lyrics->lrc_Str = lyrics->lrc_SpeedStr;
    }
    skin::setHandCursor(bar);
    form->unsetCursor();
    return true;
}

void volumeRelease(Image *bar, double x, double rightMargin, double endInset)
{
    const double w = twips::width(bar);
    // The w <= 0 test keeps the division below from running on an empty bar.
    if (x < 0 || x > w - rightMargin || w <= 0)
        return;
    set_Volume(int(num::roundHalfEven(x / w * 1000)));
    // Example: w 1000, endInset 30, x 980: the device gets 980, but the state and fill get 950,
    // because 980 is at or past 970.
    const double fill = endInset > 0 && x >= w - endInset ? x - endInset : x;
    playerState::instance().setVolume(fill / w * 1000);
}

void mute()
{
    set_Volume(0);
    playerState::instance().setVolume(0);
}

void showVolume(Image *bar, Shape *fill)
{
    // One rule for every window, at every change and when a window is made:
    // the level's share of the bar. A fill set in from its bar's left edge
    // (the video window's) stops at the bar's end.
    const double w = twips::width(bar);
    // Example: a bar 2000 wide with its fill set 100 in gives room 1900, so full volume draws 1900
    // and not 2000.
    const double room = w - std::max(0.0, twips::left(fill) - twips::left(bar));
    twips::setWidth(fill, std::max(0.0, std::min(playerState::instance().volume() / 1000 * w, room)));
}

void chooseChannel(int clicked)
{
    // Example: clicked 2 gives 0, stereo. The icon changes only when the device accepts the new
    // source.
    const int next = (clicked + 1) % 3; // stereo -> left -> right -> stereo
    if (set_Audio_Source(next))
        videoChannelShown::show(next);
}

double centred(const Label *label, const PictureBox *frame)
{
    // The result is negative when the label is wider than its frame.
    return twips::width(frame) / 2 - twips::width(label) / 2;
}

void guarded(const char *window, const char *step, const std::function<void()> &work)
{
    // Any exception, standard or not, is caught, so a tick's remaining steps still run.
    try {
        work();
    } catch (const std::exception &e) {
        qCWarning(lcPlayerDisplay) << window << step << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlayerDisplay) << window << step << "failed";
    }
}

} // namespace playerDisplay
