/*
 * Runs one HTTP request through a net::Session and delivers its body into a text or a file,
 * raising Status, Progress, Error and DownloadEnd from inside the call. Download splits m_url,
 * creates the session, connects and sends, then keeps the raw header block and the status.
 * DownLoadToText and DownloadToFile call it, read the body in blocks through blockReceived, and
 * end through bStop on success or failTransfer on failure. Because a signal handler may delete the
 * object or call bStop, every emit is followed by a QPointer check, and m_running, m_session and
 * m_busy carry the state between these steps.
 */
#include "onlinecore/dqWininetDown.h"

#include "onlinecore/WininetDownClass.h"
#include "onlinecore/asciiCase.h"
#include "platform/charset.h"
#include "platform/net/net.h"
#include "platform/net/session.h"
#include "platform/safe_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTime>

#include <cerrno>

Q_LOGGING_CATEGORY(lcDown, "dq.online.download")

namespace {

double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// Sets the flag for the length of one call: a second transfer on the same
// object while one runs (from an event handler) is refused.
struct BusyGuard {
    // Watched so that the destructor never writes into the flag of an object a handler has already
    // destroyed.
    QPointer<dqWininetDown> owner;
    bool *flag;
    ~BusyGuard()
    {
        if (owner)
            *flag = false;
    }
};

} // namespace

dqWininetDown::dqWininetDown(QObject *parent) : QObject(parent) {}

// Stops a session that is still open; the session was created with this object as its parent, so
// Qt deletes it along with the object.
dqWininetDown::~dqWininetDown()
{
    m_running = false;
    if (m_session)
        m_session->stop();
}

// Texts for the Status codes listed in the header; any other code gives the unknown-status text.
QString dqWininetDown::status_Text(int code)
{
    switch (code) {
    case 1: return QStringLiteral("开始会话...");
    case 2: return QStringLiteral("连接服务器...");
    case 3: return QStringLiteral("发送请求...");
    case 4: return QStringLiteral("请求成功...");
    case 5: return QStringLiteral("开始接收数据...");
    case 6: return QStringLiteral("下载结束...");
    default: return QStringLiteral("未知状态...");
    }
}

// Texts for the Error codes; any code without a case gives the unknown-error text.
QString dqWininetDown::error_Text(int code)
{
    switch (code) {
    case 1: return QStringLiteral("会话失败...");
    case 2: return QStringLiteral("连接服务器失败...");
    case 3: return QStringLiteral("发送请求失败...");
    case 4: return QStringLiteral("下载被中止...");
    case 5: return QStringLiteral("文件已经存在...");
    case 6: return QStringLiteral("创建目录出错...");
    case 7: return QStringLiteral("打开文件时出错...");
    case 8: return QStringLiteral("文件大小为0，无效...");
    case 9: return QStringLiteral("类型不匹配...");
    case 10: return QStringLiteral("文件正在使用，无法删除...");
    case 11: return QStringLiteral("磁盘空间不足...");
    default: return QStringLiteral("未知出错...");
    }
}

bool dqWininetDown::split_Url()
{
    if (m_url.isEmpty())
        return true;
    QString rest = m_url.trimmed();
    bool https = false;
    // Only the scheme at the start is taken off: an address in the query
    // ("?from=http://...") stays part of the path.
    if (asciiCase::startsWith(rest, QStringLiteral("https://"))) {
        https = true;
        rest = rest.mid(8);
    } else if (asciiCase::startsWith(rest, QStringLiteral("http://"))) {
        rest = rest.mid(7);
    }
    QString hostPart = rest;
    QString path = QStringLiteral("/");
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0) {
        path = rest.mid(slash);
        hostPart = rest.left(slash);
    }
    // The default port follows the scheme, and an address without a scheme counts as http.
    int port = https ? 443 : 80;
    const qsizetype colon = hostPart.indexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const QString portText = hostPart.mid(colon + 1);
        // "h:" with nothing after the colon fails as not ok; a sign is refused by the prefix
        // checks even where toInt would accept it.
        port = portText.toInt(&ok);
        // The full 16-bit range: every local port above 32767 works.
        if (!ok || port < 1 || port > 65535 || portText.startsWith(u'+') || portText.startsWith(u'-'))
            return false;
        hostPart = hostPart.left(colon);
    }
    if (hostPart.isEmpty())
        return false;
    m_https = https;
    m_host = hostPart;
    m_port = port;
    m_path = path;
    return true;
}

QString dqWininetDown::requestUrl() const
{
    return (m_https ? QStringLiteral("https://") : QStringLiteral("http://")) + m_host + u':'
           + QString::number(m_port) + m_path;
}

QString dqWininetDown::bytes_To_Text(const QByteArray &bytes, const QString &charsetName) const
{
    return charset::decodeAs(bytes, charsetName);
}

