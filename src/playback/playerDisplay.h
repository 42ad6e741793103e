#pragma once
#include <QString>

#include <exception>
#include <functional>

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

// One marquee step of a label wider than its frame: moving left (any Tag
// but "1") it turns once its right end is 200 twips inside the frame,
// moving right (Tag "1") once its Left reaches 200. `left` is the label's
// Left in twips, kept apart from the pixel grid so small steps add up.
void marqueeStep(Label *label, double &left, double frameWidth, double step);

// A playing track on a player window (0 main, 1 mini, 2 video): the pause
// image in place of the play image, position and length, the title, and the
// seek bar's fill (left as it is when the engine gives no width).
void showPlaying(int window, Image *playButton, Image *pauseButton, Label *time, Label *title, Shape *played);

// A paused track: the play image back; position, title and fill stay.
void showPaused(Image *playButton, Image *pauseButton);

// Left that centres the label in its frame.
double centred(const Label *label, const PictureBox *frame);

// Runs one step of a clock tick; a failure is logged and the tick goes on.
void guarded(const char *window, const char *step, const std::function<void()> &work);

} // namespace playerDisplay
