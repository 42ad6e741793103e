#pragma once
#include "platform/mci/mciCodes.h"

#include <QString>

#include <functional>

class QWindow;

// One open media file as the MCI layer sees it. Two back-ends answer
// through this interface: the light audio path (decoders feeding the
// system's sound output, in the platform library) and the libmpv device
// (a module loaded the first time a video or a format the light path does
// not take is opened). The command parser and its replies only ever see
// this interface, so the interface stays header-only: the module and the
// program each compile it and share nothing else.
namespace mci {

struct OpenRequest {
    QString path;
    QString deviceType;     // one of mci::type, already checked
    bool hasParent = false;
    quint64 parent = 0;     // native window the video is placed in
    QString audioOutput;    // "" the system's output, "null", or an output's name ("pulse", "alsa")
    // An open that waits for its file keeps the window answering meanwhile;
    // a close of the alias (or a newer open of it) sent from there drops
    // this open, which then answers no device. Asked during the wait only.
    std::function<bool()> abandoned;
    // For an output that may be the sound server ("" or "pulse"): whether the
    // server answers now, asked within the milliseconds given (0: at once).
    // Safe from any thread; the device may keep it for its whole life.
    std::function<bool(int waitMs)> serverAnswers;
    // Shows a top-level window the device made for the video by itself; it
    // must not take the keyboard from a window the user works in. Empty:
    // the device shows the window plainly.
    std::function<void(QWindow *window)> showOwnWindow;
};

class MediaDevice
{
public:
    enum class Run { Stopped, Playing, Paused };
    static QString modeWord(Run run)
    {
        switch (run) {
        case Run::Playing: return mode::Playing;
        case Run::Paused: return mode::Paused;
        case Run::Stopped: break;
        }
        return mode::Stopped;
    }

    virtual ~MediaDevice() = default;

    virtual int play() = 0;
    virtual int pause() = 0;
    virtual int stop() = 0;
    virtual int seek(qint64 ms) = 0;             // 0..length(), checked by the caller
    virtual int setVolume(int level) = 0;           // 0..1000, proportional amplitude
    virtual int setSource(int source) = 0;          // 0 stereo, 1 left, 2 right
    virtual int putWindow(int x, int y, int w, int h) = 0;

    virtual QString mode() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    // The native window showing the picture; 0 when there is none.
    virtual quint64 windowHandle() const = 0;

protected:
    MediaDevice() = default;
    MediaDevice(const MediaDevice &) = delete;
    MediaDevice &operator=(const MediaDevice &) = delete;
};

} // namespace mci
