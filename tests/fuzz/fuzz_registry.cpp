// The registry file: the REGEDIT4 parser on the bytes, and the store on the
// same bytes as its file.
#include "fuzz/fuzzSupport.h"

#include "platform/registry.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

void removeStoreFiles(const QString &path)
{
    QFile::remove(path);
    const QDir dir = QFileInfo(path).dir();
    for (const QString &aside : dir.entryList({QFileInfo(path).fileName() + QStringLiteral(".bad*")}, QDir::Files))
        QFile::remove(dir.filePath(aside));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    // What the store writes it must read back unchanged.
    registry::Hive hive;
    const bool parsed = hive.parse(input);
    if (parsed) {
        const QByteArray written = hive.format();
        registry::Hive again;
        if (!again.parse(written) || again.format() != written)
            std::abort();
    }

    // The store on this file: a change never loses what was there. A file it
    // read keeps every key; one it could not read is kept aside, byte for byte.
    const QString path = fuzz::asFile(input, QStringLiteral("dqPlayer.reg"));
    registry::setFilePath(path);
    const QString ours = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\fuzz");
    QByteArray text;
    registry::getString(ours, QStringLiteral("Name"), text);
    if (registry::setDword(ours, QStringLiteral("Count"), 7) != registry::Success)
        std::abort();
    quint32 count = 0;
    if (registry::getDword(ours, QStringLiteral("Count"), count) != registry::Success || count != 7)
        std::abort();
    if (parsed) {
        for (const registry::Key &k : hive.keys)
            if (!registry::keyExists(k.path))
                std::abort();
    } else {
        QFile aside(path + QStringLiteral(".bad"));
        if (!input.isEmpty() && (!aside.open(QIODevice::ReadOnly) || aside.readAll() != input))
            std::abort();
    }
    removeStoreFiles(path);
    return 0;
}
