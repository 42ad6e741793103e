#pragma once
#include <QString>

#include <vector>

// The playback sinks of a PulseAudio (or PipeWire-Pulse) sound server, when
// one is reachable: on many desktops, containers and remote sessions the
// server is where sound goes, with no ALSA card visible to the program.
namespace sound_server {

struct Sink {
    QString description;    // the name a user sees
    int channels = 2;
    bool isDefault = false;
};

// The server's sinks, the default sink first; empty when no server answers
// within timeoutMs. Never starts a server.
std::vector<Sink> sinks(int timeoutMs = 1500);

} // namespace sound_server
