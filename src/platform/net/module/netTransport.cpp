// The network module: sockets, the cookie jar and the reachability report
// on Qt's network library, handed to the HTTP layer through one entry point.
#include "platform/net/transport.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcTransport, "dq.platform.net")

namespace net {
namespace {

// One Qt socket, plain TCP or TLS, whose signals become the Link events passed to notify. The
// socket is parented to owner and tracked by a QPointer, so the link sees it go if the owner is
// deleted first.
class SocketLink final : public Link
{
public:
    SocketLink(QObject *owner, bool tls, qint64 readBuffer, Notify notify)
    {
        // Each handler holds its own copy of `notify`: the receiver may
        // delete this link from inside it.
        if (tls) {
            auto *socket = new QSslSocket(owner);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
            // Only HTTP/1.1 is offered through ALPN, since the response reader reads nothing else.
            conf.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
            socket->setSslConfiguration(conf);
            // For TLS the link counts as Connected only once the handshake is done, not when TCP
            // connects, so nothing is written before encryption.
            QObject::connect(socket, &QSslSocket::encrypted, socket, [notify] { notify(Event::Connected); });
            // The errors are only logged. Since ignoreSslErrors is never called, the socket drops
            // the handshake, and errorOccurred then reports Failed.
            QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &errors) {
                for (const QSslError &e : errors)
                    qCInfo(lcTransport) << "TLS refused for" << socket->peerName() << e.errorString();
            });
            m_socket = socket;
            m_tls = true;
        } else {
            m_socket = new QTcpSocket(owner);
            QObject::connect(m_socket, &QTcpSocket::connected, m_socket, [notify] { notify(Event::Connected); });
        }
        // Limits how many unread bytes Qt buffers for this socket; in Qt, zero means no limit.
        m_socket->setReadBufferSize(readBuffer);
        QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [notify] { notify(Event::Readable); });
        QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, [notify] { notify(Event::Closed); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_socket, [notify](QAbstractSocket::SocketError e) {
            // The peer closing is reported as an ordinary close, not a failure, since a body
            // framed until close ends exactly that way.
            notify(e == QAbstractSocket::RemoteHostClosedError ? Event::Closed : Event::Failed);
        });
    }

    ~SocketLink() override
    {
        if (!m_socket)
            return;
        QTcpSocket *socket = m_socket;
        // Removing every connection first keeps any notify from running once this link is gone.
        // abort then drops the connection without flushing.
        socket->disconnect();
        socket->abort();
        // It may be the one whose signal we are inside.
        socket->deleteLater();
    }

    void open(const QString &host, quint16 port) override
    {
        // m_tls is set only where a QSslSocket was made, which is what makes this cast valid.
        if (m_tls)
            static_cast<QSslSocket *>(m_socket.data())->connectToHostEncrypted(host, port);
        else
            m_socket->connectToHost(host, port);
    }
    void write(const QByteArray &data) override
    {
        if (m_socket)
            m_socket->write(data);
    }
    qint64 bytesAvailable() const override { return m_socket ? m_socket->bytesAvailable() : 0; }
    QByteArray read(qint64 maxBytes) override { return m_socket ? m_socket->read(maxBytes) : QByteArray(); }
    QString errorString() const override { return m_socket ? m_socket->errorString() : QString(); }

private:
    QPointer<QTcpSocket> m_socket;
    bool m_tls = false;
};

class QtTransport final : public Transport
{
public:
    Link *link(QObject *owner, bool tls, qint64 readBuffer, Link::Notify notify) override
    {
        // The caller receives the new link and must delete it.
        return new SocketLink(owner, tls, readBuffer, std::move(notify));
    }

    Reach reachability() override
    {
        // Without a backend that can report reachability the answer is Unknown, which leaves the
        // decision to the caller.
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return Reach::Unknown;
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            return Reach::Unknown;
        case QNetworkInformation::Reachability::Online:
        // Site counts as online; Local and Disconnected fall through to Offline.
        case QNetworkInformation::Reachability::Site:
            return Reach::Online;
        default:
            return Reach::Offline;
        }
    }

    bool keepCookies(const QUrl &url, const QByteArray &setCookie) override
    {
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie);
        // A header that yields no cookie gives false without creating the jar. Otherwise the jar's
        // own rules decide, and it reports whether any cookie was set.
        return !cookies.isEmpty() && jar()->setCookiesFromUrl(cookies, url);
    }

    QList<QPair<QByteArray, QByteArray>> cookiesFor(const QUrl &url) override
    {
        QList<QPair<QByteArray, QByteArray>> pairs;
        // Lookups never create the jar, so the list stays empty until a cookie has been kept.
        if (m_jar) {
            for (const QNetworkCookie &c : m_jar->cookiesForUrl(url))
                pairs.append({c.name(), c.value()});
        }
        return pairs;
    }

    // The QPointer goes null on delete, so the next kept cookie starts a fresh jar. With no jar,
    // this does nothing.
    void clearCookies() override { delete m_jar; }

private:
    QNetworkCookieJar *jar()
    {
        // Parented to the application so it goes before Qt's own shutdown.
        if (!m_jar)
            m_jar = new QNetworkCookieJar(QCoreApplication::instance());
        return m_jar;
    }

    QPointer<QNetworkCookieJar> m_jar;
};

} // namespace
} // namespace net

extern "C" Q_DECL_EXPORT net::Transport *dq_net_transport(int version)
{
    // The transport is made on the first call and shared by all later ones. A caller built against
    // another transportVersion gets null, as if the module were missing.
    static net::QtTransport transport;
    return version == net::transportVersion ? &transport : nullptr;
}
