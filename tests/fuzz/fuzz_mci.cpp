// The MCI command parser on any command string, and on the open commands the
// player builds from a file path: whatever the path holds, it must come back
// as the path and never turn into keywords.
#include "fuzz/fuzzSupport.h"

#include "platform/mci/mciCommand.h"

#include <cstdlib>

namespace {

void expectPath(const QString &command, const QString &path)
{
    const mci::Command c = mci::parseCommand(command);
    if (c.error != 0 || c.verb != mci::Command::Open || c.path != path || c.alias != u"media"
        || c.deviceType != u"MPEGVideo")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const mci::Command any = mci::parseCommand(text);
    if (any.verb == mci::Command::None && any.error == 0)
        std::abort();

    // The same text as a file path (paths hold no line breaks from a file
    // dialog, but a playlist line may hold anything else).
    const QString path = text;
    if (path.isEmpty() || path.front().isSpace() || path.back().isSpace())
        return 0;
    if (!path.startsWith(u'"'))
        expectPath(QStringLiteral("open ") + path + QStringLiteral(" type MPEGVideo alias media"), path);
    if (!path.contains(u'"'))
        expectPath(QStringLiteral("open \"") + path + QStringLiteral("\" type MPEGVideo alias media"), path);
    return 0;
}
