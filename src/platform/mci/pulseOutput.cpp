// The sound server's side of the light audio path: one playback stream per
// run of samples (a seek starts a new one), on the program's one connection
// (pulseConnection.h). The stream keeps about two seconds queued and asks
// for more only when one of them has played, so both the server and our
// writer sleep between refills. The volume is the stream's own on the
// server: it applies to what is queued at once.
//
// No call waits on the server for more than a quarter of a second: the
// device is opened on the user-interface thread. A server that stops
// answering or goes away leaves the output keeping time alone, as the null
// output does; it asks the server again every half second and, once a new
// stream is ready, has its device write again from the position heard then.
#include "platform/mci/audioOutput.h"
#include "platform/mci/pulseConnection.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

namespace mci {
namespace {

using pulse::Connection;
using pulse::kRetryUs;
using pulse::kWaitUs;
using pulse::Locked;
using pulse::signalLoop;
using pulse::waitUntil;

constexpr int kQueueMs = 2000;
// A request unanswered this long: the server has stopped answering.
constexpr pa_usec_t kSilenceUs = 1500 * PA_USEC_PER_MSEC;
// The least time between two volume changes sent to the server: a fade's
// steps closer than this reach it merged.
constexpr pa_usec_t kVolumeGapUs = 10 * PA_USEC_PER_MSEC;
// The least time between two timing reports asked for after writes.
constexpr pa_usec_t kTimingGapUs = 500 * PA_USEC_PER_MSEC;
// The same while the server has not started playing the stream: the
// position stands until a report says it has, so reports come often then.
constexpr pa_usec_t kStartTimingGapUs = 40 * PA_USEC_PER_MSEC;

class PulseOutput final : public AudioOutput
{
public:
    // The stream comes with the first restart(), on the device's worker.
    PulseOutput(Connection *connection, Format format)
        : m_connection(connection), m_format(format), m_alone(output_detail::openNull(format))
    {
        m_spec.format = PA_SAMPLE_FLOAT32NE;
        m_spec.rate = uint32_t(format.rate);
        m_spec.channels = uint8_t(format.channels);
        pa_channel_map_init_auto(&m_map, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
    }

    ~PulseOutput() override
    {
        Locked lock(loop());
        dropStream();
        if (m_probe)
            release(std::exchange(m_probe, nullptr));
    }

    bool restart() override
    {
        Locked lock(loop());
        dropStream();
        m_drained = false;
        m_corked = true;
        m_played = 0;
        m_playedAt = 0;
        m_alone->restart();
        // A stream asked for earlier and ready by now is taken as it is.
        pa_stream *stream = std::exchange(m_probe, nullptr);
        if (!stream)
            stream = newStream();
        if (stream && !m_interrupted)
            waitUntil(loop(), pa_stream_get_context(stream), pa_rtclock_now() + kWaitUs, [this, stream] {
                return m_interrupted || pa_stream_get_state(stream) != PA_STREAM_CREATING;
            });
        if (stream && pa_stream_get_state(stream) == PA_STREAM_READY) {
            adopt(stream);
            return true;
        }
        if (stream && PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
            qCInfo(lcOutput) << "the sound server does not answer: keeping time until it does";
            m_probe = stream;
        } else if (stream) {
            qCInfo(lcOutput) << "the sound server refused a stream:"
                             << pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
            release(stream);
        }
        return true;
    }

    bool write(const float *frames, qint64 count) override
    {
        Locked lock(loop());
        if (!m_stream)
            return m_alone->write(frames, count);
        // Written to a stream that failed, the frames are lost: the device
        // writes them again after wantsRestart().
        if (!streamReady())
            return true;
        const size_t bytes = size_t(count) * sizeof(float) * size_t(m_format.channels);
        if (pa_stream_write(m_stream, frames, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return true;
        askTiming(kTimingGapUs);
        return true;
    }

    bool setPaused(bool paused) override
    {
        Locked lock(loop());
        if (!m_stream)
            return m_alone->setPaused(paused);
        if (!streamReady()) {
            runOnAlone();
            m_corked = paused;
            return true;
        }
        if (paused != m_corked) {
            m_corked = paused;
            if (pa_operation *op = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(op);
            askTiming(0);
        }
        return true;
    }

    void setVolume(double level) override
    {
        Locked lock(loop());
        m_volume = level;
        // A fade-in sets a new level every millisecond. One change travels to
        // the server at a time, at most one every kVolumeGapUs; the level set
        // meanwhile follows, so the last one always arrives.
        if (m_stream && !m_volumeOp && !m_volumeTimer)
            setVolumeLocked();
    }

    qint64 playedFrames() const override
    {
        Locked lock(loop());
        if (!m_stream)
            return m_alone->playedFrames();
        if (!streamReady()) {
            runOnAlone();
            return m_played;
        }
        if (!m_corked)
            heardFromTiming();
        m_playedAt = pa_rtclock_now();
        return m_played;
    }

    qint64 capacityFrames() const override
    {
        Locked lock(loop());
        return m_stream ? qint64(m_format.rate) * kQueueMs / 1000 : m_alone->capacityFrames();
    }

    void finish() override
    {
        Locked lock(loop());
        if (!m_stream) {
            m_alone->finish();
            return;
        }
        if (!streamReady() || m_drainOp)
            return;
        // Draining also lets a tail shorter than the start threshold play.
        m_drainOp = pa_stream_drain(m_stream, onDrained, this);
    }

    bool finished(qint64 written) const override
    {
        Locked lock(loop());
        if (!m_stream)
            return m_alone->finished(written);
        // The tail is the time a server may stop answering unseen: no writes
        // ask for timing then.
        const_cast<PulseOutput *>(this)->askTiming(kTimingGapUs);
        return m_drained;
    }

    bool broken() const override { return false; }

    bool wantsRestart() override
    {
        Locked lock(loop());
        if (m_stream) {
            if (!streamReady()) {
                qCInfo(lcOutput) << "the sound server went away: keeping time until it is back";
                return true;
            }
            if (m_timingOp && pa_operation_get_state(m_timingOp) == PA_OPERATION_RUNNING
                && pa_rtclock_now() > m_silentSince + kSilenceUs) {
                qCInfo(lcOutput) << "the sound server stopped answering: keeping time until it does";
                return true;
            }
            return false;
        }
        if (m_probe) {
            const pa_stream_state_t state = pa_stream_get_state(m_probe);
            if (state == PA_STREAM_READY) {
                qCInfo(lcOutput) << "the sound server answers again";
                return true;
            }
            if (PA_STREAM_IS_GOOD(state))
                return false;
            release(std::exchange(m_probe, nullptr));
        }
        const pa_usec_t now = pa_rtclock_now();
        if (now >= m_probeAt + kRetryUs)
            if ((m_probe = newStream()))
                m_probeAt = now;
        return false;
    }

    bool keepsTimeAlone() const override
    {
        Locked lock(loop());
        return !m_stream;
    }

    void interrupt() override
    {
        Locked lock(loop());
        m_interrupted = true;
        signalLoop(loop());
    }

private:
    pa_threaded_mainloop *loop() const { return m_connection->loop(); }

    static void onSignal(pa_stream *, void *loop) { signalLoop(static_cast<pa_threaded_mainloop *>(loop)); }

    static void onDrained(pa_stream *, int success, void *self)
    {
        auto *output = static_cast<PulseOutput *>(self);
        if (success)
            output->m_drained = true;
    }

    bool streamReady() const { return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY; }

    // With the loop locked, the stream failed (the server went away): the
    // track keeps time from where it was last heard, as the null output
    // will once the device starts again from there. Our last look at the
    // stream may be a second old, and the device may notice the failure a
    // second later: neither is time the track stood still.
    void runOnAlone() const
    {
        const pa_usec_t now = pa_rtclock_now();
        if (!m_corked && m_playedAt && now > m_playedAt)
            m_played += qint64((now - m_playedAt) * uint64_t(m_format.rate) / PA_USEC_PER_SEC);
        m_playedAt = now;
    }

    // With the loop locked: a corked stream on the server as it answers now,
    // still being made; null when no connection is ready (one is tried).
    pa_stream *newStream()
    {
        pa_context *context = m_connection->ready();
        if (!context)
            return nullptr;
        pa_stream *stream = pa_stream_new(context, "dqplayer", &m_spec, &m_map);
        if (!stream)
            return nullptr;
        pa_stream_set_state_callback(stream, onSignal, loop());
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
        m_streamVolume = m_volume;
        // The position is run on from timing reports asked for after each
        // write and each pause or resume (heardFromTiming). The library's
        // own automatic reports would start again at ten a second after
        // every write.
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED);
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, &volume, nullptr) < 0) {
            release(stream);
            return nullptr;
        }
        return stream;
    }

    // With the loop locked: the ready stream becomes the output.
    void adopt(pa_stream *stream)
    {
        m_stream = stream;
        m_sentVolume = m_streamVolume;
        askTiming(0);
        if (m_volume != m_sentVolume)
            setVolumeLocked();
    }

    // A stream still being made cannot be disconnected yet: it goes once
    // the server has made it, or failed to.
    static void release(pa_stream *stream)
    {
        if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
            pa_stream_set_state_callback(stream, onAbandoned, nullptr);
            return;
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    static void onAbandoned(pa_stream *stream, void *)
    {
        if (pa_stream_get_state(stream) != PA_STREAM_CREATING)
            release(stream);
    }

    // With the loop locked, the stream playing: brings m_played up to what
    // the latest timing report says is heard now. What the server has taken
    // of the stream (the read index) reaches the speakers after the sink's
    // latency; from the report on, the local clock runs it on, but only
    // while the server plays the stream. Until it has started (a sink may
    // still hold seconds of other sound before ours), or once it has run
    // dry, nothing beyond what it took is heard. The library's own
    // interpolation runs from the uncorking on, seconds ahead of the sound
    // on such a sink, and so is not used. Never backwards: a report that
    // places the stream earlier leaves the position standing until the
    // sound has caught up.
    void heardFromTiming() const
    {
        const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
        if (!timing || timing->read_index_corrupt || !timing->playing)
            const_cast<PulseOutput *>(this)->askTiming(kStartTimingGapUs);
        if (!timing || timing->read_index_corrupt)
            return;
        const double taken = double(pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing->read_index, 0)), &m_spec));
        double heard = taken - double(timing->sink_usec) + double(pa_timeval_age(&timing->timestamp));
        if (!timing->playing)
            heard = std::min(heard, taken);
        const auto frames = qint64(std::max(heard, 0.0) * m_format.rate / double(PA_USEC_PER_SEC));
        m_played = std::max(m_played, frames);
    }

