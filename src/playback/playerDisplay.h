#pragma once
#include <QString>

#include <exception>
#include <functional>

class Form;
class Image;
class Label;
class PictureBox;
class Shape;

// Display steps of the player windows' ticks, and the transport the mini
// and video windows share.
namespace playerDisplay {

// True while the lyrics window's timer runs: a track is open and playing or
// paused, not closed.
bool lyricsTimerOn();

// The play button: a track that is not open any more is opened again first.
void play();

// The stop button: the track is closed and every window shows it stopped.
void stop();

// What a player window (main, mini, video) shows of the player: its index
// for the seek bar (0 main, 1 mini, 2 video) and its controls.
struct PlayerView {
    int window = 0;
    Image *playButton = nullptr;
    Image *pauseButton = nullptr;
    Label *time = nullptr;
    Label *title = nullptr;
    PictureBox *nameBox = nullptr;
    Shape *played = nullptr;
    // The title marquee's Left in twips, kept by the window.
    double *titleLeft = nullptr;
};

// Draws the player state (engine/playerState.h) on the window: playing, the
// pause image, title, time and fill; paused, the play image with the same;
// stopped, the welcome text, zero times, an empty fill and the play image.
// A title that fits is centred; a wider one is left to the window's marquee.
void showState(const PlayerView &view);

// A window's marquee step (below): label, its Left, the frame's width, the step.
using MarqueeTurn = void (*)(Label *, double &, double, double);

// The lyric line in its frame: centred when it fits; wider, a marquee that
// starts again at Left 0 for each new line. `turn` is the window's marquee
// step, taken once per tick; without one the line is only put in place, as
// a window that draws outside its tick does.
void lyricLine(Label *text, PictureBox *box, double &left, QString &lastLine, MarqueeTurn turn);

// The title's tick while a track plays: wider than its frame, it rolls 30
// twips with the window's marquee step; fitting, it is centred.
void rollTitle(const PlayerView &view, MarqueeTurn turn);

// A release on a window's seek bar at X twips: the wait text and cursor
// while the device seeks, and the lyric line shows the wait text when
// `speedText` is set. Releases outside the bar seek nowhere. False when the
// window went away during the seek.
bool seekRelease(const PlayerView &view, Form *form, Image *bar, double x, bool speedText);

// A release on a window's volume bar at X twips: the level is X / width of
// the bar; the fill ends `endInset` short of the bar's end near it, and a
// release within `rightMargin` of the end (or outside) changes nothing.
void volumeRelease(Image *bar, double x, double rightMargin, double endInset);
// The speaker: silence, and every volume fill empty.
void mute();
// The fill of a volume bar for the state's level: its share of the bar's
// width, the same in every window, never past the bar's right end.
void showVolume(Image *bar, Shape *fill);
// A click on the channel icon that showed `clicked`: the next channel.
void chooseChannel(int clicked);

// One marquee step of a label wider than its frame: moving left (any Tag
// but "1") it turns once its right end is 200 twips inside the frame,
// moving right (Tag "1") once its Left reaches 200. `left` is the label's
// Left in twips, kept apart from the pixel grid so small steps add up.
void marqueeStep(Label *label, double &left, double frameWidth, double step);
// The main window's step: a turn to the right moves right in the same tick.
void marqueeTurnAtOnce(Label *label, double &left, double frameWidth, double step);

// Left that centres the label in its frame.
double centred(const Label *label, const PictureBox *frame);

// Runs one step of a clock tick; a failure is logged and the tick goes on.
void guarded(const char *window, const char *step, const std::function<void()> &work);

} // namespace playerDisplay
