/*
 * Turns a MIDI file into playable PCM with FluidSynth. readSong loads the file whole, strips an
 * RMID wrapper, and has SmfReader walk every track to check each event and collect tempo changes.
 * From those it builds the Song's tempo timeline and its length in frames. Stream::open sets up a
 * synthesiser with the SoundFont, builds the WAV header and starts the player at frame 0. read
 * then serves header bytes followed by PCM that renderBlock synthesises one block at a time. The
 * stream shares m_pos, m_block and m_blockFrame across calls: seek only moves m_pos, and read
 * restarts the synthesiser through startAt when m_pos leaves the current block.
 */
#include "platform/mci/midiRender.h"

#include "platform/mci/fluidLibrary.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>


#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcMidi, "dq.platform.midi")

namespace mci::midi {
namespace {

// readSong refuses anything larger than 16 MiB before reading the file whole into memory.
constexpr qint64 maxMidiFileBytes = 16 * 1024 * 1024;
// At 4 bytes per stereo 16-bit frame, one block is 16384 bytes; it is all the PCM a stream holds
// at once.
constexpr int framesPerBlock = 4096;
// The tempo in force before any tempo event: 500000 µs per quarter, which is 120 beats per minute.
constexpr double defaultUsPerQuarter = 500000;

// Every stream comes after a successful load (Stream::open checks it).
const FluidLibrary &fluid()
{
    QString unused;
    return *fluidLibrary(unused);
}

void fluidLog(int level, const char *message, void *)
{
    // Errors and panics become warnings; warnings, info and debug messages from the library go to
    // debug output only.
    if (level <= FLUID_ERR)
        qCWarning(lcMidi) << "fluidsynth:" << message;
    else
        qCDebug(lcMidi) << "fluidsynth:" << message;
}

void routeFluidLogs()
{
    // A function-local static is initialised once even when streams open on several threads, so
    // the handlers are installed once per process.
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid().fluid_set_log_function(level, fluidLog, nullptr);
        return true;
    }();
    Q_UNUSED(done)
}

// Builds the standard 44-byte PCM WAV header for 16-bit stereo at sampleRate. Example: 44100
// frames give a data size of 176400 and a RIFF size of 176436.
QByteArray wavHeader(qint64 frames)
{
    QByteArray wav(wavHeaderBytes, '\0');
    // This fits in 32 bits because readSong caps frames at (UINT_MAX - 36) / 4.
    const quint32 dataBytes = quint32(frames * 4);
    auto put32 = [&wav](int at, quint32 v) { qToLittleEndian<quint32>(v, wav.data() + at); };
    auto put16 = [&wav](int at, quint16 v) { qToLittleEndian<quint16>(v, wav.data() + at); };
    memcpy(wav.data(), "RIFF", 4);
    put32(4, 36 + dataBytes);
    memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);                      // PCM
    put16(22, 2);                      // stereo
    put32(24, sampleRate);
    put32(28, sampleRate * 4);
    put16(32, 4);
    put16(34, 16);
    memcpy(wav.data() + 36, "data", 4);
    put32(40, dataBytes);
    return wav;
}

// Reads the Standard MIDI File's tracks for their lengths and tempo changes.
// Strict: anything that runs past its chunk or the file is malformed, so that
// the synthesiser only ever sees files whose every event was read here.
class SmfReader
{
public:
    explicit SmfReader(const QByteArray &smf) : m_d(reinterpret_cast<const uchar *>(smf.constData())), m_size(smf.size()) {}

