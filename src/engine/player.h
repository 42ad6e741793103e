#pragma once
#include <QString>

#include "formats/timeTexts.h"

// The playback engine: one media file at a time on the MCI alias "NOWMUSIC".
// It keeps its state in the device and in the few variables below, plays
// from the playlist entries, and includes no window: what the windows should
// show goes out as playerEvents signals, and what it must ask them (the
// volume bar's level, the chosen channel, the video window) comes in through
// player::WindowAnswers (engine/playerEvents.h). Everything runs on the GUI
// thread; play_Music and seek_Music pump window messages during the fade-in
// and the lyrics lookup.

// Full path given to the last open_Music that passed the path test; kept after close.
extern QString nowPlay_File;
// Display title of the open track ("〖3/12〗 Artist -- Title"); only open_Music writes it.
extern QString nowPlay_Title;

// ---- open, play, pause, close, state and end of track ----

// The file name without folder and extension; the extension is taken from the
// name only ("/home/u/.music/song" gives "song").
QString get_Song_Name(const QString &path);
// "Sequencer", "Waveaudio", "MPEGVideo2", "MPEGVideo", or "" for a refused
// type (RM, RAM, RA, RMVB), by the file's extension.
QString get_Device_Type(const QString &path);
// Opens the file (closing what was open first); true when the device opened it.
bool open_Music(const QString &path);
// Starts or resumes playback with the volume fade-in, restores the channel and
// looks up the lyrics. False when nothing playable is open, "play" failed, or
// another open or close happened meanwhile (the fade then stops at once).
bool play_Music();
bool pause_Music();
// keepUi 0: full close (playerEvents::closed: lyrics timer, video window and
// button, tray tip); any other value closes the device only.
bool close_Music(int keepUi);
// 3 playing, 2 paused or anything else, 1 stopped at the end with auto-play
// off, 0 stopped at the end with the end-of-track action taken (or skipped
// while the lyrics editor is shown).
int check_Play_State();
// The device's state alone, as the poll reads it (3 playing, 2 paused or any
// other mode, 0 stopped), without the end-of-track action.
int device_Play_State();
// 1 next (wraps), 2 previous (stays at the first), 3 random.
void change_Song(int song_Step);
// The native window showing the video picture, 0 when none.
quint64 get_Video_Handle();

// ---- position, length, time texts, seek, volume, channel ----
// (The seek bars and the video picture's place: playback/playerSurfaces.h.)

qint64 get_Length();
QString get_Length_Text();      // HH:MM:SS, seconds truncated
QString get_Position_Text();    // HH:MM:SS
QString get_Position_Mmss();    // lyrics key mm:ss, position rounded to the second
QString get_Lrc_Time_Tag();     // [mm:ss.xx]
bool seek_Music(qint64 ms);
// Takes the track to its end, where it ends as a track played to its end
// does (the main loop then moves on as at every end).
bool seek_Music_To_End();
bool set_Volume(int level);
bool set_Audio_Source(int audio_Source);

// The time-text builders on a given value (formats/timeTexts.h) are applied
// by the functions above to the device's reply.
namespace player {
// The device's position reply as a number (milliseconds, not rounded).
double positionMs();
// Volume level 0..1000 the volume bar shows, not rounded (1000 when no window answers).
double volumeBarLevel();
// The playlist row of the track at `path`: the playing index's row when it
// holds that path, else the first row that does; -1 when none does.
int playingRow(const QString &path);
// Increases with every open and close: per-track work started before stops
// when it has changed.
quint64 generation();
} // namespace player
