#pragma once
#include "platform/lazyLibrary.h"

#include <fluidsynth.h>

namespace mci::midi {

// The functions the synthesiser uses.
#define DQ_FLUID_FUNCTIONS(X) \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum) \
    X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) \
    X(fluid_synth_system_reset) X(fluid_synth_write_s16) X(new_fluid_player) X(delete_fluid_player) \
    X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_seek) X(fluid_set_log_function)

// FluidSynth, loaded the first time a MIDI song opens. Linked into the
// program it brought some thirty libraries (SDL, JACK, a database, readline)
// into every start, for the few who play MIDI.
struct FluidLibrary {
    DQ_LIBRARY_TABLE(DQ_FLUID_FUNCTIONS)
};

// The library with every function found, or nullptr with the reason.
const FluidLibrary *fluidLibrary(QString &reason);

} // namespace mci::midi
