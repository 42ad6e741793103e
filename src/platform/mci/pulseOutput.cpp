// The sound server's side of the light audio path: one connection for the
// program's life (a threaded main loop), one playback stream per run of
// samples (a seek starts a new one). The stream keeps about two seconds
// queued and asks for more only when one of them has played, so both the
// server and our writer sleep between refills. The volume is the stream's
// own on the server: it applies to what is queued at once.
#include "platform/mci/audioOutput.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <utility>
#include <pulse/pulseaudio.h>

#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

namespace mci {
namespace {

constexpr int kConnectTimeoutMs = 1500;
constexpr int kQueueMs = 2000;
// The least time between two volume changes sent to the server: a fade's
// steps closer than this reach it merged.
constexpr pa_usec_t kVolumeGapUs = 10 * PA_USEC_PER_MSEC;
// The least time between two timing reports asked for after writes.
constexpr pa_usec_t kTimingGapUs = 500 * PA_USEC_PER_MSEC;

class Connection
{
public:
    // The connection, made on first use and again after the server went
    // away. It lives as long as the program: devices still open while the
    // program's statics go away keep using it.
    static Connection *get(QString &error)
    {
        static Connection *const c = new Connection;
        static std::mutex m;
        std::lock_guard lock(m);
        if (c->ready())
            return c;
        c->close();
        return c->connect(error) ? c : nullptr;
    }

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

private:
    bool ready() const
    {
        if (!m_context)
            return false;
        pa_threaded_mainloop_lock(m_loop);
        const bool ok = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    static void onState(pa_context *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    bool connect(QString &error)
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
            error = QStringLiteral("cannot start the sound server's main loop");
            return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "dqplayer");
        bool ok = m_context != nullptr;
        if (ok) {
            pa_context_set_state_callback(m_context, onState, m_loop);
            ok = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        }
        // The loop signals on every state change; the deadline is looked at
        // between them (a server that does not answer at all is cut off by
        // the library's own connect timeout).
        const QDeadlineTimer deadline(kConnectTimeoutMs);
        while (ok) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state) || deadline.hasExpired()) {
                ok = false;
                break;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        if (!ok)
            error = QString::fromUtf8(m_context ? pa_strerror(pa_context_errno(m_context)) : "out of memory");
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    void close()
    {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        if (m_loop) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};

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

class PulseOutput final : public AudioOutput
{
public:
    PulseOutput(Connection *connection, Format format) : m_connection(connection), m_format(format)
    {
        m_spec.format = PA_SAMPLE_FLOAT32NE;
        m_spec.rate = uint32_t(format.rate);
        m_spec.channels = uint8_t(format.channels);
        pa_channel_map_init_auto(&m_map, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
    }

    ~PulseOutput() override
    {
        Locked lock(m_connection->loop());
        dropStream();
    }

    bool restart() override
    {
        Locked lock(m_connection->loop());
        dropStream();
        m_drained = false;
        m_corked = true;
        m_stream = pa_stream_new(m_connection->context(), "dqplayer", &m_spec, &m_map);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(m_stream, onSignal, m_connection->loop());
        const uint32_t second = uint32_t(pa_usec_to_bytes(PA_USEC_PER_SEC, &m_spec));
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = second * kQueueMs / 1000;
        // The server asks for more only when a second has been played.
        attr.minreq = second;
        // A fifth of a second queued is enough to start; the rest follows at once.
        attr.prebuf = second / 5;
        attr.fragsize = uint32_t(-1);
        pa_cvolume volume;
        pa_cvolume_set(&volume, m_spec.channels, pa_sw_volume_from_linear(m_volume));
        // The position is interpolated from timing reports asked for after
        // each write and each pause or resume. The library's own automatic
        // reports would start again at ten a second after every write.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) < 0)
            return false;
        while (true) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY) {
                askTiming(true);
                return true;
            }
            if (!PA_STREAM_IS_GOOD(state)) {
                qCWarning(lcOutput) << "sound server refused the stream:"
                                    << pa_strerror(pa_context_errno(m_connection->context()));
                return false;
            }
            pa_threaded_mainloop_wait(m_connection->loop());
        }
    }

    bool write(const float *frames, qint64 count) override
    {
        Locked lock(m_connection->loop());
        if (!streamReady())
            return false;
        const size_t bytes = size_t(count) * sizeof(float) * size_t(m_format.channels);
        if (pa_stream_write(m_stream, frames, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;
        askTiming(false);
        return true;
    }

    bool setPaused(bool paused) override
    {
        Locked lock(m_connection->loop());
        if (streamReady() && paused != m_corked) {
            m_corked = paused;
            if (pa_operation *op = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(op);
            askTiming(true);
        }
        return true;
    }

    void setVolume(double level) override
    {
        Locked lock(m_connection->loop());
        m_volume = level;
        // A fade-in sets a new level every millisecond. One change travels to
        // the server at a time, at most one every kVolumeGapUs; the level set
        // meanwhile follows, so the last one always arrives.
        if (!m_volumeOp && !m_volumeTimer)
            setVolumeLocked();
    }

    qint64 playedFrames() const override
    {
        Locked lock(m_connection->loop());
        pa_usec_t usec = 0;
        if (!streamReady() || pa_stream_get_time(m_stream, &usec) < 0)
            return 0;
        return qint64(usec * uint64_t(m_format.rate) / PA_USEC_PER_SEC);
    }

    qint64 capacityFrames() const override { return qint64(m_format.rate) * kQueueMs / 1000; }

    void finish() override
    {
        Locked lock(m_connection->loop());
        if (!streamReady())
            return;
        // Draining also lets a tail shorter than the start threshold play.
        if (pa_operation *op = pa_stream_drain(m_stream, onDrained, this))
            pa_operation_unref(op);
    }

    bool finished(qint64) const override
    {
        Locked lock(m_connection->loop());
        return m_drained || !streamReady();
    }

    bool broken() const override
    {
        Locked lock(m_connection->loop());
        return !m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
    }

private:
    static void onSignal(pa_stream *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    static void onDrained(pa_stream *stream, int success, void *self)
    {
        auto *output = static_cast<PulseOutput *>(self);
        // A drain cut short by a newer stream belongs to that old stream.
        if (stream == output->m_stream && success)
            output->m_drained = true;
    }

    bool streamReady() const { return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY; }

    // With the loop locked. Writes ask at most every kTimingGapUs: between
    // reports the library interpolates with the local clock.
    void askTiming(bool now)
    {
        const pa_usec_t time = pa_rtclock_now();
        if (!now && time < m_timingAskedAt + kTimingGapUs)
            return;
        m_timingAskedAt = time;
        if (pa_operation *op = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // With the loop locked.
    void sendVolume()
    {
        if (!streamReady())
            return;
        m_volumeSentAt = pa_rtclock_now();
        m_sentVolume = m_volume;
        pa_cvolume volume;
        pa_cvolume_set(&volume, m_spec.channels, pa_sw_volume_from_linear(m_volume));
        m_volumeOp = pa_context_set_sink_input_volume(m_connection->context(), pa_stream_get_index(m_stream), &volume,
                                                      onVolumeSet, this);
    }

    static void onVolumeSet(pa_context *, int, void *self)
    {
        auto *output = static_cast<PulseOutput *>(self);
        pa_operation_unref(std::exchange(output->m_volumeOp, nullptr));
        if (output->m_volume != output->m_sentVolume && !output->m_volumeTimer)
            output->setVolumeLocked();
    }

    static void onVolumeDue(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
    {
        auto *output = static_cast<PulseOutput *>(self);
        api->time_free(event);
        output->m_volumeTimer = nullptr;
        if (!output->m_volumeOp && output->m_volume != output->m_sentVolume)
            output->sendVolume();
    }

    // setVolume's rule for a level already stored, with the loop locked.
    void setVolumeLocked()
    {
        if (pa_rtclock_now() >= m_volumeSentAt + kVolumeGapUs)
            sendVolume();
        else
            m_volumeTimer = pa_context_rttime_new(m_connection->context(), m_volumeSentAt + kVolumeGapUs,
                                                  onVolumeDue, this);
    }

    void dropStream()
    {
        // The change in flight and the one waiting name this object; neither
        // may call back.
        if (m_volumeTimer) {
            pa_threaded_mainloop_get_api(m_connection->loop())->time_free(m_volumeTimer);
            m_volumeTimer = nullptr;
        }
        if (m_volumeOp) {
            pa_operation_cancel(m_volumeOp);
            pa_operation_unref(std::exchange(m_volumeOp, nullptr));
        }
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    Connection *m_connection;
    const Format m_format;
    pa_sample_spec m_spec{};
    pa_channel_map m_map{};
    pa_stream *m_stream = nullptr;
    double m_volume = 1.0;
    double m_sentVolume = 1.0;
    pa_operation *m_volumeOp = nullptr;
    pa_time_event *m_volumeTimer = nullptr;
    pa_usec_t m_volumeSentAt = 0;
    pa_usec_t m_timingAskedAt = 0;
    bool m_corked = true;
    bool m_drained = false;
};

} // namespace

namespace output_detail {
std::unique_ptr<AudioOutput> openPulse(AudioOutput::Format format, QString &error)
{
    Connection *connection = Connection::get(error);
    if (!connection)
        return nullptr;
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(format.rate), uint8_t(format.channels)};
    if (!pa_sample_spec_valid(&spec)) {
        error = QStringLiteral("the sound server cannot take this sample format");
        return nullptr;
    }
    auto output = std::make_unique<PulseOutput>(connection, format);
    if (!output->restart()) {
        error = QStringLiteral("the sound server refused a playback stream");
        return nullptr;
    }
    return output;
}
} // namespace output_detail

} // namespace mci
