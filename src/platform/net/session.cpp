/*
 * Runs one HTTP request at a time over an HttpExchange and waits in local event loops. send()
 * checks the fields, takes on the current Scope's deadline and stop, starts the exchange, and
 * pumps until the final head arrives, the exchange ends, or something fails. onExchange, tied to
 * the exchange's changed signal, keeps cookies, follows redirects with a fresh exchange, and
 * records the head. read() then drains body bytes against the size cap and the idle time-out.
 * takeEnd turns the exchange's outcome into m_finished and a Failure; stop() and wake() end the
 * request or the current wait, so every loop re-checks state.
 */
#include "platform/net/session.h"
#include "platform/net/httpExchange.h"
#include "platform/net/netModule.h"
#include "platform/net/netScope.h"
#include "platform/net/transport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcSession, "dq.platform.net")

namespace net {

namespace {

// 300 and 304 are not followed; onExchange also requires a Location header before treating a
// response as a redirect.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Each Set-Cookie line on its own: the jar keeps the domain and path rules.
// A response came, so the module that holds the jar is loaded.
void keepCookies(const ResponseHead &head, const QUrl &url)
{
    Transport *transport = net_module::transport();
    for (const auto &field : head.fields) {
        if (transport && field.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            transport->keepCookies(url, field.second);
    }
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
    // Drops the link to the previous request's scope, so stopping that scope cannot end this
    // request.
    disconnect(m_scopeStop);
}

void Session::wake()
{
    if (m_loop)
        m_loop->quit();
}

// Caps a wait at the whole-request deadline. With ms 15000 and 4000 ms left it returns 4000; past
// the deadline it returns 0, which pump takes as an immediate time-out.
int Session::remainingTotal(int ms) const
{
    if (m_deadline == 0)
        return ms;
    const qint64 left = m_deadline - nowMs();
    return static_cast<int>(qBound<qint64>(0, qMin<qint64>(ms, left), qint64(ms)));
}

bool Session::pump(int ms)
{
    // A wait of zero or less reports a time-out without running a loop.
    if (ms <= 0)
        return false;
    // Whatever runs in this loop is no part of the work that sent us.
    const Scope::Suspended notOurs;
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
    // A handler run inside the loop may delete the session, so m_loop is only touched when it
    // still exists.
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
    // Without an explicit port, https uses 443 and anything else 80.
    const quint16 port = static_cast<quint16>(parsed.port(parsed.scheme() == u"https" ? 443 : 80));
    Transport *transport = net_module::transport();
    if (!transport) {
        m_failure = Failure::Connect;
        return false;
    }
    // Only the first event decides the state. The link is destroyed when this function returns,
    // which ends its events before the captured local goes away.
    enum class State { Connecting, Connected, Ended } state = State::Connecting;
    const QPointer<Session> self(this);
    // The probe is always a plain TCP connection with no read cap; nothing is written on it.
    const std::unique_ptr<Link> link(transport->link(this, false, 0, [&state, self](Link::Event event) {
        if (state == State::Connecting)
            state = event == Link::Event::Connected ? State::Connected : State::Ended;
        if (self)
            self->wake();
    }));
    link->open(parsed.host(), port);
    // The connect wait uses the head time-out only, not a scope or request deadline.
    const qint64 until = nowMs() + timeouts().headersMs;
    while (state == State::Connecting) {
        const bool inTime = pump(static_cast<int>(until - nowMs()));
        if (!self)
            return false;
        // stop() during this wait finds no exchange and sets Stopped, which ends the loop at once.
        if (!inTime || m_failure == Failure::Stopped)
            break;
    }
    const bool ok = state == State::Connected;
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
    // The method and header names must also pass isToken after the CR/LF/NUL checks.
    bool fieldsOk = isAcceptedUrl(request.url, &url) && isSafeField(request.method)
                    && isToken(request.method.toLatin1()) && isSafeField(request.userAgent);
    for (const auto &h : request.headers)
        fieldsOk = fieldsOk && isSafeField(h.first) && isToken(h.first.toLatin1()) && isSafeField(h.second);
    if (!fieldsOk) {
        m_failure = Failure::Refused;
        qCWarning(lcSession) << "request refused: not an http(s) address or a field holds CR/LF";
        return false;
    }
    m_use = request.use;
    if (request.totalMs > 0)
        m_deadline = nowMs() + request.totalMs;
    if (Scope *scope = Scope::current()) {
        if (scope->stopped() || scope->expired()) {
            m_failure = scope->stopped() ? Failure::Stopped : Failure::Timeout;
            qCInfo(lcSession) << "request not sent: its work was" << (scope->stopped() ? "stopped" : "out of time");
            return false;
        }
        // The tighter deadline wins. With totalMs 10000 and 3000 ms left on the scope, the request
        // ends in 3000 ms.
        m_deadline = m_deadline == 0 ? scope->deadline() : qMin(m_deadline, scope->deadline());
        m_scopeStop = connect(scope, &Scope::stopping, this, &Session::stop);
    }
    m_method = request.method.toLatin1();
    m_headers.clear();
    for (const auto &h : request.headers)
        m_headers.append({h.first.toLatin1(), h.second.toUtf8()});
    m_userAgent = request.userAgent.toUtf8();
    m_body = request.body;
    m_redirects = 0;
    startExchange(url);

    QPointer<Session> guard(this);
    const qint64 headUntil = nowMs() + timeouts().headersMs;
    // onExchange and stop() wake the pump, and each pass re-checks whether a final head, an end or
    // a failure has come.
    while (!m_headersIn && !m_finished && m_failure == Failure::None) {
        const bool inTime = pump(remainingTotal(static_cast<int>(headUntil - nowMs())));
        if (!guard)
            return false;
        // These are re-checked because the last pass may have delivered the head just as the time
        // ran out.
        if (!inTime && !m_headersIn && !m_finished && m_failure == Failure::None) {
            qCInfo(lcSession) << "no response head from" << url.host();
            stop();
            m_failure = Failure::Timeout;
        }
    }
    return m_headersIn;
}

void Session::startExchange(const QUrl &url)
{
    RequestHead head;
    head.method = m_method;
    head.url = url;
    head.headers = m_headers;
    head.userAgent = m_userAgent;
    // Cookies are read again for each hop, so cookies set by a redirect response go with the next
    // request.
    head.cookie = cookiesFor(url.toString(QUrl::FullyEncoded)).toUtf8();
    head.body = m_body;
    auto *exchange = new HttpExchange(this);
    m_exchange = exchange;
    connect(exchange, &HttpExchange::changed, this, &Session::onExchange);
    exchange->start(head);
}

// At most 5 redirects, to http or https only, never from https to http.
bool Session::followRedirect()
{
    const int status = m_exchange->head().status;
    const QUrl from = m_exchange->url();
    const QUrl to = from.resolved(QUrl::fromEncoded(m_exchange->head().value("Location")));
    QUrl checked;
    // The counter rises before the test, so the sixth redirect in a row is refused.
    if (++m_redirects > 5 || !isAcceptedUrl(to.toString(QUrl::FullyEncoded), &checked)
        || (from.scheme().compare(u"https", Qt::CaseInsensitive) == 0
            && to.scheme().compare(u"http", Qt::CaseInsensitive) == 0)) {
        qCInfo(lcSession) << "redirect refused from" << from.host() << "to" << to.scheme() << to.host();
        stop();
        m_failure = Failure::Refused;
        return false;
    }
    // For 301, 302 and 303, a method other than GET or HEAD becomes a GET without body or
    // Content-Type; 307 and 308 keep the method and body.
    if ((status == 301 || status == 302 || status == 303) && m_method != "GET" && m_method != "HEAD") {
        m_method = "GET";
        m_body.clear();
        m_headers.removeIf([](const auto &h) { return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
    }
    // The old connection is of no more use: every request has its own.
    HttpExchange *old = m_exchange;
    // Detaching first keeps the abort's signals from reaching onExchange for a replaced exchange.
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    startExchange(checked);
    return true;
}

void Session::onExchange()
{
    HttpExchange *exchange = m_exchange;
    // Ignores late signals from an exchange that has already been replaced or stopped.
    if (!exchange || sender() != exchange)
        return;
    if (!m_headersIn && exchange->headIn()) {
        const ResponseHead &head = exchange->head();
        keepCookies(head, exchange->url());
        // A redirect we are going to follow is not the final response.
        if (isRedirectStatus(head.status) && head.has("Location")) {
            // A refused redirect leaves m_failure at Refused and m_headersIn false, so send's loop
            // ends without a final head.
            followRedirect();
            wake();
            return;
        }
        m_status = head.status;
        m_reason = QString::fromLatin1(head.reason);
        m_rawHeaders = head.rawBlock();
        m_contentLength = exchange->contentLength();
        m_headersIn = true;
        // A missing Content-Length is -1, which never exceeds the cap; the actual count is checked
        // in read().
        if (m_contentLength > sizeCap(m_use)) {
            qCInfo(lcSession) << "announced body over the size cap from" << exchange->url().host();
            stop();
            m_failure = Failure::TooBig;
            wake();
            return;
        }
    }
    // Runs on every change, so an end that arrives after the head is noticed too.
    takeEnd();
    wake();
}

// Takes over how the exchange ended, once it has.
void Session::takeEnd()
{
    // Once m_finished is set the outcome is not taken again; a running exchange leaves it unset.
    if (!m_exchange || m_finished)
        return;
    switch (m_exchange->outcome()) {
    case HttpExchange::Outcome::Running:
        return;
    case HttpExchange::Outcome::Done:
        break;
    case HttpExchange::Outcome::NoResponse:
        if (m_failure == Failure::None)
            m_failure = Failure::Connect;
        break;
    case HttpExchange::Outcome::Cut:
        if (m_failure == Failure::None)
            m_failure = m_headersIn ? Failure::Cut : Failure::Connect;
        break;
    }
    m_finished = true;
}

QByteArray Session::read(qint64 maxBytes)
{
    if (maxBytes <= 0)
        return {};
    QPointer<Session> guard(this);
    qint64 idleUntil = nowMs() + timeouts().idleMs;
    for (;;) {
        if (!m_exchange)
            return {};
        // What arrived before a cut is still handed out; the cut shows in
        // failure() and complete() once it has been read.
        const bool readable = m_failure == Failure::None || m_failure == Failure::Cut;
        const qint64 available = readable ? m_exchange->bytesAvailable() : 0;
        if (m_failure != Failure::None && available <= 0)
            return {};
        if (available > 0) {
            QByteArray data = m_exchange->read(qMin(maxBytes, available));
            m_received += data.size();
            // The count includes this chunk. Once over the cap, the chunk is dropped and the
            // session ends with TooBig.
            if (m_received > sizeCap(m_use)) {
                qCInfo(lcSession) << "body over the size cap from" << m_exchange->url().host();
                stop();
                m_failure = Failure::TooBig;
                return {};
            }
            takeEnd();
            return data;
        }
        takeEnd();
        if (m_finished || m_failure != Failure::None)
            return {};
        const bool inTime = pump(remainingTotal(static_cast<int>(idleUntil - nowMs())));
        if (!guard)
            return {};
        // Bytes may have arrived in the last instant, so the stall is judged only when nothing is
        // buffered and nothing ended.
        if (!inTime && m_exchange && m_exchange->bytesAvailable() == 0 && !m_finished && m_failure == Failure::None) {
            qCInfo(lcSession) << "body stalled from" << m_exchange->url().host();
            stop();
            m_failure = Failure::Timeout;
            return {};
        }
        // The idle time restarts after every wait that ended in time, so it measures the gap since
        // the last wake.
        idleUntil = nowMs() + timeouts().idleMs;
    }
}

bool Session::complete() const
{
    if (!m_finished || m_failure != Failure::None || !m_headersIn)
        return false;
    // Buffered body bytes not yet read still count as incomplete.
    return !m_exchange || m_exchange->bytesAvailable() == 0;
}

void Session::stop()
{
    if (m_exchange) {
        HttpExchange *exchange = m_exchange;
        // Cleared before anything else, so re-entrant calls during the abort see no exchange.
        m_exchange = nullptr;
        exchange->disconnect(this);
        // Body bytes left unread are as lost as those never received.
        const bool whole = m_finished && exchange->outcome() == HttpExchange::Outcome::Done
                           && exchange->bytesAvailable() == 0;
        if (m_failure == Failure::None && !whole)
            m_failure = Failure::Stopped;
        exchange->abort();
        exchange->deleteLater();
    } else if (m_loop && m_failure == Failure::None && !m_finished) {
        m_failure = Failure::Stopped; // stopped while connecting
    }
    wake();
}

} // namespace net
