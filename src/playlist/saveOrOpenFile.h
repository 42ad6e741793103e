#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine/trackFiles.h"
#include "formats/playListFile.h"

#include <vector>

// The file module: the playlist file dqPlayList.m3u, the LRC writer, the
// folder probe, file tests, file deletion and the restart marker.
//
// Every file we write is UTF-8 with CR LF line ends and goes through a
// temporary file renamed into place, so a failed write leaves the old file
// whole and reports False.

// Failure description of the last failed del_File (read by the deletion log).
extern QString delFile_Error_Text;

// Rewrites the playlist file from the playlist entries. False, the file
// untouched, while the list does not hold what the file held (a failed or
// unfinished load) and when the file could not be written.
bool save_PlayList();

// Replaces both lists of playList_Form with the playlist file's entries.
// False when the file does not exist or cannot be read; both lists and the
// file are then left untouched (an unreadable file is also reported).
bool load_PlayList();

// Moves one file to the desktop trash; where no trash can take it the file
// is kept and the call fails. Only regular files with an absolute path; a
// read-only file is refused. On failure sets delFile_Error_Text and returns False.
bool del_File(const QString &path);

// True writes the restart marker RestartDqPlayer.tmp in the private temp
// folder; False deletes it (False when there was none). True when no step failed.
bool set_Restart_Flag(bool flag);

// True when the name has 1 to 222 characters, is not blank and holds none of
// \ / : * ? " < > | nor a control character.
bool check_File_Name(const QString &name);

namespace saveOrOpenFile {

// The playlist file's full path: playListSave_Folder + "/dqPlayList.m3u".
QString playListPath();
QString restartFlagPath();

// The program title (the caption of the main window's title label).
QString programTitle();

// Writes bytes to `path` through a temporary file renamed into place.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace saveOrOpenFile
