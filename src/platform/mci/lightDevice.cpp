#include "platform/mci/lightDevice.h"

#include "platform/mci/mciCodes.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

namespace mci {
namespace {

constexpr qint64 kBlockFrames = 4096;
// How often an output keeping time alone is asked whether its server is back.
constexpr qint64 kLookForServerMs = 200;

// Left or right: that one channel on every output channel.
void selectChannel(float *frames, qint64 count, int channels, int source)
{
    if (source == 0 || channels < 2)
        return;
    const int from = source == 1 ? 0 : 1;
    for (qint64 i = 0; i < count; ++i) {
        float *frame = frames + i * channels;
        std::fill(frame, frame + channels, frame[from]);
    }
}

} // namespace

int LightDevice::open(const OpenRequest &request, std::unique_ptr<Decoder> decoder, std::unique_ptr<MediaDevice> &out)
{
    const AudioOutput::Format format{decoder->rate(), decoder->channels()};
    QString error;
    std::unique_ptr<AudioOutput> output = AudioOutput::open(request.audioOutput, format, error);
    if (!output) {
        qCWarning(lcOutput) << "no audio output:" << error;
        return ErrHardware;
    }
    out.reset(new LightDevice(std::move(decoder), std::move(output)));
    return NoError;
}

LightDevice::LightDevice(std::unique_ptr<Decoder> decoder, std::unique_ptr<AudioOutput> output)
    : m_decoder(std::move(decoder))
    , m_output(std::move(output))
    , m_frames(m_decoder->frames())
    , m_rate(m_decoder->rate())
    , m_channels(m_decoder->channels())
{
    m_worker = std::thread([this] { work(); });
}

LightDevice::~LightDevice()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_interrupt = true;
    }
    m_wake.notify_all();
    m_output->interrupt();
    m_worker.join();
}

void LightDevice::work()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_seekPending) {
            const qint64 frame = m_seekFrame;
            const quint64 serial = m_seekSerial;
            m_interrupt = false;
            // A decoder just opened stands at the start already.
            const bool decoderThere = std::exchange(m_decoderFresh, false) && frame == 0;
            lock.unlock();
            const bool ok = (decoderThere || m_decoder->seek(frame)) && m_output->restart();
            lock.lock();
            if (serial != m_seekSerial)
                continue;   // a newer seek came meanwhile
            m_seekPending = false;
            m_baseFrame = frame;
            m_written = 0;
            m_decodedAll = false;
            if (!ok) {
                qCWarning(lcOutput) << "cannot play on from" << frame;
                endTrack();
                continue;
            }
            m_output->setPaused(m_run != Run::Playing);
            continue;
        }
        if (m_run != Run::Playing || m_ended) {
            m_wake.wait(lock);
            continue;
        }
        if (m_output->wantsRestart()) {
            // The output lost its server, or found it again: play on from
            // what is heard now.
            requestSeek(frameNow());
            continue;
        }
        if (m_output->broken()) {
            endTrack();
            continue;
        }
        const qint64 queued = m_written - std::min(m_written, m_output->playedFrames());
        const qint64 capacity = m_output->capacityFrames();
        if (!m_decodedAll && queued <= capacity / 2) {
            fill(lock);
            continue;
        }
        if (m_decodedAll && m_output->finished(m_written)) {
            endTrack();
            continue;
        }
        // Sleep until half the queue has played, or for the tail to end.
        const qint64 frames = m_decodedAll ? queued : queued - capacity / 2;
        qint64 ms = std::max<qint64>(20, frames * 1000 / m_rate);
        if (m_output->keepsTimeAlone())
            ms = std::min(ms, kLookForServerMs);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms));
    }
}

