#include "platform/wave_out.h"

#include "platform/alsaLibrary.h"
#include "platform/soundServer.h"

#include <QFile>
#include <QRegularExpression>

#include <pulse/version.h>

#include <cstdio>

#include <vector>

namespace wave_out {
namespace {

struct PcmId {
    int card;
    int device;
};

// Every playback PCM of every card, in card and device order.
std::vector<PcmId> playbackDevices(const AlsaLibrary &a)
{
    std::vector<PcmId> found;
    int card = -1;
    while (a.snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t *ctl = nullptr;
        const QByteArray name = "hw:" + QByteArray::number(card);
        if (a.snd_ctl_open(&ctl, name.constData(), 0) < 0)
            continue;
        snd_pcm_info_t *info = nullptr;
        a.snd_pcm_info_malloc(&info);
        int device = -1;
        while (a.snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            a.snd_pcm_info_set_device(info, unsigned(device));
            a.snd_pcm_info_set_subdevice(info, 0);
            a.snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
            if (a.snd_ctl_pcm_info(ctl, info) == 0)
                found.push_back({card, device});
        }
        a.snd_pcm_info_free(info);
        a.snd_ctl_close(ctl);
    }
    return found;
}

quint32 alsaDriverVersion()
{
    QFile f(QStringLiteral("/proc/asound/version"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression version(QStringLiteral("(\\d+)\\.(\\d+)"));
    const auto m = version.match(QString::fromLatin1(f.readLine(256)));
    if (!m.hasMatch())
        return 0;
    return (qMin(m.captured(1).toUInt(), 255u) << 8) | qMin(m.captured(2).toUInt(), 255u);
}

void readUsbId(int card, Caps &c)
{
    QFile f(QStringLiteral("/proc/asound/card%1/usbid").arg(card));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> parts = f.readLine(64).trimmed().split(':');
    if (parts.size() == 2) {
        c.wMid = quint16(parts[0].toUInt(nullptr, 16));
        c.wPid = quint16(parts[1].toUInt(nullptr, 16));
    }
}

// Which of the twelve standard formats the hardware takes. A device another
// program holds open cannot be asked; it then reports none.
void readFormats(const AlsaLibrary &a, const PcmId &id, Caps &c)
{
    const QByteArray name = "hw:" + QByteArray::number(id.card) + "," + QByteArray::number(id.device);
    snd_pcm_t *pcm = nullptr;
    c.wChannels = 2;
    if (a.snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    snd_pcm_hw_params_t *params = nullptr;
    a.snd_pcm_hw_params_malloc(&params);
    if (a.snd_pcm_hw_params_any(pcm, params) >= 0) {
        unsigned maxChannels = 0;
        if (a.snd_pcm_hw_params_get_channels_max(params, &maxChannels) >= 0)
            c.wChannels = maxChannels >= 2 ? 2 : 1;
        const unsigned rates[] = {11025, 22050, 44100};
        // Bit order: per rate, mono 8, stereo 8, mono 16, stereo 16.
        for (int r = 0; r < 3; ++r) {
            const snd_pcm_format_t formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_U8,
                                                SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S16_LE};
            const unsigned channels[] = {1, 2, 1, 2};
            for (int k = 0; k < 4; ++k) {
                if (a.snd_pcm_hw_params_test_rate(pcm, params, rates[r], 0) == 0
                    && a.snd_pcm_hw_params_test_format(pcm, params, formats[k]) == 0
                    && a.snd_pcm_hw_params_test_channels(pcm, params, channels[k]) == 0)
                    c.dwFormats |= 1u << (r * 4 + k);
            }
        }
    }
    a.snd_pcm_hw_params_free(params);
    a.snd_pcm_close(pcm);
}

// Volume control as Windows means it: a playback volume on the card's mixer;
// left-right when that control is not mono.
void readMixer(const AlsaLibrary &a, int card, Caps &c)
{
    snd_mixer_t *mixer = nullptr;
    if (a.snd_mixer_open(&mixer, 0) < 0)
        return;
    const QByteArray name = "hw:" + QByteArray::number(card);
    if (a.snd_mixer_attach(mixer, name.constData()) >= 0 && a.snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0
        && a.snd_mixer_load(mixer) >= 0) {
        for (snd_mixer_elem_t *e = a.snd_mixer_first_elem(mixer); e; e = a.snd_mixer_elem_next(e)) {
            if (!a.snd_mixer_selem_is_active(e) || !a.snd_mixer_selem_has_playback_volume(e))
                continue;
            c.dwSupport |= SupportVolume;
            if (!a.snd_mixer_selem_is_playback_mono(e))
                c.dwSupport |= SupportLrVolume;
        }
    }
    a.snd_mixer_close(mixer);
}

// The cards' playback devices; none when ALSA cannot be loaded (the reason
// is in the log).
std::vector<PcmId> cardDevices()
{
    QString reason;
    const AlsaLibrary *a = alsaLibrary(reason);
    return a ? playbackDevices(*a) : std::vector<PcmId>{};
}

} // namespace

int deviceCount()
{
    return int(sound_server::sinks().size() + cardDevices().size());
}

bool anyDevice()
{
    // The cards are asked only when no server answers: loading ALSA for
    // them would cost every start on a desktop with a sound server. A
    // server that took the connection and did not answer in time (stopped)
    // is where the sound goes once it does.
    bool silent = false;
    return !sound_server::sinks(250, &silent).empty() || silent || !cardDevices().empty();
}

namespace {

// A sound-server sink takes every standard format (the server converts) and
// has a volume per channel.
Caps serverSinkCaps(const sound_server::Sink &sink)
{
    Caps c;
    int major = 0, minor = 0;
    sscanf(pa_get_library_version(), "%d.%d", &major, &minor);
    c.vDriverVersion = (quint32(qBound(0, major, 255)) << 8) | quint32(qBound(0, minor, 255));
    c.szPname = sink.description.left(31);
    c.dwFormats = 0xFFF;
    c.wChannels = sink.channels >= 2 ? 2 : 1;
    c.dwSupport = SupportVolume | (c.wChannels == 2 ? quint32(SupportLrVolume) : 0u);
    return c;
}

} // namespace

// The server's sinks come first: where there is a server, it is where the
// player's sound goes (and it holds the cards, whose own devices then answer
// for nothing).
std::optional<Caps> caps(int index)
{
    if (index < 0)
        return std::nullopt;
    const std::vector<sound_server::Sink> sinks = sound_server::sinks();
    if (index < int(sinks.size()))
        return serverSinkCaps(sinks[size_t(index)]);
    index -= int(sinks.size());
    const std::vector<PcmId> devices = cardDevices();
    if (index >= int(devices.size()))
        return std::nullopt;
    QString unused;
    const AlsaLibrary &a = *alsaLibrary(unused);    // loaded: it found the device
    const PcmId id = devices[size_t(index)];
    Caps c;
    c.wPid = quint16(id.device);
    readUsbId(id.card, c);
    c.vDriverVersion = alsaDriverVersion();

    snd_ctl_t *ctl = nullptr;
    const QByteArray ctlName = "hw:" + QByteArray::number(id.card);
    if (a.snd_ctl_open(&ctl, ctlName.constData(), 0) < 0)
        return std::nullopt;
    snd_ctl_card_info_t *cardInfo = nullptr;
    a.snd_ctl_card_info_malloc(&cardInfo);
    snd_pcm_info_t *pcmInfo = nullptr;
    a.snd_pcm_info_malloc(&pcmInfo);
    QString name;
    if (a.snd_ctl_card_info(ctl, cardInfo) == 0)
        name = QString::fromUtf8(a.snd_ctl_card_info_get_name(cardInfo));
    a.snd_pcm_info_set_device(pcmInfo, unsigned(id.device));
    a.snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_PLAYBACK);
    if (a.snd_ctl_pcm_info(ctl, pcmInfo) == 0) {
        const QString pcmName = QString::fromUtf8(a.snd_pcm_info_get_name(pcmInfo));
        if (!pcmName.isEmpty() && pcmName != name)
            name += QStringLiteral(" ") + pcmName;
    }
    a.snd_pcm_info_free(pcmInfo);
    a.snd_ctl_card_info_free(cardInfo);
    a.snd_ctl_close(ctl);
    // szPname holds 31 characters and its NUL.
    c.szPname = name.left(31);

    readFormats(a, id, c);
    readMixer(a, id.card, c);
    return c;
}

} // namespace wave_out
