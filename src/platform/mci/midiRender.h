#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// MIDI playback: the whole song is synthesised with FluidSynth and the
// General MIDI bank into 16-bit stereo PCM, wrapped as a WAV image that the
// media device plays like any other file. Rendering runs far faster than real
// time, so opening costs a small fraction of the song's length.
namespace mci::midi {

// True when the file starts like a Standard MIDI File (or a RIFF RMID wrapper).
bool looksLikeMidi(const QString &path);

// The General MIDI SoundFont in use; empty when none is installed.
QString soundFontPath();

// Renders `path` into a complete WAV image. Fails (false, with a reason) on
// an unreadable or malformed file, a missing SoundFont, a song longer than
// maxSeconds, or when the deadline passes.
bool render(const QString &path, QByteArray &wav, QString &reason,
            QDeadlineTimer deadline, int maxSeconds = 20 * 60);

constexpr int sampleRate = 44100;

} // namespace mci::midi
