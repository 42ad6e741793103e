#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// What the network module (libdqnet.so) does for the HTTP layer: the
// connections, the cookie jar and the system's reachability, everything that
// needs Qt's network library. The module is loaded by the first request, so a
// run that makes none never maps that library nor what it brings in
// (Kerberos, libproxy, the resolver). The HTTP rules stay in the platform
// library; this interface is header-only, so the module and the program each
// compile it and share nothing else.
namespace net {

// One connection: TCP, or TLS with the peer verified against the system's
// certificates, through the application proxy settings (direct unless the
// program says otherwise).
class Link
{
public:
    enum class Event {
        Connected, // ready for the request (after the TLS handshake for TLS)
        Readable,  // bytes arrived
        Closed,    // the peer ended the connection
        Failed,    // no connection, TLS refused, or the connection broke
    };
    // Called from the event loop, and possibly from open() itself; the
    // receiver may delete the link inside.
    using Notify = std::function<void(Event)>;

    virtual ~Link() = default; // drops the connection; no more events

    virtual void open(const QString &host, quint16 port) = 0;
    virtual void write(const QByteArray &data) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual QString errorString() const = 0;

protected:
    Link() = default;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;
};

class Transport
{
public:
    enum class Reach { Unknown, Online, Offline };

    // `readBuffer` caps the bytes the link holds unread (0: no cap), which
    // slows the sender down when the reader lags. The connection's objects
    // are children of `owner`, so they go with it at the latest.
    virtual Link *link(QObject *owner, bool tls, qint64 readBuffer, Link::Notify notify) = 0;

    // What the system says about the network; Unknown without a backend.
    virtual Reach reachability() = 0;

    // The one in-memory jar (never written to disk): keeps the cookies of
    // one Set-Cookie value ("name=value[; attributes]") under the domain and
    // path rules; false when none was taken.
    virtual bool keepCookies(const QUrl &url, const QByteArray &setCookie) = 0;
    // Name and value of every cookie the jar holds for the address.
    virtual QList<QPair<QByteArray, QByteArray>> cookiesFor(const QUrl &url) = 0;
    virtual void clearCookies() = 0;

protected:
    ~Transport() = default;
};

// The module's entry point (a C name, looked up after loading). A module
// built against another version of this interface answers null.
inline constexpr int transportVersion = 1;
using TransportEntry = Transport *(*)(int version);
inline constexpr const char *transportSymbol = "dq_net_transport";

} // namespace net
