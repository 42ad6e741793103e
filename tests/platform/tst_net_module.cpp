// The HTTP layer's network module is loaded by the first call that needs a
// connection or a cookie, never by the checks that need neither; when it
// cannot be loaded every request fails as on an unreachable network, with a
// warning that names the reason, and the process goes on.
#include "online/fixture_server.h"
#include "platform/net/net.h"
#include "platform/net/netModule.h"
#include "platform/net/netScope.h"
#include "platform/net/session.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList g_warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

bool moduleMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libdqnet.so");
}

} // namespace

class tst_net_module : public QObject
{
    Q_OBJECT
    FixtureServer server;
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
    }

    void checksLoadNoModule()
    {
        const QString url = server.url(QStringLiteral("/echo"));
        QVERIFY(net::isAcceptedUrl(url));
        QVERIFY(!net::isSafeField(QStringLiteral("a\r\nb")));
        QVERIFY(net::sizeCap(net::Use::Lyrics) > 0);
        QVERIFY(net::cookiesFor(url).isEmpty());
        net::clearCookies();
        net::deleteUrlCacheEntry(url);
        {
            const net::Scope scope(1000);
            // Refused by the address rules before any connection is tried.
            QVERIFY(!net::get(QStringLiteral("ftp://127.0.0.1/x")).complete);
        }
        QVERIFY(!net::net_module::loaded());
        QVERIFY(!moduleMapped());
    }

    void withoutTheModuleRequestsFail_data()
    {
        QTest::addColumn<QByteArray>("file"); // what lies where the module is looked for; null: nothing
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("no usable network module");
        QTest::newRow("not a library") << QByteArray("not an ELF file") << QStringLiteral("cannot load the network module");
    }

    void withoutTheModuleRequestsFail()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        const QString path = dir.filePath(QStringLiteral("%1/libdqnet.so").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
        }
        net::net_module::setPath(path);
        const auto restore = qScopeGuard([] { net::net_module::setPath(QString()); });
        const QString url = server.url(QStringLiteral("/echo"));
        const QString target = dir.filePath(QStringLiteral("kept.lrc"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }

        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        const auto handler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Each call that needs the network says why it cannot have it.
        const auto warned = [&reason, &path] {
            const bool named = !g_warnings.filter(reason).isEmpty() && !g_warnings.filter(path).isEmpty();
            g_warnings.clear();
            return named;
        };

        const net::Result page = net::get(url);
        QVERIFY(!page.complete);
        QCOMPARE(page.status, 0);
        QVERIFY(warned());
        QVERIFY(net::httpGet(url).isEmpty());
        QVERIFY(warned());
        QVERIFY(!net::downloadToFile(url, target, net::Use::Lyrics));
        QVERIFY(warned());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));

        net::Session session;
        net::Session::Request request;
        request.url = url;
        QVERIFY(!session.send(request));
        QCOMPARE(session.failure(), net::Session::Failure::Connect);
        QVERIFY(session.read(1024).isEmpty());
        QVERIFY(!session.complete());
        QVERIFY(warned());
        QVERIFY(!session.connectTo(url));
        QCOMPARE(session.failure(), net::Session::Failure::Connect);
        QVERIFY(warned());

        QVERIFY(!net::setCookie(url, QStringLiteral("a=b")));
        QVERIFY(warned());
        QVERIFY(!net::isConnected());
        QVERIFY(warned());

        QVERIFY(!net::net_module::loaded());
        QVERIFY(server.requested(QStringLiteral("/echo")).isEmpty());
    }

    // Once it is where the program looks, the next request loads it.
    void firstRequestLoadsTheModule()
    {
        const net::Result page = net::get(server.url(QStringLiteral("/echo")));
        QVERIFY(page.complete);
        QCOMPARE(page.status, 200);
        QVERIFY(net::net_module::loaded());
        QVERIFY(moduleMapped());
    }
};

QTEST_MAIN(tst_net_module)
#include "tst_net_module.moc"
