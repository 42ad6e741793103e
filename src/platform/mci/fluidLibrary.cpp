/*
 * Loads FluidSynth at run time through lazy_library, asking for library version 3 and filling
 * reason on failure.
 */
#include "platform/mci/fluidLibrary.h"

static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "FluidSynth 2 has the library version 3 loaded below");

namespace mci::midi {

const FluidLibrary *fluidLibrary(QString &reason)
{
    return lazy_library::load<FluidLibrary>(QStringLiteral("FluidSynth"), QStringLiteral("fluidsynth"), 3, reason);
}

} // namespace mci::midi
