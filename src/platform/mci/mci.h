#pragma once
#include "platform/mci/mciCodes.h"

#include <QString>

#include <functional>

// The MCI string interface (mciSendStringA). Sound files play on a light
// path (libsndfile, libmpg123 and FluidSynth feeding the sound server or
// ALSA); videos and other formats on libmpv, in a module loaded the first
// time one is opened. Every call runs on the GUI thread and returns MCI's
// error number, 0 on success. Status replies come from state each device
// keeps current, so they cost no round trip to a player thread.
namespace mci {

// Runs one command string. With `reply` given, a status reply is written
// there (empty for commands without one); a reply that does not fit into
// replyChars characters (the terminating NUL counted, as MCI counts) fails
// with ErrParamOverflow. replyChars 0 means "no limit".
int sendString(const QString &command, QString *reply = nullptr, int replyChars = 0);

// Closes every open device (program end).
void closeAll();

// The audio output: empty (the default) picks the system's output (the
// sound server, else ALSA) when a playback device exists and a null output,
// running in real time, when none does. "pulse", "alsa" or "null" name one.
// Tests and benchmarks pass "null" (or set DQ_AUDIO_OUTPUT=null for a whole
// program); tests that check the sound itself pass "pulse" and record the
// server's sink.
void setAudioOutput(const QString &output);

// Which back-end may take a file: both (the default: the light path for
// the sound files it decodes, libmpv for the rest), or only one, so tests
// can run the same file over either; a file the one back-end cannot take
// is refused with ErrInvalidFile.
enum class BackEnd { Either, LightOnly, MpvOnly };
void setBackEnd(BackEnd backEnd);

// Sees every command and its result after it ran (tests follow the commands
// the engine sends; the device still does the work). Empty: none.
void setCommandObserver(std::function<void(const QString &command, int code)> observer);

// How long an open may take before it is refused.
inline constexpr int defaultOpenTimeoutMs = 10000;
void setOpenTimeout(int milliseconds);

} // namespace mci
