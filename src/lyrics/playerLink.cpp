#include "lyrics/playerLink.h"

// Until the player module defines these, the lyrics windows link against
// these weak stand-ins; the player's own definitions take precedence.
__attribute__((weak)) QString nowPlay_File;

__attribute__((weak)) QString get_Position_Mmss()
{
    return QString();
}

__attribute__((weak)) QString get_Lrc_Time_Tag()
{
    return QString();
}

__attribute__((weak)) QString get_Song_Name(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}
