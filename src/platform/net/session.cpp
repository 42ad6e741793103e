#include "platform/net/session.h"

#include <QDateTime>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSession, "dq.platform.net")

namespace net {

namespace {

// Qt reports an HTTP error status as a reply error, yet the response and its
// body arrived whole; only the errors below 200 (and the protocol failures)
// mean the response itself is missing or broken.
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    const int code = static_cast<int>(e);
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError
           || (code >= 401 && code <= 499);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

} // namespace

Session::Session(QObject *parent) : QObject(parent) {}

Session::~Session()
{
    stop();
}

void Session::reset()
{
    stop();
    m_status = 0;
    m_reason.clear();
    m_rawHeaders.clear();
    m_contentLength = -1;
    m_received = 0;
    m_headersIn = false;
    m_finished = false;
    m_failure = Failure::None;
    m_deadline = 0;
}

void Session::wake()
{
    if (m_loop)
        m_loop->quit();
}

int Session::remainingTotal(int ms) const
{
    if (m_deadline == 0)
        return ms;
    const qint64 left = m_deadline - nowMs();
    return static_cast<int>(qBound<qint64>(0, qMin<qint64>(ms, left), qint64(ms)));
}

bool Session::pump(int ms)
{
    if (ms <= 0)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&timedOut, &loop] {
        timedOut = true;
        loop.quit();
    });
    timer.start(ms);
    m_loop = &loop;
    QPointer<Session> guard(this);
    loop.exec();
    if (guard)
        m_loop = nullptr;
    return !timedOut;
}

bool Session::connectTo(const QString &url)
{
    reset();
    QUrl parsed;
    if (!isAcceptedUrl(url, &parsed)) {
        m_failure = Failure::Refused;
        return false;
    }
    const quint16 port = static_cast<quint16>(parsed.port(parsed.scheme() == u"https" ? 443 : 80));
    QTcpSocket socket;
    connect(&socket, &QTcpSocket::connected, this, &Session::wake);
    connect(&socket, &QTcpSocket::errorOccurred, this, &Session::wake);
    socket.connectToHost(parsed.host(), port);
    QPointer<Session> guard(this);
    const qint64 until = nowMs() + timeouts().headersMs;
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        const bool inTime = pump(static_cast<int>(until - nowMs()));
        if (!guard)
            return false;
        if (!inTime || m_failure == Failure::Stopped)
            break;
    }
    const bool ok = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    if (!ok) {
        if (m_failure == Failure::None)
            m_failure = Failure::Connect;
        qCInfo(lcSession) << "cannot connect to" << parsed.host() << port;
    }
    return ok;
}

bool Session::send(const Request &request)
{
    reset();
    QUrl url;
    bool fieldsOk = isAcceptedUrl(request.url, &url) && isSafeField(request.method) && !request.method.isEmpty()
                    && isSafeField(request.userAgent);
    for (const auto &h : request.headers)
        fieldsOk = fieldsOk && !h.first.isEmpty() && isSafeField(h.first) && isSafeField(h.second);
    if (!fieldsOk) {
        m_failure = Failure::Refused;
        qCWarning(lcSession) << "request refused: not an http(s) address or a field holds CR/LF";
        return false;
    }
    m_use = request.use;
    if (request.totalMs > 0)
        m_deadline = nowMs() + request.totalMs;

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are followed here, not by Qt: Qt 6.4 sometimes sends a
    // redirected request twice on a kept-alive connection, and the rules
    // (count, schemes) are ours to state.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Set by hand so Qt neither asks for nor unpacks compressed bodies: the
    // size cap and Content-Length then speak of the same bytes.
    req.setRawHeader("Accept-Encoding", "identity");
    if (!request.userAgent.isEmpty())
        req.setRawHeader("User-Agent", request.userAgent.toUtf8());
    for (const auto &h : request.headers)
        req.setRawHeader(h.first.toLatin1(), h.second.toUtf8());
    m_request = req;
    m_method = request.method.toLatin1();
    m_body = request.body;
    m_redirects = 0;
    startReply(url);

    QPointer<Session> guard(this);
    const qint64 headUntil = nowMs() + timeouts().headersMs;
    while (!m_headersIn && !m_finished && m_failure == Failure::None) {
        const bool inTime = pump(remainingTotal(static_cast<int>(headUntil - nowMs())));
        if (!guard)
            return false;
        if (!inTime && !m_headersIn && !m_finished && m_failure == Failure::None) {
            qCInfo(lcSession) << "no response head from" << url.host();
            stop();
            m_failure = Failure::Timeout;
        }
    }
    return m_headersIn;
}

void Session::startReply(const QUrl &url)
{
    QNetworkRequest req = m_request;
    req.setUrl(url);
    QNetworkReply *reply = (m_method == "GET" && m_body.isEmpty())
                               ? manager()->get(req)
                               : manager()->sendCustomRequest(req, m_method, m_body);
    reply->setReadBufferSize(256 * 1024);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &Session::onMetaData);
    connect(reply, &QNetworkReply::finished, this, &Session::onFinished);
    connect(reply, &QNetworkReply::readyRead, this, &Session::wake);
    connect(reply, &QNetworkReply::errorOccurred, this, &Session::wake);
}

