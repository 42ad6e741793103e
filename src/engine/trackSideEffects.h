#pragma once
#include <QString>

// What the engine does for each track besides playing it: marking the file in
// the playlist, the file facts for the track-information window, and finding
// the track's lyrics (lyrics folder, media folder, then the web). The windows
// hear of each through a playerEvents signal.

// Names the playlist entries whose path is `path` (case-sensitive) as the
// playing ones (playerEvents::playingEntry, with player::playingRow).
void select_Playing_Item(const QString &path);

// Works out the file facts of `path` (name, folder, size and format, creation
// time) with the shared field labels; the track-information window shows them
// (playerEvents::fileInfoChanged).
void load_File_Info(const QString &path);

// Finds the lyrics of the file and has the desktop lyrics load them
// (playerEvents::lyricsLoad, lyricsStatus, lyricsFound). The lyrics folder
// and the media folder are looked at before it returns, and a file found
// beside the media is copied into the lyrics folder; the web search runs
// afterwards from the event loop (see below).
void load_Lrc(const QString &path);

// Milliseconds the web part of one lookup may take, every search and the
// download together.
constexpr int lrc_Lookup_Deadline_Ms = 10000;
// The playing track was closed: a lookup running or waiting for it ends now
// and its result is dropped.
void abandon_Lrc_Lookup();
// While held, web lookups wait (the start-up sequence holds them until the
// main window is shown).
void hold_Web_Lookups(bool on);
// A web lookup is running or waiting to run.
bool lrc_Web_Lookup_Busy();

// The four fact lines last worked out by load_File_Info.
struct fileInfo_Texts {
    QString playName;
    QString playPath;
    QString playFile_Size;
    QString playFile_DateCreated;
};
const fileInfo_Texts &last_File_Info();
// True when lyrics were found for the playing file (the track-information
// window's lyrics frame is enabled exactly then).
bool lrcInfo_Frame_Enabled();
void set_LrcInfo_Frame_Enabled(bool on);

namespace trackSideEffects {

// The facts for one path, as load_File_Info shows them.
fileInfo_Texts fileInfo(const QString &path);

// "###,###,####": thousands grouped the system's way; 0 gives no digits.
QString groupedBytes(qint64 bytes);

// The real name on disk of folder/title.lrc in any letter case, or "".
QString findLrc(const QString &folder, const QString &title);

// True when the text holds a "[mm:ss" time stamp somewhere.
bool hasTimeStamp(const QStringList &lines);
// True when downloaded bytes read as LRC lyrics with a time stamp.
bool isLyrics(const QByteArray &bytes);

} // namespace trackSideEffects
