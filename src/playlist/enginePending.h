#pragma once
// The playback engine's calls used by the playlist. Until the engine's header
// is in the tree the playlist builds against these; they are removed when it is.
#if __has_include("playback/player.h")
#include "playback/player.h"
#else
#include <QString>
inline QString get_Song_Name(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    const qsizetype keep = name.size() - (path.size() - dot);
    return keep < 0 ? QString() : name.left(keep);
}
inline bool close_Music(int) { return true; }
inline bool open_Music(const QString &) { return false; }
inline bool play_Music() { return false; }
inline int check_Play_State() { return 0; }
#endif