// At most 5 redirects, to http or https only, never from https to http.
bool Session::followRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isRedirectStatus(status) || !m_reply->hasRawHeader("Location"))
        return false;
    const QUrl from = m_reply->url();
    const QUrl to = from.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
    const QString scheme = to.scheme().toLower();
    QUrl checked;
    if (++m_redirects > 5 || !isAcceptedUrl(to.toString(QUrl::FullyEncoded), &checked)
        || (from.scheme().toLower() == u"https" && scheme == u"http")) {
        qCInfo(lcSession) << "redirect refused from" << from.host() << "to" << to.scheme() << to.host();
        m_failure = Failure::Refused;
        return true;
    }
    if (status == 301 || status == 302 || status == 303) {
        if (m_method != "GET" && m_method != "HEAD") {
            m_method = "GET";
            m_body.clear();
            m_request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        }
    }
    QNetworkReply *old = m_reply;
    old->disconnect(this);
    old->deleteLater();
    startReply(to);
    return true;
}

void Session::onMetaData()
{
    if (!m_reply || m_headersIn)
        return;
    const QVariant statusAttr = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid())
        return;
    const int status = statusAttr.toInt();
    // A redirect we are going to follow is not the final response.
    if (isRedirectStatus(status) && m_reply->hasRawHeader("Location"))
        return;
    m_status = status;
    m_reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QByteArray block = "HTTP/1.1 " + QByteArray::number(status);
    if (!m_reason.isEmpty())
        block += ' ' + m_reason.toLatin1();
    block += '\0';
    for (const auto &pair : m_reply->rawHeaderPairs()) {
        // Qt joins repeated headers with "\n" (Set-Cookie) or ", ".
        for (const QByteArray &value : pair.second.split('\n'))
            block += pair.first + ": " + value + '\0';
    }
    block += '\0';
    m_rawHeaders = block;
    bool ok = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    m_contentLength = ok && length >= 0 ? length : -1;
    m_headersIn = true;
    if (m_contentLength > sizeCap(m_use)) {
        qCInfo(lcSession) << "announced body over the size cap from" << m_reply->url().host();
        stop();
        m_failure = Failure::TooBig;
    }
    wake();
}

void Session::onFinished()
{
    if (!m_reply)
        return;
    if (!m_headersIn && m_failure == Failure::None && followRedirect()) {
        wake();
        return;
    }
    if (!m_headersIn)
        onMetaData();
    m_finished = true;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (m_failure == Failure::None && error != QNetworkReply::NoError && !isHttpStatusError(error)) {
        switch (error) {
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::ProtocolUnknownError:
            m_failure = Failure::Refused;
            break;
        case QNetworkReply::OperationCanceledError:
            m_failure = Failure::Stopped;
            break;
        default:
            m_failure = m_headersIn ? Failure::Cut : Failure::Connect;
        }
        qCInfo(lcSession) << "request to" << m_reply->url().host() << "failed:" << static_cast<int>(error);
    }
    wake();
}

QByteArray Session::read(qint64 maxBytes)
{
    if (maxBytes <= 0)
        return {};
    QPointer<Session> guard(this);
    qint64 idleUntil = nowMs() + timeouts().idleMs;
    for (;;) {
        if (!m_reply)
            return {};
        // What arrived before a cut is still handed out; the cut shows in
        // failure() and complete() once it has been read.
        const bool readable = m_failure == Failure::None || m_failure == Failure::Cut;
        const qint64 available = readable ? m_reply->bytesAvailable() : 0;
        if (m_failure != Failure::None && available <= 0)
            return {};
        if (available > 0) {
            QByteArray data = m_reply->read(qMin(maxBytes, available));
            m_received += data.size();
            if (m_received > sizeCap(m_use)) {
                qCInfo(lcSession) << "body over the size cap from" << m_reply->url().host();
                stop();
                m_failure = Failure::TooBig;
                return {};
            }
            return data;
        }
        if (m_finished) {
            if (m_contentLength >= 0 && m_received < m_contentLength)
                m_failure = Failure::Cut;
            return {};
        }
        const bool inTime = pump(remainingTotal(static_cast<int>(idleUntil - nowMs())));
        if (!guard)
            return {};
        if (!inTime && m_reply && m_reply->bytesAvailable() == 0 && !m_finished && m_failure == Failure::None) {
            qCInfo(lcSession) << "body stalled from" << m_reply->url().host();
            stop();
            m_failure = Failure::Timeout;
            return {};
        }
        idleUntil = nowMs() + timeouts().idleMs;
    }
}

bool Session::complete() const
{
    if (!m_finished || m_failure != Failure::None || !m_headersIn)
        return false;
    if (m_reply && m_reply->bytesAvailable() > 0)
        return false;
    return m_contentLength < 0 || m_received == m_contentLength;
}

void Session::stop()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        if (!reply->isFinished()) {
            reply->abort();
            if (m_failure == Failure::None && !m_finished)
                m_failure = Failure::Stopped;
        }
        reply->deleteLater();
    } else if (m_loop && m_failure == Failure::None && !m_finished) {
        m_failure = Failure::Stopped; // stopped while connecting
    }
    wake();
}

} // namespace net
