#pragma once
#include <QByteArray>

#include <functional>

struct mpv_handle;

// The players: the one kept between files, with the audio output it was
// made with, and those still ending. Only ever touched on the GUI thread.
// Ending a player waits for its threads (the video output's among them),
// which may take a while: it happens on a thread of its own, and the X
// window the player drew in goes only once it has.
namespace mci::players {

// The kept player when it was made for this audio output (it is then no
// longer kept); null otherwise. Joins the players that have ended meanwhile.
mpv_handle *takeKept(const QByteArray &ao);
// Whether a player for this audio output, with or without a picture, would
// have to be made anew (or be given a video output) while others still end.
bool mustWaitForEndings(const QByteArray &ao, bool video);
// Runs the event loop until every player still ending that had a picture
// window has ended and its window is gone; false when `givenUp` says so first. Two players' video
// outputs must not overlap: the GPU output's libraries corrupt the heap
// when one starts while another is being torn down.
bool waitForEndings(const std::function<bool()> &givenUp);
// Keeps a player for the next file; one kept before ends.
void keep(mpv_handle *mpv, const QByteArray &ao);
// Ends a player on a thread of its own; the picture window it may still
// draw in (0 for none) is destroyed once it has ended.
void end(mpv_handle *mpv, quint32 pictureWindow);
// Ends the kept player and waits for every player still ending (program end).
void shutdown();

} // namespace mci::players
