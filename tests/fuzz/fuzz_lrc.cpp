// LRC reading as the desktop lyrics window and the editor do it: the file
// reader, the two views of its lines, stamp removal and the time-key look-up.
#include "fuzz/fuzzSupport.h"

#include "formats/lrcReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const lrc::FileLines read = lrc::readBytes(input);

    // Reading the same bytes from a file gives the same lines.
    const lrc::FileLines fromFile = lrc::readFile(fuzz::asFile(input, QStringLiteral("song.lrc")));
    if (fromFile.ok != read.ok || fromFile.lines != read.lines)
        std::abort();
    if (!read.ok)
        return 0;
    if (read.lines.size() > lrc::maxFileLines)
        std::abort();
    for (const QString &line : read.lines) {
        if (lrc::isBlank(line))
            std::abort();
        lrc::tagOf(line);
        lrc::lyricText(line);
        if (lrc::unstamp(line).size() > line.size())
            std::abort();
    }

    const lrc::Lyrics desktop = lrc::forDesktop(read.lines);
    if (desktop.lines != read.lines)
        std::abort();
    const lrc::EditorLines editor = lrc::forEditor(read.lines);
    if (editor.rows.size() > read.lines.size())
        std::abort();

    // The window looks lines up by the "mm:ss" of the playing position.
    const QString firstStamp = read.lines.isEmpty() ? QString() : read.lines.first().mid(1, 5);
    for (const QString &key : {QStringLiteral("00:00"), QStringLiteral("01:05"), firstStamp}) {
        const int at = lrc::listIndex(desktop.lines, key);
        if (at < -1 || at >= desktop.lines.size() || (at >= 0 && !desktop.lines[at].contains(key)))
            std::abort();
    }
    return 0;
}
