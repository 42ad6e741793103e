#pragma once
#include <QObject>
#include <QPointer>

namespace net {

// One deadline and one stop switch for a piece of work made of many requests
// (a crawl of several result pages, a lookup of several searches and a
// download). Every request sent while the scope is open, directly from the
// code that opened it, ends by the scope's deadline on top of its own limits,
// and stop() ends the request in flight at once and refuses the rest.
//
// A request waits in a local event loop, where any window handler may run;
// such a handler is not part of the work, so the scope is closed to it for
// the length of the wait (see Suspended). Scopes nest: an inner one never
// outlives the outer one's deadline and stops with it. GUI thread only.
class Scope : public QObject
{
    Q_OBJECT
public:
    explicit Scope(int totalMs);
    ~Scope() override;

    void stop();
    bool stopped() const { return m_stopped; }
    // Milliseconds since the epoch.
    qint64 deadline() const { return m_deadline; }
    bool expired() const;

    // The innermost scope open for the code running now; null when none.
    static Scope *current();

    // Closes every scope for a nested event loop: what runs in it starts its
    // requests without them.
    class Suspended
    {
    public:
        Suspended();
        ~Suspended();
        Suspended(const Suspended &) = delete;
        Suspended &operator=(const Suspended &) = delete;

    private:
        QPointer<Scope> m_saved;
    };

signals:
    void stopping();

private:
    QPointer<Scope> m_outer;
    qint64 m_deadline = 0;
    bool m_stopped = false;
};

} // namespace net
