#pragma once
#include <QString>

// Paths are "/"-separated everywhere. Where Windows compared file names
// without regard to letter case, these helpers do too.
namespace paths {

// Joins a folder and a name with exactly one "/" between them.
QString join(const QString &folder, const QString &name);

// Turns "\" separators of paths written on Windows into "/".
QString toSlashes(const QString &path);

// A folder path ending with "/".
QString withTrailingSlash(const QString &folder);

// The real name on disk of `path` when a file of that name exists in any
// letter case (Song.LRC for song.lrc); an exact match wins. Empty when none.
QString realNameOnDisk(const QString &path);

// True when the file name of `path` fits the file system of its folder (the
// nearest folder that exists): at most its NAME_MAX bytes. A name that does
// not fit can be neither written nor found, so it is refused before any work.
bool nameFits(const QString &path);

// Extension test without regard to case: hasExtension("a.MP3", "mp3").
bool hasExtension(const QString &path, const QString &ext);

} // namespace paths
