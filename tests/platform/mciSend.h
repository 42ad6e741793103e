#pragma once
// The string commands of the MCI tests, to their one device (NOWMUSIC).
#include "platform/mci/mci.h"

#include <QString>

// The command's code; its reply, when asked for, in a buffer of the size the
// player gives (256 characters).
inline int send(const QString &command, QString *reply = nullptr)
{
    return mci::sendString(command, reply, 256);
}

inline QString status(const QString &item)
{
    QString r;
    send(QStringLiteral("status NOWMUSIC ") + item, &r);
    return r;
}

inline qint64 position()
{
    return status(QStringLiteral("position")).toLongLong();
}
