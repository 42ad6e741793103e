// The HTTP layer against the local fixture server: what counts as a complete
// response, the request rules, the cookie jar and the file download that
// keeps the old file unless the whole body arrived.
#include "online/fixture_server.h"
#include "online/shortTimeouts.h"
#include "platform/net/net.h"
#include "platform/net/session.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Switches = QList<QPair<QString, QString>>;
// Registers the list of name/value pairs as a metatype so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Switches)

// Answers every request, once its head is in, with fixed bytes; then closes
// unless told to hold the connection open (a reader that needs the close to
// notice a broken response would then sit out its time-out).
class RawServer : public QTcpServer
{
public:
    // Sent verbatim, the same bytes for every request on every connection, once that request's
    // blank line has arrived.
    QByteArray response;
    // When true the server never disconnects, so the reader gets no close to lean on and must
    // judge the response from its bytes alone.
    bool keepOpen = false;
    // Set by the disconnected signal of any accepted socket and never cleared, so it only means
    // something while the server serves a single connection.
    bool sentAndClosed = false; // the whole response written and the connection closed

    // Listens on port 0 so the system picks a free port; url() reads that port back.
    RawServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them all.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, this, [this] { sentAndClosed = true; });
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // peek leaves the bytes in the socket, so each readyRead looks again at the
                    // whole request so far until the head's blank line shows up within the first
                    // 64 KiB.
                    if (!s->peek(65536).contains("\r\n\r\n"))
                        return;
                    // Drops the request so a later readyRead on the same socket starts from an
                    // empty buffer.
                    s->readAll();
                    s->write(response);
                    if (!keepOpen)
                        s->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(serverPort()); }
};

// One fixture server serves every test; init() resets it, so switches and the request log belong
// to a single test or data row.
class tst_net : public QObject
{
    Q_OBJECT
    FixtureServer server;
    // Parent folder for the download targets that must not exist.
    QTemporaryDir dir;

