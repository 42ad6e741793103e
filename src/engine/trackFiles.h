#pragma once
#include <QString>
#include <QStringList>

// The file tests and the LRC writer of the file module that the engine needs
// for a track: is the file there, may lyrics be written to a folder, and
// writing an LRC file (through the safe-write helper).

// The four tag boxes of the LRC editor, written in front of the lines in mode 1.
struct lrcTags {
    QString Ti, Ar, Al, By;
};

// Writes an LRC file: mode 0 the lines alone, mode 1 the four tag lines
// "[Ti:..]" "[Ar:..]" "[Al:..]" "[By:..]" and then the lines. Refuses (False,
// nothing written) any other mode and a copy that would be empty.
bool save_Lrc_File(const QString &path, int mode, const QStringList &lines, const lrcTags &tags = {});

// True when a probe file can be created, written and deleted in the folder.
bool check_Folder_Write(const QString &folder);

// True for an existing regular file that is not hidden.
bool file_Exists(const QString &path);

