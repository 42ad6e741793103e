#pragma once
// The HTTP layer's time-outs made short for one request that must run into
// one (the fixture server stalls it or never answers), so that it ends in
// seconds. Every other request keeps the player's own: on a loaded machine
// the fixture server's answer was seen to take more than the two seconds a
// shortened wait for the response head gives it.
#include "platform/net/net.h"

#include <QList>
#include <QPair>
#include <QString>
#include <algorithm>

class ShortTimeouts
{
public:
    // Only when the request runs into a time-out; otherwise nothing changes.
    explicit ShortTimeouts(bool when)
        : m_kept(net::timeouts()), m_active(when)
    {
        if (m_active)
            net::setTimeouts({2000, 1000, 8000});
    }
    ~ShortTimeouts()
    {
        if (m_active)
            net::setTimeouts(m_kept);
    }
    ShortTimeouts(const ShortTimeouts &) = delete;
    ShortTimeouts &operator=(const ShortTimeouts &) = delete;

private:
    const net::Timeouts m_kept;
    const bool m_active;
};

// Whether the fixture server holds a request past a time-out: its /hang
// route, or a body told to stall.
inline bool runsIntoATimeout(const QString &path, const QList<QPair<QString, QString>> &switches)
{
    return path == QLatin1String("/hang")
        || std::any_of(switches.begin(), switches.end(),
                       [](const QPair<QString, QString> &s) { return s.first == QLatin1String("stall"); });
}
