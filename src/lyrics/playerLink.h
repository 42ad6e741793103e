#pragma once
#include <QString>

// The engine calls the lyrics windows rely on (defined by the player module).
QString get_Position_Mmss();
QString get_Lrc_Time_Tag();
QString get_Song_Name(const QString &path);
extern QString nowPlay_File;