    bool read(Song &song, QString &reason)
    {
        if (m_size < 14 || memcmp(m_d, "MThd", 4) != 0)
            return fail(reason, "not a MIDI file");
        const quint32 headerLen = qFromBigEndian<quint32>(m_d + 4);
        const int tracks = qFromBigEndian<quint16>(m_d + 10);
        const quint16 division = qFromBigEndian<quint16>(m_d + 12);
        // The bound keeps `at` inside the file; a header longer than 6 bytes is skipped over by
        // its length.
        if (headerLen < 6 || headerLen > quint32(m_size - 8))
            return fail(reason, "malformed MIDI file");
        // SMPTE timing is refused because all tempo arithmetic divides by ticks per quarter.
        if (division & 0x8000)
            return fail(reason, "MIDI files timed in SMPTE frames are not supported");
        if (division == 0)
            return fail(reason, "malformed MIDI file");
        song.division = division;

        std::vector<std::pair<qint64, double>> tempoEvents;
        qint64 at = 8 + qint64(headerLen);
        int read = 0;
        // The walk stops after the header's track count or when no full chunk header remains.
        // Chunks not named MTrk are skipped by length and not counted.
        while (read < tracks && at + 8 <= m_size) {
            const quint32 len = qFromBigEndian<quint32>(m_d + at + 4);
            const bool isTrack = memcmp(m_d + at, "MTrk", 4) == 0;
            at += 8;
            if (qint64(len) > m_size - at)
                return fail(reason, "malformed MIDI file");
            if (isTrack) {
                qint64 ticks = 0;
                if (!readTrack(at, at + len, ticks, tempoEvents))
                    return fail(reason, "malformed MIDI file");
                // Tracks play side by side, so the song ends with its longest track.
                song.totalTicks = qMax(song.totalTicks, ticks);
                ++read;
            }
            at += len;
        }
        if (read == 0)
            return fail(reason, "malformed MIDI file");
        if (song.totalTicks <= 0)
            return fail(reason, "the song has no events");

        // A stable sort keeps file order among events at the same tick, so the later one in the
        // file wins below.
        std::stable_sort(tempoEvents.begin(), tempoEvents.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // The timeline starts at tick 0 with the default tempo. An event at tick 0 overwrites that
        // tempo instead of adding a zero-length segment.
        song.tempos.assign(1, Song::Tempo{0, defaultUsPerQuarter, 0});
        for (const auto &[tick, us] : tempoEvents) {
            const Song::Tempo &last = song.tempos.back();
            if (tick == last.tick) {
                song.tempos.back().usPerQuarter = us;
                continue;
            }
            // msAtTick sees only the entries built so far, whose last one is in force up to
            // `tick`. Example: with division 480 and the default tempo, an event at tick 960 gets
            // ms 1000.
            song.tempos.push_back({tick, us, song.msAtTick(tick)});
        }
        return true;
    }

private:
    static bool fail(QString &reason, const char *why)
    {
        reason = QString::fromLatin1(why);
        return false;
    }

    // Reads a variable-length quantity, 7 bits per byte, where a set high bit means more bytes
    // follow. It fails at `end` or after 4 bytes. Example: 0x81 0x00 gives 128.
    bool varLen(qint64 &p, qint64 end, qint64 &value) const
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= end)
                return false;
            const uchar b = m_d[p++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    bool readTrack(qint64 p, qint64 end, qint64 &ticks, std::vector<std::pair<qint64, double>> &tempos) const
    {
        // Running status: a data byte where a status byte is due repeats the last channel status.
        // Meta and sysex events clear it, so a data byte right after them is malformed.
        uchar running = 0;
        while (p < end) {
            qint64 delta = 0;
            if (!varLen(p, end, delta))
                return false;
            ticks += delta;
            if (ticks > INT_MAX)            // the synthesiser counts ticks in an int
                return false;
            if (p >= end)
                return false;
            uchar status = m_d[p];
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                return false;

            // A tempo meta event carries 3 bytes of µs per quarter. A zero tempo is skipped
            // because tickAtMs divides by it.
            if (status == 0xFF) {
                if (p >= end)
                    return false;
                const uchar type = m_d[p++];
                qint64 len = 0;
                if (!varLen(p, end, len) || len > end - p)
                    return false;
                if (type == 0x51 && len >= 3) {
                    const quint32 us = (quint32(m_d[p]) << 16) | (quint32(m_d[p + 1]) << 8) | m_d[p + 2];
                    if (us > 0)
                        tempos.emplace_back(ticks, double(us));
                }
                // End of track stops the walk there, and `ticks` holds that track's end tick; any
                // bytes after it in the chunk are not read.
                if (type == 0x2F)
                    return true;
                p += len;
                running = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                qint64 len = 0;
                if (!varLen(p, end, len) || len > end - p)
                    return false;
                p += len;
                running = 0;
            } else if (status >= 0xF0) {
                return false;
            } else {
                running = status;
                const int kind = status & 0xF0;
                // Program change and channel pressure carry one data byte; every other channel
                // message carries two.
                const qint64 n = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (n > end - p)
                    return false;
                p += n;
            }
        }
        return true;
    }

    const uchar *m_d;
    qint64 m_size;
};

} // namespace

// Finds the last tempo entry at or before `tick`, then counts on linearly from it. This relies on
// `tempos` being non-empty and `division` non-zero, as SmfReader::read leaves them.
double Song::msAtTick(qint64 tick) const
{
    const Tempo *t = &tempos.front();
    for (const Tempo &x : tempos)
        if (x.tick <= tick)
            t = &x;
    return t->ms + double(tick - t->tick) * t->usPerQuarter / division / 1000.0;
}

