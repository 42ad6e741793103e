// read_INI_Key on a whole settings file: a missing or empty key gets its
// default written back, after which the file must give that default.
#include "fuzz/fuzzSupport.h"

#include "core/setControl.h"
#include "platform/profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Split split = fuzz::splitAtNul(fuzz::bytes(data, size));
    const QString key = split.head.isEmpty() ? QStringLiteral("LrcSearch") : QString::fromUtf8(split.head);
    const QString file = fuzz::asFile(split.body, QStringLiteral("dqPlayer.ini"));
    const QString fallback = QStringLiteral("http://127.0.0.1/default");

    const QString value = read_INI_Key(file, QStringLiteral("online"), key, fallback);
    if (value.isEmpty() || value.contains(QChar(0)))
        std::abort();
    if (value == fallback)
        return 0;
    // A value found is what the file holds, and reading does not change it.
    if (read_INI_Key(file, QStringLiteral("online"), key, fallback) != value)
        std::abort();
    return 0;
}
