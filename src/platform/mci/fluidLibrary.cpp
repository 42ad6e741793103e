#include "platform/mci/fluidLibrary.h"

#include <QLibrary>

#include <utility>

static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "FluidSynth 2 has the library version 3 loaded below");

namespace mci::midi {

const FluidLibrary *fluidLibrary(QString &reason)
{
    static QString failure;
    // Kept for the whole run: the synthesisers' code lives in it.
    static QLibrary *library = nullptr;
    static const FluidLibrary *const loaded = []() -> const FluidLibrary * {
        library = new QLibrary(QStringLiteral("fluidsynth"), 3);
        if (!library->load()) {
            failure = QStringLiteral("FluidSynth cannot be loaded: ") + library->errorString();
            delete std::exchange(library, nullptr);
            return nullptr;
        }
        auto *f = new FluidLibrary;
        bool all = true;
        const auto find = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library->resolve(name));
            if (!function) {
                failure = QStringLiteral("FluidSynth has no ") + QLatin1String(name);
                all = false;
            }
        };
#define DQ_FIND(name) find(f->name, #name);
        DQ_FIND(new_fluid_settings)
        DQ_FIND(delete_fluid_settings)
        DQ_FIND(fluid_settings_setint)
        DQ_FIND(fluid_settings_setnum)
        DQ_FIND(fluid_settings_setstr)
        DQ_FIND(new_fluid_synth)
        DQ_FIND(delete_fluid_synth)
        DQ_FIND(fluid_synth_sfload)
        DQ_FIND(fluid_synth_system_reset)
        DQ_FIND(fluid_synth_write_s16)
        DQ_FIND(new_fluid_player)
        DQ_FIND(delete_fluid_player)
        DQ_FIND(fluid_player_add_mem)
        DQ_FIND(fluid_player_play)
        DQ_FIND(fluid_player_seek)
        DQ_FIND(fluid_set_log_function)
#undef DQ_FIND
        if (!all) {
            delete f;
            return nullptr;
        }
        return f;
    }();
    if (!loaded)
        reason = failure;
    return loaded;
}

} // namespace mci::midi
