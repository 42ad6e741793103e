#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

// HTTP for the online features: our own HTTP/1.1 client on Qt's TCP and TLS
// sockets (platform/net/httpExchange.h), which live in the network module,
// loaded by the first call that needs a connection or a cookie
// (platform/net/netModule.h); the checks below that need neither never load
// it. When the module cannot be loaded every request fails as when the
// network is unreachable. Every call blocks its caller
// but runs a local event loop while it waits, so windows, timers and the
// player's main loop keep running (and may re-enter the caller: guard it).
//
// Rules every request follows: http and https only, at most 5 redirects and
// never from https to http; time-outs to the response head, between data and
// per page fetch; a size cap per use; "Accept-Encoding: identity"; HTTP/1.1,
// never HTTP/2; one in-memory cookie jar shared by every call (never written
// to disk, never logged); no HTTP cache, every request goes to the network;
// CR or LF in a method, header value or address is refused.
namespace net {

// What a body is for decides how large it may be.
enum class Use { Page, Ini, Lyrics, Song, Program };
qint64 sizeCap(Use use);

struct Timeouts {
    int headersMs = 15000; // from sending to the response head
    int idleMs = 30000;    // longest pause between two pieces of the body
    int pageMs = 60000;    // a whole page fetch (get / httpGet)
};
Timeouts timeouts();
void setTimeouts(const Timeouts &t); // tests shorten them

struct Result {
    bool complete = false; // a final response arrived with its whole body
    int status = 0;        // final HTTP status; 0 when no response head came back
    QByteArray body;       // empty unless complete
};

// GET with the page rules (size cap of `use`, the page time-out).
Result get(const QString &url, Use use = Use::Page);

// The "MSXML2.XMLHTTP" synchronous GET: the body of a complete response
// whatever its status; empty when the response did not complete.
QByteArray httpGet(const QString &url);

// The URLDownloadToFileA stand-in. The body goes to a temporary file in the
// target's folder, which replaces the target only when the whole body arrived
// with a 2xx final status and is not empty; otherwise the old file stays.
// Files are 0644.
bool downloadToFile(const QString &url, const QString &path, Use use);

// The InternetGetConnectedState stand-in: the system reports a network
// connection (QNetworkInformation, else a default route that is not loopback);
// false when the network module cannot be loaded.
bool isConnected();

// We keep no HTTP cache, so there is nothing to delete.
void deleteUrlCacheEntry(const QString &url);

// An address we send requests to: http or https with a host, no CR or LF.
bool isAcceptedUrl(const QString &url, QUrl *parsed = nullptr);
// A request field (method, header name or value, cookie) without CR, LF or NUL.
bool isSafeField(const QString &field);

// Cookies of the shared jar. `cookie` is "name=value[; attributes]".
bool setCookie(const QString &url, const QString &cookie);
// "name=value; name2=value2" for the address; empty when none. The one
// in-memory jar every request reads and fills (GUI thread).
QString cookiesFor(const QString &url);
// Forgets every cookie.
void clearCookies();

} // namespace net
