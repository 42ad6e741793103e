#pragma once
// What the sound device the player opens (alias NOWMUSIC) says of itself,
// asked through the same command layer the player uses.
#include "platform/mci/mci.h"

#include <QString>

namespace nowMusic {

// The reply to "status NOWMUSIC <item>"; empty while nothing is open.
inline QString status(const QString &item)
{
    QString reply;
    mci::sendString(QStringLiteral("status NOWMUSIC ") + item, &reply, 255);
    return reply;
}

inline QString mode()
{
    return status(QStringLiteral("mode"));
}

// In milliseconds.
inline qint64 position()
{
    return status(QStringLiteral("position")).toLongLong();
}

} // namespace nowMusic
