/*
 * Builds the player's time texts from milliseconds, each part at least two digits, after rounding
 * half to even; mmssKey rounds to the second, the others truncate.
 */
#include "formats/timeTexts.h"

#include "platform/numbers.h"

namespace {

QString twoDigits(long long v)
{
    // Pads to two digits without cutting longer values: 100 minutes stays 100.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace player {

void splitTime(double ms, QString &hours, QString &minutes, QString &seconds)
{
    const long long whole = num::roundHalfEven(ms);
    const long long s = whole / 1000;
    const long long m = s / 60;
    const long long h = m / 60;
    hours = twoDigits(h);
    // Minutes within the hour: 3 725 000 ms gives h 1 and m 62, so "02".
    minutes = twoDigits(h == 0 ? m : m - 60 * h);
    seconds = twoDigits(s % 60);
}

QString hhmmss(double ms)
{
    QString h, m, s;
    splitTime(ms, h, m, s);
    return h + QLatin1Char(':') + m + QLatin1Char(':') + s;
}

QString mmssKey(double ms)
{
    // 59 500 ms rounds to 60 s, giving the key 01:00.
    const long long s = num::roundHalfEven(ms / 1000.0);
    return twoDigits(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString lrcTimeTag(double ms)
{
    const long long whole = num::roundHalfEven(ms);
    const long long s = whole / 1000;
    // Hundredths are truncated: 61 239 ms gives [01:01.23].
    return QLatin1Char('[') + twoDigits(s / 60) + QLatin1Char(':') + twoDigits(s % 60) + QLatin1Char('.')
           + twoDigits((whole % 1000) / 10) + QLatin1Char(']');
}

} // namespace player