    // With the loop locked. A report is asked at most every `gap` (0: now)
    // unless one is on its way; between reports the local clock runs the
    // position on. The oldest request still unanswered dates the server's
    // silence.
    void askTiming(pa_usec_t gap)
    {
        if (!streamReady())
            return;
        const pa_usec_t time = pa_rtclock_now();
        const bool waiting = m_timingOp && pa_operation_get_state(m_timingOp) == PA_OPERATION_RUNNING;
        if (gap && (waiting || time < m_timingAskedAt + gap))
            return;
        pa_operation *op = pa_stream_update_timing_info(m_stream, nullptr, nullptr);
        if (!op)
            return;
        m_timingAskedAt = time;
        if (waiting) {
            pa_operation_unref(op);
            return;
        }
        if (m_timingOp)
            pa_operation_unref(m_timingOp);
        m_timingOp = op;
        m_silentSince = time;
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
        m_volumeOp = pa_context_set_sink_input_volume(pa_stream_get_context(m_stream), pa_stream_get_index(m_stream),
                                                      &volume, onVolumeSet, this);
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
            m_volumeTimer = pa_context_rttime_new(pa_stream_get_context(m_stream), m_volumeSentAt + kVolumeGapUs,
                                                  onVolumeDue, this);
    }

    void dropStream()
    {
        // The operations in flight and the change waiting name this object;
        // none may call back.
        if (m_volumeTimer) {
            pa_threaded_mainloop_get_api(loop())->time_free(m_volumeTimer);
            m_volumeTimer = nullptr;
        }
        for (pa_operation **op : {&m_volumeOp, &m_drainOp, &m_timingOp}) {
            if (!*op)
                continue;
            pa_operation_cancel(*op);
            pa_operation_unref(std::exchange(*op, nullptr));
        }
        if (m_stream)
            release(std::exchange(m_stream, nullptr));
    }

