#pragma once
#include <QString>

#include <memory>

// Where the light audio path's sound goes: a stream of interleaved float
// frames on the sound server (PulseAudio or PipeWire's Pulse server), an
// ALSA device when no server answers, or a null output that only keeps
// time. The device's worker thread writes; the GUI thread asks the clock
// and sets the volume. Every call is safe from either thread.
namespace mci {

class AudioOutput
{
public:
    struct Format {
        int rate = 44100;
        int channels = 2;
    };

    // kind: "" picks the server, else ALSA, else null; "pulse", "alsa" or
    // "null" pick one. Null when nothing could be opened (error says why).
    // Waits for the sound server a quarter of a second at most: a server
    // that took the connection and has not answered by then is the output
    // all the same.
    static std::unique_ptr<AudioOutput> open(const QString &kind, Format format, QString &error);
    // A sound server took the light path's connection in this run (it may
    // not answer at the moment): it is the system's output.
    static bool serverPresent();
    // The sound server answers a question now, asked within `waitMs`
    // (0: at once, learning of an answer to an earlier call's question).
    static bool serverAnswers(int waitMs);

    virtual ~AudioOutput() = default;

    // Drops whatever is queued and starts the clock again at 0, held
    // (paused) until setPaused(false). The first call comes before the
    // first write.
    virtual bool restart() = 0;
    // Queues frames; callers keep what is queued within capacityFrames().
    virtual bool write(const float *frames, qint64 count) = 0;
    // false: the output cannot hold its queue while paused and dropped it;
    // the caller writes again from the position it paused at.
    virtual bool setPaused(bool paused) = 0;
    // 0..1, proportional amplitude. Applies to what is already queued
    // wherever the output can (the server's stream volume).
    virtual void setVolume(double level) = 0;
    // Frames heard since the last restart.
    virtual qint64 playedFrames() const = 0;
    // The queue the output keeps: the writer sleeps while more than half of it is full.
    virtual qint64 capacityFrames() const = 0;
    // Everything written will be heard without more: a short tail may wait
    // for this to start at all.
    virtual void finish() = 0;
    // The output has played all it was given since finish().
    virtual bool finished(qint64 written) const = 0;
    // The output went away (the device was unplugged): nothing more will be heard.
    virtual bool broken() const = 0;
    // The output lost what it was given and keeps time alone (its server
    // stopped answering or went away), or, keeping time alone, it can be
    // heard again: the caller restarts it and writes again from the
    // position heard now.
    virtual bool wantsRestart() { return false; }
    // Keeping time alone while it looks for its server: the caller asks
    // wantsRestart() a few times a second.
    virtual bool keepsTimeAlone() const { return false; }
    // Ends a wait of restart() at once: the output is about to go.
    virtual void interrupt() {}

protected:
    AudioOutput() = default;
};

namespace output_detail {
std::unique_ptr<AudioOutput> openPulse(AudioOutput::Format format, QString &error);
std::unique_ptr<AudioOutput> openAlsa(AudioOutput::Format format, QString &error);
std::unique_ptr<AudioOutput> openNull(AudioOutput::Format format);
bool serverPresent(QString &error);
bool serverAnswers(int waitMs);
} // namespace output_detail

} // namespace mci