qint64 Song::tickAtMs(double ms) const
{
    const Tempo *t = &tempos.front();
    for (const Tempo &x : tempos)
        if (x.ms <= ms)
            t = &x;
    // floor maps a time inside a tick to that tick. Example: division 480 at the default tempo
    // turns 1000 ms into tick 960.
    return t->tick + qint64(std::floor((ms - t->ms) * 1000.0 * division / t->usPerQuarter));
}

bool looksLikeMidi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // 12 bytes are read because an RMID file names its form at bytes 8 to 11.
    const QByteArray head = f.read(12);
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

QString soundFontPath()
{
    // The first of these fixed locations that exists wins.
    for (const char *candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                  "/usr/share/sounds/sf2/default-GM.sf2",
                                  "/usr/share/soundfonts/default.sf2"}) {
        const QString p = QString::fromLatin1(candidate);
        if (QFile::exists(p))
            return p;
    }
    return {};
}

bool readSong(const QString &path, Song &song, QString &reason, int maxSeconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot read the file");
        return false;
    }
    if (file.size() > maxMidiFileBytes) {
        reason = QStringLiteral("file too large for a MIDI song");
        return false;
    }
    // Resetting first keeps nothing from an earlier song in `song`.
    song = Song();
    song.smf = file.readAll();
    // RMID: a RIFF wrapper whose "data" chunk holds the Standard MIDI File.
    if (song.smf.startsWith("RIFF")) {
        // The RIFF chunks are not walked: the first "MThd" anywhere is taken as the file. A RIFF
        // file without one is left empty, so SmfReader refuses it.
        const int at = song.smf.indexOf("MThd");
        song.smf = at >= 0 ? song.smf.mid(at) : QByteArray();
    }
    if (!SmfReader(song.smf).read(song, reason))
        return false;
    const double ms = song.msAtTick(song.totalTicks);
    // A WAV image counts its bytes in 32 bits.
    const double maxFrames = qMin(double(maxSeconds) * sampleRate, double(UINT_MAX - 36) / 4);
    // With the default 21600 seconds the cap is 952560000 frames, below the 32-bit bound. The
    // negated test also refuses a NaN length.
    if (!(ms * sampleRate / 1000.0 <= maxFrames)) {
        reason = QStringLiteral("song too long");
        return false;
    }
    // At least one frame is kept so the image always holds some PCM after its header.
    song.frames = qMax<qint64>(1, std::llround(ms * sampleRate / 1000.0));
    // The SoundFont is checked here so that opening fails before any synthesiser is built.
    if (soundFontPath().isEmpty()) {
        reason = QStringLiteral("no General MIDI SoundFont installed");
        return false;
    }
    return true;
}

struct Stream::Synth {
    struct SettingsDeleter { void operator()(fluid_settings_t *s) const { fluid().delete_fluid_settings(s); } };
    struct SynthDeleter { void operator()(fluid_synth_t *s) const { fluid().delete_fluid_synth(s); } };
    struct PlayerDeleter { void operator()(fluid_player_t *p) const { fluid().delete_fluid_player(p); } };
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_player_t, PlayerDeleter> player;
};

std::unique_ptr<Stream> Stream::open(std::shared_ptr<const Song> song, QString &reason)
{
    if (!fluidLibrary(reason))
        return nullptr;
    routeFluidLogs();
    std::unique_ptr<Stream> s(new Stream());
    s->m_song = std::move(song);
    s->m_synth = std::make_unique<Synth>();
    Synth &y = *s->m_synth;
    y.settings.reset(fluid().new_fluid_settings());
    if (!y.settings) {
        reason = QStringLiteral("out of memory");
        return nullptr;
    }
    fluid().fluid_settings_setnum(y.settings.get(), "synth.sample-rate", sampleRate);
    fluid().fluid_settings_setnum(y.settings.get(), "synth.gain", 0.5);
    // Rendering on demand: the player's clock must follow the samples
    // written, not the wall clock.
    fluid().fluid_settings_setstr(y.settings.get(), "player.timing-source", "sample");
    // Thread-safe calls are switched off because a stream has one reader at a time.
    fluid().fluid_settings_setint(y.settings.get(), "synth.lock-memory", 0);
    fluid().fluid_settings_setint(y.settings.get(), "synth.threadsafe-api", 0);
    // Reverb and chorus cost more than the voices of a typical song.
    fluid().fluid_settings_setint(y.settings.get(), "synth.reverb.active", 0);
    fluid().fluid_settings_setint(y.settings.get(), "synth.chorus.active", 0);
    y.synth.reset(fluid().new_fluid_synth(y.settings.get()));
    const QByteArray bank = soundFontPath().toLocal8Bit();
    if (!y.synth || bank.isEmpty() || fluid().fluid_synth_sfload(y.synth.get(), bank.constData(), 1) == FLUID_FAILED) {
        reason = QStringLiteral("cannot load the SoundFont");
        return nullptr;
    }
    // The header depends only on the song's length, so it is built once.
    s->m_header = wavHeader(s->m_song->frames);
    if (!s->startAt(0)) {
        reason = QStringLiteral("malformed MIDI file");
        return nullptr;
    }
    return s;
}