    Connection *const m_connection;
    const Format m_format;
    // The clock while no stream plays (the server stopped answering or went
    // away).
    const std::unique_ptr<AudioOutput> m_alone;
    pa_sample_spec m_spec{};
    pa_channel_map m_map{};
    pa_stream *m_stream = nullptr;      // ready when made; null while keeping time alone
    pa_stream *m_probe = nullptr;       // asked of the server, not answered yet
    pa_usec_t m_probeAt = 0;
    double m_volume = 1.0;
    double m_streamVolume = 1.0;        // the level the newest stream was made with
    double m_sentVolume = 1.0;
    pa_operation *m_volumeOp = nullptr;
    pa_operation *m_drainOp = nullptr;
    pa_operation *m_timingOp = nullptr;
    pa_time_event *m_volumeTimer = nullptr;
    pa_usec_t m_volumeSentAt = 0;
    pa_usec_t m_timingAskedAt = 0;
    pa_usec_t m_silentSince = 0;
    mutable qint64 m_played = 0;
    mutable pa_usec_t m_playedAt = 0;  // when m_played was last brought up to date
    bool m_corked = true;
    bool m_drained = false;
    bool m_interrupted = false;
};

} // namespace

namespace output_detail {
std::unique_ptr<AudioOutput> openPulse(AudioOutput::Format format, QString &error)
{
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(format.rate), uint8_t(format.channels)};
    if (!pa_sample_spec_valid(&spec)) {
        error = QStringLiteral("the sound server cannot take this sample format");
        return nullptr;
    }
    if (!serverPresent(error))
        return nullptr;
    return std::make_unique<PulseOutput>(Connection::instance(), format);
}

bool serverPresent(QString &error)
{
    Connection *connection = Connection::instance();
    if (!connection) {
        error = QStringLiteral("cannot start the sound server's main loop");
        return false;
    }
    Locked lock(connection->loop());
    if (connection->ready() || connection->seen())
        return true;
    if (PA_CONTEXT_IS_GOOD(connection->settle(pa_rtclock_now() + kWaitUs)))
        return true;
    error = connection->error();
    return false;
}

bool serverAnswers(int waitMs)
{
    Connection *connection = Connection::instance();
    if (!connection)
        return false;
    Locked lock(connection->loop());
    return connection->answers(pa_rtclock_now() + pa_usec_t(qMax(0, waitMs)) * PA_USEC_PER_MSEC);
}
} // namespace output_detail

} // namespace mci
