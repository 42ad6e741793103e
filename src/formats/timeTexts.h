#pragma once
#include <QString>

// The engine's time texts, built from a time in milliseconds (rounded half
// to even to the millisecond): two digits for each part.
namespace player {

// Hours, minutes and seconds of the time, seconds truncated.
void splitTime(double ms, QString &hours, QString &minutes, QString &seconds);

// HH:MM:SS
QString hhmmss(double ms);
// The lyrics key mm:ss, the time rounded to the second.
QString mmssKey(double ms);
// The editor's stamp [mm:ss.xx].
QString lrcTimeTag(double ms);

} // namespace player
