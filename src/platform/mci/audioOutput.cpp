/*
 * Picks and opens the light audio path's output by kind, and provides the null output, which plays
 * nothing and keeps its clock from elapsed steady time. NullOutput guards its counters with a
 * mutex so the writer and the clock reader can use it from different threads. open() hands off to
 * the Pulse and ALSA openers and returns the first one that succeeds.
 */
#include "platform/mci/audioOutput.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <mutex>

Q_LOGGING_CATEGORY(lcOutput, "dq.platform.mci.output")

namespace mci {
namespace {

// Keeps time as a sound card would, and hears nothing: for machines with no
// playback device and for tests.
class NullOutput final : public AudioOutput
{
public:
    explicit NullOutput(Format format) : m_rate(format.rate) {}

    bool restart() override
    {
        std::lock_guard lock(m_mutex);
        m_played = 0;
        m_written = 0;
        m_paused = true;
        return true;
    }

    bool write(const float *, qint64 count) override
    {
        std::lock_guard lock(m_mutex);
        m_written += count;
        return true;
    }

    bool setPaused(bool paused) override
    {
        std::lock_guard lock(m_mutex);
        if (paused == m_paused)
            return true;
        // Pausing freezes the frames heard so far in m_played; resuming restarts the elapsed-time
        // clock from there.
        if (paused)
            m_played = playedLocked();
        else
            m_resumed = Clock::now();
        m_paused = paused;
        return true;
    }

    void setVolume(double) override {}

    qint64 playedFrames() const override
    {
        std::lock_guard lock(m_mutex);
        return playedLocked();
    }

    // One second of frames at the format's rate.
    qint64 capacityFrames() const override { return m_rate; }
    void finish() override {}
    bool finished(qint64 written) const override { return playedFrames() >= written; }
    bool broken() const override { return false; }

private:
    using Clock = std::chrono::steady_clock;

    qint64 playedLocked() const
    {
        if (m_paused)
            return m_played;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_resumed).count();
        // At 44100 Hz, 0.5 s after resuming with 1000 played and 30000 written, this gives
        // min(30000, 1000 + 22050) = 23050.
        return std::min(m_written, m_played + qint64(us) * m_rate / 1000000);
    }

    const qint64 m_rate;
    mutable std::mutex m_mutex;
    qint64 m_played = 0;        // up to the last pause
    qint64 m_written = 0;
    bool m_paused = true;
    Clock::time_point m_resumed;
};

} // namespace

namespace output_detail {
std::unique_ptr<AudioOutput> openNull(AudioOutput::Format format)
{
    return std::make_unique<NullOutput>(format);
}
} // namespace output_detail

std::unique_ptr<AudioOutput> AudioOutput::open(const QString &kind, Format format, QString &error)
{
    using namespace output_detail;
    if (kind == QLatin1String("null"))
        return openNull(format);
    if (kind == QLatin1String("pulse"))
        return openPulse(format, error);
    if (kind == QLatin1String("alsa"))
        return openAlsa(format, error);
    // A named but unknown kind is an error; only an empty kind tries the fallbacks.
    if (!kind.isEmpty()) {
        error = QStringLiteral("unknown audio output ") + kind;
        return nullptr;
    }
    if (auto server = openPulse(format, error))
        return server;
    qCDebug(lcOutput) << "no sound server:" << error;
    // If ALSA fails too, error keeps whatever that attempt set and nothing is returned; the null
    // output is not chosen here.
    if (auto card = openAlsa(format, error))
        return card;
    return nullptr;
}

bool AudioOutput::serverPresent()
{
    // The reason is discarded; only the yes or no is passed on.
    QString unused;
    return output_detail::serverPresent(unused);
}

bool AudioOutput::serverAnswers(int waitMs)
{
    return output_detail::serverAnswers(waitMs);
}

} // namespace mci
