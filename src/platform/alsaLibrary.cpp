/*
 * Loads the asound library, major version 2, through lazy_library, giving nullptr and the reason
 * on failure.
 */
#include "platform/alsaLibrary.h"

static_assert(SND_LIB_MAJOR == 1, "alsa-lib 1 has the library version 2 loaded below");

const AlsaLibrary *alsaLibrary(QString &reason)
{
    return lazy_library::load<AlsaLibrary>(QStringLiteral("ALSA"), QStringLiteral("asound"), 2, reason);
}
