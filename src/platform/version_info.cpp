/*
 * Reads a version block from the running build or from a section of an ELF64 little-endian file.
 * The block is text: a magic first line, then key=value lines, ending at the first NUL. own()
 * parses the block compiled into the program. read() loads the ELF header, the section-header
 * table and the section-name table, finds the section named .dqversion and parses it. Every read
 * goes through readAt with its own size cap, and any failure gives empty Values.
 */
#include "platform/version_info.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcVersion, "dq.platform.version")

namespace {

constexpr char sectionName[] = ".dqversion";
constexpr char magic[] = "DQVERSIONINFO/1\n";

version_info::Values parseBlock(const QByteArray &block)
{
    version_info::Values v;
    if (!block.startsWith(magic))
        return v;
    // The block may be padded with NULs; only the text before the first one counts.
    const qsizetype end = block.indexOf('\0');
    const QByteArray body = end < 0 ? block : block.left(end);
    const QList<QByteArray> lines = body.mid(int(sizeof magic) - 1).split('\n');
    for (const QByteArray &line : lines) {
        const int eq = line.indexOf('=');
        // Lines without '=', or with an empty key, are skipped.
        if (eq > 0)
            v.strings.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // A missing or non-numeric Major, Minor or Revision gives 0.
    v.major = v.strings.value(QStringLiteral("Major")).toInt();
    v.minor = v.strings.value(QStringLiteral("Minor")).toInt();
    v.revision = v.strings.value(QStringLiteral("Revision")).toInt();
    return v;
}

quint64 le(const QByteArray &b, int at, int width)
{
    quint64 v = 0;
    // Reads little-endian: bytes 34 12 at `at` with width 2 give 0x1234.
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Reads `size` bytes at `offset`, refusing anything past the end or too big.
bool readAt(QFile &f, quint64 offset, quint64 size, quint64 cap, QByteArray &out)
{
    const quint64 fileSize = quint64(f.size());
    // offset is compared first so that fileSize - offset cannot wrap: in a 1000-byte file, offset
    // 900 with size 200 is refused because only 100 bytes remain.
    if (size > cap || offset > fileSize || size > fileSize - offset || !f.seek(qint64(offset)))
        return false;
    out = f.read(qint64(size));
    return quint64(out.size()) == size;
}

} // namespace

namespace version_info {

QString Values::version() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

Values own()
{
    return parseBlock(QByteArray(DQ_VERSION_BLOCK_CONTENT));
}

Values read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray header;
    // ELF64, little-endian: the machines this player is built for.
    if (!readAt(f, 0, 64, 64, header) || !header.startsWith("\x7f" "ELF") || header[4] != 2 || header[5] != 1)
        return {};
    // These are the ELF64 header's section-header table offset, entry size, entry count and the
    // index of the section-name table.
    const quint64 shoff = le(header, 0x28, 8);
    const quint64 shentsize = le(header, 0x3A, 2);
    const quint64 shnum = le(header, 0x3C, 2);
    const quint64 shstrndx = le(header, 0x3E, 2);
    QByteArray table;
    // Entries must be 64 bytes, and the 64 * 4096 cap allows at most 4096 of them.
    if (shentsize != 64 || shnum == 0 || shstrndx >= shnum || !readAt(f, shoff, shnum * 64, 64 * 4096, table))
        return {};
    auto field = [&](quint64 index, int at, int width) { return le(table, int(index * 64) + at, width); };
    QByteArray names;
    // Section-header fields 0x18 and 0x20 hold the section's file offset and size.
    if (!readAt(f, field(shstrndx, 0x18, 8), field(shstrndx, 0x20, 8), 1 << 20, names))
        return {};
    for (quint64 i = 0; i < shnum; ++i) {
        const quint64 nameAt = field(i, 0x00, 4);
        if (nameAt >= quint64(names.size()) || std::strcmp(names.constData() + nameAt, sectionName) != 0)
            continue;
        QByteArray block;
        // The first section with this name decides: a failed read gives empty Values instead of
        // going on to a later match.
        if (!readAt(f, field(i, 0x18, 8), field(i, 0x20, 8), 4096, block))
            return {};
        return parseBlock(block);
    }
    return {};
}

} // namespace version_info