// Decodes up to a full queue. Runs unlocked; a seek or channel change that
// comes meanwhile makes what was written void (the output restarts).
void LightDevice::fill(std::unique_lock<std::mutex> &lock)
{
    const qint64 queued = m_written - std::min(m_written, m_output->playedFrames());
    const qint64 want = m_output->capacityFrames() - queued;
    const int source = m_source;
    const quint64 serial = m_seekSerial;
    const bool fresh = m_written == 0;
    lock.unlock();

    // The decoder gives a few thousand frames a call; the output takes the
    // whole refill at once, so the sound server's loop wakes once a refill
    // instead of once for every decoded block. A new stream gets a quarter
    // of a second first, to start sounding without waiting for the rest.
    const qint64 chunk = fresh ? std::min(want, std::max<qint64>(kBlockFrames, m_rate / 4)) : want;
    std::vector<float> &block = m_block;
    block.resize(size_t(chunk * m_channels));
    qint64 wrote = 0;
    bool end = false;
    while (wrote < want && !end && !m_interrupt) {
        const qint64 room = std::min(chunk, want - wrote);
        qint64 got = 0;
        while (got < room && !m_interrupt) {
            const qint64 n = m_decoder->read(block.data() + got * m_channels, std::min(kBlockFrames, room - got));
            if (n <= 0) {
                if (n < 0)
                    qCWarning(lcOutput) << "decoding stopped at a damaged place";
                end = true;
                break;
            }
            got += n;
        }
        if (got == 0)
            break;
        selectChannel(block.data(), got, m_channels, source);
        if (!m_output->write(block.data(), got)) {
            end = true;
            break;
        }
        wrote += got;
    }

    lock.lock();
    if (serial != m_seekSerial || m_seekPending)
        return;
    m_written += wrote;
    if (end) {
        m_decodedAll = true;
        m_output->finish();
    }
}

void LightDevice::endTrack()
{
    m_ended = true;
    m_run = Run::Stopped;
    m_heldFrame = m_frames;
    m_output->setPaused(true);
}

qint64 LightDevice::frameNow() const
{
    if (m_ended)
        return m_frames;
    if (m_seekPending)
        return m_seekFrame;
    if (m_run != Run::Playing)
        return m_heldFrame;
    const qint64 played = std::min(m_written, m_output->playedFrames());
    return std::clamp<qint64>(m_baseFrame + played, 0, m_frames);
}

qint64 LightDevice::toMs(qint64 frame) const
{
    return std::llround(double(frame) * 1000.0 / m_rate);
}

void LightDevice::requestSeek(qint64 frame)
{
    m_ended = false;
    m_seekPending = true;
    m_seekFrame = frame;
    m_heldFrame = frame;
    ++m_seekSerial;
    m_interrupt = true;
    m_wake.notify_all();
}

// Pause and stop: the position stands where it is heard now.
void LightDevice::hold(Run run)
{
    std::lock_guard lock(m_mutex);
    if (m_run != Run::Playing)
        return;
    m_heldFrame = frameNow();
    m_run = run;
    if (!m_seekPending && !m_output->setPaused(true))
        requestSeek(m_heldFrame);   // the output dropped its queue
}

int LightDevice::play()
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        requestSeek(0);
    if (m_run == Run::Playing)
        return NoError;
    m_run = Run::Playing;
    // With a seek pending the worker starts the new stream itself.
    if (!m_seekPending)
        m_output->setPaused(false);
    m_wake.notify_all();
    return NoError;
}

int LightDevice::pause()
{
    hold(Run::Paused);
    return NoError;
}

int LightDevice::stop()
{
    hold(Run::Stopped);
    return NoError;
}

int LightDevice::seek(qint64 ms)
{
    const qint64 frame = ms >= length() ? m_frames : std::llround(double(ms) * m_rate / 1000.0);
    std::lock_guard lock(m_mutex);
    requestSeek(std::clamp<qint64>(frame, 0, m_frames));
    return NoError;
}

int LightDevice::setVolume(int level)
{
    m_output->setVolume(qBound(0, level, 1000) / 1000.0);
    return NoError;
}

int LightDevice::setSource(int source)
{
    if (source < 0 || source > 2)
        return ErrBadConstant;
    std::lock_guard lock(m_mutex);
    if (source == m_source)
        return NoError;
    m_source = source;
    // What is queued carries the old channel: write it again from here.
    if (!m_ended && (m_written > 0 || m_seekPending))
        requestSeek(frameNow());
    return NoError;
}

int LightDevice::putWindow(int, int, int, int)
{
    return ErrNoWindow;
}

QString LightDevice::mode() const
{
    std::lock_guard lock(m_mutex);
    return modeWord(m_run);
}

qint64 LightDevice::position() const
{
    std::lock_guard lock(m_mutex);
    return toMs(frameNow());
}

qint64 LightDevice::length() const
{
    return toMs(m_frames);
}

quint64 LightDevice::windowHandle() const
{
    return 0;
}

} // namespace mci
