#pragma once
#include <QString>

#include <optional>

// waveOutGetNumDevs / waveOutGetDevCapsA: the sinks of a reachable sound
// server (PulseAudio or PipeWire) and the playback devices of the ALSA sound
// cards, and what each can do in the terms of the Windows capability record
// (WAVEOUTCAPS).
namespace wave_out {

// dwFormats bits (the standard formats 11.025/22.05/44.1 kHz, mono/stereo, 8/16 bit).
enum Format : unsigned {
    Format1M08 = 0x1, Format1S08 = 0x2, Format1M16 = 0x4, Format1S16 = 0x8,
    Format2M08 = 0x10, Format2S08 = 0x20, Format2M16 = 0x40, Format2S16 = 0x80,
    Format4M08 = 0x100, Format4S08 = 0x200, Format4M16 = 0x400, Format4S16 = 0x800,
};

// dwSupport bits.
enum Support : unsigned {
    SupportPitch = 0x1, SupportPlaybackRate = 0x2, SupportVolume = 0x4,
    SupportLrVolume = 0x8, SupportSync = 0x10,
};

struct Caps {
    quint16 wMid = 0;            // manufacturer: the USB vendor id where ALSA knows one, else 0
    quint16 wPid = 0;            // product: the USB product id, else the PCM device number
    quint32 vDriverVersion = 0;  // major in the high byte, minor in the low byte (ALSA's version)
    QString szPname;             // card and device name, at most 31 characters
    quint32 dwFormats = 0;       // Format bits the hardware accepts
    quint16 wChannels = 0;       // 1 mono, 2 stereo
    quint32 dwSupport = 0;       // Support bits (volume, left-right volume from the mixer)
};

// The number of playback devices: the sound server's sinks, then the cards'
// devices; 0 when there is neither.
int deviceCount();
// deviceCount() > 0, asking the cards only when no server answers.
bool anyDevice();

// Capabilities of device `index` (0-based: server sinks, the default sink
// first, then card and device order); empty
// for an index out of range or a device that vanished.
std::optional<Caps> caps(int index);

} // namespace wave_out
