#include "platform/alsaLibrary.h"

static_assert(SND_LIB_MAJOR == 1, "alsa-lib 1 has the library version 2 loaded below");

const AlsaLibrary *alsaLibrary(QString &reason)
{
    static const auto loaded = lazy_library::loadTable<AlsaLibrary>(QStringLiteral("ALSA"), QStringLiteral("asound"), 2);
    return loaded.get(reason);
}
