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
// within timeoutMs (a quarter of a second: the start-up and the sound test
// ask on the user-interface thread). `silent`, when given, tells whether a
// server took the connection and did not answer in that time (it may be
// stopped). Never starts a server.
std::vector<Sink> sinks(int timeoutMs = 250, bool *silent = nullptr);

} // namespace sound_server
