// profile:: on a whole INI file. The head (before the first NUL) holds up to
// three lines: section, key and a value to write; the body is the file.
#include "fuzz/fuzzSupport.h"

#include "platform/profile.h"

#include <QStringList>

#include <cstdlib>

namespace {

// What a reader gets back for a written value: trimmed, one pair of
// enclosing quotes removed, at most maxValueChars.
QString expectedReadBack(const QString &written)
{
    QString v = written.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(profile::maxValueChars);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Split split = fuzz::splitAtNul(fuzz::bytes(data, size));
    QStringList head = QString::fromUtf8(split.head).split(u'\n');
    while (head.size() < 3)
        head.append(head.size() == 2 ? QStringLiteral("value") : QStringLiteral("Set"));
    const QString &section = head[0], &key = head[1], &value = head[2];

    const QString file = fuzz::asFile(split.body, QStringLiteral("fuzz.ini"));
    const QString before = profile::getString(section, key, QStringLiteral("\x01none"), file);
    if (before.size() > profile::maxValueChars)
        std::abort();

    // A write the reader accepted must read back, whatever the file held.
    if (profile::writeString(section, key, value, file)) {
        if (profile::getString(section, key, QStringLiteral("\x01none"), file) != expectedReadBack(value))
            std::abort();
    }
    return 0;
}
