#include "platform/mci/midiRender.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>

#include <fluidsynth.h>

#include <memory>

Q_LOGGING_CATEGORY(lcMidi, "dq.platform.midi")

namespace mci::midi {
namespace {

constexpr qint64 maxMidiFileBytes = 16 * 1024 * 1024;
constexpr int framesPerBlock = 512;

void fluidLog(int level, const char *message, void *)
{
    if (level <= FLUID_ERR)
        qCWarning(lcMidi) << "fluidsynth:" << message;
    else
        qCDebug(lcMidi) << "fluidsynth:" << message;
}

void routeFluidLogs()
{
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, fluidLog, nullptr);
        return true;
    }();
    Q_UNUSED(done)
}

void putLe32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
void putLe16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

void writeWavHeader(QByteArray &wav, quint32 dataBytes)
{
    memcpy(wav.data(), "RIFF", 4);
    putLe32(wav, 4, 36 + dataBytes);
    memcpy(wav.data() + 8, "WAVEfmt ", 8);
    putLe32(wav, 16, 16);
    putLe16(wav, 20, 1);                      // PCM
    putLe16(wav, 22, 2);                      // stereo
    putLe32(wav, 24, sampleRate);
    putLe32(wav, 28, sampleRate * 4);
    putLe16(wav, 32, 4);
    putLe16(wav, 34, 16);
    memcpy(wav.data() + 36, "data", 4);
    putLe32(wav, 40, dataBytes);
}

struct SettingsDeleter { void operator()(fluid_settings_t *s) const { delete_fluid_settings(s); } };
struct SynthDeleter { void operator()(fluid_synth_t *s) const { delete_fluid_synth(s); } };
struct PlayerDeleter { void operator()(fluid_player_t *p) const { delete_fluid_player(p); } };

} // namespace

bool looksLikeMidi(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

QString soundFontPath()
{
    for (const char *candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                  "/usr/share/sounds/sf2/default-GM.sf2",
                                  "/usr/share/soundfonts/default.sf2"}) {
        const QString p = QString::fromLatin1(candidate);
        if (QFile::exists(p))
            return p;
    }
    return {};
}

bool render(const QString &path, QByteArray &wav, QString &reason, QDeadlineTimer deadline, int maxSeconds)
{
    routeFluidLogs();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot read the file");
        return false;
    }
    if (file.size() > maxMidiFileBytes) {
        reason = QStringLiteral("file too large for a MIDI song");
        return false;
    }
    QByteArray song = file.readAll();
    // RMID: a RIFF wrapper whose "data" chunk holds the Standard MIDI File.
    if (song.startsWith("RIFF")) {
        const int at = song.indexOf("MThd");
        song = at >= 0 ? song.mid(at) : QByteArray();
    }
    if (!song.startsWith("MThd")) {
        reason = QStringLiteral("not a MIDI file");
        return false;
    }
    const QString bank = soundFontPath();
    if (bank.isEmpty()) {
        reason = QStringLiteral("no General MIDI SoundFont installed");
        return false;
    }

    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        reason = QStringLiteral("out of memory");
        return false;
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    // Rendering offline: the player's clock must follow the samples written,
    // not the wall clock.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    // Reverb and chorus cost more than the voices of a typical song; leaving
    // them off keeps opening a small fraction of the song's length.
    fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);

    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth || fluid_synth_sfload(synth.get(), bank.toLocal8Bit().constData(), 1) == FLUID_FAILED) {
        reason = QStringLiteral("cannot load the SoundFont");
        return false;
    }
    std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), song.constData(), size_t(song.size())) != FLUID_OK
        || fluid_player_play(player.get()) != FLUID_OK) {
        reason = QStringLiteral("malformed MIDI file");
        return false;
    }

    const qint64 maxFrames = qint64(maxSeconds) * sampleRate;
    wav.clear();
    wav.resize(44);
    qint64 frames = 0;
    // The song ends at its last event; the player itself lingers after it.
    auto playing = [&player, &frames] {
        if (fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING)
            return false;
        const int total = fluid_player_get_total_ticks(player.get());
        return frames == 0 || (total > 0 && fluid_player_get_current_tick(player.get()) < total);
    };
    while (playing()) {
        if (frames >= maxFrames) {
            reason = QStringLiteral("song too long");
            wav.clear();
            return false;
        }
        if (deadline.hasExpired()) {
            reason = QStringLiteral("rendering took too long");
            wav.clear();
            return false;
        }
        const qsizetype at = wav.size();
        wav.resize(at + framesPerBlock * 4);
        char *out = wav.data() + at;
        if (fluid_synth_write_s16(synth.get(), framesPerBlock, out, 0, 2, out, 1, 2) != FLUID_OK) {
            reason = QStringLiteral("synthesis failed");
            wav.clear();
            return false;
        }
        frames += framesPerBlock;
    }
    if (frames == 0 || fluid_player_get_total_ticks(player.get()) <= 0) {
        reason = QStringLiteral("the song has no events");
        wav.clear();
        return false;
    }
    writeWavHeader(wav, quint32(frames * 4));
    qCDebug(lcMidi) << "rendered" << path << frames * 1000 / sampleRate << "ms";
    return true;
}

} // namespace mci::midi
