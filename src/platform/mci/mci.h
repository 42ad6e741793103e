#pragma once
#include "platform/mci/mciCodes.h"

#include <QString>

#include <functional>

// The MCI string interface (mciSendStringA) on libmpv and FluidSynth.
// Every call runs on the GUI thread and returns MCI's error number, 0 on
// success. Status replies come from state kept current by mpv's property
// notifications, so they cost no round trip to the player.
namespace mci {

// Runs one command string. With `reply` given, a status reply is written
// there (empty for commands without one); a reply that does not fit into
// replyChars characters (the terminating NUL counted, as MCI counts) fails
// with ErrParamOverflow. replyChars 0 means "no limit".
int sendString(const QString &command, QString *reply = nullptr, int replyChars = 0);

// Closes every open device (program end).
void closeAll();

// mpv's audio output: empty (the default) picks the system's output when a
// playback device (a sound-server sink or a card) exists and a null output,
// running in real time, when none does. Tests and benchmarks pass "null"
// (or set DQ_AUDIO_OUTPUT=null for a whole program); tests that check the
// sound itself pass "pcm" with a file, which receives the output as a WAV file.
void setAudioOutput(const QString &ao, const QString &pcmFile = QString());

// Sees every command and its result after it ran (tests follow the commands
// the engine sends; the device still does the work). Empty: none.
void setCommandObserver(std::function<void(const QString &command, int code)> observer);

// How long an open may take before it is refused.
void setOpenTimeout(int milliseconds);

} // namespace mci
