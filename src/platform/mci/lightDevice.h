#pragma once
#include "platform/mci/audioOutput.h"
#include "platform/mci/decoder.h"
#include "platform/mci/mediaDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mci {

// A sound file on the light path: a worker thread decodes ahead into the
// output's queue (two seconds on the sound server) and sleeps until half of
// it has played. The GUI thread's commands change the state below and wake
// the worker; status questions are answered from that state and the
// output's clock, with no round trip to the worker.
class LightDevice final : public MediaDevice
{
public:
    // Takes the decoder; fails with ErrHardware when no output can be opened.
    static int open(const OpenRequest &request, std::unique_ptr<Decoder> decoder, std::unique_ptr<MediaDevice> &out);
    ~LightDevice() override;

    int play() override;
    int pause() override;
    int stop() override;
    int seek(qint64 ms) override;
    int setVolume(int level) override;
    int setSource(int source) override;
    int putWindow(int x, int y, int w, int h) override;

    QString mode() const override;
    qint64 position() const override;
    qint64 length() const override;
    quint64 windowHandle() const override;

private:
    LightDevice(std::unique_ptr<Decoder> decoder, std::unique_ptr<AudioOutput> output);
    void work();
    void fill(std::unique_lock<std::mutex> &lock);
    void endTrack();
    void requestSeek(qint64 frame);
    void hold(Run run);
    qint64 frameNow() const;        // the position in frames; needs m_mutex
    qint64 toMs(qint64 frame) const;

    const std::unique_ptr<Decoder> m_decoder;   // the worker's alone after open
    const std::unique_ptr<AudioOutput> m_output;
    const qint64 m_frames;
    const int m_rate;
    const int m_channels;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Set by the GUI thread: a seek (or a channel change, which writes the
    // queue again) stops the worker's current fill at its next block.
    std::atomic_bool m_interrupt{false};

    // Under m_mutex.
    Run m_run = Run::Stopped;
    bool m_quit = false;
    bool m_ended = false;
    int m_source = 0;
    // The output's first restart comes from the worker as a seek to the
    // start: the user-interface thread never waits on the sound server.
    bool m_seekPending = true;
    qint64 m_seekFrame = 0;
    quint64 m_seekSerial = 0;
    qint64 m_heldFrame = 0;     // the position while not playing
    qint64 m_baseFrame = 0;     // where the output's clock started
    qint64 m_written = 0;       // frames given to the output since then
    bool m_decodedAll = false;

    std::vector<float> m_block;     // the worker's
    bool m_decoderFresh = true;     // the worker's

    std::thread m_worker;
};

} // namespace mci
