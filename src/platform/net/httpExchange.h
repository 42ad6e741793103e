#pragma once
#include "platform/net/httpResponse.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <memory>

namespace net {

class Link;

// What goes on the wire for one request. The caller has checked every field
// for CR, LF and NUL and the method and names for token characters.
struct RequestHead {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // the caller's own
    QByteArray userAgent;
    QByteArray cookie; // "a=b; c=d" or empty
    QByteArray body;
};
// The request line, the fields and the body. Host carries the port when it
// is not the scheme's own; User-Agent is "Mozilla/5.0" unless one is given;
// "Accept-Encoding: identity" and
// "Connection: close" are always sent, and the caller's headers cannot
// replace the fields that frame the exchange.
QByteArray requestBytes(const RequestHead &request);

// One request on a connection of its own (http over TCP, https over TLS
// with the peer verified against the system's certificates), and its
// response read by a ResponseReader. No timers here: the session decides
// how long to wait. The connection is a link of the network module
// (platform/net/transport.h); when the module cannot be loaded the exchange
// ends with no response, as when the host cannot be reached.
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Running,
        Done,       // the whole response arrived
        NoResponse, // no connection, TLS refused, or no well-formed head
        Cut,        // head in, then the body broke or the connection ended too soon
    };

    explicit HttpExchange(QObject *parent = nullptr);
    ~HttpExchange() override;

    void start(const RequestHead &request);
    // Drops the connection; no more signals.
    void abort();

    QUrl url() const { return m_url; }
    bool headIn() const { return m_reader.headIn(); }
    const ResponseHead &head() const { return m_reader.head(); }
    qint64 contentLength() const { return m_reader.contentLength(); }
    qint64 bytesAvailable() const { return m_reader.buffered(); }
    QByteArray read(qint64 maxBytes);
    Outcome outcome() const { return m_outcome; }

signals:
    // The head came, body bytes came, or the exchange ended.
    void changed();

private:
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onFailed();
    void pull(bool all);
    void settle();
    void closeSocket();

    std::unique_ptr<Link> m_link;
    QByteArray m_request;
    QUrl m_url;
    ResponseReader m_reader{false};
    Outcome m_outcome = Outcome::Running;
};

} // namespace net
