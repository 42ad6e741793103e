// The download class on a response made of the fuzzer's bytes: a server on
// 127.0.0.1 in this process answers every request with them and closes, so
// the HTTP reader and the class's header, size, type, cookie and body
// handling all see hostile input. Hosts other than 127.0.0.1 are sent to a
// dead proxy, so a redirect never leaves the machine.
#include "fuzz/fuzzSupport.h"

#include "onlinecore/dqWininetDown.h"
#include "platform/net/net.h"

#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>
#include <cstdlib>

namespace {

class LocalOnly : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host == u"127.0.0.1" || host.compare(u"localhost", Qt::CaseInsensitive) == 0)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};

// Answers once the request head is in (or at once for bytes that are not
// HTTP, such as a TLS hello after a redirect to https), then closes.
class Responder : public QObject
{
public:
    QByteArray response;

    Responder()
    {
        if (!server.listen(QHostAddress::LocalHost))
            std::abort();
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray in = s->peek(65536);
                    const bool http = !in.isEmpty() && std::isalpha(uchar(in[0]));
                    if (http && !in.contains("\r\n\r\n"))
                        return;
                    s->readAll();
                    s->write(response);
                    s->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

private:
    QTcpServer server;
};

Responder *responder()
{
    static Responder *r = [] {
        QNetworkProxyFactory::setApplicationProxyFactory(new LocalOnly);
        // Each exchange ends at once; short limits only bound a mistake.
        net::setTimeouts({2000, 2000, 4000});
        return new Responder;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Responder *server = responder();
    server->response = fuzz::bytes(data, size);
    // Cookies from earlier inputs would make this run depend on them.
    net::clearCookies();

    dqWininetDown down;
    down.setURL(QStringLiteral("http://127.0.0.1:%1/lyrics/song.lrc").arg(server->port()));
    if (down.Download()) {
        for (const char *name : {"", "Content-Length", "content-type", "DATE", "Last-Modified", "Server", "X-Other"})
            down.GetHeader(QString::fromLatin1(name));
        if (down.FileSize() < 0)
            std::abort();
        down.FileType();
        const QString cookie = down.GetCookie();
        if (!cookie.isEmpty() && cookie.size() != 256)
            std::abort();
        down.DownLoadToText();
    }
    down.bStop();
    return 0;
}
