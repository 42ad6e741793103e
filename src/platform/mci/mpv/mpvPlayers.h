#pragma once
#include <QByteArray>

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
// Keeps a player for the next file; one kept before ends.
void keep(mpv_handle *mpv, const QByteArray &ao);
// Ends a player on a thread of its own; the picture window it may still
// draw in (0 for none) is destroyed once it has ended.
void end(mpv_handle *mpv, quint32 pictureWindow);
// Ends the kept player and waits for every player still ending (program end).
void shutdown();

} // namespace mci::players
