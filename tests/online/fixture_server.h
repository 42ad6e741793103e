#pragma once
// Starts tests/fixtures/http_server.py on 127.0.0.1 and talks to its control
// routes with a manager of its own, so the code under test is never used to
// set up or read back the fixture.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

class FixtureServer
{
public:
    // False when the server did not start; error() says why.
    bool start(const QString &root = QString(), const QStringList &extra = {})
    {
        QStringList args{QStringLiteral(DQ_FIXTURES_DIR "/http_server.py")};
        if (!root.isEmpty())
            args << QStringLiteral("--root") << root;
        args << extra;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), args);
        // Python alone can take many seconds to start on a loaded machine.
        if (!m_process.waitForStarted(startLimitMs) || !waitForPortsLine()) {
            m_error = QStringLiteral("fixture server did not start");
            return false;
        }
        const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
        m_port = ports.value(QStringLiteral("port")).toInt();
        m_port2 = ports.value(QStringLiteral("port2")).toInt();
        m_tlsPort = ports.value(QStringLiteral("tlsport")).toInt();
        return m_port > 0 && m_port2 > 0;
    }

    static constexpr int startLimitMs = 60000;

    ~FixtureServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    QString error() const { return m_error; }
    int port() const { return m_port; }
    int port2() const { return m_port2; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString base2() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port2); }
    QString url(const QString &path) const { return base() + path; }
    QString url2(const QString &path) const { return base2() + path; }
    QString tlsUrl(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1").arg(m_tlsPort) + path; }

    // Behaviour switches for a path (or "path?query").
    void set(const QString &path, const QList<QPair<QString, QString>> &switches)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("path"), path);
        for (const auto &s : switches)
            q.addQueryItem(s.first, s.second);
        QUrl u(url(QStringLiteral("/__set")));
        u.setQuery(q);
        control(u);
    }

    void reset() { control(QUrl(url(QStringLiteral("/__reset")))); }

    QJsonArray log() { return QJsonDocument::fromJson(control(QUrl(url(QStringLiteral("/__log"))))).array(); }

    // The logged request paths (with their queries) that begin with `prefix`.
    QStringList requested(const QString &prefix = QString())
    {
        QStringList paths;
        for (const auto &entry : log()) {
            const QString p = entry.toObject().value(QStringLiteral("path")).toString();
            if (p.startsWith(prefix))
                paths << p;
        }
        return paths;
    }

    // The same, read without running the event loop: queued work of the
    // program under test (a lookup waiting for its turn) cannot start meanwhile.
    QStringList requestedNow(const QString &prefix = QString())
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        QByteArray reply;
        if (socket.waitForConnected(startLimitMs)) {
            socket.write("GET /__log HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
            socket.waitForBytesWritten(startLimitMs);
            while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(startLimitMs))
                reply += socket.readAll();
            reply += socket.readAll();
        }
        QStringList paths;
        const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        for (const auto &entry : QJsonDocument::fromJson(body).array()) {
            const QString p = entry.toObject().value(QStringLiteral("path")).toString();
            if (p.startsWith(prefix))
                paths << p;
        }
        return paths;
    }

    // The logged requests beginning with `prefix` that the server is still
    // on: held, dripping or waiting, with the client still connected.
    QStringList openRequests(const QString &prefix = QString())
    {
        QStringList paths;
        for (const auto &entry : log()) {
            const QJsonObject o = entry.toObject();
            const QString p = o.value(QStringLiteral("path")).toString();
            if (p.startsWith(prefix) && o.value(QStringLiteral("open")).toBool())
                paths << p;
        }
        return paths;
    }

    // Points the program's outside addresses at this server: the search
    // endpoint and lyric site 1 on the first listener, site 2 on the second.
    void writeOnlineIni(const QString &assume = QStringLiteral("online")) const
    {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/dqPlayer.ini"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("[online]\nlrcSearch=%1\nlrcSite1=%1/\nlrcSite2=%2\n[network]\nassume=%3\n")
                    .arg(base(), base2(), assume)
                    .toUtf8());
    }

private:
    // The first line holds the ports; it may arrive in pieces.
    bool waitForPortsLine()
    {
        QDeadlineTimer deadline(startLimitMs);
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return true;
    }

    QByteArray control(const QUrl &u)
    {
        QNetworkRequest req(u);
        QNetworkReply *reply = m_manager.get(req);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(startLimitMs, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray data = reply->readAll();
        reply->deleteLater();
        return data;
    }

    QProcess m_process;
    QNetworkAccessManager m_manager;
    QString m_error;
    int m_port = 0;
    int m_port2 = 0;
    int m_tlsPort = 0;
};