Stream::~Stream() = default;

qint64 Stream::size() const
{
    return wavHeaderBytes + m_song->frames * 4;
}

// The synthesiser restarts the song and jumps to the tick of `frame`; notes
// struck before it stay silent, as after any sequencer seek.
bool Stream::startAt(qint64 frame)
{
    Synth &y = *m_synth;
    // The old player is released before the reset so that it no longer drives the synthesiser
    // while the new player is set up.
    y.player.reset();
    fluid().fluid_synth_system_reset(y.synth.get());
    y.player.reset(fluid().new_fluid_player(y.synth.get()));
    if (!y.player
        || fluid().fluid_player_add_mem(y.player.get(), m_song->smf.constData(), size_t(m_song->smf.size())) != FLUID_OK
        || fluid().fluid_player_play(y.player.get()) != FLUID_OK)
        return false;
    if (frame > 0) {
        // The player reads the song in its first step and takes a seek only
        // after that: one short step is synthesised and dropped first.
        char scratch[64 * 4];
        if (fluid().fluid_synth_write_s16(y.synth.get(), 64, scratch, 0, 2, scratch, 1, 2) != FLUID_OK)
            return false;
        // Example: frame 88200 is 2000 ms, which is tick 1920 at division 480 and the default
        // tempo. The int cast fits because readTrack capped ticks at INT_MAX.
        const qint64 tick = qBound<qint64>(0, m_song->tickAtMs(double(frame) * 1000.0 / sampleRate), m_song->totalTicks);
        if (fluid().fluid_player_seek(y.player.get(), int(tick)) != FLUID_OK)
            return false;
    }
    // Emptying the block makes the next renderBlock begin exactly at `frame`.
    m_blockFrame = frame;
    m_block.clear();
    return true;
}

bool Stream::renderBlock()
{
    // Blocks follow each other without gaps. Example: m_blockFrame 4096 with a full 16384-byte
    // block gives next 8192.
    const qint64 next = m_blockFrame + m_block.size() / 4;
    // The last block is cut at the song's end, and at the end nothing is rendered.
    const qint64 n = qMin<qint64>(framesPerBlock, m_song->frames - next);
    if (n <= 0)
        return false;
    m_blockFrame = next;
    m_block.resize(n * 4);
    char *out = m_block.data();
    // Left samples go to the even 16-bit slots and right samples to the odd ones, which
    // interleaves them as WAV expects.
    return fluid().fluid_synth_write_s16(m_synth->synth.get(), int(n), out, 0, 2, out, 1, 2) == FLUID_OK;
}

// Reading on from the end of the block renders the next block. An offset outside the block, behind
// it or beyond its end, restarts synthesis at that frame, which costs a player restart and a seek.
qint64 Stream::read(char *out, qint64 bytes)
{
    const qint64 total = size();
    qint64 done = 0;
    while (done < bytes && m_pos < total) {
        qint64 n = 0;
        if (m_pos < wavHeaderBytes) {
            n = qMin(wavHeaderBytes - m_pos, bytes - done);
            memcpy(out + done, m_header.constData() + m_pos, size_t(n));
        } else {
            const qint64 offset = m_pos - wavHeaderBytes;
            const qint64 blockStart = m_blockFrame * 4;
            const qint64 blockEnd = blockStart + m_block.size();
            if (offset < blockStart || offset > blockEnd) {
                if (!startAt(offset / 4) || !renderBlock())
                    return done > 0 ? done : -1;
                continue;
            }
            if (offset == blockEnd) {
                if (!renderBlock())
                    return done > 0 ? done : -1;
                continue;
            }
            n = qMin(blockEnd - offset, bytes - done);
            memcpy(out + done, m_block.constData() + (offset - blockStart), size_t(n));
        }
        done += n;
        m_pos += n;
    }
    return done;
}

// Seeking only moves m_pos, up to and including the end of the image; read resynthesises later if
// the new position is outside the block.
bool Stream::seek(qint64 offset)
{
    if (offset < 0 || offset > size())
        return false;
    m_pos = offset;
    return true;
}

} // namespace mci::midi
