/*
 * The public face of the network layer: one-shot fetches, downloads to disk, a connectivity check
 * and cookie storage, plus process-wide timeouts and size caps per Use. get and downloadToFile
 * each run one Session. They send, read 64 KiB pieces until an empty one comes, and only then ask
 * whether the response was complete. The cookie and connectivity calls go through the network
 * module's transport. clearCookies and cookiesFor return early while it is not loaded, and
 * setCookie and isConnected treat a null transport as no network.
 */
#include "platform/net/net.h"
#include "platform/net/netModule.h"
#include "platform/net/session.h"
#include "platform/net/transport.h"
#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNet, "dq.platform.net")

namespace net {

namespace {

// Shared by every call in the process. setTimeouts replaces all values at once, and later sessions
// read pageMs from here.
Timeouts g_timeouts;

// A default route through an interface other than loopback, IPv4 or IPv6.
bool hasDefaultRoute()
{
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = v4.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            // An all-zero destination marks the default route, and the lowest flag bit must also
            // be set.
            if (f.size() >= 4 && f[0] != "lo" && f[1] == "00000000" && (f[3].toInt(nullptr, 16) & 1))
                return true;
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : v6.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            // Here the first column is a 32-digit destination and the second its prefix length,
            // both zero for the default route. The tenth column is the interface.
            if (f.size() >= 10 && f[0] == QByteArray(32, '0') && f[1] == "00" && f[9] != "lo")
                return true;
        }
    }
    return false;
}

} // namespace

qint64 sizeCap(Use use)
{
    constexpr qint64 MiB = 1024 * 1024;
    // Page and Ini get 4 MiB, Lyrics 1 MiB, Song 2 GiB and Program 256 MiB. The line after the
    // switch covers a value outside the enum.
    switch (use) {
    case Use::Page:
    case Use::Ini:
        return 4 * MiB;
    case Use::Lyrics:
        return 1 * MiB;
    case Use::Song:
        return 2048 * MiB;
    case Use::Program:
        return 256 * MiB;
    }
    return 4 * MiB;
}

Timeouts timeouts()
{
    return g_timeouts;
}

void setTimeouts(const Timeouts &t)
{
    g_timeouts = t;
}

void clearCookies()
{
    // Before the module is loaded no cookie can have been kept.
    if (net_module::loaded())
        net_module::transport()->clearCookies();
}

bool isSafeField(const QString &field)
{
    for (const QChar c : field) {
        // Any CR, LF or NUL could end a header line early; an empty string passes.
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    return true;
}

bool isAcceptedUrl(const QString &url, QUrl *parsed)
{
    if (url.isEmpty() || !isSafeField(url))
        return false;
    const QUrl u(url, QUrl::TolerantMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != u"http" && scheme != u"https") || u.host().isEmpty())
        return false;
    if (parsed)
        *parsed = u;
    return true;
}

Result get(const QString &url, Use use)
{
    Result result;
    Session session;
    Session::Request request;
    request.url = url;
    request.use = use;
    request.totalMs = g_timeouts.pageMs;
    if (!session.send(request))
        return result;
    QByteArray body;
    for (;;) {
        // An empty piece ends the loop whether the body ended or broke; complete() then tells
        // which.
        const QByteArray piece = session.read(64 * 1024);
        if (piece.isEmpty())
            break;
        body += piece;
    }
    // The status is kept even for a cut response, whose body is left empty rather than partial.
    result.status = session.status();
    if (session.complete()) {
        result.complete = true;
        result.body = body;
    }
    return result;
}

QByteArray httpGet(const QString &url)
{
    return get(url, Use::Page).body;
}

bool downloadToFile(const QString &url, const QString &path, Use use)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.isAbsolute() || target.isDir() || !target.dir().exists())
        return false;
    Session session;
    Session::Request request;
    request.url = url;
    request.use = use;
    // Small files get the page deadline too: a server dripping a byte now
    // and then must not hold the lyrics lookup for hours.
    if (use != Use::Song && use != Use::Program)
        request.totalMs = g_timeouts.pageMs;
    if (!session.send(request))
        return false;
    // This is checked before the file is opened, so an error page never reaches the target.
    if (session.status() < 200 || session.status() > 299) {
        qCInfo(lcNet) << "download refused: status" << session.status();
        return false;
    }
    // A link planted at the target's name is replaced, never written through.
    safe_file::Writer file(path, safe_file::Links::Replace);
    if (!file.open()) {
        qCInfo(lcNet) << "cannot write" << path;
        return false;
    }
    for (;;) {
        const QByteArray piece = session.read(64 * 1024);
        if (piece.isEmpty())
            break;
        if (!file.write(piece)) {
            qCInfo(lcNet) << "download not written:" << path << file.errorString();
            return false;
        }
    }
    // An empty body is no file: it would only hide the one we have.
    if (!session.complete() || session.received() == 0)
        return false;
    if (!file.commit()) {
        qCInfo(lcNet) << "download not written:" << path << file.errorString();
        return false;
    }
    // The owner may read and write; everyone else may only read.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool isConnected()
{
    // Without the module no request can go out, whatever the routes say.
    Transport *transport = net_module::transport();
    if (!transport)
        return false;
    const Transport::Reach reach = transport->reachability();
    // Only Unknown falls through to the routing tables; a backend's Online or Offline is taken as
    // it stands.
    if (reach != Transport::Reach::Unknown)
        return reach == Transport::Reach::Online;
    return hasDefaultRoute();
}

void deleteUrlCacheEntry(const QString &) {}

bool setCookie(const QString &url, const QString &cookie)
{
    QUrl u;
    // A cookie that is blank or carries CR, LF or NUL is refused before the module is asked. The
    // text goes to the jar as UTF-8 Set-Cookie text.
    if (!isAcceptedUrl(url, &u) || !isSafeField(cookie) || cookie.trimmed().isEmpty())
        return false;
    Transport *transport = net_module::transport();
    return transport && transport->keepCookies(u, cookie.toUtf8());
}

QString cookiesFor(const QString &url)
{
    QUrl u;
    if (!isAcceptedUrl(url, &u))
        return {};
    // Before the module is loaded the jar is empty.
    if (!net_module::loaded())
        return {};
    // A pair that could break a request line is never sent.
    QStringList parts;
    for (const auto &[name, value] : net_module::transport()->cookiesFor(u)) {
        const QString pair = QString::fromUtf8(name + '=' + value);
        if (isSafeField(pair))
            parts << pair;
    }
    // Gives "a=b; c=d", the form RequestHead::cookie holds; with no pairs the string is empty.
    return parts.join(QStringLiteral("; "));
}

} // namespace net
