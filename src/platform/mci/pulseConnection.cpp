/*
 * Keeps the program's one connection to the sound server: a threaded main loop started once, and a
 * context replaced whenever it fails. ready() only reports the context or starts a new one,
 * settle() waits for a connection to end up ready or failed, and answers() waits for a reply to a
 * server-info question kept between calls. ready(), settle() and answers() expect the loop lock
 * held, and the library's callbacks wake their waits through signalLoop.
 */
#include "platform/mci/pulseConnection.h"

namespace mci::pulse {

void signalLoop(pa_threaded_mainloop *loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

void onAlarm(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *loop)
{
    signalLoop(static_cast<pa_threaded_mainloop *>(loop));
}

Connection *Connection::instance()
{
    // The lambda runs once, so if the loop cannot start it is never tried again and instance()
    // returns null for the whole run.
    static Connection *const c = [] {
        auto *made = new Connection;
        made->m_loop = pa_threaded_mainloop_new();
        if (made->m_loop && pa_threaded_mainloop_start(made->m_loop) >= 0)
            return made;
        if (made->m_loop)
            pa_threaded_mainloop_free(made->m_loop);
        delete made;
        return static_cast<Connection *>(nullptr);
    }();
    return c;
}

pa_context *Connection::ready()
{
    const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
    if (state == PA_CONTEXT_READY)
        return m_context;
    if (PA_CONTEXT_IS_GOOD(state))
        return nullptr;     // under way
    const pa_usec_t now = pa_rtclock_now();
    // With no context at all, a new one is started on every call. A failed one is replaced at most
    // every kRetryUs: for example, tried at 1.0 s and failed at 1.2 s, the next reconnect comes at
    // 1.5 s.
    if (m_context && now < m_triedAt + kRetryUs)
        return nullptr;
    m_triedAt = now;
    reconnect();
    return nullptr;
}

pa_context_state_t Connection::settle(pa_usec_t deadline)
{
    if (!m_context)
        return PA_CONTEXT_FAILED;
    waitUntil(m_loop, m_context, deadline, [this] {
        const pa_context_state_t s = pa_context_get_state(m_context);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    const pa_context_state_t state = pa_context_get_state(m_context);
    // A context still connecting when the deadline passes counts as seen, as well as a ready one.
    if (PA_CONTEXT_IS_GOOD(state))
        m_seen = true;
    return state;
}

bool Connection::answers(pa_usec_t deadline)
{
    pa_context *context = ready();
    // With no ready context, the connection under way gets until the deadline to settle, and then
    // ready() is asked again.
    if (!context && PA_CONTEXT_IS_GOOD(settle(deadline)))
        context = ready();
    if (!context) {
        dropQuestion();
        return false;
    }
    // A kept question can only be answered by the context it was asked of. After a reconnect, or
    // once it has been cancelled, it is dropped and asked again.
    if (m_question && (m_questionContext != context || pa_operation_get_state(m_question) == PA_OPERATION_CANCELLED))
        dropQuestion();
    if (!m_question) {
        m_answered = false;
        m_question = pa_context_get_server_info(context, onServerInfo, this);
        m_questionContext = context;
        if (!m_question)
            return false;
    }
    // With a deadline of now this returns at once, and the question stays for the next call.
    waitUntil(m_loop, context, deadline, [this] { return m_answered; });
    if (!m_answered)
        return false;
    dropQuestion();
    return true;
}

void Connection::onServerInfo(pa_context *, const pa_server_info *, void *self)
{
    auto *c = static_cast<Connection *>(self);
    c->m_answered = true;
    signalLoop(c->m_loop);
}

void Connection::dropQuestion()
{
    if (!m_question)
        return;
    // Only a running operation is cancelled; a finished one is just unreferenced.
    if (pa_operation_get_state(m_question) == PA_OPERATION_RUNNING)
        pa_operation_cancel(m_question);
    pa_operation_unref(m_question);
    m_question = nullptr;
    m_questionContext = nullptr;
}

QString Connection::error() const
{
    return QString::fromUtf8(m_context ? pa_strerror(pa_context_errno(m_context)) : "out of memory");
}

void Connection::onState(pa_context *context, void *self)
{
    auto *c = static_cast<Connection *>(self);
    if (pa_context_get_state(context) == PA_CONTEXT_READY)
        c->m_seen = true;
    signalLoop(c->m_loop);
}

void Connection::reconnect()
{
    if (m_context) {
        // The callback is cleared first so that the old context, while going away, no longer calls
        // onState with this object.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "dqplayer");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, onState, this);
    // PA_CONTEXT_NOAUTOSPAWN starts no server when none runs. The call does not wait; ready() and
    // settle() follow the context's state.
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

} // namespace mci::pulse
