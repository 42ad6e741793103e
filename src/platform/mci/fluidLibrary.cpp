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
        DQ_FLUID_FUNCTIONS(DQ_FIND)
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
