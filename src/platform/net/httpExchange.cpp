#include "platform/net/httpExchange.h"
#include "platform/net/netModule.h"
#include "platform/net/transport.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcExchange, "dq.platform.net")

namespace net {

namespace {

// Decoded body held back from the reader before the socket is left to fill
// its own (equally bounded) buffer, which in turn slows the sender down.
constexpr qint64 bodyBuffer = 256 * 1024;
constexpr qint64 pieceSize = 64 * 1024;

bool isOwnField(QByteArrayView name)
{
    for (const char *own : {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Accept-Encoding", "Cookie"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray requestBytes(const RequestHead &request)
{
    const QUrl &url = request.url;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool https = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const int port = url.port();
    if (port >= 0 && port != (https ? 443 : 80))
        host += ':' + QByteArray::number(port);

    QByteArray out = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // Some servers turn away requests without an agent name; the page
    // fetches name none of their own.
    out += "User-Agent: " + (request.userAgent.isEmpty() ? QByteArray("Mozilla/5.0") : request.userAgent) + "\r\n";
    for (const auto &h : request.headers) {
        if (!isOwnField(h.first))
            out += h.first + ": " + h.second + "\r\n";
    }
    out += "Accept-Encoding: identity\r\nConnection: close\r\n";
    if (!request.cookie.isEmpty())
        out += "Cookie: " + request.cookie + "\r\n";
    if (!request.body.isEmpty() || request.method == "POST" || request.method == "PUT")
        out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    out += "\r\n";
    out += request.body;
    return out;
}

HttpExchange::HttpExchange(QObject *parent) : QObject(parent) {}

HttpExchange::~HttpExchange()
{
    closeSocket();
}

void HttpExchange::start(const RequestHead &request)
{
    closeSocket();
    m_url = request.url;
    m_request = requestBytes(request);
    m_reader = ResponseReader(request.method == "HEAD");
    m_outcome = Outcome::Running;

    Transport *transport = net_module::transport();
    if (!transport) {
        // Told from the event loop, as a connection that fails is.
        m_outcome = Outcome::NoResponse;
        QTimer::singleShot(0, this, &HttpExchange::changed);
        return;
    }
    const bool https = m_url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const QString host = m_url.host(QUrl::FullyEncoded);
    const quint16 port = static_cast<quint16>(m_url.port(https ? 443 : 80));
    m_link.reset(transport->link(this, https, bodyBuffer, [this](Link::Event event) {
        switch (event) {
        case Link::Event::Connected:
            onConnected();
            break;
        case Link::Event::Readable:
            onReadyRead();
            break;
        case Link::Event::Closed:
            onClosed();
            break;
        case Link::Event::Failed:
            onFailed();
            break;
        }
    }));
    m_link->open(host, port);
}

void HttpExchange::abort()
{
    closeSocket();
}

void HttpExchange::closeSocket()
{
    // The link may be the one whose event we are inside: it is built for that.
    m_link.reset();
}

void HttpExchange::onConnected()
{
    if (m_link)
        m_link->write(m_request);
}

QByteArray HttpExchange::read(qint64 maxBytes)
{
    QByteArray data = m_reader.take(maxBytes);
    // The socket does not announce bytes it already holds a second time.
    pull(false);
    settle();
    return data;
}

void HttpExchange::pull(bool all)
{
    while (m_link && m_link->bytesAvailable() > 0
           && (m_reader.state() == ResponseReader::State::Head || m_reader.state() == ResponseReader::State::Body)
           && (all || m_reader.buffered() < bodyBuffer)) {
        m_reader.feed(m_link->read(pieceSize));
    }
}

// Records how the exchange ended once the reader knows; the connection is
// of no more use then.
void HttpExchange::settle()
{
    if (m_outcome != Outcome::Running)
        return;
    switch (m_reader.state()) {
    case ResponseReader::State::Done:
        m_outcome = Outcome::Done;
        break;
    case ResponseReader::State::Broken:
        m_outcome = m_reader.headIn() ? Outcome::Cut : Outcome::NoResponse;
        qCInfo(lcExchange) << "broken response from" << m_url.host() << (m_reader.headIn() ? "body" : "head");
        break;
    default:
        return;
    }
    closeSocket();
}

void HttpExchange::onReadyRead()
{
    pull(false);
    settle();
    emit changed();
}

void HttpExchange::onClosed()
{
    if (m_outcome != Outcome::Running)
        return;
    // What the socket still holds is the end of the response: take all of
    // it, however full our own buffer is, before the end is judged.
    pull(true);
    m_reader.finish();
    settle();
    emit changed();
}

void HttpExchange::onFailed()
{
    if (m_outcome != Outcome::Running)
        return;
    qCInfo(lcExchange) << "connection to" << m_url.host() << "failed:" << (m_link ? m_link->errorString() : QString());
    pull(true);
    if (m_reader.state() == ResponseReader::State::Head || m_reader.state() == ResponseReader::State::Body) {
        // Whatever the framing, a failed connection is no proper end.
        m_reader.finish();
        m_outcome = m_reader.headIn() ? Outcome::Cut : Outcome::NoResponse;
        closeSocket();
    } else {
        settle();
    }
    emit changed();
}

} // namespace net