    // Gives a port that was free a moment ago and now has no listener, so a connection to it is
    // refused.
    int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

private slots:
    // Without the fixture server no test can run, so its own error text is what gets reported.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
    }
    // Clears the switches and the request log; counts such as the six requests of the redirect
    // loop depend on it.
    void init() { server.reset(); }

    // complete is false for every row where the response is broken, cut short, over a cap or never
    // arrives; such rows expect an empty body.
    void get_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Switches>("switches");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodySize"); // -1: not checked

        // Percent-encodes the second host's URL so it fits whole into the redirect's query value.
        const QString toSecond = QString::fromLatin1(QUrl::toPercentEncoding(server.url2("/songs/x.mp3")));
        // 40000 is the fixture's body size when no size switch is given, as the rows without one
        // show.
        QTest::newRow("plain 200") << "/songs/a.mp3" << Switches{} << true << 200 << 40000;
        // A 404 still counts as complete: complete means the whole response was read, not that the
        // status was a success.
        QTest::newRow("404 page comes back whole") << "/missing" << Switches{} << true << 404 << 48;
        QTest::newRow("chunked") << "/songs/c.mp3" << Switches{{"chunked", "1"}, {"size", "5000"}} << true << 200 << 5000;
        // With no length announced, the close of the connection is what ends the body.
        QTest::newRow("no length, ends at close") << "/songs/n.mp3" << Switches{{"nolength", "1"}} << true << 200 << 40000;
        // More than the socket and reader buffers hold: the end at close must
        // not lose what was still buffered.
        QTest::newRow("no length, larger than the buffers") << "/songs/n3.mp3"
                                                            << Switches{{"nolength", "1"}, {"size", "3000000"}} << true
                                                            << 200 << 3000000;
        // Five 1000-byte pieces 50 apart: each gap stays under the idle time, so the slow body
        // still arrives whole.
        QTest::newRow("drip within the idle time") << "/songs/d.mp3"
                                                   << Switches{{"drip", "50"}, {"chunk", "1000"}, {"size", "5000"}}
                                                   << true << 200 << 5000;
        QTest::newRow("lower-case 3000-byte head") << "/songs/h.mp3" << Switches{{"lower", "1"}, {"bigheaders", "3000"}}
                                                   << true << 200 << 40000;
        // The redirect leads to the fixture's second address, so following it crosses hosts.
        QTest::newRow("redirect to the other host") << "/redirect?to=" + toSecond << Switches{} << true << 200 << 40000;
        QTest::newRow("truncated body") << "/songs/t.mp3" << Switches{{"truncate", "100"}} << false << 200 << -1;
        // 50000 announced against the 40000 sent leaves the body short.
        QTest::newRow("announced length too long") << "/songs/w.mp3" << Switches{{"length", "50000"}} << false << 200 << -1;
        // The page cap lies between the 3000000 bytes accepted above and the 4200000 here, found
        // while reading since no length is announced.
        QTest::newRow("body over the page cap") << "/songs/big.mp3" << Switches{{"size", "4200000"}, {"nolength", "1"}}
                                                << false << 200 << -1;
        // Same size but announced, so the head alone shows it is over the cap.
        QTest::newRow("announced over the cap") << "/songs/big2.mp3" << Switches{{"size", "4200000"}} << false << 200 << -1;
        // A pause of 4000 after the first bytes must outlast the idle time in force for this row.
        QTest::newRow("stalls past the idle time") << "/songs/s.mp3" << Switches{{"stall", "4000"}, {"stallafter", "10"}}
                                                   << false << 200 << -1;
        // Status 0 stands for no status line ever read.
        QTest::newRow("never answers") << "/hang" << Switches{} << false << 0 << -1;
        QTest::newRow("redirect loop") << "/loop?n=0" << Switches{} << false << 0 << -1;
        // The redirect target's scheme is ftp, which get does not follow.
        QTest::newRow("redirect to ftp") << "/redirect?to=ftp%3A%2F%2F127.0.0.1%2Fx" << Switches{} << false << 0 << -1;
    }
    // Each row is requested twice, once through get and once through httpGet, with the same
    // switches in place for both.
    void get()
    {
        QFETCH(QString, path);
        QFETCH(Switches, switches);
        QFETCH(bool, complete);
        QFETCH(int, status);
        QFETCH(int, bodySize);
        // Switches are keyed by path alone, so the query of a redirect row is dropped before
        // setting them.
        if (!switches.isEmpty())
            server.set(QUrl(path).path(), switches);
        const ShortTimeouts shortTimeouts(runsIntoATimeout(path, switches));
        const net::Result r = net::get(server.url(path));
        QCOMPARE(r.complete, complete);
        if (complete) {
            QCOMPARE(r.status, status);
            if (bodySize >= 0)
                QCOMPARE(r.body.size(), bodySize);
            // httpGet must hand back exactly the body get read for the same URL.
            QCOMPARE(net::httpGet(server.url(path)), r.body);
        } else {
            // A failed request gives no partial body, not even the bytes that did arrive.
            QVERIFY(r.body.isEmpty());
        }
    }

    void redirectCountStopsAtFive()
    {
        QVERIFY(!net::get(server.url("/loop?n=0")).complete);
        // The first request and five redirects; the sixth is never followed.
        QCOMPARE(server.requested("/loop").size(), 6);
    }

    void requestRules()
    {
        // The URL holds a raw space and a fragment: the logged path shows the space sent as %20,
        // the existing %C3%A9 left as is and the fragment never sent.
        QVERIFY(net::get(server.url("/echo?q=a b&r=%C3%A9#frag")).complete);
        const QJsonObject entry = server.log().last().toObject();
        QCOMPARE(entry.value("version").toString(), QStringLiteral("HTTP/1.1"));
        QCOMPARE(entry.value("path").toString(), QStringLiteral("/echo?q=a%20b&r=%C3%A9"));
        // Header names are lower-cased so the checks do not depend on the case the client used.
        QMap<QString, QString> fields;
        for (const auto &h : entry.value("headers").toArray()) {
            const QJsonArray pair = h.toArray();
            QVERIFY2(pair[0].toString().compare("Upgrade", Qt::CaseInsensitive) != 0, "no protocol upgrade");
            fields.insert(pair[0].toString().toLower(), pair[1].toString());
        }
        // identity asks for an uncompressed body, so the byte counts in other tests are of the raw
        // body.
        QCOMPARE(fields.value("accept-encoding"), QStringLiteral("identity"));
        QCOMPARE(fields.value("host"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        // connection: close means the body's end can come from the server closing.
        QCOMPARE(fields.value("connection"), QStringLiteral("close"));
        QVERIFY(!fields.value("user-agent").isEmpty());
    }

    void crOrLfIsRefusedBeforeAnythingIsSent()
    {
        // A CR or LF in the path, a header value, the method or a cookie must each be refused
        // before any byte is written.
        QVERIFY(!net::get(server.url("/echo\r\nX-Injected: 1")).complete);
        net::Session session;
        net::Session::Request req;
        req.url = server.url("/echo");
        req.headers = {{"Referer", "a\r\nX-Injected: 1"}};
        QVERIFY(!session.send(req));
        QCOMPARE(session.failure(), net::Session::Failure::Refused);
        req.headers.clear();
        req.method = "GET /x HTTP/1.1\r\n";
        QVERIFY(!session.send(req));
        QVERIFY(!net::setCookie(server.url("/"), "a=b\r\nX: y"));
        // The fixture saw no /echo request at all, which shows each refusal came before sending.
        QVERIFY(server.requested("/echo").isEmpty());
        // A file: URL is refused too.
        QVERIFY(!net::get("file:///etc/passwd").complete);
    }

    // The cookie from the first call is sent by a second, separate get, so every call shares one
    // cookie jar.
    void oneCookieJarForEveryCall()
    {
        server.set("/echo", {{"setcookie", "sid=abc123; Path=/"}});
        QVERIFY(net::get(server.url("/echo")).complete);
        // Clearing the switch keeps the second response from setting the cookie again, so the
        // logged cookie can only come from the jar.
        server.reset();
        QVERIFY(net::get(server.url("/echo")).complete);
        QCOMPARE(server.log().last().toObject().value("cookies").toString(), QStringLiteral("sid=abc123"));
        // Path=/ makes the cookie apply to any path on the host.
        QCOMPARE(net::cookiesFor(server.url("/anything")), QStringLiteral("sid=abc123"));
    }

    // A refused connection fails as Connect, and the same session can still connect to a live
    // server afterwards.
    void unreachablePort()
    {
        const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
        QVERIFY(!net::get(url).complete);
        net::Session session;
        QVERIFY(!session.connectTo(url));
        QCOMPARE(session.failure(), net::Session::Failure::Connect);
        QVERIFY(session.connectTo(server.url("/")));
    }

    // The server closing before the body is whole must fail as a cut at
    // once: a Timeout here means the end of the connection went unnoticed
    // and the read sat out the idle time.
    void closedMidBodyIsACut_data()
    {
        // truncate is the number of body bytes sent before the fixture closes; 0 means it closes
        // straight after the chunk size line.
        QTest::addColumn<Switches>("switches");
        QTest::newRow("announced length") << Switches{{"truncate", "100"}};
        QTest::newRow("inside a chunk") << Switches{{"chunked", "1"}, {"truncate", "100"}};
        QTest::newRow("after a chunk size line") << Switches{{"chunked", "1"}, {"truncate", "0"}};
    }
    void closedMidBodyIsACut()
    {
        QFETCH(Switches, switches);
        server.set("/songs/cut.mp3", switches);
        net::Session session;
        net::Session::Request req;
        req.url = server.url("/songs/cut.mp3");
        QVERIFY(session.send(req));
        qint64 got = 0;
        // read returns an empty piece at the end of the body or on a failure; failure() tells the
        // two apart.
        for (QByteArray piece; !(piece = session.read(4096)).isEmpty();)
            got += piece.size();
        QCOMPARE(session.failure(), net::Session::Failure::Cut);
        QVERIFY(!session.complete());
        // No more than the 100 bytes sent before the cut may reach the reader.
        QVERIFY(got <= 100);
    }

    // read has to keep the event loop running while it waits, or the timer that calls stop would
    // never fire.
    void stopFromAnEventDuringTheWait()
    {
        // 1000 bytes every 100, so after 250 only about three pieces of the 40000 have been sent.
        server.set("/songs/slow.mp3", {{"drip", "100"}, {"chunk", "1000"}});
        net::Session session;
        net::Session::Request req;
        req.url = server.url("/songs/slow.mp3");
        QVERIFY(session.send(req));
        // The timer belongs to the session, so it cannot fire once the session is gone.
        QTimer::singleShot(250, &session, [&session] { session.stop(); });
        qint64 got = 0;
        for (QByteArray piece; !(piece = session.read(4096)).isEmpty();)
            got += piece.size();
        QCOMPARE(session.failure(), net::Session::Failure::Stopped);
        QVERIFY(got < 40000);
        QVERIFY(!session.complete());
    }

    // 404 and 500 fail even with a body: only a success status with a whole body replaces the
    // file.
    void downloadToFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Switches>("switches");
        QTest::addColumn<bool>("ok");
        QTest::newRow("whole body") << "/songs/ok.mp3" << Switches{} << true;
        QTest::newRow("chunked") << "/songs/ch.mp3" << Switches{{"chunked", "1"}} << true;
        QTest::newRow("404 page") << "/nothing.lrc" << Switches{} << false;
        QTest::newRow("500 with a body") << "/songs/e.mp3" << Switches{{"status", "500"}} << false;
        QTest::newRow("truncated") << "/songs/t.mp3" << Switches{{"truncate", "1000"}} << false;
        // 1100000 bytes, read with no announced length, is over the lyrics cap.
        QTest::newRow("over the lyrics cap") << "/songs/big.mp3" << Switches{{"size", "1100000"}, {"nolength", "1"}} << false;
        QTest::newRow("stalled") << "/songs/s.mp3" << Switches{{"stall", "4000"}, {"stallafter", "100"}} << false;
        QTest::newRow("never answers") << "/hang" << Switches{} << false;
    }
    void downloadToFile()
    {
        QFETCH(QString, path);
        QFETCH(Switches, switches);
        QFETCH(bool, ok);
        if (!switches.isEmpty())
            server.set(path, switches);
        const ShortTimeouts shortTimeouts(runsIntoATimeout(path, switches));
        QTemporaryDir folder;
        const QString target = folder.filePath("song.lrc");
        // An existing file with known content must survive every failed download unchanged.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[00:01.00]old lyrics\n");
        old.close();
        // Execute permission for the owner on the old file, so the checks below show the new file
        // does not take over its modes.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(net::downloadToFile(server.url(path), target, net::Use::Lyrics), ok);
        QFile result(target);
        QVERIFY(result.open(QIODevice::ReadOnly));
        if (ok) {
            QCOMPARE(result.size(), 40000);
            // On success the new file has no execute bits for anyone and can be read by others.
            QCOMPARE(result.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions());
            QVERIFY(result.permissions() & QFile::ReadOther);
        } else {
            QCOMPARE(result.readAll(), QByteArray("[00:01.00]old lyrics\n"));
        }
        // Hidden is included so a dot-named temporary file left behind would also make the list
        // differ.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"song.lrc"});
    }

    void httpsNeverRedirectsDownToHttp()
    {
        // A certificate for 127.0.0.1 made for this run, trusted by this
        // process only.
        QTemporaryDir tls;
        const QString cert = tls.filePath("cert.pem"), key = tls.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        FixtureServer secure;
        QVERIFY2(secure.start(QString(), {"--tls-cert", cert, "--tls-key", key}), qPrintable(secure.error()));
        // The peer is verified: a certificate nobody vouches for gets no request.
        QVERIFY(!net::get(secure.tlsUrl("/songs/untrusted.mp3")).complete);
        QVERIFY(secure.requested("/songs").isEmpty());
        // Trusting the certificate changes the default configuration for the rest of the process,
        // so every later TLS request in it trusts this server.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        QVERIFY(conf.addCaCertificates(cert));
        QSslConfiguration::setDefaultConfiguration(conf);

        // Once trusted, the same server hands over its full 40000-byte body.
        QCOMPARE(net::get(secure.tlsUrl("/songs/s.mp3")).body.size(), 40000);
        const auto via = [&](const QString &from, const QString &to) {
            return net::get(from + "/redirect?to=" + QString::fromLatin1(QUrl::toPercentEncoding(to))).complete;
        };
        // HTTPS to HTTPS and HTTP to HTTPS are followed.
        QVERIFY(via(secure.tlsUrl(""), secure.tlsUrl("/songs/a.mp3")));
        QVERIFY(via(secure.url(""), secure.tlsUrl("/songs/b.mp3")));
        // Clearing the log so the check below sees only what the downgrading redirect caused.
        secure.reset();
        // HTTPS to HTTP is not followed, and the log proves no /songs request reached the server.
        QVERIFY(!via(secure.tlsUrl(""), secure.url("/songs/c.mp3")));
        QVERIFY(secure.requested("/songs").isEmpty());
    }

    void downloadNeedsAnAbsolutePathInAnExistingFolder()
    {
        // A relative path, a missing folder and a folder given as the target are each refused.
        QVERIFY(!net::downloadToFile(server.url("/songs/a.mp3"), "relative.mp3", net::Use::Song));
        QVERIFY(!net::downloadToFile(server.url("/songs/a.mp3"), dir.filePath("no/such/folder/a.mp3"), net::Use::Song));
        QVERIFY(!net::downloadToFile(server.url("/songs/a.mp3"), dir.path(), net::Use::Song));
        // The relative target is not created in the working directory either.
        QVERIFY(!QFile::exists("relative.mp3"));
    }

    // Malformed and unusual responses, read to their end. A broken response
    // is reported as soon as its bytes show it: a Timeout here means the
    // reader waited for bytes or a close that the table holds back.
    void rawResponses_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<QString>("method");
        // headIn is what send returns: true once a valid head was read; status stays 0 when it
        // never was.
        QTest::addColumn<bool>("headIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");

        using F = net::Session::Failure;
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        // The failure is stored as an int because the column type is int; the test casts
        // session.failure() to match.
        auto row = [](const char *name, const QByteArray &response, bool keepOpen, const QString &method, bool headIn,
                      int status, const QByteArray &body, F failure) {
            QTest::newRow(name) << response << keepOpen << method << headIn << status << body << int(failure);
        };
        // A chunk size line ended by two bare CRs and then the close: a cut, with no body.
        row("bare-CR chunk size line, then close", chunked + "4\r\r", false, "GET", true, 200, "", F::Cut);
        // Even with more bytes after it and the connection held open, the bare CR fails at once
        // instead of waiting.
        row("bare-CR chunk size line, held open", chunked + "4\r\rabcd\r\n0\r\n\r\n", true, "GET", true, 200, "", F::Cut);
        row("junk chunk size", chunked + "zz\r\nabcd", true, "GET", true, 200, "", F::Cut);
        // The hex size is too large for the reader's counter, so it is refused rather than
        // wrapped.
        row("chunk size overflows", chunked + "8dddddddddddddddd4\r\nabcd", true, "GET", true, 200, "", F::Cut);
        // The two chunk bytes before the junk are still handed out, then the read fails.
        row("junk after chunk data", chunked + "2\r\nabX\r\n0\r\n\r\n", true, "GET", true, 200, "ab", F::Cut);
        row("close inside a chunk", chunked + "a\r\nabc", false, "GET", true, 200, "abc", F::Cut);
        // A close before the head ends means send fails, reported as Connect, not Cut.
        row("close before the head ends", ok + "Content-", false, "GET", false, 0, "", F::Connect);
        row("close after head with Content-Length", ok + "Content-Length: 10\r\n\r\nabc", false, "GET", true, 200, "abc",
            F::Cut);
        // Two differing lengths cannot both hold, so the body is refused whole.
        row("two different Content-Lengths", ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", true, "GET",
            true, 200, "", F::Cut);
        row("Content-Length not a number", ok + "Content-Length: 3x\r\n\r\nabc", true, "GET", true, 200, "", F::Cut);
        row("no status line", "Content-Type: text/plain\r\n\r\nhello", true, "GET", false, 0, "", F::Connect);
        row("bare CR inside the head", ok + "Server: a\rb\r\n\r\n", true, "GET", false, 0, "", F::Connect);
        // A 70000-byte header line puts the head over its cap.
        row("head over the cap", ok + "X-Big: " + QByteArray(70000, 'a') + "\r\n\r\n", true, "GET", false, 0, "",
            F::Connect);
        // The interim 100 response is skipped and the 200 after it is the one read.
        row("100 Continue then 200", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok", true, "GET",
            true, 200, "ok", F::None);
        // HEAD, 204 and 304 carry no body whatever Content-Length says; with the connection held
        // open, waiting for those bytes would run into the idle time.
        row("HEAD has no body", ok + "Content-Length: 5\r\n\r\n", true, "HEAD", true, 200, "", F::None);
        row("204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", true, "GET", true, 204, "",
            F::None);
        row("304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 20\r\n\r\n", true, "GET", true, 304, "",
            F::None);
        // A head and body lines ended by bare LFs are accepted.
        row("bare-LF head", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", true, "GET", true, 200, "ok", F::None);
        // Chunk extensions after a semicolon and trailer fields after the last chunk are read past
        // and ignored.
        row("LF chunk lines, extension, trailer", chunked + "3;name=v\nabc\n0\nX-Sum: 1\n\n", true, "GET", true, 200,
            "abc", F::None);
        // Bytes past the announced length are not handed out as body.
        row("surplus after Content-Length dropped", ok + "Content-Length: 2\r\n\r\nokEXTRA", true, "GET", true, 200, "ok",
            F::None);
    }
    void rawResponses()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, keepOpen);
        QFETCH(QString, method);
        QFETCH(bool, headIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        // A fresh server for each row, so sentAndClosed and the response belong to this row alone.
        RawServer raw;
        raw.response = response;
        raw.keepOpen = keepOpen;
        net::Session session;
        net::Session::Request req;
        req.url = raw.url();
        req.method = method;
        QCOMPARE(session.send(req), headIn);
        QCOMPARE(session.status(), status);
        QByteArray got;
        for (QByteArray piece; !(piece = session.read(4096)).isEmpty();)
            got += piece;
        QCOMPARE(int(session.failure()), failure);
        QCOMPARE(got, body);
        // complete() is true exactly when the failure is None.
        QCOMPARE(session.complete(), failure == int(net::Session::Failure::None));
    }

    // The server has sent everything and closed while our buffers were
    // full: what they held is still the body, and it is whole.
    void bodyEndingAtCloseReadLate()
    {
        RawServer raw;
        // A 3 MiB body, more than the socket and reader buffers hold together.
        QByteArray body(3 * 1024 * 1024, 'x');
        // A letter every 4096 bytes marks each block: 0 gets 'a', 4096 'b', 26·4096 'a' again, so
        // a lost or repeated block makes the bodies differ.
        for (qsizetype i = 0; i < body.size(); i += 4096)
            body[i] = char('a' + (i / 4096) % 26);
        // HTTP/1.0 with no Content-Length: only the close ends this body.
        raw.response = "HTTP/1.0 200 OK\r\n\r\n" + body;
        net::Session session;
        net::Session::Request req;
        req.url = raw.url();
        req.use = net::Use::Song;
        QVERIFY(session.send(req));
        QByteArray got;
        // Stops about 400000 bytes short of the end, leaving the rest in the buffers.
        while (got.size() < body.size() - 400000)
            got += session.read(1000);
        // The rest (less than both buffers) and the close come in before we
        // read on: the server has let go of its last byte and closed.
        QVERIFY(QTest::qWaitFor([&raw] { return raw.sentAndClosed; }, 60000));
        // Reading on after the close must still hand out every buffered byte as body.
        for (QByteArray piece; !(piece = session.read(1000)).isEmpty();)
            got += piece;
        QCOMPARE(session.failure(), net::Session::Failure::None);
        QVERIFY(session.complete());
        QCOMPARE(got.size(), body.size());
        QVERIFY(got == body);
    }

    void rawHeadersKeepTheServersNamesAndLines()
    {
        // Empties the jar so the cookie found at the end can only have come from this response.
        net::clearCookies();
        RawServer raw;
        // The folded header continues on a line starting with spaces; the set-cookie name is in
        // lower case.
        raw.response = "HTTP/1.1 200 Fine\r\nX-Folded: a\r\n  b\r\nset-cookie: k=v\r\nContent-Length: 0\r\n\r\n";
        raw.keepOpen = true;
        net::Session session;
        net::Session::Request req;
        req.url = raw.url();
        QVERIFY(session.send(req));
        QCOMPARE(session.reasonPhrase(), QStringLiteral("Fine"));
        // Each line ends with a NUL and the head with one more; the length 67 is given because the
        // embedded NULs would cut the literal short: 18+14+16+18 bytes of lines plus the final
        // NUL.
        QCOMPARE(session.rawHeaders(),
                 QByteArray("HTTP/1.1 200 Fine\0X-Folded: a b\0set-cookie: k=v\0Content-Length: 0\0\0", 67));
        QCOMPARE(session.contentLength(), 0);
        // A lower-case set-cookie still reaches the shared jar.
        QCOMPARE(net::cookiesFor(raw.url()), QStringLiteral("k=v"));
    }
};

QTEST_MAIN(tst_net)
#include "tst_net.moc"
