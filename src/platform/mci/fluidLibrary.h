#pragma once
#include <QString>

#include <fluidsynth.h>

namespace mci::midi {

// FluidSynth, loaded the first time a MIDI song opens. Linked into the
// program it brought some thirty libraries (SDL, JACK, a database, readline)
// into every start, for the few who play MIDI.
struct FluidLibrary {
#define DQ_FLUID_FUNCTION(name) decltype(&::name) name = nullptr;
    DQ_FLUID_FUNCTION(new_fluid_settings)
    DQ_FLUID_FUNCTION(delete_fluid_settings)
    DQ_FLUID_FUNCTION(fluid_settings_setint)
    DQ_FLUID_FUNCTION(fluid_settings_setnum)
    DQ_FLUID_FUNCTION(fluid_settings_setstr)
    DQ_FLUID_FUNCTION(new_fluid_synth)
    DQ_FLUID_FUNCTION(delete_fluid_synth)
    DQ_FLUID_FUNCTION(fluid_synth_sfload)
    DQ_FLUID_FUNCTION(fluid_synth_system_reset)
    DQ_FLUID_FUNCTION(fluid_synth_write_s16)
    DQ_FLUID_FUNCTION(new_fluid_player)
    DQ_FLUID_FUNCTION(delete_fluid_player)
    DQ_FLUID_FUNCTION(fluid_player_add_mem)
    DQ_FLUID_FUNCTION(fluid_player_play)
    DQ_FLUID_FUNCTION(fluid_player_seek)
    DQ_FLUID_FUNCTION(fluid_set_log_function)
#undef DQ_FLUID_FUNCTION
};

// The library with every function found, or nullptr with the reason. Loaded
// once and never unloaded.
const FluidLibrary *fluidLibrary(QString &reason);

} // namespace mci::midi
