// The light audio path's connection to the sound server: one for the
// program's life, on a threaded main loop of the library's, made again
// when the server has gone away. No call waits on the server for more than
// a quarter of a second: devices are opened on the user-interface thread.
#pragma once
#include <QString>

#include <pulse/pulseaudio.h>

namespace mci::pulse {

// The longest any call waits for the server.
constexpr pa_usec_t kWaitUs = 250 * PA_USEC_PER_MSEC;
// Between two connections tried after the server went away, and between two
// streams asked of it while the output keeps time alone.
constexpr pa_usec_t kRetryUs = 500 * PA_USEC_PER_MSEC;

void signalLoop(pa_threaded_mainloop *loop);
void onAlarm(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *loop);

// With the loop locked: waits for the loop's signals until `done` holds or
// the deadline (on the loop's clock) has passed. The library has no timed
// wait; an alarm on the loop wakes the last one.
template <typename Done>
bool waitUntil(pa_threaded_mainloop *loop, pa_context *context, pa_usec_t deadline, Done done)
{
    if (done())
        return true;
    pa_time_event *alarm = pa_context_rttime_new(context, deadline, onAlarm, loop);
    while (!done() && pa_rtclock_now() < deadline)
        pa_threaded_mainloop_wait(loop);
    if (alarm)
        pa_threaded_mainloop_get_api(loop)->time_free(alarm);
    return done();
}

// Holds the connection's loop lock for a scope.
class Locked
{
public:
    explicit Locked(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

class Connection
{
public:
    // The loop, started on first use, and the connection on it. Both live as
    // long as the program: devices still open while the program's statics
    // go away keep using them. Null when the loop cannot start.
    static Connection *instance();

    pa_threaded_mainloop *loop() const { return m_loop; }

    // With the loop locked. The context while the server answers; otherwise
    // null, after starting a new connection when the last one has failed
    // (at most every kRetryUs), which does not wait for it.
    pa_context *ready();

    // With the loop locked: lets the connection under way settle until the
    // deadline. A server that took the connection and has not answered by
    // then is there all the same (it may be stopped).
    pa_context_state_t settle(pa_usec_t deadline);

    // With the loop locked: whether the server answers a question now,
    // waiting until the deadline at most. A server that is stopped keeps its
    // connection and says nothing: only an answer tells. The one question
    // under way is kept between calls, so a caller that asks every half
    // second (deadline now) learns of the answer at the next call.
    bool answers(pa_usec_t deadline);

    // A server took a connection in this run: it is where the sound goes,
    // even while it does not answer or after it went away.
    bool seen() const { return m_seen; }

    QString error() const;

private:
    static void onState(pa_context *context, void *self);
    // A failed context cannot connect again: a new one takes its place.
    // Streams of the old one hold it until they go.
    void reconnect();
    static void onServerInfo(pa_context *context, const pa_server_info *info, void *self);
    void dropQuestion();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_usec_t m_triedAt = 0;
    bool m_seen = false;
    pa_operation *m_question = nullptr;     // asked of m_questionContext
    pa_context *m_questionContext = nullptr;
    bool m_answered = false;
};

} // namespace mci::pulse
