// The light audio path's output when no sound server answers: the default
// ALSA device. A card's queue is short (half a second here), so the volume
// is applied to the samples as they are written and is heard within it.
#include "platform/mci/audioOutput.h"

#include "platform/alsaLibrary.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace mci {
namespace {

constexpr unsigned kQueueUs = 500000;

class AlsaOutput final : public AudioOutput
{
public:
    AlsaOutput(const AlsaLibrary &alsa, snd_pcm_t *pcm, Format format) : m_alsa(alsa), m_pcm(pcm), m_format(format) {}

    ~AlsaOutput() override
    {
        m_alsa.snd_pcm_drop(m_pcm);
        m_alsa.snd_pcm_close(m_pcm);
    }

    bool restart() override
    {
        std::lock_guard lock(m_mutex);
        m_alsa.snd_pcm_drop(m_pcm);
        m_written = 0;
        m_dropped = 0;
        m_paused = true;
        return m_alsa.snd_pcm_prepare(m_pcm) == 0;
    }

    bool write(const float *frames, qint64 count) override
    {
        std::lock_guard lock(m_mutex);
        const size_t samples = size_t(count) * size_t(m_format.channels);
        m_scaled.assign(frames, frames + samples);
        const float gain = float(m_volume.load());
        for (float &s : m_scaled)
            s *= gain;
        const float *at = m_scaled.data();
        qint64 left = count;
        while (left > 0) {
            snd_pcm_sframes_t n = m_alsa.snd_pcm_writei(m_pcm, at, snd_pcm_uframes_t(left));
            if (n < 0)
                n = m_alsa.snd_pcm_recover(m_pcm, int(n), 1);
            if (n < 0)
                return false;
            at += n * m_format.channels;
            left -= n;
            m_written += n;
        }
        return true;
    }

    bool setPaused(bool paused) override
    {
        std::lock_guard lock(m_mutex);
        if (paused == m_paused)
            return true;
        m_paused = paused;
        if (!paused)
            return true;
        // Most devices behind "default" cannot pause: what is queued is
        // dropped and written again from the paused position.
        m_dropped = playedLocked();
        m_alsa.snd_pcm_drop(m_pcm);
        m_alsa.snd_pcm_prepare(m_pcm);
        m_written = m_dropped;
        return false;
    }

    void setVolume(double level) override { m_volume = level; }

    qint64 playedFrames() const override
    {
        std::lock_guard lock(m_mutex);
        return playedLocked();
    }

    qint64 capacityFrames() const override { return qint64(m_format.rate) * kQueueUs / 1000000; }

    void finish() override
    {
        std::lock_guard lock(m_mutex);
        // A tail shorter than the start threshold would otherwise wait forever.
        if (m_alsa.snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED)
            m_alsa.snd_pcm_start(m_pcm);
    }

    bool finished(qint64 written) const override { return playedFrames() >= written; }

    bool broken() const override
    {
        std::lock_guard lock(m_mutex);
        return m_alsa.snd_pcm_state(m_pcm) == SND_PCM_STATE_DISCONNECTED;
    }

private:
    qint64 playedLocked() const
    {
        snd_pcm_sframes_t delay = 0;
        const snd_pcm_state_t state = m_alsa.snd_pcm_state(m_pcm);
        if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_DRAINING)
            // Not started yet (nothing heard), or run dry (everything heard).
            return state == SND_PCM_STATE_XRUN ? m_written : m_dropped;
        if (m_alsa.snd_pcm_delay(m_pcm, &delay) < 0)
            return m_written;
        return std::clamp<qint64>(m_written - delay, m_dropped, m_written);
    }

    const AlsaLibrary &m_alsa;
    snd_pcm_t *m_pcm;
    const Format m_format;
    mutable std::mutex m_mutex;
    std::vector<float> m_scaled;
    std::atomic<double> m_volume{1.0};
    qint64 m_written = 0;       // frames since the last restart
    qint64 m_dropped = 0;       // heard before the last drop
    bool m_paused = true;
};

} // namespace

namespace output_detail {
std::unique_ptr<AudioOutput> openAlsa(AudioOutput::Format format, QString &error)
{
    const AlsaLibrary *alsa = alsaLibrary(error);
    if (!alsa)
        return nullptr;
    snd_pcm_t *pcm = nullptr;
    int rc = alsa->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (rc == 0)
        rc = alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
                                unsigned(format.rate), 1, kQueueUs);
    if (rc < 0) {
        error = QString::fromUtf8(alsa->snd_strerror(rc));
        if (pcm)
            alsa->snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(*alsa, pcm, format);
}
} // namespace output_detail

} // namespace mci
