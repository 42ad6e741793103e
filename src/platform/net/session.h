#pragma once
#include "platform/net/net.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QEventLoop;

namespace net {

class HttpExchange;
class Scope;

// One request and its response, read piece by piece: what the WinInet
// handles of the download class stood for. Every wait runs a local event
// loop, so stop() may come from a window event in the middle of a wait; the
// wait then returns at once.
class Session : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None,
        Refused,   // not an accepted address, or CR/LF in a field
        Connect,   // the host could not be reached or gave no response head
        Timeout,   // no response head in time, or the body paused too long
        Cut,       // the connection ended before the whole body arrived
        TooBig,    // the body is larger than the size cap of its use
        Stopped,   // stop() was called
    };

    struct Request {
        QString method = QStringLiteral("GET");
        QString url;
        QList<QPair<QString, QString>> headers;
        QString userAgent;
        QByteArray body;
        Use use = Use::Page;
        int totalMs = 0; // whole-request deadline; 0 = none beyond the idle time-out
    };
    // A request sent while a net::Scope is open also ends by the scope's
    // deadline and when the scope is stopped.

    explicit Session(QObject *parent = nullptr);
    ~Session() override;

    // Checks the address and that its host accepts a connection (the step
    // WinInet called connecting). Nothing is sent.
    bool connectTo(const QString &url);

    // Sends the request and waits for the final response head (redirects
    // followed). True when a response head came back.
    bool send(const Request &request);

    int status() const { return m_status; }
    QString reasonPhrase() const { return m_reason; }
    // The status line and each header line, each followed by a NUL, then one
    // more NUL; header names as the server wrote them.
    QByteArray rawHeaders() const { return m_rawHeaders; }
    // The Content-Length the server announced; -1 when none.
    qint64 contentLength() const { return m_contentLength; }

    // Up to maxBytes of the body; waits for data. Empty at the end of the
    // body and on any failure (see failure()).
    QByteArray read(qint64 maxBytes);

    // The whole body arrived (finished, nothing cut, not over the cap).
    bool complete() const;
    Failure failure() const { return m_failure; }
    qint64 received() const { return m_received; }

    // Aborts the request; safe at any time, also when nothing is open.
    void stop();

private:
    void reset();
    void startExchange(const QUrl &url);
    bool followRedirect();
    void onExchange();
    void takeEnd();
    void wake();
    // Runs a local event loop until something happens or `ms` pass.
    // False when the time ran out; the session may be gone when it returns
    // (the caller holds a QPointer).
    bool pump(int ms);
    int remainingTotal(int ms) const;

    QPointer<HttpExchange> m_exchange;
    QPointer<QEventLoop> m_loop;
    QByteArray m_method;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_userAgent;
    QByteArray m_body;
    int m_redirects = 0;
    Use m_use = Use::Page;
    int m_status = 0;
    QString m_reason;
    QByteArray m_rawHeaders;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    bool m_headersIn = false;
    bool m_finished = false;
    Failure m_failure = Failure::None;
    qint64 m_deadline = 0; // msecs since epoch; 0 = none
    QMetaObject::Connection m_scopeStop;
};

} // namespace net