// Resets the header state, then steps through Status 1 to 4. After each emit it returns false if a
// handler deleted the object, and it tests m_running and m_session before using them. True tells
// the caller to read the body. This also holds when a handler stopped the request, and the caller
// then sees m_running false and reports code 4.
bool dqWininetDown::Download()
{
    m_running = true;
    m_rawHeaders.clear();
    m_headersPresent = false;
    m_httpStatus = 0;
    if (!split_Url() || m_host.isEmpty()) {
        qCInfo(lcDown) << "address cannot be split; nothing is sent";
        return false;
    }
    const QString url = requestUrl();
    QPointer<dqWininetDown> self(this);

    emit Status(1);
    if (!self)
        return false;
    // The user agent is checked before any session exists, so a refused agent costs no connection.
    if (!net::isSafeField(m_userAgent)) {
        emit Error(1);
        return false;
    }
    // An earlier session is stopped before the new one replaces it in m_session.
    if (m_session)
        m_session->stop();
    m_session = new net::Session(this);

    emit Status(2);
    if (!self)
        return false;
    // A failed connect counts as an error only while still running: a refused connection gives 3,
    // any other failure 2. If a handler stopped the request meanwhile, the flow goes on to the
    // Status 4 check, which returns true for the caller to report.
    if (m_running && m_session && !m_session->connectTo(url)) {
        if (!self)
            return false;
        if (m_running) {
            emit Error(m_session && m_session->failure() == net::Session::Failure::Refused ? 3 : 2);
            return false;
        }
    }
    if (!self)
        return false;

    emit Status(3);
    if (!self)
        return false;
    // The method, the referer and the assembled URL are checked only now, after connecting; an
    // empty method is refused here as well.
    if (m_method.isEmpty() || !net::isSafeField(m_method) || !net::isSafeField(m_referer)
        || !net::isAcceptedUrl(url)) {
        emit Error(3);
        return false;
    }

    emit Status(4);
    if (!self)
        return false;
    if (!m_running || !m_session)
        return true; // stopped by a handler; the transfer reports it

    net::Session::Request request;
    request.method = m_method;
    request.url = url;
    request.userAgent = m_userAgent;
    request.use = net::Use::Song;
    if (!m_referer.isEmpty())
        request.headers.append({QStringLiteral("Referer"), m_referer});
    // Only an exact upper-cased "POST" gets the form content type, while the body is taken from
    // m_postData for every method.
    if (m_method.toUpper() == u"POST")
        request.headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")});
    request.body = m_postData.toUtf8();
    // A cookie that net::setCookie refuses is only logged, and the request goes out without it.
    if (!m_cookie.isEmpty() && !net::setCookie(url, m_cookie))
        qCInfo(lcDown) << "cookie not taken (empty or holds CR/LF)";

    // True once the response head is in; the body is read later by the caller, block by block.
    const bool headIn = m_session->send(request);
    if (!self)
        return false;
    if (headIn && m_session) {
        m_headersPresent = true;
        m_rawHeaders = m_session->rawHeaders();
        m_httpStatus = m_session->status();
    } else if (m_running && m_session) {
        const auto failure = m_session->failure();
        if (failure == net::Session::Failure::Connect || failure == net::Session::Failure::Timeout
            || failure == net::Session::Failure::Refused) {
            // No response at all: a connection failure, not a "size 0" file.
            emit Error(failure == net::Session::Failure::Refused ? 3 : 2);
            if (self)
                bStop();
            return false;
        }
    }
    return true;
}

// Can be called any number of times. m_session is cleared before stop, so a call made again from
// inside stop finds nothing left to stop. deleteLater keeps the session alive until control
// returns to the event loop, since this may run from a handler called while the session is
// working. The cache entry of m_url is deleted on every call.
void dqWininetDown::bStop()
{
    m_running = false;
    if (m_session) {
        net::Session *session = m_session;
        m_session = nullptr;
        session->stop();
        session->deleteLater();
    }
    net::deleteUrlCacheEntry(m_url);
}

// When not running, a call also runs bStop and answers "0", the same text as for an unknown name.
QString dqWininetDown::GetHeader(const QString &name)
{
    if (!m_running) {
        bStop();
        return QStringLiteral("0");
    }
    return find_Header(m_rawHeaders, name);
}

