#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// MIDI playback: a song is synthesised with FluidSynth and the General MIDI
// bank into 16-bit stereo PCM, served as a WAV image that the light audio
// path plays like any other file. The image is made on demand, block by
// block, on the thread that reads it (the device's worker), so opening costs
// the first block only and memory stays the same whatever the song's length.
namespace mci::midi {

constexpr int sampleRate = 44100;
constexpr int wavHeaderBytes = 44;

// True when the file starts like a Standard MIDI File (or a RIFF RMID wrapper).
bool looksLikeMidi(const QString &path);

// The General MIDI SoundFont in use; empty when none is installed.
QString soundFontPath();

// A checked song and its timeline, read without synthesising anything.
struct Song {
    QByteArray smf;             // the Standard MIDI File (an RMID wrapper removed)
    int division = 0;           // ticks per quarter note
    qint64 totalTicks = 0;      // the end of the longest track
    qint64 frames = 0;          // length in sample frames, up to the last event
    // Tempo changes in tick order: from `tick` on, `usPerQuarter`; `ms` is
    // the time at that tick.
    struct Tempo { qint64 tick; double usPerQuarter; double ms; };
    std::vector<Tempo> tempos;

    double msAtTick(qint64 tick) const;
    qint64 tickAtMs(double ms) const;
};

// Reads and checks `path`. Fails (false, with a reason) on an unreadable or
// malformed file, a song without events, a missing SoundFont, or a song
// longer than maxSeconds (a WAV image holds at most 4 GB: 6 h 45 min).
bool readSong(const QString &path, Song &song, QString &reason, int maxSeconds = 6 * 3600);

// The WAV image of a song, synthesised as it is read. Not thread-safe: one
// reader at a time (the device's worker).
class Stream
{
public:
    static std::unique_ptr<Stream> open(std::shared_ptr<const Song> song, QString &reason);
    ~Stream();

    qint64 size() const;
    qint64 read(char *out, qint64 bytes);
    bool seek(qint64 offset);

private:
    struct Synth;
    Stream() = default;
    bool startAt(qint64 frame);
    bool renderBlock();

    std::shared_ptr<const Song> m_song;
    std::unique_ptr<Synth> m_synth;
    QByteArray m_header;
    QByteArray m_block;         // the frames from m_blockFrame on
    qint64 m_blockFrame = 0;
    qint64 m_pos = 0;           // read position in the image, bytes
};

} // namespace mci::midi
