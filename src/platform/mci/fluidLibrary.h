#pragma once
#include <QString>

#include <fluidsynth.h>

namespace mci::midi {

// The functions the synthesiser uses, named once for the table and its loading.
#define DQ_FLUID_FUNCTIONS(X) \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum) \
    X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) \
    X(fluid_synth_system_reset) X(fluid_synth_write_s16) X(new_fluid_player) X(delete_fluid_player) \
    X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_seek) X(fluid_set_log_function)

// FluidSynth, loaded the first time a MIDI song opens. Linked into the
// program it brought some thirty libraries (SDL, JACK, a database, readline)
// into every start, for the few who play MIDI.
struct FluidLibrary {
#define DQ_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    DQ_FLUID_FUNCTIONS(DQ_FLUID_MEMBER)
#undef DQ_FLUID_MEMBER
};

// The library with every function found, or nullptr with the reason. Loaded
// once and never unloaded.
const FluidLibrary *fluidLibrary(QString &reason);

} // namespace mci::midi