// Example: the block "HTTP/1.1 200 OK\0Content-Length: 532\0\0" with the name "content-length"
// yields "532". An empty name returns the whole block as Latin-1 text, NULs included. Names
// outside the five known ones give "0", and a known name that is absent gives an empty string.
QString dqWininetDown::find_Header(const QByteArray &rawBlock, const QString &name)
{
    if (rawBlock.isEmpty())
        return QStringLiteral("0");
    const QString upper = name.toUpper();
    if (upper.isEmpty())
        return QString::fromLatin1(rawBlock);
    static const char *const known[] = {"CONTENT-LENGTH", "CONTENT-TYPE", "DATE", "LAST-MODIFIED", "SERVER"};
    if (std::none_of(std::begin(known), std::end(known), [&](const char *k) { return upper == QLatin1String(k); }))
        return QStringLiteral("0");
    // Names are matched at the start of a line and without regard to case,
    // so "Date" is never found inside "X-Update".
    const QList<QByteArray> lines = rawBlock.split('\0');
    const QByteArray wanted = upper.toLatin1() + ':';
    // Starts at 1 to skip the status line, so a status line can never match a name.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.size() >= wanted.size() && line.left(wanted.size()).toUpper() == wanted)
            return QString::fromLatin1(line.mid(wanted.size()).trimmed());
    }
    return {};
}

// "0" means idle, no header block or an unknown name. A missing header reads as empty, and it
// fails to parse just like "abc" or a negative number; each of these gives 1, which DownloadToFile
// does not treat as size 0.
qint64 dqWininetDown::FileSize()
{
    const QString text = GetHeader(QStringLiteral("Content-Length"));
    if (text == u"0")
        return 0;
    bool ok = false;
    const qint64 size = text.trimmed().toLongLong(&ok);
    return ok && size >= 0 ? size : 1;
}

QString dqWininetDown::FileType()
{
    return GetHeader(QStringLiteral("Content-Type"));
}

// Splits the URL again before reading the cookie store. A name matches only at the start of a ";
// "-separated part with its "=", case-sensitively, so "id" finds "id=5" but not "uid=5". A
// 10-character result comes back followed by 246 blanks.
QString dqWininetDown::GetCookie(const QString &name)
{
    if (!split_Url() || m_host.isEmpty())
        return {};
    QString text = net::cookiesFor(requestUrl());
    if (!name.isEmpty()) {
        QString found;
        for (const QString &part : text.split(QStringLiteral("; "))) {
            if (part.startsWith(name + u'=')) {
                found = part;
                break;
            }
        }
        text = found;
    }
    text.remove(QChar(0)).remove(u'\n').remove(u'\r');
    // The cookie buffer held 255 characters; longer cookies did not fit.
    if (text.isEmpty() || text.size() > 255)
        return {};
    return text.leftJustified(256, u' ');
}

// received adds up across calls. The speed is bytes per second since the clock started, and it
// keeps its previous value while no whole millisecond has passed: 2048 bytes after 0.5 s give
// 4096.
bool dqWininetDown::blockReceived(qint64 size, double remote, double &received, const QElapsedTimer &clock)
{
    QPointer<dqWininetDown> self(this);
    received += size;
    m_elapsed = clock.elapsed() / 1000.0;
    if (m_elapsed > 0)
        m_speed = received / m_elapsed;
    emit Status(5);
    if (!self)
        return false;
    emit Progress(remote, received, m_speed);
    // A Progress handler may delete the object, so the result tells the read loop whether to
    // return at once.
    return bool(self);
}

// m_lastError is set before bStop and the signals, so an Error handler already reads the code
// through LastError; DownloadEnd is skipped when that handler destroyed the object.
void dqWininetDown::failTransfer(int errorCode)
{
    m_lastError = errorCode;
    QPointer<dqWininetDown> self(this);
    bStop();
    emit Error(errorCode);
    if (self)
        emit DownloadEnd(false);
}

// m_busy refuses a nested call from a handler run during the transfer, and BusyGuard clears it on
// every return path.
QString dqWininetDown::DownLoadToText()
{
    if (m_busy)
        return {};
    m_busy = true;
    BusyGuard busy{this, &m_busy};
    QPointer<dqWininetDown> self(this);
    if (!Download() || !self)
        return {};
    // Download returned true but a handler stopped the request, which is reported as code 4.
    if (!m_running) {
        failTransfer(4);
        return {};
    }
    // Only passed on to Progress, so a missing length shows as 1 there.
    const double remote = static_cast<double>(FileSize());
    m_startTime = secondsSinceMidnight();
    QElapsedTimer clock;
    clock.start();
    double received = 0;
    QString text;
    for (;;) {
        if (!m_session)
            break;
        // Reads at least one byte per call even when Pakesize is 0 or negative.
        const QByteArray block = m_session->read(qMax(1, m_pakesize));
        if (!self)
            return {};
        if (block.isEmpty())
            break;
        text += bytes_To_Text(block, m_charset);
        if (!blockReceived(block.size(), remote, received, clock))
            return {};
        // Lets a window's stop button run. bStop clears m_session and m_running, and both are
        // tested on the next pass.
        QCoreApplication::processEvents();
        if (!self)
            return {};
        if (!m_running)
            break;
    }
    // An empty read ends the loop, and only a session that reports the body complete counts as
    // success; a connection cut mid-body gives code 4 and no text.
    if (!m_running || !m_session || !m_session->complete()) {
        failTransfer(4);
        return {};
    }
    // bStop runs before Status(6) on success too, releasing the session and dropping the cache
    // entry.
    bStop();
    emit Status(6);
    if (self)
        emit DownloadEnd(true);
    return text;
}

namespace {

// A full disk is the user's to clear, not a bad link: it gets its own code.
int writeError(const safe_file::Writer &file)
{
    // A file that appeared at the name while the song came is kept.
    if (file.errorNumber() == EEXIST)
        return 5;
    // ENOSPC and EDQUOT both give 11; any other error number, including none at all, gives 7.
    return file.errorNumber() == ENOSPC || file.errorNumber() == EDQUOT ? 11 : 7;
}

} // namespace

// Refusals come in this order: stopped (4), size 0 (8), wrong type or a status outside 2xx (9), a
// same-size file already present without ReDown (5), a path that is not absolute (6), and a target
// that is a folder or cannot be opened (writeError). No body byte is read until all of them pass.
bool dqWininetDown::DownloadToFile(const QString &kind)
{
    if (m_busy)
        return false;
    m_lastError = 0;
    m_busy = true;
    BusyGuard busy{this, &m_busy};
    QPointer<dqWininetDown> self(this);
    // A link planted at the song's name is replaced, never written through;
    // what may be replaced is what stood there before the request went out.
    safe_file::Writer file(m_fileName, safe_file::Links::Replace);
    file.noteTarget();
    if (!Download() || !self)
        return false;
    if (!m_running) {
        failTransfer(4);
        return false;
    }
    const qint64 remoteSize = FileSize();
    if (remoteSize == 0) {
        failTransfer(8);
        return false;
    }
    // Takes the first five characters of Content-Type, upper-cased, so "audio/mpeg" gives AUDIO.
    // Any kind other than "music", including the empty default, is refused with 9.
    const QString type = FileType().left(5).toUpper();
    const bool wanted = kind == u"music" && (type == u"AUDIO" || type == u"VIDEO");
    // An error page is never saved under the song's name, whatever its type.
    if (!wanted || m_httpStatus < 200 || m_httpStatus > 299) {
        failTransfer(9);
        return false;
    }
    const QFileInfo existing(m_fileName);
    // A same-size file counts as already there only when ReDown is false; ReDown starts as true,
    // so by default the file is fetched again.
    if (existing.isFile() && existing.size() == remoteSize && !m_reDown) {
        failTransfer(5);
        return false;
    }
    // make_File_Dir also rewrites m_fileName in place (separators and NULs), so the folder test
    // and setPermissions below see the normalised name.
    if (!make_File_Dir(m_fileName)) {
        failTransfer(6);
        return false;
    }
    // A folder standing at the file's name is refused before open, and the code then comes from
    // the writer's error number.
    if (QFileInfo(m_fileName).isDir() || !file.open()) {
        failTransfer(writeError(file));
        return false;
    }

    const double remote = static_cast<double>(remoteSize);
    m_startTime = secondsSinceMidnight();
    QElapsedTimer clock;
    clock.start();
    double received = 0;
    bool writeFailed = false;
    for (;;) {
        if (!m_session)
            break;
        const QByteArray block = m_session->read(qMax(1, m_pakesize));
        if (!self)
            return false;
        if (block.isEmpty())
            break;
        // A failed write leaves the loop before the block is counted, so Progress never reports
        // bytes that were not written.
        if (!file.write(block)) {
            writeFailed = true;
            break;
        }
        if (!blockReceived(block.size(), remote, received, clock))
            return false;
        QCoreApplication::processEvents();
        if (!self)
            return false;
        if (!m_running)
            break;
    }
    // cancel drops the temporary file, and the target keeps what it held before.
    if (writeFailed) {
        qCWarning(lcDown) << "download not written:" << m_fileName << file.errorString();
        file.cancel();
        failTransfer(writeError(file));
        return false;
    }
    // Stopped, cut short, over the size cap or stalled: the old file stays.
    if (!m_running || !m_session || !m_session->complete()) {
        file.cancel();
        failTransfer(4);
        return false;
    }
    // commit puts the temporary file in place; if it fails, the error number picks the code, so a
    // file that appeared at the name gives 5.
    if (!file.commit()) {
        qCWarning(lcDown) << "download not written:" << m_fileName << file.errorString();
        failTransfer(writeError(file));
        return false;
    }
    // Sets owner read and write and read-only access for everyone else on the committed file,
    // whatever mode the temporary file had.
    QFile::setPermissions(m_fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    bStop();
    emit Status(6);
    if (self)
        emit DownloadEnd(true);
    return true;
}
